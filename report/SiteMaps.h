#pragma once
// The report's maps: two a site page (about 1:25,000 and 1:2,500, centred on the position
// used) with the marker, the 500 m half square (red) and the service's 250 m cell (blue), and
// a map of all sites for the summary with numbered markers (the summary table's numbers).
// The tiles come from the map page's tile setting through the tile store: every tile that the
// maps need is fetched first, then the maps are composed.

#include "report/BatchRecords.h"
#include "report/TileStore.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Report {

struct TMapSource {
    QString TileUrl;      // a {z}/{x}/{y} template
    QString Attribution;  // the tiles' credit
    QStringList Problems; // the tile setting could not be used (the default is): why
};

// The standard map of the settings (map/tileUrl, as the map page reads it) and its credit.
TMapSource MapSourceFromSettings();
// The credit for tiles from `tileUrl`: GSI's own wording for its tiles, else the host.
QString TileAttribution(const QString& tileUrl);

// The WGS 84 position a site's values were asked for: the batch's converted position, else the
// position back from its Tokyo Datum one; none when the batch found none.
std::optional<TLatLon> SitePosition(const TSiteRecord& site);

// Page sizes of the maps, in millimetres.
inline constexpr double SiteMapWidth = 89, SiteMapHeight = 52;
inline constexpr double SummaryMapWidth = 182, SummaryMapHeight = 96;

struct TReportMaps {
    TMapFigure Summary;         // the summary's map of all sites (when asked for)
    std::size_t Incomplete = 0; // maps without a tile they need, or without any
};

// Fetches (through `store`) and composes the maps: each site's two into its record's Maps
// (when `sitePages`), and the summary's map of all sites (when `summaryMap`).
TReportMaps MakeReportMaps(std::vector<TSiteRecord>& sites, const TMapSource& source,
                           TTileStore& store, bool offline, bool summaryMap, bool sitePages);

} // namespace Report
