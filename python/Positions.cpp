#include "python/Positions.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace PyTolvera {

namespace {

// Small enough that a chunk's positions, sites and codes stay in the processor's caches.
constexpr std::size_t Chunk = 4096;

// The float32 holder of one coordinate, rounded to nearest once; false beyond the float32 range,
// as SysUtils::TryStoreFloat32 judges it (a double converts to long double exactly, so narrowing
// the double itself rounds the same way, and lets the compiler vectorise the loop).
inline bool Narrow(double value, float& stored) noexcept {
    stored = static_cast<float>(value);
    return !(std::isinf(stored) && !std::isinf(value));
}

inline bool Narrow(long double value, float& stored) noexcept {
    return SysUtils::TryStoreFloat32(value, stored);
}

inline bool Narrow(float value, float& stored) noexcept {
    stored = value;
    return true;
}

// Narrows one coordinate of count positions into the Lat or Lon fields of out; sets
// overflow[i] when it does not fit.
template <class T>
void NarrowInto(const T* values, std::size_t count, float Mesh::TLatLon::*field, Mesh::TLatLon* out,
                bool* overflow) {
    for (std::size_t i = 0; i < count; ++i)
        overflow[i] |= !Narrow(values[i], out[i].*field);
}

void NarrowColumn(CoordinateArray column, std::size_t first, std::size_t count,
                  float Mesh::TLatLon::*field, Mesh::TLatLon* out, bool* overflow) {
    switch (column.Type) {
    case CoordinateType::Float32:
        NarrowInto(static_cast<const float*>(column.Data) + first, count, field, out, overflow);
        break;
    case CoordinateType::Float64:
        NarrowInto(static_cast<const double*>(column.Data) + first, count, field, out, overflow);
        break;
    case CoordinateType::LongDouble:
        NarrowInto(static_cast<const long double*>(column.Data) + first, count, field, out,
                   overflow);
        break;
    }
}

bool NarrowOne(CoordinateArray column, std::size_t index, float& stored) {
    Mesh::TLatLon position{};
    bool overflow = false;
    NarrowColumn(column, index, 1, &Mesh::TLatLon::Lat, &position, &overflow);
    stored = position.Lat;
    return !overflow;
}

PositionFault FaultOf(const Mesh::Site& site) {
    switch (site.Status) {
    case Mesh::SiteStatus::OutsideJapan:
        return PositionFault::OutsideJapan;
    case Mesh::SiteStatus::Fault:
        return PositionFault::Fault;
    default:
        return PositionFault::None;
    }
}

} // namespace

void LocatePositions(CoordinateArray latitude, CoordinateArray longitude, std::size_t count,
                     const PositionResults& results) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const std::size_t chunk = std::min(count, Chunk);
    std::vector<Mesh::TLatLon> positions(chunk);
    std::vector<Mesh::Site> sites(chunk);
    auto overflow = std::make_unique<bool[]>(chunk);
    Mesh::SiteLocator locator;
    for (std::size_t first = 0; first < count; first += Chunk) {
        const std::size_t n = std::min(Chunk, count - first);
        std::fill(overflow.get(), overflow.get() + n, false);
        NarrowColumn(latitude, first, n, &Mesh::TLatLon::Lat, positions.data(), overflow.get());
        NarrowColumn(longitude, first, n, &Mesh::TLatLon::Lon, positions.data(), overflow.get());
        // A position that did not fit is no position: NaN is outside Japan, so it gets no code.
        for (std::size_t i = 0; i < n; ++i) {
            if (overflow[i])
                positions[i] = {NaN, NaN};
        }
        locator.Locate(positions.data(), n, sites.data());
        for (std::size_t i = 0; i < n; ++i) {
            const Mesh::Site& site = sites[i];
            const bool coded = Mesh::HasCode(site);
            if (results.Codes)
                results.Codes[first + i] = coded ? site.Code : 0;
            if (results.TokyoLat)
                results.TokyoLat[first + i] = coded ? site.Tokyo.Lat : NaN;
            if (results.TokyoLon)
                results.TokyoLon[first + i] = coded ? site.Tokyo.Lon : NaN;
            if (results.Faults)
                results.Faults[first + i] = overflow[i] ? PositionFault::Overflow : FaultOf(site);
        }
    }
}

QString PositionMessage(CoordinateArray latitude, CoordinateArray longitude, std::size_t index,
                        PositionFault fault) {
    if (fault == PositionFault::None)
        return QString();
    if (fault == PositionFault::Overflow)
        return EOverflow().Message();
    Mesh::TLatLon position{};
    NarrowOne(latitude, index, position.Lat);
    NarrowOne(longitude, index, position.Lon);
    Mesh::Site site;
    site.Status = fault == PositionFault::OutsideJapan ? Mesh::SiteStatus::OutsideJapan
                                                       : Mesh::SiteStatus::Fault;
    return Mesh::SiteMessage(position, site);
}

} // namespace PyTolvera
