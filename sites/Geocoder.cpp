/*
 * Turns an address into a position by asking a search service and judging its hits. Locate parses
 * the address, gets the hits for its query text from Ask, and lets JudgeHits choose one or say why
 * none will do. Ask looks first at the answers of this run, then in the cache, and only then sends
 * a request through FAsker, whose outcome it remembers.
 */
#include "sites/Geocoder.h"

#include "hazard/HttpClient.h"
#include "sites/GeocodeCache.h"
#include "sites/RemoteQuery.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace Sites {

namespace {

QString LevelWord(GeocodeLevel level) {
    return QString::fromUtf8(LevelText(level).data(),
                             static_cast<qsizetype>(LevelText(level).size()));
}

// Two hits at one place: the same title within about 100 m (the search's own duplicates).
bool SamePlace(const AddressHit& a, const AddressHit& b) {
    // Both conditions count: two different titles at the same point are still rivals.
    return a.Title == b.Title && std::fabs(a.Latitude - b.Latitude) < 0.001 &&
           std::fabs(a.Longitude - b.Longitude) < 0.001;
}

// Turns the outcome of one request into a ServiceAnswer, exceptions included, so that FAsker has
// only results to deal with. On success the reply's body is the first text.
ServiceAnswer AskSearch(Hazard::HttpClient& client, const QString& url) {
    try {
        return {ServiceAnswer::Kind::Value, {client.Get(url.toStdString())}, {}, 0};
    } catch (const Hazard::EHttpError& fault) {
        return FailedGet(fault);
    } catch (const Exception& fault) {
        return {ServiceAnswer::Kind::Failed, {}, fault.Message(), 0};
    } catch (...) {
        return {ServiceAnswer::Kind::Failed,
                {},
                QCoreApplication::translate("tolvera-lookup", "the request failed"),
                0};
    }
}

} // namespace

// Result becomes Found only at the very end; each earlier return leaves it at its default and
// gives the reason. Match is filled in as soon as there is a title to show, even when the address
// is then refused.
Geocode JudgeHits(const AddressParts& address, const std::vector<AddressHit>& hits,
                  GeocodeLevel minLevel) {
    Geocode result;
    if (hits.empty()) {
        result.Reason = QCoreApplication::translate(
            "tolvera-lookup", "the address search found nothing for this address");
        return result;
    }
    std::vector<GeocodeLevel> levels;
    for (const AddressHit& hit : hits)
        levels.push_back(MatchLevel(address, ParseAddress(hit.Title)));
    // Relies on the order of GeocodeLevel: a greater value is a better match, here and in the
    // comparison with minLevel. The list is not empty at this point, so there is a greatest
    // element.
    const GeocodeLevel best = *std::max_element(levels.begin(), levels.end());
    if (best == GeocodeLevel::None) {
        result.Match = hits.front().Title;
        result.Reason = QCoreApplication::translate(
                            "tolvera-lookup", "the address search found only other places (%1)")
                            .arg(result.Match);
        return result;
    }
    const std::size_t first =
        static_cast<std::size_t>(std::find(levels.begin(), levels.end(), best) - levels.begin());
    result.Match = hits[first].Title;
    result.Level = best;
    // Hits before the first best one are worse and need no look. If only hits 1 and 3 reach the
    // best level, 3 is compared with 1, and unless they are the same place the address is
    // ambiguous. This comes before the level check, so an ambiguous coarse match is reported as
    // ambiguous.
    for (std::size_t k = first + 1; k < hits.size(); ++k) {
        if (levels[k] == best && !SamePlace(hits[first], hits[k])) {
            result.Reason = QCoreApplication::translate(
                                "tolvera-lookup", "several places match equally well (%1; %2)")
                                .arg(hits[first].Title, hits[k].Title);
            return result;
        }
    }
    if (best < minLevel) {
        result.Reason = QCoreApplication::translate(
                            "tolvera-lookup",
                            "the match (%1) covers only the %2, too coarse for a position; the "
                            "least level asked is %3")
                            .arg(result.Match, LevelWord(best), LevelWord(minLevel));
        return result;
    }
    result.Result = Geocode::Kind::Found;
    result.Latitude = hits[first].Latitude;
    result.Longitude = hits[first].Longitude;
    return result;
}

