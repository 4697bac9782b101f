#pragma once
// A fake of GSI's address search (the default of map/addressSearchUrl) for the fake service: it
// answers GET <path>?q=<address, percent-encoded UTF-8> in the shape the real service replies,
// a JSON array of GeoJSON point features, each with properties.title (the address found) and
// properties.addressCode, the position as [longitude, latitude]:
//
//   [{"geometry":{"coordinates":[139.691706,35.689488],"type":"Point"},"type":"Feature",
//     "properties":{"addressCode":"","title":"東京都新宿区西新宿二丁目"}}]
//
// The service is the one behind GSI's own map (地理院地図); GSI describes its use at
// https://github.com/gsi-cyberjapan/gsimaps/issues/29 and says there that a hit may be a block's,
// a 町丁目's or a municipality's representative point
// (https://github.com/gsi-cyberjapan/gsimaps/issues/111): the coarse matches the tests play.
// It is not reachable from the test machines, so the tests keep to this shape.

#include "tests/support/FakeHazardService.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct FakeAddressHit {
    double Latitude;
    double Longitude;
    std::string Title; // UTF-8
};

// The reply body for these hits.
std::string AddressSearchBody(const std::vector<FakeAddressHit>& hits);

// A handler answering the query text (decoded) from `answers`; "[]" for any other text, 404 for
// a request without "?q=".
FakeHazardService::Handler
AddressSearchHandler(std::map<std::string, std::vector<FakeAddressHit>> answers);

// The query texts of the requests made, decoded, in order.
std::vector<std::string> AskedAddresses(const FakeHazardService& service);

} // namespace TestSupport
