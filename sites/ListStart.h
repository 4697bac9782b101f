#pragma once
// The start of a site list, as both batches read it: its format, and its layout from its first
// records (whether the first is a header, which columns hold the position). Deciding may take
// records beyond the first (Columns.h): they are handed back, in order, to be looked up first.

#include "sites/Columns.h"
#include "sites/RecordReader.h"

#include <QString>
#include <optional>
#include <vector>

namespace Sites {

struct ListStart {
    Layout ListLayout;
    std::optional<RecordSpan> Header; // the header record, when the list has one
    std::vector<RecordSpan> Rows;     // data records read while deciding
};

enum class StartResult {
    Ok,
    ReadFailed,  // the reader's SystemError says why
    InputError,  // no text the program reads: `error` says why
    ColumnError, // the columns named do not fit the list: `error` says why
};

StartResult StartList(RecordReader& reader, const FormatChoice& format, const ColumnChoice& columns,
                      ListStart& start, QString& error);

} // namespace Sites
