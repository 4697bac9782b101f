/*
 * Splits one line into its fields in a single pass, with one flag for being inside quotes.
 */
#include "tests/support/CsvLine.h"

namespace TestSupport {

std::vector<std::string> CsvFields(std::string_view line, char delimiter) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Has to be tested before the toggle: a,"b""c" gives the fields a and b"c.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

} // namespace TestSupport
