// The address search's reply, and the address reading behind the level of a match. Beyond
// "never crashes":
//  - a reply is read whole or not at all: refused, it leaves no hit and gives a reason;
//  - every hit read has a finite position within ±90 / ±180 and its title;
//  - the same bytes read as an address give at most three numbers and a query without blanks,
//    and reading the query again gives the same parts (the query says what was read);
//  - a title always covers itself at least as its own parts reach, and the judgement of the hits
//    never gives a position with a reason, nor a position without a match.

#include "fuzz/Check.h"
#include "sites/AddressSearchReply.h"
#include "sites/AddressText.h"
#include "sites/Geocoder.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::vector<Sites::AddressHit> hits;
    QString error;
    const bool read = Sites::ReadAddressReply(body, hits, error);
    FUZZ_CHECK(read || (hits.empty() && !error.isEmpty()),
               "a refused reply left hits or no reason");
    for (const Sites::AddressHit& hit : hits)
        FUZZ_CHECK(std::isfinite(hit.Latitude) && std::isfinite(hit.Longitude) &&
                       std::fabs(hit.Latitude) <= 90 && std::fabs(hit.Longitude) <= 180,
                   "a hit at %f, %f", hit.Latitude, hit.Longitude);

    const QString text = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    const Sites::AddressParts parts = Sites::ParseAddress(text);
    FUZZ_CHECK(parts.Numbers.size() <= 3, "%zu numbers", parts.Numbers.size());
    FUZZ_CHECK(!parts.Query.contains(QLatin1Char(' ')), "a blank in the query");
    const Sites::AddressParts again = Sites::ParseAddress(parts.Query);
    FUZZ_CHECK(again.Query == parts.Query && again.Numbers == parts.Numbers &&
                   again.Prefecture == parts.Prefecture,
               "the query reads otherwise than the address: %s (%zu numbers) / %s (%zu)",
               parts.Query.left(80).toUtf8().toHex().constData(), parts.Numbers.size(),
               again.Query.left(80).toUtf8().toHex().constData(), again.Numbers.size());
    if (!parts.Prefecture.isEmpty() && !parts.Municipality.isEmpty() && !parts.Town.isEmpty())
        FUZZ_CHECK(Sites::MatchLevel(parts, parts) >= Sites::GeocodeLevel::Town,
                   "an address does not cover itself");

    const Sites::Geocode judged = Sites::JudgeHits(parts, hits, Sites::GeocodeLevel::Town);
    if (judged.Result == Sites::Geocode::Kind::Found)
        FUZZ_CHECK(judged.Reason.isEmpty() && !judged.Match.isNull() &&
                       judged.Level >= Sites::GeocodeLevel::Town,
                   "a position with a reason, or without a match");
    else
        FUZZ_CHECK(!judged.Reason.isEmpty(), "no position and no reason");
    return 0;
}
