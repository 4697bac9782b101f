#pragma once
// The local batch of a site list kept as a spreadsheet: the sheet's rows read as the CSV reading
// reads its records (the same header rule, columns and position forms, every row in place), each
// number cell taken as the exact double stored, places that are no WGS 84 positions made
// positions as a CSV list's are (PlaceRows.h, with their columns), and the result written as .xlsx (XlsxOutput.h)
// or as CSV (RowWriter.h: UTF-8 with a byte-order mark and CR LF unless chosen otherwise, which
// is what Excel opens as it should).

#include "sites/Batch.h"
#include "sites/SheetReader.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Sites {

enum class SheetOutputKind { Xlsx, Csv };

struct SheetOutput {
    SheetOutputKind Kind = SheetOutputKind::Xlsx;
    std::string Path;
    std::vector<std::pair<QString, QString>> Sources; // the 「出典」 sheet's lines (xlsx)
};

// The sheet's rows as CSV records (comma-separated, UTF-8): for reading, every number cell with
// all the digits of its double, so that the position reader takes the double itself; for
// showing and writing, in its shortest form.
std::vector<std::string> SheetRecords(const Sheet& sheet, bool exact);

BatchOutcome RunSheetBatch(const Sheet& sheet, TolveraUnit::TMeshTable* table,
                           const BatchOptions& options, const SheetOutput& output);

} // namespace Sites
