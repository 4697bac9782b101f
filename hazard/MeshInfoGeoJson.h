#pragma once
// The hazard service's GeoJSON mesh information: the request targets of the surface-ground model
// (2020, V4) and of the probabilistic hazard (Y2024, average case, all sources), and the reply's
// one feature.
//
// A good reply is a FeatureCollection with "status": "Success" and one feature whose properties
// hold every value as a string ("-" where there is none) and whose geometry is the polygon of
// the 250 m cell that holds the position.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Hazard {

enum class SiteInfoKind {
    Ground, // "/map/api/sstrct/V4/meshinfo.geojson": ARV, AVS, JCODE, JNAME ...
    Hazard, // "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson": T30_I45_PS ...
};

// "/map/api/sstrct/V4/meshinfo.geojson?position=139.691696166992,35.6894989013672&epsg=4326":
// the longitude first, each number as the window's mesh-information request writes it.
std::string SiteInfoTarget(SiteInfoKind kind, float latitude, float longitude);

struct TGeoPoint {
    double Lat = 0;
    double Lon = 0;
};

struct TMeshInfoFeature {
    // Every property whose value is a string, as the service wrote it.
    std::map<std::string, std::string> Properties;
    // The outer ring of the feature's polygon (of the first polygon of a multipolygon), closed
    // or not as the service sent it; empty when the geometry is missing or not a plain polygon
    // of finite longitudes and latitudes.
    std::vector<TGeoPoint> Outline;
};

enum class MeshInfoFault {
    None,
    Malformed,  // not JSON, or not a FeatureCollection
    NotSuccess, // "status" other than "Success"
    NoFeature,  // no feature, or a feature without properties
};

// Reads a reply; on a fault `feature` is left empty.
MeshInfoFault ParseMeshInfoGeoJson(std::string_view body, TMeshInfoFeature& feature);

} // namespace Hazard
