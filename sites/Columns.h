#pragma once
// Where a site list's table starts, and which of its columns hold the position.
//
//  - The header is the first row that names a position or address column (HeaderNames.h), or
//    the row the user names (--header-row N, counting every row from 1 as a spreadsheet does).
//    Rows above it (a title, a date, blank rows) are kept as they are, at their place.
//  - The position's columns are the header's latitude and longitude columns, or its one column
//    holding both, or those the user names (--lat, --lon: a header name or a column number from
//    1). A header that names an address column is kept with it.
//  - A list without such a header is read without one only when its first row holds two
//    positions' numbers in columns 1 and 2, or when the user numbers the columns (the first
//    record is then a header when no field of it begins like a number and every later record
//    has as many fields as it has). Anything else is refused, with the columns found: the
//    program never guesses which columns hold the position.
//  - Two columns with a latitude name, a name the header lacks: refused, with what was found.
//  - A header with an address column and no position columns places its rows by their addresses
//    (unless --no-geocode); --geocode does so whatever else the header names. With --plane the
//    position is the header's X and Y columns (X, Y, X座標, Y座標, any unit in brackets); so it
//    is, without --plane, when the header also names each row's zone (系, 座標系, 系番号, zone).
//    A 測地系 (datum) column gives each row's datum.

#include "sites/CsvFields.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Sites {

class TextCodec;

// Whether rows are placed by their address (--geocode, --no-geocode; by default when the header
// names an address column and no position columns).
enum class GeocodeChoice : std::uint8_t { Auto, On, Off };

struct ColumnChoice {
    std::optional<std::string> Latitude;  // --lat as given: a name, or a number from 1
    std::optional<std::string> Longitude; // --lon
    std::optional<std::size_t> HeaderRow; // --header-row, from 1
    GeocodeChoice Geocode = GeocodeChoice::Auto;
    // --plane N: survey coordinates of zone N, in the header's X and Y columns (or --lat for X,
    // --lon for Y); 0 for positions.
    int PlaneZone = 0;
    // False for a front that shows positions only: no geocoding, no 測地系 or 系 columns, no
    // --plane; an address-only list is refused as it was before places were read.
    bool ReadPlaces = true;
};

// Where a row's position comes from.
enum class PlaceKind : std::uint8_t {
    Position, // latitude and longitude
    Address,  // the address column, through the address search
    Plane,    // survey coordinates: X (northing) in the Latitude column, Y (easting) in Longitude
};

struct Layout {
    bool Header = false;
    std::size_t Columns = 0; // the fields of the header (or of the first record)
    std::size_t Latitude = 0;
    std::size_t Longitude = 1;
    bool Combined = false;              // one column holds both (Latitude == Longitude)
    std::optional<std::size_t> Address; // the header's address column
    std::size_t Lead = 0;               // records above the header, kept as they are
    PlaceKind Place = PlaceKind::Position;
    int PlaneZone = 0; // with PlaceKind::Plane: --plane's zone, 0 when each row names its own
    std::optional<std::size_t> ZoneColumn;  // the header's 系 column: each row's zone
    std::optional<std::size_t> DatumColumn; // the header's 測地系 column: each row's datum
};

// Whether a field's text (decoded) begins like a number, as the header rule reads it.
bool BeginsLikeNumber(const QString& text);

// Decides the layout from the list's first records, offered one by one (blank ones too).
class LayoutFinder {
public:
    enum class State { NeedMore, Decided, Refused };

    // How many records are looked at for a header before the list is refused.
    static constexpr std::size_t HeaderSearchRows = 64;

    LayoutFinder(const ColumnChoice& choice, TextCodec& codec) : FChoice(choice), FCodec(codec) {}

    // The next record's fields.
    State Offer(const std::vector<Field>& fields);
    // The end of the input, while NeedMore.
    State End();

    const Layout& Result() const { return FLayout; }
    // Why the list was refused (a usage error: the columns do not fit it).
    const QString& Error() const { return FError; }

private:
    State FromHeader();
    State FromPlaneHeader();
    State FromFirstRecord(const std::vector<Field>& fields, std::size_t index);
    State Finish(bool header);
    State Refuse(const QString& message);
    State RefuseNoHeader();
    // The column the choice names: a number, or a name among the header's fields.
    bool Chosen(const std::optional<std::string>& choice, const char* option, std::size_t& column);
    // With the position's columns numbered, a record of one cell before the first other one,
    // neither numbered column among it, is a title above the list (padded to the columns or not):
    // it stays above, as a blank row does. A list without a header keeps it among its rows (an
    // error row).
    bool AboveNumberedColumns(const std::vector<Field>& fields, std::size_t index) const;
    bool ChosenByName() const;
    bool NamesColumns(const QStringList& names) const;

    const ColumnChoice& FChoice;
    TextCodec& FCodec;
    QStringList FNames;  // the fields of the record offered last, as text
    QStringList FWidest; // the fields of the widest record looked at: named in a refusal
    std::size_t FOffered = 0;
    std::size_t FNonBlank = 0;
    bool FCountingFields = false; // a header by the numbered columns' rule, if the rest fit it
    Layout FLayout;
    QString FError;
};

} // namespace Sites
