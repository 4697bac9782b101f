#pragma once
// Which columns of a site list hold the position, and whether its first row is a header.
//
//  - The position's columns are found by the header's names: latitude "緯度", "lat" or
//    "latitude", longitude "経度", "lon", "lng" or "longitude" (any case, full-width or not), or
//    named by the user (--lat, --lon: a header name or a column number from 1). Without a header,
//    they are the first two columns (or the numbered ones).
//  - The first row is a header when it names the position's columns; or when no field of it
//    begins like a number (a digit, or a sign or point before one; full-width digits count) and
//    every later row has as many fields as it has. Anything else is data: a first line never
//    vanishes as a header unless it names columns.
//  - Two columns with a latitude name, none, a name the header lacks: refused, with what was found.

#include "sites/CsvFields.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Sites {

class TextCodec;

struct ColumnChoice {
    std::optional<std::string> Latitude;  // --lat as given: a name, or a number from 1
    std::optional<std::string> Longitude; // --lon
};

struct Layout {
    bool Header = false;
    std::size_t Columns = 0; // the fields of the first row
    std::size_t Latitude = 0;
    std::size_t Longitude = 1;
};

// Whether a field's text (decoded) begins like a number, as the header rule reads it.
bool BeginsLikeNumber(const QString& text);

class LayoutFinder {
public:
    enum class State { NeedMore, Decided, Refused };

    LayoutFinder(const ColumnChoice& choice, TextCodec& codec) : FChoice(choice), FCodec(codec) {}

    // The first non-empty row's fields.
    State First(const std::vector<Field>& fields);
    // While NeedMore: each later row's number of fields, then End at the end of the input.
    State Next(std::size_t fieldCount);
    State End();

    const Layout& Result() const { return FLayout; }
    // Why the list was refused (a usage error: the columns named do not fit it).
    const QString& Error() const { return FError; }

private:
    State Finish(bool header);
    State Refuse(const QString& message);
    // The column the choice names: a number, or a name among the first row's fields.
    bool Chosen(const std::optional<std::string>& choice, const char* option, std::size_t& column);

    const ColumnChoice& FChoice;
    TextCodec& FCodec;
    QStringList FNames; // the first row's fields as text
    Layout FLayout;
    QString FError;
};

} // namespace Sites
