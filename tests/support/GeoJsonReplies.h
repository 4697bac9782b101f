#pragma once
// Replies of the hazard service's GeoJSON mesh information, as tests need them.

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct TCellBounds {
    double South, West, North, East;
};

// A FeatureCollection with "status": "Success" and one feature: the properties (every value a
// string, written as given) and the cell's rectangle as a closed polygon ring.
std::string MeshInfoGeoJson(const std::vector<std::pair<std::string, std::string>>& properties,
                            const TCellBounds& cell);

// The position a mesh-information or hazard-curve request asks about: its "position=LON,LAT";
// false when the request names none.
bool PositionOf(const std::string& target, double& lat, double& lon);

// The 250 m cell (7.5" x 11.25", WGS 84) that holds a position.
TCellBounds QuarterCellAt(double lat, double lon);
// The JIS X 0410 code of that cell (ten digits).
std::string QuarterCellCode(double lat, double lon);

} // namespace TestSupport