// The cache may be null; answers then last only as long as this object.
Geocoder::Geocoder(const GeocodeSettings& settings, GeocodeCache* cache)
    : FSettings(settings), FCache(cache), FGate(settings.Gap, settings.Stop),
      FAsker(FGate, settings.Retry) {}

Geocoder::~Geocoder() = default;

// Goes by the parsed query, not the address as written, so spellings that parse to one query need
// one request. It makes the same two lookups as Ask and must stay in step with it.
bool Geocoder::NeedsAsking(const QString& address) const {
    const QString query = ParseAddress(address).Query;
    return !query.isEmpty() && !FAsked.contains(query) &&
           !(FCache && FCache->Find(FSettings.SearchUrl, query));
}

Geocoder::Answer Geocoder::Ask(const QString& query) {
    if (const auto asked = FAsked.constFind(query); asked != FAsked.constEnd())
        return asked.value();
    if (FCache) {
        if (const std::vector<AddressHit>* hits = FCache->Find(FSettings.SearchUrl, query))
            return {true, *hits, {}};
    }
    Answer answer;
    // Not entered in FAsked, so NeedsAsking still says yes for this query.
    if (!FSettings.AskSearch) {
        answer.Error = QCoreApplication::translate("tolvera-lookup", "not asked yet");
        return answer;
    }
    if (FSettings.SearchUrl.isEmpty()) {
        answer.Error = QCoreApplication::translate("tolvera-lookup", "no address search is set");
        FAsked.insert(query, answer);
        return answer;
    }
    // The client is made at the first real request. A failure to make it is not remembered, so the
    // next query tries again.
    if (!FClient) {
        try {
            FClient = std::make_unique<Hazard::HttpClient>();
        } catch (...) {
            answer.Error = QCoreApplication::translate("tolvera-lookup", "no HTTP client");
            return answer;
        }
    }
    // The encoded query is simply appended, so SearchUrl has to end where the query's text
    // belongs.
    const QString url = FSettings.SearchUrl + QString::fromLatin1(QUrl::toPercentEncoding(query));
    ServiceAnswer reply;
    QString error;
    // The order of the branches matters: the first text is read only once the request has
    // succeeded and a 404 is ruled out.
    if (!FAsker.Ask([&] { return AskSearch(*FClient, url); }, reply, error)) {
        answer.Error = error;
    } else if (reply.Result == ServiceAnswer::Kind::NotFound) {
        answer.Error = QCoreApplication::translate("tolvera-lookup",
                                                   "the address search answered 404 Not Found");
    } else if (ReadAddressReply(reply.Texts.front(), answer.Hits, error)) {
        // Only a reply that could be read gets this far, so failures do not enter the cache.
        answer.Given = true;
        if (FCache && !FCache->Store(FSettings.SearchUrl, query, answer.Hits) &&
            !FCacheUnwritable) {
            // Said once: the run goes on, and a later one asks these addresses again.
            FCacheUnwritable = true;
            if (FSettings.Retry.Notice)
                FSettings.Retry.Notice(
                    QCoreApplication::translate("tolvera-lookup",
                                                "the address search's answers cannot be kept in "
                                                "%1; a later run asks them again")
                        .arg(QString::fromStdString(FCache->Path())));
        }
    } else {
        answer.Error = error;
    }
    // Failures are kept here as well, so the same query is not sent again by this object.
    FAsked.insert(query, answer);
    return answer;
}

Geocode Geocoder::Locate(const QString& address) {
    const AddressParts parts = ParseAddress(address);
    if (parts.Query.isEmpty()) {
        Geocode none;
        none.Reason = QCoreApplication::translate("tolvera-lookup", "no address to look up");
        return none;
    }
    const Answer answer = Ask(parts.Query);
    if (!answer.Given) {
        Geocode unanswered;
        // NotAsked also covers requests that failed, which sets "no answer" apart from an answer
        // that did not fit.
        unanswered.Result = Geocode::Kind::NotAsked;
        unanswered.Reason =
            QCoreApplication::translate("tolvera-lookup", "address search: %1").arg(answer.Error);
        return unanswered;
    }
    // The hits are judged afresh on each call. The cache holds them unjudged, so answers kept from
    // an earlier run also serve with another least level.
    return JudgeHits(parts, answer.Hits, FSettings.MinLevel);
}

} // namespace Sites
