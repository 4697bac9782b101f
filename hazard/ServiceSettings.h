#pragma once
// Where the hazard service lives: the setting service/baseUrl, which the window, the map page and
// the tools share (the map's own settings are browser/PageSettings.h).

#include <QString>

namespace Hazard {

inline constexpr char DefaultServiceBaseUrl[] = "https://www.j-shis.bosai.go.jp";

// The service's base address (scheme, host and optional port). Read from the platform's
// settings store, QSettings("Tolvera", "Tolvera"), key "service/baseUrl" (on Linux
// ~/.config/Tolvera/Tolvera.conf, group [service], key baseUrl); the default above when the key
// is missing or blank. Nothing else overrides it.
QString ServiceBaseUrl();

// The address search (GSI's by default; the window's map page and the site-list batches alike):
// the address is appended, percent-encoded.
inline constexpr char DefaultAddressSearchUrl[] =
    "https://msearch.gsi.go.jp/address-search/AddressSearch?q=";

// Key "map/addressSearchUrl" of the same store; the default when missing, blank, or no http or
// https address.
QString AddressSearchUrl();

} // namespace Hazard
