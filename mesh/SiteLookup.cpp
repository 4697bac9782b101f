#include "mesh/SiteLookup.h"

#include "mesh/MeshTable.h"
#include "rtl/DecimalText.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>

namespace Mesh {

namespace {

using TolveraUnit::HalfMeshCodeLength;

// InJapan, inline for the batch's loop (the exported function may be interposed, so the
// compiler would not inline it into a shared object).
inline bool InsideJapan(float latitude, float longitude) {
    // Written as "not below" / "not above" so that a NaN fails.
    return (latitude >= 20.0f) & (latitude <= 46.0f) & (longitude >= 122.0f) &
           (longitude <= 154.0f);
}

} // namespace

bool InJapan(float latitude, float longitude) {
    return InsideJapan(latitude, longitude);
}

QString FloatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

PositionSlip LikelySlip(float latitude, float longitude) {
    const float absLat = std::fabs(latitude);
    const float absLon = std::fabs(longitude);
    const bool signed_ = latitude < 0 || longitude < 0;
    if (signed_ && InJapan(absLat, absLon))
        return PositionSlip::MinusSign;
    if (InJapan(longitude, latitude))
        return PositionSlip::Swapped;
    if (signed_ && InJapan(absLon, absLat))
        return PositionSlip::SwappedAndMinusSign;
    return PositionSlip::None;
}

QString OutsideJapanMessage(float latitude, float longitude) {
    QString hint;
    switch (LikelySlip(latitude, longitude)) {
    case PositionSlip::None:
        break;
    case PositionSlip::MinusSign:
        hint = QCoreApplication::translate("Mesh", "a minus sign too many?");
        break;
    case PositionSlip::Swapped:
        hint = QCoreApplication::translate("Mesh", "latitude and longitude swapped?");
        break;
    case PositionSlip::SwappedAndMinusSign:
        hint = QCoreApplication::translate(
            "Mesh", "latitude and longitude swapped, and a minus sign too many?");
        break;
    }
    QString message =
        QCoreApplication::translate(
            "Mesh", "latitude %1, longitude %2 is outside Japan (latitude 20 to 46, longitude "
                    "122 to 154)")
            .arg(FloatText(latitude), FloatText(longitude));
    if (!hint.isEmpty())
        message += QStringLiteral(": ") + hint;
    return message;
}

void CodeDigits(std::uint32_t code, char out[HalfMeshCodeLength]) noexcept {
    static_assert(HalfMeshCodeLength == 9);
    SysUtils::NineDigits(code, out);
}

QString SiteMessage(const TLatLon& position, const Site& site) {
    if (HasCode(site))
        return QString();
    if (site.Status == SiteStatus::OutsideJapan)
        return OutsideJapanMessage(position.Lat, position.Lon);
    // A fault: the routines the window runs give its text.
    QString message;
    TLatLon tokyo{};
    if (!TolveraUnit::TryWgsToTokyo(position, tokyo, &message))
        return message;
    char digits[HalfMeshCodeLength];
    if (!TolveraUnit::HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, digits, &message))
        return message;
    return QCoreApplication::translate("Mesh", "no half-mesh code for this position");
}

void SiteLocator::Locate(const TLatLon* positions, std::size_t count, Site* sites) {
    FCodeValues.resize(count);
    FStatus.resize(count);
    FTokyo.resize(count);
    LocateCodes(positions, count, FCodeValues.data(), FStatus.data(), FTokyo.data());
    for (std::size_t i = 0; i < count; ++i) {
        sites[i] = Site{};
        sites[i].Status = FStatus[i];
        if (FStatus[i] == SiteStatus::Located) {
            sites[i].Code = FCodeValues[i];
            sites[i].Tokyo = FTokyo[i];
        }
    }
}

void SiteLocator::LocateCodes(const TLatLon* positions, std::size_t count, std::uint32_t* codes,
                              SiteStatus* status, TLatLon* tokyo) {
    if (FFlagsSize < count) {
        FInside = std::make_unique_for_overwrite<std::uint8_t[]>(count);
        FConverted = std::make_unique_for_overwrite<bool[]>(count);
        FCoded = std::make_unique_for_overwrite<bool[]>(count);
        FFlagsSize = count;
    }
    if (!tokyo) {
        FTokyo.resize(count);
        tokyo = FTokyo.data();
    }
    FWgs.resize(count);
    // The loops are written without branches, over arrays that do not overlap and flags read as
    // bytes (GCC's vectorizer leaves loops over bool alone), so that they run several positions
    // side by side.
    TLatLon* __restrict wgs = FWgs.data();
    std::uint8_t* __restrict inside = FInside.get();
    // A position outside Japan takes no part; in its place the batch converts a stand-in inside
    // Japan, which costs less than gathering the others and scattering their results.
    constexpr TLatLon StandIn{35.0f, 139.0f};
    for (std::size_t i = 0; i < count; ++i) {
        const float lat = positions[i].Lat;
        const float lon = positions[i].Lon;
        const bool in = InsideJapan(lat, lon);
        inside[i] = in;
        wgs[i].Lat = in ? lat : StandIn.Lat;
        wgs[i].Lon = in ? lon : StandIn.Lon;
    }
    // Inside Japan neither step faults; a fault would still be reported, never hidden.
    TolveraUnit::WgsToTokyoBatch(wgs, count, tokyo, FConverted.get());
    TolveraUnit::HalfMeshCodeNumbers(tokyo, count, codes, FCoded.get());
    // A bool is one byte holding 0 or 1, and any object may be read as unsigned char.
    const auto* __restrict converted = reinterpret_cast<const unsigned char*>(FConverted.get());
    const auto* __restrict coded = reinterpret_cast<const unsigned char*>(FCoded.get());
    std::uint32_t* __restrict code = codes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t located = inside[i] & converted[i] & coded[i];
        code[i] &= 0u - located; // all ones with a code, else 0
    }
    SiteStatus* __restrict state = status;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t located = inside[i] & converted[i] & coded[i];
        state[i] = located     ? SiteStatus::Located
                   : inside[i] ? SiteStatus::Fault
                               : SiteStatus::OutsideJapan;
    }
}

bool LookUpSites(const TLatLon* positions, std::size_t count, TolveraUnit::TMeshTable* table,
                 Site* sites) {
    SiteLocator locator;
    locator.Locate(positions, count, sites);
    if (!table)
        return true;
    FactorReader reader;
    return reader.Read(*table, sites, count);
}

} // namespace Mesh
