#pragma once
// The records of a site list as rows to look up: each record's position read from its columns
// (the number grammar with "." whatever the locale: a file format, not typed text; else the
// forms clients type, PositionText.h; narrowed to float32 as the window narrows a typed number),
// then located and given its factor
// (mesh/SiteLookup.h). What went wrong with a row is kept as a fault, and its message, the one
// the window would show where the window has one, is made only when the row is written.

#include "mesh/SiteLookup.h"
#include "sites/Columns.h"
#include "sites/CsvFields.h"
#include "sites/CsvFormat.h"
#include "sites/TextEncoding.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Sites {

enum class RowFault : std::uint8_t {
    None,
    FieldCount,        // not as many fields as the first record: nothing read
    LatitudeNotNumber, // the window's "'…' は浮動小数点数ではありません"
    LongitudeNotNumber,
    Overflow, // beyond the float32 range: the window's "浮動小数点数のオーバーフロー"
    TableBusy,               // located, but another process held the table throughout the lock wait
    Blank,                   // a blank row: kept in its place, with no status
    LatitudeOtherHemisphere, // a southern latitude (S): outside Japan
    LongitudeOtherHemisphere, // a western longitude (W): outside Japan
    Place, // the address or the survey coordinate gives no position: PlaceRows.h says why
};

struct SiteRow {
    std::string_view Text; // as written, without its line end
    std::uint32_t FieldCount = 0;
    RowFault Fault = RowFault::None;
    bool Converted = false; // the position was not two plain decimal numbers: lat_used shows it
    Mesh::TLatLon Position{};
    Mesh::Site Site; // located only when there is no fault

    // Looked up: a code, with or without a factor.
    bool LookedUp() const { return Fault == RowFault::None && Mesh::HasCode(Site); }
};

// The texts of a position to float32, as the window reads its two boxes: both texts read, then
// both narrowed, latitude first; the first failure is the fault.
RowFault ReadPosition(std::string_view latitude, std::string_view longitude,
                      Mesh::TLatLon& position);

// The same for texts in any of the forms PositionText.h reads, and for one cell holding both.
RowFault ReadPositionText(const QString& latitude, const QString& longitude,
                          Mesh::TLatLon& position);
RowFault ReadPositionCell(const QString& cell, Mesh::TLatLon& position);

// Reads the rows' positions (Record set, the rest filled in) and locates them. Keeps its working
// storage from call to call. One per thread.
class RowLocator {
public:
    RowLocator(const Layout& layout, const CsvFormat& format)
        : FLayout(layout), FDelimiter(format.Delimiter), FCodec(format.TextEncoding) {}
    void Locate(SiteRow* rows, std::size_t count);

private:
    // A position in the forms beyond plain decimals, from the record's fields.
    void ReadTyped(SiteRow& row);

    const Layout& FLayout;
    char FDelimiter;
    TextCodec FCodec;
    std::vector<Field> FFields;
    std::vector<Mesh::TLatLon> FPositions;
    std::vector<Mesh::Site> FSites;
    std::vector<std::size_t> FRowOf;
    Mesh::SiteLocator FLocator;
};

// Reads the factors of the rows that have a code, in one pass over the table; a pass that could not
// have the table's lock makes them TableBusy. False then.
bool ReadFactors(TolveraUnit::TMeshTable& table, SiteRow* rows, std::size_t count,
                 Mesh::FactorReader& reader);

// Why a position's texts could not be read (fault LatitudeNotNumber, LongitudeNotNumber,
// Overflow or a hemisphere outside Japan): the window's message where the window has one.
QString PositionMessage(RowFault fault, const QString& latitude, const QString& longitude);

// Why a row with a code has no factor when the table ended before its record.
QString TableCutMessage();
// What a run says when `rows` rows got no factor so.
QString TableCutRunMessage(std::size_t rows);

// Why the row could not be looked up, or got no factor from a cut table (empty otherwise).
QString RowMessage(const SiteRow& row, const Layout& layout, char delimiter, TextCodec& codec);

} // namespace Sites
