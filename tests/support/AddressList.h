#pragma once
// A client's list of addresses and how the fake address search answers it, for every front that
// reads such lists (the tool, the list window): CP932 as Japanese Excel saves it once converted
// (TextConversion.h), CR LF, addresses with postcodes, full-width numbers and building names,
// and no position columns. Its six rows: two found to the block and to the 丁目, one municipality
// only (too coarse), one unknown, one matching two places equally, and the first written
// otherwise (asked once with it).

#include "tests/support/FakeAddressSearch.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// UTF-8; columns No, 現場名, 住所.
extern const char AddressList[];

// The search's answers, by the normalised text asked.
const std::map<std::string, std::vector<FakeAddressHit>>& AddressListAnswers();

// The distinct texts asked for the list, in order.
std::vector<std::string> AddressListQueries();

// What each row of the list comes to.
struct AddressListRow {
    const char* Status;   // as the saved list writes it
    const char* Latitude; // geocoded_lat
    const char* Match;
    const char* Level;
    const char* Error; // a part of the reason
};
const std::vector<AddressListRow>& AddressListRows();

} // namespace TestSupport
