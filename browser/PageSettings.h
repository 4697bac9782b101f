#pragma once
// The addresses the map page uses, from the program's settings, and the script that hands them
// to the map page's document when it is created.
//
// Settings (QSettings "Tolvera"/"Tolvera"):
//   service/baseUrl       the hazard service (also what 取得 asks); its WMS maps for the overlays
//   map/tileUrl           the standard map's tiles, a {z}/{x}/{y} template; the pale map and the
//                         aerial photos are taken from the same folder of the same host
//   map/addressSearchUrl  the address search; the address is appended, percent-encoded
// A missing or blank value is the default (GSI's services); a value that is no http or https
// address (or a tile template without {z}, {x} and {y}; for the service, by the rule of
// hazard/ServiceSettings.h) is the default too, and the page says which setting it could not
// use. A value stored as a list (an unquoted one with a comma) is read as its text.
//
// The page sees them as window.TOLVERA_SETTINGS, read-only, in the map page's top document only,
// with the key of its requests to the program's scheme (siteKey); a page opened in a plain
// browser has none and uses the same defaults.

#include "hazard/ServiceSettings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace TolveraUnit {

inline constexpr char DefaultTileUrl[] = "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png";
// The address search's default is the batches' too (hazard/ServiceSettings.h).
using Hazard::DefaultAddressSearchUrl;

struct TPageSettings {
    QString ServiceBaseUrl;
    QString TileUrl;
    QString PaleTileUrl;
    QString PhotoTileUrl;
    QString AddressSearchUrl;
    // One line per setting that could not be used: "map/tileUrl: ..." (shown by the page).
    QStringList Problems;
};

// From the three values as stored (empty: not set).
TPageSettings PageSettingsFrom(const QString& serviceBaseUrl, const QString& tileUrl,
                               const QString& addressSearchUrl);

// From the settings store.
TPageSettings ReadPageSettings();

// The document-creation script for the map page at `pageUrl`; the page also gets `siteKey`, the key
// its own requests to the program's scheme carry (HostPage.h).
QString PageSettingsScript(const TPageSettings& settings, const QUrl& pageUrl,
                           const QString& siteKey = {});

} // namespace TolveraUnit
