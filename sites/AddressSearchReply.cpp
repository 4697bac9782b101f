/*
 * Turns the body of an address search into a list of hits, all or nothing. The body is parsed as
 * JSON and its array limited in size, then a helper checks and copies one element at a time; its
 * first refusal empties the list and ends the reading.
 */
#include "sites/AddressSearchReply.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace Sites {

namespace {

// More hits than this is no answer about one address.
constexpr qsizetype MaxHits = 1000;

bool ReadHit(const QJsonValue& value, AddressHit& hit) {
    // A missing key or a value of another type turns into an empty object, which the type
    // comparison below refuses.
    const QJsonObject feature = value.toObject();
    const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
    if (geometry.value(QLatin1String("type")).toString() != QLatin1String("Point"))
        return false;
    const QJsonArray position = geometry.value(QLatin1String("coordinates")).toArray();
    // A third coordinate, such as a height, passes and is ignored.
    if (position.size() < 2 || !position[0].isDouble() || !position[1].isDouble())
        return false;
    hit.Longitude = position[0].toDouble();
    hit.Latitude = position[1].toDouble();
    // Negated so that NaN, which fails both comparisons, is refused too.
    if (!(std::fabs(hit.Latitude) <= 90 && std::fabs(hit.Longitude) <= 180))
        return false;
    const QJsonValue title =
        feature.value(QLatin1String("properties")).toObject().value(QLatin1String("title"));
    if (!title.isString())
        return false;
    hit.Title = title.toString();
    return true;
}

} // namespace

bool ReadAddressReply(std::string_view body, std::vector<AddressHit>& hits, QString& error) {
    hits.clear();
    QJsonParseError parse{};
    // An empty body is a parse error, while "[]" returns true with no hits.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(body.data(), static_cast<qsizetype>(body.size())), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isArray()) {
        error = QCoreApplication::translate("tolvera-lookup",
                                            "the address search's reply is no JSON array");
        return false;
    }
    const QJsonArray features = document.array();
    // 1000 hits pass; 1001 are refused before one is read.
    if (features.size() > MaxHits) {
        error = QCoreApplication::translate("tolvera-lookup",
                                            "the address search's reply holds too many hits");
        return false;
    }
    for (const QJsonValue& value : features) {
        AddressHit hit;
        if (!ReadHit(value, hit)) {
            hits.clear();
            error = QCoreApplication::translate(
                "tolvera-lookup",
                "the address search's reply holds a hit without a position or a title");
            return false;
        }
        hits.push_back(std::move(hit));
    }
    return true;
}

} // namespace Sites
