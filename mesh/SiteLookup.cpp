#include "mesh/SiteLookup.h"

#include "mesh/MeshTable.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>

namespace Mesh {

namespace {

using TolveraUnit::HalfMeshCodeLength;

// The shortest text that reads back as the same float32.
QString FloatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

bool DigitsToCode(const char* digits, std::uint32_t& code) {
    std::uint32_t value = 0;
    for (int i = 0; i < HalfMeshCodeLength; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    }
    code = value;
    return true;
}

} // namespace

bool InJapan(float latitude, float longitude) {
    // Written as "not below" / "not above" so that a NaN fails.
    return latitude >= 20.0f && latitude <= 46.0f && longitude >= 122.0f && longitude <= 154.0f;
}

QString OutsideJapanMessage(float latitude, float longitude) {
    const float absLat = std::fabs(latitude);
    const float absLon = std::fabs(longitude);
    QString hint;
    if ((latitude < 0 || longitude < 0) && InJapan(absLat, absLon))
        hint = QCoreApplication::translate("Mesh", "a minus sign too many?");
    else if (InJapan(longitude, latitude))
        hint = QCoreApplication::translate("Mesh", "latitude and longitude swapped?");
    else if ((latitude < 0 || longitude < 0) && InJapan(absLon, absLat))
        hint = QCoreApplication::translate(
            "Mesh", "latitude and longitude swapped, and a minus sign too many?");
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
    for (int i = HalfMeshCodeLength - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + code % 10);
        code /= 10;
    }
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
    FWgs.clear();
    FSiteOf.clear();
    for (std::size_t i = 0; i < count; ++i) {
        sites[i] = Site{};
        if (!InJapan(positions[i].Lat, positions[i].Lon))
            continue;
        FWgs.push_back(positions[i]);
        FSiteOf.push_back(i);
    }
    const std::size_t n = FWgs.size();
    FTokyo.resize(n);
    FCodes.resize(n * HalfMeshCodeLength);
    if (FOkSize < n) {
        FOk = std::make_unique<bool[]>(n);
        FOkSize = n;
    }
    // Inside Japan neither step faults; a fault would still be reported, never hidden.
    TolveraUnit::WgsToTokyoBatch(FWgs.data(), n, FTokyo.data(), FOk.get());
    for (std::size_t k = 0; k < n; ++k) {
        if (!FOk[k])
            sites[FSiteOf[k]].Status = SiteStatus::Fault;
    }
    TolveraUnit::HalfMeshCodes(FTokyo.data(), n, FCodes.data(), FOk.get());
    for (std::size_t k = 0; k < n; ++k) {
        Site& site = sites[FSiteOf[k]];
        if (site.Status == SiteStatus::Fault)
            continue;
        if (!FOk[k] || !DigitsToCode(FCodes.data() + k * HalfMeshCodeLength, site.Code)) {
            site.Status = SiteStatus::Fault;
            continue;
        }
        site.Tokyo = FTokyo[k];
        site.Status = SiteStatus::Located;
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
