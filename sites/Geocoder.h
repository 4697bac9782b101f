#pragma once
// Addresses to positions with the address search of the settings (map/addressSearchUrl, the
// one behind the window's 検索): each address read into its parts (AddressText.h), the
// normalised text asked once (this run's answers and the cache's are never asked again), one
// request at a time, paced and retried as the hazard service is (PoliteAsk.h); the hits then
// judged against the input.
//
// A position is never guessed. The result is an error, with its reason, when the search finds
// nothing, finds only other places, finds several places that match equally well, or matches
// more coarsely than the least level asked (by default 町字: a municipality or a prefecture is
// too coarse for a 250 m cell).

#include "sites/AddressSearchReply.h"
#include "sites/AddressText.h"
#include "sites/PoliteAsk.h"
#include "sites/ServiceGate.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace Hazard {
class HttpClient;
}

namespace Sites {

class GeocodeCache;

struct GeocodeSettings {
    QString SearchUrl; // the normalised address is appended, percent-encoded
    // Between the starts of any two requests. The address search is no service of ours: the pace
    // is never faster than the hazard service's.
    std::chrono::milliseconds Gap{1000};
    RetryRules Retry;
    // Once set (from a signal handler), nothing more is asked: the addresses not asked are "not
    // asked", for a later run to ask.
    const std::atomic<bool>* Stop = nullptr;
    GeocodeLevel MinLevel = GeocodeLevel::Town;
    // False: only this run's and the cache's answers are given, and nothing is asked (a window
    // shows what is known as a list opens, and asks only when told to).
    bool AskSearch = true;
};

struct Geocode {
    enum class Kind {
        Found,    // a position, its match and level
        Refused,  // no position: nothing found, only other places, several, or too coarse
        NotAsked, // the search did not answer (or was not asked): a later run asks again
    };
    Kind Result = Kind::Refused;
    double Latitude = 0;
    double Longitude = 0;
    QString Match; // the title the search returned (also with a match too coarse or ambiguous)
    GeocodeLevel Level = GeocodeLevel::None;
    QString Reason; // without a position: why
};

// The judgement of an answer: the hits against the address asked.
Geocode JudgeHits(const AddressParts& address, const std::vector<AddressHit>& hits,
                  GeocodeLevel minLevel);

class Geocoder {
public:
    // `cache` may be null (nothing kept between runs).
    Geocoder(const GeocodeSettings& settings, GeocodeCache* cache);
    ~Geocoder();
    Geocoder(const Geocoder&) = delete;
    Geocoder& operator=(const Geocoder&) = delete;

    // One address (one thread at a time). Blocks while the search is asked.
    Geocode Locate(const QString& address);

    // Whether Locate would ask the search for this address (not in this run's answers nor in
    // the cache): for a progress line that counts what is left to ask.
    bool NeedsAsking(const QString& address) const;

    std::size_t Requests() const { return FAsker.Started(); }
    // Why the run stopped asking, when the service made it stop.
    QString StopReason() const { return FAsker.StopReason(); }

private:
    struct Answer {
        bool Given = false;
        std::vector<AddressHit> Hits;
        QString Error; // without an answer
    };
    Answer Ask(const QString& query);

    const GeocodeSettings& FSettings;
    GeocodeCache* FCache;
    ServiceGate FGate;
    PoliteAsker FAsker;
    std::unique_ptr<Hazard::HttpClient> FClient;
    QHash<QString, Answer> FAsked; // this run's answers and failures, by the text asked
    bool FCacheUnwritable = false;
};

} // namespace Sites
