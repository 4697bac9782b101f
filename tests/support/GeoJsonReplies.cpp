/*
 * Builds mesh-information replies and does the grid arithmetic tests need to predict them. A
 * handler can read the position from a request target, derive the cell's bounds and code from it,
 * and put both into the GeoJSON. The functions share no state.
 */
#include "tests/support/GeoJsonReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <cstdio>

namespace TestSupport {

bool PositionOf(const std::string& target, double& lat, double& lon) {
    // The query holds longitude first. On false both outputs stay untouched; a part that is not a
    // number becomes 0, still with true.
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
    // A repeated name keeps only its last value, as insert replaces the earlier one.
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
    // A row is 1/480 degree and a column 1/320 degree. Rounding down puts a position on a shared
    // edge into the cell north or east of it.
    const double row = std::floor(lat * 480), col = std::floor(lon * 320);
    return {row / 480, col / 320, (row + 1) / 480, (col + 1) / 320};
}

std::string QuarterCellCode(double lat, double lon) {
    // The quarter cell's row and column counted from the equator and 100°E: 480 rows a degree of
    // latitude, 320 columns a degree of longitude, split as the code's digits are.
    const long row = static_cast<long>(std::floor(lat * 480));
    const long col = static_cast<long>(std::floor((lon - 100) * 320));
    // For 35.68, 139.77 the row is 17126 and the column 12726. The row splits into 53, 4, 1, half
    // 1, quarter 0; the column into 39, 6, 1, half 1, quarter 0. The last two digits number
    // south-west 1, south-east 2, north-west 3, north-east 4, giving 5339461141.
    const long first = row / 320, second = row % 320 / 40, third = row % 40 / 4;
    const long half = row % 4 / 2, quarter = row % 2;
    const long firstCol = col / 320, secondCol = col % 320 / 40, thirdCol = col % 40 / 4;
    const long halfCol = col % 4 / 2, quarterCol = col % 2;
    char code[96]; // room for any long, so that the writer is never cut short
    std::snprintf(code, sizeof code, "%02ld%02ld%ld%ld%ld%ld%ld%ld", first, firstCol, second,
                  secondCol, third, thirdCol, 1 + halfCol + 2 * half, 1 + quarterCol + 2 * quarter);
    return code;
}

} // namespace TestSupport
