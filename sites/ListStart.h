#pragma once
// The start of a site list, as both batches read it: its format, and its layout from its first
// rows (whether the first is a header, which columns hold the position). Deciding may take
// rows beyond the first (Columns.h): they are handed back, in order, to be looked up first.

#include "sites/Batch.h"
#include "sites/Columns.h"
#include "sites/RowReader.h"

#include <optional>
#include <vector>

namespace Sites {

struct ListStart {
    Layout ListLayout;
    std::optional<RowSpan> Header; // the header row, when the list has one
    std::vector<RowSpan> Rows;     // data rows read while deciding
};

// Reads the list's start. False when the list cannot be looked up: the outcome says why (a read
// failure, no text the program reads, columns that do not fit the list).
bool StartList(RowReader& reader, const BatchOptions& options, ListStart& start,
               BatchOutcome& outcome);

} // namespace Sites
