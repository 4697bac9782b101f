#pragma once
// Fields of one CSV line: commas outside double quotes separate them, "" inside quotes is a
// quote. A field whose quotes are not closed right before a comma or the line's end is taken as
// written.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Lookup {

struct TField {
    std::string_view Raw;   // as written in the line
    std::string_view Value; // without enclosing quotes (inner doubled quotes kept doubled)
};

// Returns the number of fields (stores at most 2; the second then covers the rest of the line,
// so a line with more fields is echoed whole).
std::size_t SplitFields(std::string_view line, std::array<TField, 2>& fields);

// Every field of the line.
std::vector<TField> SplitAllFields(std::string_view line);

// A quoted field's value with its doubled quotes made single.
std::string Unquoted(const TField& field);

// A text as a CSV field: enclosed in quotes (inner quotes doubled) when it holds a comma, a
// quote or a line break.
void AppendField(std::string& out, std::string_view text);

// An input field as it goes out again: a correctly quoted one as it came.
void AppendEcho(std::string& out, const TField& field);

} // namespace Lookup

namespace Lookup {

// A first line in which no field (of the first two) reads as a number names the columns.
bool NamesColumns(std::string_view line);

} // namespace Lookup
