/*
 * Turns the records of a site list into located rows. Locate takes each record through a quick
 * read of two plain decimals, falls back to the typed forms when that fails, then looks up the
 * good positions in one batch and hands the results back to their rows. ReadFactors must run after
 * it, since it relies on the codes and faults Locate leaves in the rows. A row carries just a
 * fault value until RowMessage splits its text again to word the reason, so the buffer behind Text
 * has to outlive that call.
 */
#include "sites/SiteRows.h"

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"
#include "sites/PositionText.h"
#include "sites/TextEncoding.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

RowFault ReadPosition(std::string_view latitude, std::string_view longitude,
                      Mesh::TLatLon& position) {
    long double lat = 0;
    long double lon = 0;
    // Neither value is narrowed until both texts parse: a latitude beyond float32 beside the
    // longitude "x" gives LongitudeNotNumber, not Overflow.
    if (!SysUtils::ReadDecimal(latitude, '.', lat))
        return RowFault::LatitudeNotNumber;
    if (!SysUtils::ReadDecimal(longitude, '.', lon))
        return RowFault::LongitudeNotNumber;
    if (!SysUtils::TryStoreFloat32(lat, position.Lat) ||
        !SysUtils::TryStoreFloat32(lon, position.Lon))
        return RowFault::Overflow;
    return RowFault::None;
}

RowFault ReadPositionCell(const QString& cell, Mesh::TLatLon& position) {
    QString latitude;
    QString longitude;
    // A cell that does not split in two has no longitude to blame, so it counts as a latitude
    // fault.
    if (!SplitPositionPair(cell, latitude, longitude))
        return RowFault::LatitudeNotNumber;
    return ReadPositionText(latitude, longitude, position);
}

RowFault ReadPositionText(const QString& latitudeText, const QString& longitudeText,
                          Mesh::TLatLon& position) {
    long double lat = 0;
    long double lon = 0;
    // Each entry refers to the locals lat and lon, so the loop fills them through Value. The
    // latitude entry stands first because the loop returns at the first failure.
    const struct {
        const QString& Text;
        Axis Of;
        long double& Value;
        RowFault NotNumber, OtherHemisphere;
    } coordinates[] = {
        {latitudeText, Axis::Latitude, lat, RowFault::LatitudeNotNumber,
         RowFault::LatitudeOtherHemisphere},
        {longitudeText, Axis::Longitude, lon, RowFault::LongitudeNotNumber,
         RowFault::LongitudeOtherHemisphere},
    };
    for (const auto& c : coordinates) {
        switch (ReadCoordinateText(c.Text, c.Of, c.Value)) {
        case PositionVerdict::Read:
            break;
        case PositionVerdict::NotNumber:
            return c.NotNumber;
        case PositionVerdict::OtherHemisphere:
            return c.OtherHemisphere;
        }
    }
    if (!SysUtils::TryStoreFloat32(lat, position.Lat) ||
        !SysUtils::TryStoreFloat32(lon, position.Lon))
        return RowFault::Overflow;
    return RowFault::None;
}

// Called when the row already holds a not-a-number fault, either from ReadPosition or preset by
// Locate for a combined column. In a combined layout the Latitude column holds the whole pair.
void RowLocator::ReadTyped(SiteRow& row) {
    const QString latitude = FCodec.Decode(Unquoted(FFields[FLayout.Latitude]));
    const RowFault fault =
        FLayout.Combined
            ? ReadPositionCell(latitude, row.Position)
            : ReadPositionText(latitude, FCodec.Decode(Unquoted(FFields[FLayout.Longitude])),
                               row.Position);
    // The fast path's fault stands for a text no form reads (it tells which column failed first).
    if (fault != RowFault::LatitudeNotNumber && fault != RowFault::LongitudeNotNumber)
        row.Fault = fault;
    else if (FLayout.Combined)
        row.Fault = fault;
    // A combined cell that can be read counts as converted even if both halves are plain decimals,
    // because such layouts always come through here.
    row.Converted = row.Fault == RowFault::None;
}

