#pragma once
// The GeoJSON mesh information of any version of the surface-ground model. The site-list batch
// asks the versions its user names, each for every value of the cell at once (ARV, AVS, JCODE,
// JNAME); the map page asks the 2020 model only (MeshInfoGeoJson.h reads the reply).

#include <string>

namespace Hazard {

// "/map/api/sstrct/V3/meshinfo.geojson?position=139.5,30&epsg=4326": the longitude first, each
// number as the window's mesh-information request writes it.
std::string GroundModelTarget(int version, float latitude, float longitude);

} // namespace Hazard
