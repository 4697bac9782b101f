#pragma once
// The start of a site list, as both batches read it: its format, and its layout from its first
// records (where the header is, which columns hold the position). Deciding may take records
// beyond the header (Columns.h): they are handed back, in order, to be looked up first.

#include "sites/Batch.h"
#include "sites/Columns.h"
#include "sites/RowReader.h"

#include <optional>
#include <vector>

namespace Sites {

struct ListStart {
    Layout ListLayout;
    std::vector<RowSpan> Lead;     // the records above the header, written back as they are
    std::optional<RowSpan> Header; // the header record, when the list has one
    std::vector<RowSpan> Rows;     // data records read while deciding
};

// Reads the list's start. False when the list cannot be looked up: the outcome says why (a read
// failure, no text the program reads, columns that do not fit the list).
bool StartList(RowReader& reader, const BatchOptions& options, ListStart& start,
               BatchOutcome& outcome);

} // namespace Sites
