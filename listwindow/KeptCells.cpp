/*
 * Turns a row's cell into one line of compact JSON and reads a file of such lines back into a map
 * by row number. CellLine is the writing side and ReadCells the reading side, so the keys "row",
 * "code" and "ring" must stay the same in both. Reading checks each line on its own through
 * ReadLine, so a bad line costs its own cell and none of the others.
 */
#include "listwindow/KeptCells.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace ListWindow {

namespace {

// As many points as the service's replies are read with (hazard/MeshInfoGeoJson.cpp), and a file
// no list of cells comes near: a longer one is not read.
constexpr qsizetype MaxRingPoints = 1000;
constexpr qint64 MaxFileBytes = qint64(1) << 30;

// Parses one line, without its line end. `row` is set only on success, but `cell` may already hold
// part of a ring when a later point is refused, so the caller must drop it on false.
bool ReadLine(const QByteArray& line, std::size_t& row, Sites::ServiceCell& cell) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue number = object.value(QLatin1String("row"));
    const double k = number.toDouble(-1);
    // Row numbers travel as JSON doubles. Up to 9e15, just under 2^53, a double holds each whole
    // number exactly, so the cast below loses nothing; 2.5, -1 or a missing number is refused.
    if (!number.isDouble() || k < 0 || k > 9e15 || k != std::floor(k))
        return false;
    const std::string code = object.value(QLatin1String("code")).toString().toStdString();
    // A cell may come without a code; only one that is there has to be well formed.
    if (!code.empty() && !Sites::IsCellCode(code))
        return false;
    const QJsonArray ring = object.value(QLatin1String("ring")).toArray();
    if (ring.size() < 3 || ring.size() > MaxRingPoints)
        return false;
    cell = {code, {}};
    cell.Ring.reserve(static_cast<std::size_t>(ring.size()));
    for (const QJsonValue& value : ring) {
        const QJsonArray point = value.toArray();
        if (point.size() != 2 || !point[0].isDouble() || !point[1].isDouble())
            return false;
        const double lat = point[0].toDouble(), lon = point[1].toDouble();
        if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180))
            return false;
        cell.Ring.push_back({lat, lon});
    }
    row = static_cast<std::size_t>(k);
    return true;
}

} // namespace

QString CellsPath(const QString& resultsPath) {
    return resultsPath + QStringLiteral(".cells");
}

std::string CellLine(std::size_t row, const Sites::ServiceCell& cell) {
    QJsonArray ring;
    for (const Hazard::TGeoPoint& point : cell.Ring)
        ring.push_back(QJsonArray{point.Lat, point.Lon});
    const QJsonObject object{{QStringLiteral("row"), static_cast<double>(row)},
                             {QStringLiteral("code"), QString::fromStdString(cell.Code)},
                             {QStringLiteral("ring"), ring}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + '\n';
}

std::map<std::size_t, Sites::ServiceCell> ReadCells(const QString& path) {
    std::map<std::size_t, Sites::ServiceCell> cells;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return cells;
    const QByteArray text = file.readAll();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // A last line without its line end was cut short by a crash: passed over.
        if (end < 0)
            break;
        std::size_t row = 0;
        Sites::ServiceCell cell;
        // A later line for the same row replaces the earlier one.
        if (ReadLine(text.mid(start, end - start), row, cell))
            cells[row] = std::move(cell);
        start = end + 1;
    }
    return cells;
}

} // namespace ListWindow
