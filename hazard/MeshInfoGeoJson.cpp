/*
 * Builds the request target for a position and turns the reply to it into a TMeshInfoFeature. The
 * parser works from the outside in: JSON syntax, collection type, status, then the first feature,
 * and the first check that fails decides the fault. Only after the last check are the properties
 * copied and the geometry handed to OuterRing, whose failure costs the outline but not the reply.
 */
#include "hazard/MeshInfoGeoJson.h"

#include "hazard/WireNumber.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace Hazard {

namespace {

// A ring longer than this is no 250 m cell: the outline is left out rather than drawn.
constexpr qsizetype MaxOutlinePoints = 1000;

std::vector<TGeoPoint> OuterRing(const QJsonObject& geometry) {
    const QString type = geometry.value(QLatin1String("type")).toString();
    QJsonArray polygon;
    if (type == QLatin1String("Polygon"))
        polygon = geometry.value(QLatin1String("coordinates")).toArray();
    else if (type == QLatin1String("MultiPolygon"))
        polygon = geometry.value(QLatin1String("coordinates")).toArray().at(0).toArray();
    // A missing or mistyped level gives an empty array here, since Qt's at(0) on an empty array
    // yields an undefined value; the size test then catches it.
    const QJsonArray ring = polygon.at(0).toArray();
    if (ring.size() < 3 || ring.size() > MaxOutlinePoints)
        return {};
    std::vector<TGeoPoint> points;
    points.reserve(static_cast<std::size_t>(ring.size()));
    for (const QJsonValue& value : ring) {
        const QJsonArray pair = value.toArray();
        // One bad point drops the whole ring, so a caller never gets a partial outline.
        if (pair.size() < 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return {};
        const double lon = pair[0].toDouble(), lat = pair[1].toDouble();
        // Limits are inclusive. A swapped pair such as [35.6, 139.7] reads as latitude 139.7 and
        // is refused.
        if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180))
            return {};
        points.push_back({lat, lon});
    }
    return points;
}

} // namespace

std::string SiteInfoTarget(SiteInfoKind kind, float latitude, float longitude) {
    const char* path = kind == SiteInfoKind::Ground
                           ? "/map/api/sstrct/V4/meshinfo.geojson"
                           : "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson";
    return std::string(path) + "?position=" + FloatToWireText(longitude) + "," +
           FloatToWireText(latitude) + "&epsg=4326";
}

MeshInfoFault ParseMeshInfoGeoJson(std::string_view body, TMeshInfoFeature& feature) {
    feature = {};
    QJsonParseError error{};
    // fromRawData does not copy, so body must stay alive until the parse is done.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return MeshInfoFault::Malformed;
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("type")).toString() != QLatin1String("FeatureCollection"))
        return MeshInfoFault::Malformed;
    if (root.value(QLatin1String("status")).toString() != QLatin1String("Success"))
        return MeshInfoFault::NotSuccess;
    const QJsonObject first = root.value(QLatin1String("features")).toArray().at(0).toObject();
    const QJsonValue properties = first.value(QLatin1String("properties"));
    if (!properties.isObject())
        return MeshInfoFault::NoFeature;
    const QJsonObject values = properties.toObject();
    // Values that are not strings are skipped without a fault.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.value().isString())
            feature.Properties.emplace(it.key().toStdString(), it.value().toString().toStdString());
    feature.Outline = OuterRing(first.value(QLatin1String("geometry")).toObject());
    return MeshInfoFault::None;
}

} // namespace Hazard
