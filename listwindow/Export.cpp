/*
 * Turns a list and its results into the text of a GeoJSON or a KML document, in memory. Both
 * writers take the column names once from InputNames, walk the rows in order, pass over blank ones
 * and let RowValues pair every name with its text, so the two formats carry the same values.
 * HasPosition decides whether a row gets a point, and Coordinate gives both formats the same
 * digits. The list is only read.
 */
#include "listwindow/Export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QXmlStreamWriter>
#include <cmath>
#include <utility>
#include <vector>

namespace ListWindow {

namespace {

using NamedValues = std::vector<std::pair<QString, QString>>;

// The names of the list's own columns: the header's, or "latitude", "longitude" and
// "column<N>" as the saved CSV names them.
QStringList InputNames(const ListDocument& document) {
    // Layout counts columns from 0, as the loop does, while the generated names count from 1: an
    // unnamed third column that holds no coordinate becomes "column3".
    const Sites::Layout& layout = document.ListLayout();
    QStringList names = document.ColumnNames();
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (!names[c].isEmpty())
            continue;
        const auto at = static_cast<std::size_t>(c);
        names[c] = at == layout.Latitude    ? QStringLiteral("latitude")
                   : at == layout.Longitude ? QStringLiteral("longitude")
                                            : QStringLiteral("column%1").arg(c + 1);
    }
    return names;
}

// The list's own columns come first and in their order, so the value at index c belongs to column
// c; KmlText relies on this to pick the placemark's name.
NamedValues RowValues(const ListDocument& document, const QStringList& names, std::size_t k) {
    NamedValues values;
    // A row with fewer fields than the header yields empty texts for the rest, because value gives
    // an empty string past the end.
    const QStringList fields = document.Fields(k);
    for (qsizetype c = 0; c < names.size(); ++c)
        values.emplace_back(names[c], fields.value(c));
    values.emplace_back(QStringLiteral("mesh_code"), document.CodeText(k));
    values.emplace_back(QStringLiteral("factor"), document.FactorText(k));
    const RowResult& result = document.Result(k);
    // Every service column is added even for a row that was not asked or has fewer values; its
    // text is then empty. All rows thus have the same names.
    const std::vector<std::string>& columns = document.ServiceColumns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        values.emplace_back(QString::fromStdString(columns[c]),
                            result.Asked && c < result.Values.size()
                                ? QString::fromStdString(result.Values[c])
                                : QString());
    values.emplace_back(QStringLiteral("status"),
                        QString::fromLatin1(Sites::StatusText(document.SavedStatus(k))));
    values.emplace_back(QStringLiteral("error"), document.SavedError(k));
    return values;
}

// Characters XML 1.0 cannot hold (control characters of a field, a lone surrogate) as U+FFFD:
// the document stays well-formed whatever the list holds.
QString XmlText(const QString& text) {
    // Each bad character is replaced by exactly one other, so the length and the indices stay
    // valid during the loop.
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < clean.size() && clean[i + 1].isLowSurrogate();
        // The second half of a pair is stepped over together with the first; looked at alone it
        // would count as a lone surrogate and be replaced.
        if (pair) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || QChar::isSurrogate(c) ||
            c == 0xFFFE || c == 0xFFFF)
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean;
}

// The finite test is needed besides the fault: JSON has no number for NaN or infinity, and KML
// coordinates need real ones.
bool HasPosition(const Sites::SiteRow& row) {
    return row.Fault == Sites::RowFault::None && std::isfinite(row.Position.Lat) &&
           std::isfinite(row.Position.Lon);
}

// A float32 coordinate with as many digits as tell it apart, and no more.
QString Coordinate(float value) {
    // Nine significant digits identify any float32: 139.7f, exactly 139.69999694…, becomes
    // 139.699997 and reads back as the same float.
    return QString::number(static_cast<double>(value), 'g', 9);
}

} // namespace

QByteArray GeoJsonText(const ListDocument& document) {
    const QStringList names = InputNames(document);
    QJsonArray features;
    for (std::size_t k = 0; k < document.RowCount(); ++k) {
        if (document.Blank(k))
            continue; // a separator, no site
        QJsonObject properties;
        for (const auto& [name, value] : RowValues(document, names, k))
            properties.insert(name, value);
        const Sites::SiteRow& row = document.Row(k);
        // Stays null for a row without a position, which is still exported with its properties.
        QJsonValue geometry = QJsonValue::Null;
        // GeoJSON wants longitude before latitude. The detour through text drops the digits that
        // widening a float to double would show: 139.699997 instead of 139.6999969….
        if (HasPosition(row))
            geometry = QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                   {QStringLiteral("coordinates"),
                                    QJsonArray{Coordinate(row.Position.Lon).toDouble(),
                                               Coordinate(row.Position.Lat).toDouble()}}};
        features.push_back(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                       {QStringLiteral("geometry"), geometry},
                                       {QStringLiteral("properties"), properties}});
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};
    return QJsonDocument(collection).toJson(QJsonDocument::Compact);
}

QByteArray KmlText(const ListDocument& document, std::size_t& skipped) {
    const QStringList names = InputNames(document);
    // The placemark's name: the list's first column that holds no coordinate.
    const Sites::Layout& layout = document.ListLayout();
    // With the coordinates in columns 0 and 1 this stops at 2. If the list has only those two
    // columns, 2 is past the end and the row's number, counted from 1, serves as the name below.
    std::size_t nameColumn = 0;
    while (nameColumn == layout.Latitude || nameColumn == layout.Longitude)
        ++nameColumn;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    // Called after the start of the kml element, the declaration belongs to that element and
    // covers everything inside it.
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    // Set here, so the caller's earlier value does not matter. Blank rows are not counted, only
    // sites without a usable position.
    skipped = 0;
    for (std::size_t k = 0; k < document.RowCount(); ++k) {
        const Sites::SiteRow& row = document.Row(k);
        if (document.Blank(k))
            continue; // a separator, no site
        if (!HasPosition(row)) {
            ++skipped;
            continue;
        }
        const NamedValues values = RowValues(document, names, k);
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), nameColumn < layout.Columns
                                                         ? XmlText(values[nameColumn].second)
                                                         : QString::number(k + 1));
        xml.writeStartElement(QStringLiteral("ExtendedData"));
        for (const auto& [name, value] : values) {
            xml.writeStartElement(QStringLiteral("Data"));
            // Names come from the list's header and can hold the same forbidden characters as the
            // values, so both are cleaned.
            xml.writeAttribute(QStringLiteral("name"), XmlText(name));
            xml.writeTextElement(QStringLiteral("value"), XmlText(value));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Point"));
        // KML takes "longitude,latitude" with no space, since a space separates one coordinate
        // tuple from the next.
        xml.writeTextElement(QStringLiteral("coordinates"), Coordinate(row.Position.Lon) +
                                                                QLatin1Char(',') +
                                                                Coordinate(row.Position.Lat));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes the elements still open, Document and kml.
    xml.writeEndDocument();
    return out;
}

} // namespace ListWindow
