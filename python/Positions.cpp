#include "python/Positions.h"

#include "rtl/SysUtils.h"

#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace PyTolvera {

namespace {

// Small enough that a chunk's positions, sites and codes stay in the processor's caches.
constexpr std::size_t Chunk = 4096;

// A coordinate narrowed to float32, rounded to nearest once (a double or a long double converts
// to float32 in one rounding). A value beyond the float32 range becomes infinite, which is outside
// Japan, so it gets no code; PositionMessage tells it apart.
template <class T> inline float Narrow(T value) noexcept {
    return static_cast<float>(value);
}

// Narrows count positions from first on into out.
template <class Lat, class Lon>
void NarrowPositions(const Lat* lat, const Lon* lon, std::size_t first, std::size_t count,
                     Mesh::TLatLon* out) {
    lat += first;
    lon += first;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = {Narrow(lat[i]), Narrow(lon[i])};
}

template <class Lat>
void NarrowPositions(const Lat* lat, CoordinateArray lon, std::size_t first, std::size_t count,
                     Mesh::TLatLon* out) {
    switch (lon.Type) {
    case CoordinateType::Float32:
        return NarrowPositions(lat, static_cast<const float*>(lon.Data), first, count, out);
    case CoordinateType::Float64:
        return NarrowPositions(lat, static_cast<const double*>(lon.Data), first, count, out);
    case CoordinateType::LongDouble:
        return NarrowPositions(lat, static_cast<const long double*>(lon.Data), first, count, out);
    }
}

void NarrowPositions(CoordinateArray lat, CoordinateArray lon, std::size_t first, std::size_t count,
                     Mesh::TLatLon* out) {
    switch (lat.Type) {
    case CoordinateType::Float32:
        return NarrowPositions(static_cast<const float*>(lat.Data), lon, first, count, out);
    case CoordinateType::Float64:
        return NarrowPositions(static_cast<const double*>(lat.Data), lon, first, count, out);
    case CoordinateType::LongDouble:
        return NarrowPositions(static_cast<const long double*>(lat.Data), lon, first, count, out);
    }
}

// Whether one coordinate fits float32, as SysUtils::TryStoreFloat32 judges a typed number.
bool FitsFloat32(CoordinateArray column, std::size_t index) {
    float stored = 0;
    switch (column.Type) {
    case CoordinateType::Float32:
        return true;
    case CoordinateType::Float64:
        return SysUtils::TryStoreFloat32(static_cast<const double*>(column.Data)[index], stored);
    case CoordinateType::LongDouble:
        return SysUtils::TryStoreFloat32(static_cast<const long double*>(column.Data)[index],
                                         stored);
    }
    return true;
}

PositionFault FaultOf(Mesh::SiteStatus status) {
    switch (status) {
    case Mesh::SiteStatus::OutsideJapan:
        return PositionFault::OutsideJapan;
    case Mesh::SiteStatus::Fault:
        return PositionFault::Fault;
    default:
        return PositionFault::None;
    }
}

// The module's messages are English, as tolvera-lookup's are outside a Japanese locale. The
// window's own Japanese overflow text is asked of the tools' English catalogue directly: a Python
// process has no application object to install a translator on.
QString EnglishOverflowMessage() {
    static const QString message = [] {
        QTranslator catalogue;
        QString english;
        if (catalogue.load(QStringLiteral(":/i18n/tolvera-rtl_en.qm")))
            english = catalogue.translate("SysUtils", OverflowText);
        return english.isEmpty() ? EOverflow().Message() : english;
    }();
    return message;
}

} // namespace

void LocatePositions(CoordinateArray latitude, CoordinateArray longitude, std::size_t count,
                     const PositionResults& results) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const std::size_t chunk = std::min(count, Chunk);
    std::vector<Mesh::TLatLon> positions(chunk), tokyo(chunk);
    std::vector<Mesh::SiteStatus> status(chunk);
    std::vector<std::uint32_t> codeBuffer(results.Codes ? 0 : chunk);
    const bool wantTokyo = results.TokyoLat || results.TokyoLon;
    Mesh::SiteLocator locator;
    for (std::size_t first = 0; first < count; first += Chunk) {
        const std::size_t n = std::min(Chunk, count - first);
        NarrowPositions(latitude, longitude, first, n, positions.data());
        std::uint32_t* codes = results.Codes ? results.Codes + first : codeBuffer.data();
        locator.LocateCodes(positions.data(), n, codes, status.data(),
                            wantTokyo ? tokyo.data() : nullptr);
        for (std::size_t i = 0; wantTokyo && i < n; ++i) {
            const bool coded = status[i] == Mesh::SiteStatus::Located;
            if (results.TokyoLat)
                results.TokyoLat[first + i] = coded ? tokyo[i].Lat : NaN;
            if (results.TokyoLon)
                results.TokyoLon[first + i] = coded ? tokyo[i].Lon : NaN;
        }
        for (std::size_t i = 0; results.Faults && i < n; ++i)
            results.Faults[first + i] = FaultOf(status[i]);
    }
}

QString PositionMessage(CoordinateArray latitude, CoordinateArray longitude, std::size_t index,
                        PositionFault fault) {
    if (fault == PositionFault::None)
        return QString();
    if (!FitsFloat32(latitude, index) || !FitsFloat32(longitude, index))
        return EnglishOverflowMessage();
    Mesh::TLatLon position{};
    NarrowPositions(latitude, longitude, index, 1, &position);
    Mesh::Site site;
    site.Status = fault == PositionFault::OutsideJapan ? Mesh::SiteStatus::OutsideJapan
                                                       : Mesh::SiteStatus::Fault;
    return Mesh::SiteMessage(position, site);
}

} // namespace PyTolvera
