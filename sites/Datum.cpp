/*
 * Recognises datum names and turns Tokyo Datum positions into sites. LocateTokyoPositions computes
 * the half-mesh codes of the whole array in one call, then goes through the positions, converting
 * those inside Japan and joining code and status in the site.
 */
#include "sites/Datum.h"

#include "mesh/MeshCode.h"
#include "mesh/TokyoToWgs.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>

namespace Sites {

std::string_view DatumText(Datum datum) {
    return datum == Datum::Tokyo ? "tokyo" : "wgs84";
}

std::optional<Datum> DatumNamed(const QString& text) {
    // KC normalization turns full-width letters and blanks into plain ones, so "Tokyo Datum" is
    // compared as "tokyodatum". Names in the lists below must be in this folded form, without
    // blanks.
    QString plain = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    plain.remove(QLatin1Char(' '));
    static const QStringList tokyo =
        QString::fromUtf8("tokyo tokyodatum td 日本測地系 旧日本測地系 "
                          "旧測地系 日本測地系2000以前")
            .split(QLatin1Char(' '));
    static const QStringList wgs =
        QString::fromUtf8("wgs84 wgs-84 世界測地系 jgd2000 jgd2011 jgd").split(QLatin1Char(' '));
    if (tokyo.contains(plain))
        return Datum::Tokyo;
    if (wgs.contains(plain))
        return Datum::Wgs84;
    return std::nullopt;
}

void LocateTokyoPositions(const Mesh::TLatLon* tokyo, std::size_t count, Mesh::Site* sites,
                          Mesh::TLatLon* wgs) {
    const auto codes = std::make_unique<std::uint32_t[]>(count);
    const auto coded = std::make_unique<bool[]>(count);
    TolveraUnit::HalfMeshCodeNumbers(tokyo, count, codes.get(), coded.get());
    for (std::size_t i = 0; i < count; ++i) {
        Mesh::Site& site = sites[i];
        site = Mesh::Site{};
        // Stays NaN for a position outside Japan, so wgs[i] cannot pass for a real place.
        long double lat = std::numeric_limits<long double>::quiet_NaN();
        long double lon = lat;
        const bool inside = Mesh::InJapan(tokyo[i].Lat, tokyo[i].Lon);
        if (inside)
            Mesh::TokyoToWgs(tokyo[i].Lat, tokyo[i].Lon, lat, lon);
        wgs[i] = {static_cast<float>(lat), static_cast<float>(lon)};
        if (!inside)
            continue; // OutsideJapan
        site.Tokyo = tokyo[i];
        site.Code = coded[i] ? codes[i] : 0;
        site.Status = coded[i] ? Mesh::SiteStatus::Located : Mesh::SiteStatus::Fault;
    }
}

} // namespace Sites
