#pragma once
// A site list looked up whole for tolvera.read_sites: the same reading, lookups and result
// columns as tolvera-lookup's (sites/), given back as UTF-8 CSV text for pandas to read.

#include "sites/Batch.h"

#include <QString>
#include <optional>
#include <string>

namespace PyTolvera {

struct SiteListResult {
    std::string Csv;           // the result, UTF-8, with its header and every row in place
    QString Error;             // why there is none
    bool ColumnsUnfit = false; // the error is the columns' or the sheet's: a ValueError
};

// The list at `path` (CSV or a workbook) looked up against the table at `tablePath` (none when
// empty).
SiteListResult LookUpSiteList(const std::string& path, const QString& tablePath,
                              const Sites::BatchOptions& options,
                              const std::optional<std::string>& sheet);

} // namespace PyTolvera
