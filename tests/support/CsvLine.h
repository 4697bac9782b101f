#pragma once
// The fields of one line of CSV output, as a reader of it sees them: quotes taken off, "" inside
// them a quote.

#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

std::vector<std::string> CsvFields(std::string_view line, char delimiter = ',');

} // namespace TestSupport
