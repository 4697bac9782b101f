#pragma once
// A looked-up sheet written back as an .xlsx workbook (libxlsxwriter): the input's rows at their
// places with their cells as they were (numbers stay numbers, text stays text and is never a
// formula), the appended columns typed (positions, factors as numbers with a number format,
// the code as text), the header row frozen, columns as wide as their contents, and a second
// sheet 「出典」 saying where the values come from.

#include "sites/Columns.h"
#include "sites/OutputColumns.h"
#include "sites/SheetReader.h"
#include "sites/SiteRows.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace Sites {

struct SheetResult {
    const Sheet& Input;
    const Layout& ListLayout;
    const std::vector<SiteRow>& Rows; // one per input row below the header (blank rows too)
    std::size_t FirstRow;             // the input row of Rows[0]
    const std::vector<RowStatus>& Statuses;
    const std::vector<QString>& Errors;
    // The 「出典」 sheet's lines: what, and its value.
    const std::vector<std::pair<QString, QString>>& Sources;
    // The hazard service's columns and each row's answers (UTF-8, none for a row not asked), or
    // none at all: a local batch. A value that is a decimal number is written as a number.
    const ServiceChoice* Service;
    const std::vector<std::vector<std::string>>* ServiceValues;
};

// Writes the workbook to `path`; false with the library's reason in `error`.
bool WriteResultWorkbook(const std::string& path, const SheetResult& result, std::string& error);

} // namespace Sites
