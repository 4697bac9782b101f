/*
 * Decides whether a position is worth asking about and builds the address in two steps:
 * MeshInfoTarget makes the path and query, and MeshInfoUrl puts the base in front.
 */
#include "hazard/MeshInfoRequest.h"

#include "hazard/WireNumber.h"

namespace Hazard {

bool InServiceArea(int version, float latitude, float longitude) {
    // Written as "not below" / "not above" so that a NaN fails.
    if (!(latitude >= MinLatitude))
        return false;
    if (!(latitude <= MaxLatitude))
        return false;
    if (!(longitude >= MinLongitude))
        return false;
    if (!(longitude <= MaxLongitude))
        return false;
    return version == 1 || version == 2;
}

std::string MeshInfoTarget(int version, float latitude, float longitude) {
    return "/map/api/sstrct/V" + std::to_string(version) +
           "/meshinfo.gml?position=" + FloatToWireText(longitude) + "," +
           FloatToWireText(latitude) + "&epsg=4326";
}

std::string MeshInfoUrl(const QString& baseUrl, const std::string& target) {
    std::string base = baseUrl.trimmed().toStdString();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.find("://") == std::string::npos)
        base.insert(0, "http://");
    return base + target;
}

} // namespace Hazard
