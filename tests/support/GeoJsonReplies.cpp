#include "tests/support/GeoJsonReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace TestSupport {

bool PositionOf(const std::string& target, double& lat, double& lon) {
    const QUrlQuery query(QUrl(QString::fromStdString(target)));
    const QStringList parts = query.queryItemValue(QStringLiteral("position")).split(',');
    if (parts.size() != 2)
        return false;
    lon = parts[0].toDouble();
    lat = parts[1].toDouble();
    return true;
}

std::string MeshInfoGeoJson(const std::vector<std::pair<std::string, std::string>>& properties,
                            const TCellBounds& cell) {
    QJsonObject values;
    for (const auto& [name, value] : properties)
        values.insert(QString::fromStdString(name), QString::fromStdString(value));
    auto point = [](double lon, double lat) { return QJsonArray{lon, lat}; };
    const QJsonArray ring{point(cell.West, cell.South), point(cell.East, cell.South),
                          point(cell.East, cell.North), point(cell.West, cell.North),
                          point(cell.West, cell.South)};
    const QJsonObject feature{
        {"type", "Feature"},
        {"properties", values},
        {"geometry", QJsonObject{{"type", "Polygon"}, {"coordinates", QJsonArray{ring}}}}};
    const QJsonObject collection{
        {"type", "FeatureCollection"}, {"status", "Success"}, {"features", QJsonArray{feature}}};
    return QJsonDocument(collection).toJson(QJsonDocument::Compact).toStdString();
}

TCellBounds QuarterCellAt(double lat, double lon) {
    const double row = std::floor(lat * 480), col = std::floor(lon * 320);
    return {row / 480, col / 320, (row + 1) / 480, (col + 1) / 320};
}

} // namespace TestSupport
