#include "sites/SiteRows.h"

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"
#include "sites/TextEncoding.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

RowFault ReadPosition(std::string_view latitude, std::string_view longitude,
                      Mesh::TLatLon& position) {
    long double lat = 0;
    long double lon = 0;
    if (!SysUtils::ReadDecimal(latitude, '.', lat))
        return RowFault::LatitudeNotNumber;
    if (!SysUtils::ReadDecimal(longitude, '.', lon))
        return RowFault::LongitudeNotNumber;
    if (!SysUtils::TryStoreFloat32(lat, position.Lat) ||
        !SysUtils::TryStoreFloat32(lon, position.Lon))
        return RowFault::Overflow;
    return RowFault::None;
}

void RowLocator::Locate(SiteRow* rows, std::size_t count) {
    const std::size_t needed = std::max(FLayout.Latitude, FLayout.Longitude) + 1;
    FFields.resize(needed);
    FPositions.clear();
    FRowOf.clear();
    for (std::size_t r = 0; r < count; ++r) {
        SiteRow& row = rows[r];
        row.Site = Mesh::Site{};
        const std::size_t found = SplitFields(row.Text, FDelimiter, FFields.data(), needed);
        row.FieldCount = static_cast<std::uint32_t>(found);
        if (found != FLayout.Columns) {
            row.Fault = RowFault::FieldCount;
            continue;
        }
        row.Fault = ReadPosition(FFields[FLayout.Latitude].Value, FFields[FLayout.Longitude].Value,
                                 row.Position);
        if (row.Fault != RowFault::None)
            continue;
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
    if (reader.Read(table, count, [rows](std::size_t i) -> Mesh::Site& { return rows[i].Site; }))
        return true;
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i].LookedUp())
            rows[i].Fault = RowFault::TableBusy;
    }
    return false;
}

QString PositionMessage(RowFault fault, const QString& latitude, const QString& longitude) {
    if (fault == RowFault::Overflow)
        return EOverflow().Message();
    return SysUtils::InvalidFloatMessage(fault == RowFault::LatitudeNotNumber ? latitude
                                                                              : longitude);
}

QString RowMessage(const SiteRow& row, const Layout& layout, char delimiter, TextCodec& codec) {
    switch (row.Fault) {
    case RowFault::None:
        return Mesh::SiteMessage(row.Position, row.Site);
    case RowFault::FieldCount:
        return QCoreApplication::translate("tolvera-lookup", "expected %1 fields, found %2")
            .arg(layout.Columns)
            .arg(row.FieldCount);
    case RowFault::TableBusy:
        return QCoreApplication::translate(
            "tolvera-lookup", "the table is in use by another process; no factor was read");
    case RowFault::LatitudeNotNumber:
    case RowFault::LongitudeNotNumber:
    case RowFault::Overflow:
        break;
    }
    std::vector<Field> fields;
    SplitFields(row.Text, delimiter, fields);
    return PositionMessage(row.Fault, codec.Decode(fields[layout.Latitude].Value),
                           codec.Decode(fields[layout.Longitude].Value));
}

} // namespace Sites
