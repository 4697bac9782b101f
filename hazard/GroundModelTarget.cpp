/*
 * Joins the version and both numbers into the request target as given, without a range check of
 * its own.
 */
#include "hazard/GroundModelTarget.h"

#include "hazard/WireNumber.h"

namespace Hazard {

std::string GroundModelTarget(int version, float latitude, float longitude) {
    return "/map/api/sstrct/V" + std::to_string(version) +
           "/meshinfo.geojson?position=" + FloatToWireText(longitude) + "," +
           FloatToWireText(latitude) + "&epsg=4326";
}

} // namespace Hazard