void RowLocator::Locate(SiteRow* rows, std::size_t count) {
    // Only the fields up to the last position column are stored: with latitude in column 2 and
    // longitude in column 3, that is four. The count SplitFields returns must still cover the
    // whole record, as it is compared with Columns below.
    const std::size_t needed = std::max(FLayout.Latitude, FLayout.Longitude) + 1;
    FFields.resize(needed);
    FPositions.clear();
    FRowOf.clear();
    for (std::size_t r = 0; r < count; ++r) {
        SiteRow& row = rows[r];
        // Clears what an earlier use of the same SiteRow left, since a faulted row skips the
        // lookup that would overwrite it.
        row.Site = Mesh::Site{};
        row.Converted = false;
        // Empty text and delimiters alone, such as ",,,", are blank; a single space is not.
        // Testing this before the field count keeps a short blank row from becoming a FieldCount
        // fault.
        if (row.Text.find_first_not_of(FDelimiter) == std::string_view::npos) {
            row.Fault = RowFault::Blank;
            continue;
        }
        const std::size_t found = SplitFields(row.Text, FDelimiter, FFields.data(), needed);
        row.FieldCount = static_cast<std::uint32_t>(found);
        if (found != FLayout.Columns) {
            row.Fault = RowFault::FieldCount;
            continue;
        }
        // With one column for both coordinates there is nothing for the quick read, so the preset
        // fault sends the row to ReadTyped.
        row.Fault = FLayout.Combined ? RowFault::LatitudeNotNumber
                                     : ReadPosition(FFields[FLayout.Latitude].Value,
                                                    FFields[FLayout.Longitude].Value, row.Position);
        if (row.Fault == RowFault::LatitudeNotNumber || row.Fault == RowFault::LongitudeNotNumber)
            ReadTyped(row); // rare: a decimal list never comes here
        if (row.Fault != RowFault::None)
            continue;
        // FPositions and FRowOf grow together: if row 1 of three is blank, FRowOf is {0, 2} and
        // the second site found belongs to rows[2].
        FPositions.push_back(row.Position);
        FRowOf.push_back(r);
    }
    FSites.resize(FPositions.size());
    FLocator.Locate(FPositions.data(), FPositions.size(), FSites.data());
    for (std::size_t k = 0; k < FRowOf.size(); ++k)
        rows[FRowOf[k]].Site = FSites[k];
}

bool ReadFactors(TolveraUnit::TMeshTable& table, SiteRow* rows, std::size_t count,
                 Mesh::FactorReader& reader) {
    // The reader reaches each site by row index and fills it in place. Faulted rows are offered
    // too, so indexes stay those of `rows`.
    if (reader.Read(table, count, [rows](std::size_t i) -> Mesh::Site& { return rows[i].Site; }))
        return true;
    for (std::size_t i = 0; i < count; ++i) {
        // Rows without a code keep their state, as they needed nothing from the table. Once
        // marked, a row no longer counts as LookedUp.
        if (rows[i].LookedUp())
            rows[i].Fault = RowFault::TableBusy;
    }
    return false;
}

QString TableCutMessage() {
    return QCoreApplication::translate("tolvera-lookup",
                                       "the table ended before this code's record: it was cut or "
                                       "rewritten during the run, and no factor was read");
}

QString TableCutRunMessage(std::size_t rows) {
    return QCoreApplication::translate(
               "tolvera-lookup",
               "the table ended before the records of %1 rows: it was cut or rewritten during the "
               "run; those rows have the status error and no factor")
        .arg(rows);
}

QString PositionMessage(RowFault fault, const QString& latitude, const QString& longitude) {
    if (fault == RowFault::Overflow)
        return EOverflow().Message();
    if (fault == RowFault::LatitudeOtherHemisphere)
        return QCoreApplication::translate("tolvera-lookup",
                                           "'%1' is a southern latitude: outside Japan")
            .arg(latitude);
    if (fault == RowFault::LongitudeOtherHemisphere)
        return QCoreApplication::translate("tolvera-lookup",
                                           "'%1' is a western longitude: outside Japan")
            .arg(longitude);
    // Any fault not handled above, other than LatitudeNotNumber, is worded as a bad longitude, so
    // callers must pass only position faults.
    return SysUtils::InvalidFloatMessage(fault == RowFault::LatitudeNotNumber ? latitude
                                                                              : longitude);
}

QString RowMessage(const SiteRow& row, const Layout& layout, char delimiter, TextCodec& codec) {
    switch (row.Fault) {
    case RowFault::None:
        // A cut table is a status of the site, not a row fault, so it has to be caught here before
        // the general site message.
        if (row.Site.Status == Mesh::SiteStatus::TableCut)
            return TableCutMessage();
        return Mesh::SiteMessage(row.Position, row.Site);
    case RowFault::FieldCount:
        return QCoreApplication::translate("tolvera-lookup", "expected %1 fields, found %2")
            .arg(layout.Columns)
            .arg(row.FieldCount);
    case RowFault::TableBusy:
        return QCoreApplication::translate(
            "tolvera-lookup", "the table is in use by another process; no factor was read");
    case RowFault::Blank:
    case RowFault::Place: // the place's own reason (PlaceRows.h)
        return QString();
    case RowFault::LatitudeOtherHemisphere:
    case RowFault::LongitudeOtherHemisphere:
    case RowFault::LatitudeNotNumber:
    case RowFault::LongitudeNotNumber:
    case RowFault::Overflow:
        break;
    }
    // The fields were not kept with the row, so they are split again; layout and delimiter must be
    // those the row was located with. Locate sets these faults only after the field count matched.
    std::vector<Field> fields;
    SplitFields(row.Text, delimiter, fields);
    // The cell as the user typed it: without the CSV's quotes.
    return PositionMessage(row.Fault, codec.Decode(Unquoted(fields[layout.Latitude])),
                           codec.Decode(Unquoted(fields[layout.Longitude])));
}

} // namespace Sites
