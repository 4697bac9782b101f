#pragma once
// The mesh-information request: which positions the service covers and the target that asks it
// for one position under one model version.

#include <QString>
#include <string>

namespace Hazard {

// The service area, both ends included. The tests are made on 32-bit values.
inline constexpr float MinLatitude = 20.0f;
inline constexpr float MaxLatitude = 46.0f;
inline constexpr float MinLongitude = 122.0f;
inline constexpr float MaxLongitude = 154.0f;

// True when the service is asked at all: latitude not below 20, not above 46, longitude not
// below 122, not above 154, version 1 or 2, tested in that order. A NaN fails its first test.
bool InServiceArea(int version, float latitude, float longitude);

// "/map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,35.5999984741211&epsg=4326":
// the longitude comes first. Sent exactly as built, with no percent-encoding.
std::string MeshInfoTarget(int version, float latitude, float longitude);

// The base address (scheme, host and optional port, as the setting holds it; trailing slashes
// ignored) followed by the target. A bare host without a scheme is asked over plain http.
std::string MeshInfoUrl(const QString& baseUrl, const std::string& target);

} // namespace Hazard
