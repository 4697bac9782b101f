#pragma once
// Text cells written as inline strings (t="inlineStr", as openpyxl and libxlsxwriter's constant
// memory mode write them), which orcus 0.17's workbook reader passes over: read from the
// workbook's parts with orcus's XML parser, by sheet name.

#include "sites/WorkbookArchive.h"

#include <map>
#include <string>
#include <vector>

namespace Sites {

struct InlineCell {
    int Row = 0;    // from 0
    int Column = 0; // from 0
    std::string Text;
};

std::map<std::string, std::vector<InlineCell>> InlineStrings(const WorkbookArchive& workbook);

// "B7", "$B$7", "Sheet1!B7" as a row and column from 0; false for anything else.
bool CellAddress(std::string_view address, int& row, int& column);

} // namespace Sites
