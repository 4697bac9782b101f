/*
 * Plays an address search on top of the fake service. The handler decodes the query from the
 * request target, looks it up in a fixed map and wraps the hits as JSON; the same decoding later
 * turns the recorded requests back into the addresses asked.
 */
#include "tests/support/FakeAddressSearch.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace TestSupport {

namespace {

std::string QueryOf(const std::string& target) {
    const std::size_t q = target.find("?q=");
    if (q == std::string::npos)
        return {};
    // The 3 skips "?q=" itself; everything after it counts as the address, further parameters
    // included.
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(target.substr(q + 3)))
        .toStdString();
}

} // namespace

std::string AddressSearchBody(const std::vector<FakeAddressHit>& hits) {
    QJsonArray features;
    for (const FakeAddressHit& hit : hits) {
        // GeoJSON puts longitude first, the reverse of the order in FakeAddressHit.
        features.append(QJsonObject{
            {"geometry", QJsonObject{{"coordinates", QJsonArray{hit.Longitude, hit.Latitude}},
                                     {"type", "Point"}}},
            {"type", "Feature"},
            {"properties",
             QJsonObject{{"addressCode", ""}, {"title", QString::fromStdString(hit.Title)}}}});
    }
    return QJsonDocument(features).toJson(QJsonDocument::Compact).toStdString();
}

FakeHazardService::Handler
AddressSearchHandler(std::map<std::string, std::vector<FakeAddressHit>> answers) {
    // The map is moved into the handler, which therefore does not depend on the caller's copy.
    return [answers = std::move(answers)](const RecordedRequest& request) {
        if (request.target.find("?q=") == std::string::npos)
            return FakeReply::Status(404, "Not Found");
        const auto found = answers.find(QueryOf(request.target));
        FakeReply reply;
        reply.body = found == answers.end() ? "[]" : AddressSearchBody(found->second);
        reply.headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
        return reply;
    };
}

// A request without "?q=" gives an empty string, so the result has one entry per recorded request.
std::vector<std::string> AskedAddresses(const FakeHazardService& service) {
    std::vector<std::string> asked;
    for (const RecordedRequest& request : service.Requests())
        asked.push_back(QueryOf(request.target));
    return asked;
}

} // namespace TestSupport
