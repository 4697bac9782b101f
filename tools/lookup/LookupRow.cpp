#include "tools/lookup/LookupRow.h"

#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tools/lookup/DecimalText.h"
#include "tools/lookup/RecordOrder.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace Lookup {

namespace {

using TolveraUnit::HalfMeshCodeLength;
using TolveraUnit::TLatLon;

// The window's message for a text that is no number (its conversion error).
std::string NotANumber(std::string_view text) {
    return QStringLiteral("'%1' は浮動小数点数ではありません")
        .arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}

// As the window: both texts are read first, then both narrowed to float32, latitude first.
bool ReadPosition(TRow& row) {
    long double lat = 0;
    long double lon = 0;
    if (!ReadDecimal(row.LatText, lat)) {
        row.AddError(NotANumber(row.LatText));
        return false;
    }
    if (!ReadDecimal(row.LonText, lon)) {
        row.AddError(NotANumber(row.LonText));
        return false;
    }
    try {
        row.Position.Lat = SysUtils::StoreFloat32(lat);
        row.Position.Lon = SysUtils::StoreFloat32(lon);
    } catch (const Exception& fault) {
        row.AddError(fault.Message().toStdString());
        return false;
    }
    return true;
}

} // namespace

bool TableCode(const TRow& row, int& code) {
    if (!row.HasCode)
        return false;
    // The code's digits read as a number, as the window does; a code with a minus sign is never
    // in the table's range, whether the window reads it as a negative number or not at all.
    int value = 0;
    for (int i = 0; i < HalfMeshCodeLength; ++i) {
        if (row.Code[i] < '0' || row.Code[i] > '9')
            return false;
        value = value * 10 + (row.Code[i] - '0');
    }
    if (!TolveraUnit::InTableRange(value))
        return false;
    code = value;
    return true;
}

void TRow::Clear() {
    Read = false;
    HasCode = false;
    HasFactor = false;
    FactorLength = 0;
    Error.clear();
}

void TRow::AddError(std::string_view message) {
    if (!Error.empty())
        Error += "; ";
    Error += message;
}

void TLookup::Run(TRow* rows, std::size_t count) {
    FWgs.clear();
    FRowOf.clear();
    for (std::size_t r = 0; r < count; ++r) {
        TRow& row = rows[r];
        if (!row.Error.empty() || !ReadPosition(row))
            continue;
        row.Read = true;
        FWgs.push_back(row.Position);
        FRowOf.push_back(r);
    }

    const std::size_t n = FWgs.size();
    FTokyo.resize(n);
    if (FFlagsSize < n) {
        FFlagsSize = n;
        FFlags = std::make_unique<bool[]>(n);
    }
    TolveraUnit::WgsToTokyoBatch(FWgs.data(), n, FTokyo.data(), FFlags.get());
    for (std::size_t k = 0; k < n; ++k) {
        TRow& row = rows[FRowOf[k]];
        row.Tokyo = FTokyo[k];
        if (FFlags[k])
            continue;
        // A fault here is a message box in the window, which then goes on with what was stored.
        QString message;
        TolveraUnit::TLatLon ignored;
        TolveraUnit::TryWgsToTokyo(row.Position, ignored, &message);
        row.AddError(message.toStdString());
    }

    FCodes.resize(n * HalfMeshCodeLength);
    TolveraUnit::HalfMeshCodes(FTokyo.data(), n, FCodes.data(), FFlags.get());

    FOrder.clear();
    for (std::size_t k = 0; k < n; ++k) {
        TRow& row = rows[FRowOf[k]];
        if (!FFlags[k]) {
            QString message;
            char ignored[HalfMeshCodeLength];
            TolveraUnit::HalfMeshCodeDigits(FTokyo[k].Lat, FTokyo[k].Lon, ignored, &message);
            row.AddError(message.toStdString());
            continue;
        }
        row.HasCode = true;
        std::copy_n(FCodes.data() + k * HalfMeshCodeLength, HalfMeshCodeLength, row.Code);
        int number = 0;
        if (FTable && TableCode(row, number))
            FOrder.push_back(RecordEntry(number, FRowOf[k]));
    }
    if (FTable)
        ReadFactors(rows);
}

void TLookup::ReadFactors(TRow* rows) {
    FReads.Read(*FTable, FOrder, [rows](std::size_t r, std::uint16_t record) {
        rows[r].HasFactor = true;
        rows[r].FactorLength = TolveraUnit::FactorDigits(record, rows[r].Factor);
    });
}

} // namespace Lookup
