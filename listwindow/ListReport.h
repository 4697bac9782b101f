#pragma once
// The list's report (印刷, 書き出し → PDF): a summary page and a page per site, for the whole
// list or the rows chosen, with the values the window holds and the service's 250 m cells it
// kept (drawn on the maps with their codes). No value is asked again: a row never fetched shows
// as unanswered on its page, and the hazard curves, which the window does not fetch, say so on
// each page (tolvera-report fetches them for a list). The maps' tiles come through the disk
// cache.

#include "report/WindowReport.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace ListWindow {

class ListDocument;

// The sites of `document`'s rows (indices of its rows; empty: every row), read when called.
// `tablePath`: the table the factors come from; `serviceUrl`: where they were asked.
Report::TGatherSites ListSites(const ListDocument& document, const std::vector<std::size_t>& rows,
                               const QString& tablePath, const QString& serviceUrl);

} // namespace ListWindow
