#pragma once
// Rows whose place is not a WGS 84 position, made positions before they are looked up: an
// address through the address search (Geocoder.h), survey coordinates through PROJ
// (PlaneCoordinates.h), a Tokyo Datum position coded as given (Datum.h). What a row's place gave
// goes into columns after the local ones:
//
//   geocoded_lat, geocoded_lon  the position the address search gave (an address list)
//   geocode_match               the address it found
//   geocode_level               how much of the address the match covers (AddressText.h)
//   converted_lat, converted_lon  the position PROJ gave for the survey coordinates (JGD2011,
//                               or the Tokyo Datum for Tokyo Datum coordinates; every digit of
//                               the double; lat_used holds the float32 looked up)
//   datum                       the datum the row's coordinates were read in (--datum tokyo, a
//                               測地系 column)
//
// A 測地系 column applies to every kind of list: a position or a survey coordinate is read in
// the row's datum; an address has none of its own (the search gives JGD2011), so a row that says
// it is in the Tokyo Datum is an error rather than placed where its datum says it is not, and
// --datum tokyo is refused for an address list (PlaceConflict).
//
// and lat_used, lon_used show the WGS 84 position looked up (for a Tokyo Datum position the one
// the service is asked at). A row whose place gives no position is an error, with its reason; one
// whose address the search did not answer is unanswered, for a later run to ask.

#include "sites/Columns.h"
#include "sites/CsvFormat.h"
#include "sites/Datum.h"
#include "sites/Geocoder.h"
#include "sites/SiteRows.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Sites {

struct PlaceChoice {
    Datum ListDatum = Datum::Wgs84; // --datum: what the list's latitudes and longitudes are in
    GeocodeSettings Geocoding;      // the address search, its pace and the least level
    std::string CachePath;          // the address search's cache; empty: none
    // While addresses are asked: how many of the distinct addresses to ask are done.
    std::function<void(std::size_t asked, std::size_t toAsk)> Progress;
    // Once, before the first address is asked (a tool makes Ctrl-C stop the asking from then on).
    std::function<void()> Asking;
};

// Whether the rows need PlaceRows at all.
bool NeedsPlaces(const Layout& layout, const PlaceChoice& choice);

// The columns the places add, in order.
std::vector<std::string> PlaceColumns(const Layout& layout, const PlaceChoice& choice);

// Why the choice cannot be applied to the list (a usage error), or empty.
QString PlaceConflict(const Layout& layout, const PlaceChoice& choice);

struct PlaceResults {
    std::vector<std::vector<std::string>> Texts; // per row, one per PlaceColumns (UTF-8)
    std::vector<QString> Errors;                 // per row: why it has no position
    std::vector<bool> Unanswered;                // per row: the search did not answer
    std::size_t Requests = 0;                    // to the address search
    QString StopReason;                          // why the search was asked nothing more
};

// After RowLocator: gives the rows their places' positions and locates them (no factor yet).
void ResolvePlaces(const Layout& layout, const CsvFormat& format, const PlaceChoice& choice,
                   SiteRow* rows, std::size_t count, PlaceResults& results);

} // namespace Sites
