#pragma once
// The CSV grammar of site lists, read and written in one place: rows, fields, quotes.
//
// A row ends at a line feed (a carriage return before it belongs to the line end). Fields are
// separated by the delimiter (comma, tab or semicolon). A field that begins with a double quote
// runs to its closing quote, over delimiters and line breaks ("" inside it is a quote); when
// that closing quote is not followed by a delimiter or the row's end, or never comes, the
// field is read as written, up to the next delimiter or line feed. A quote anywhere else is an
// ordinary character.
//
// Written back, a field that came correctly quoted goes out as it came; any other is quoted
// where CSV needs it (it holds the delimiter, a quote or a line break). So a well-formed row
// goes out byte for byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Sites {

struct Field {
    std::string_view Raw;   // as written in the row
    std::string_view Value; // without enclosing quotes (inner doubled quotes kept doubled)
    bool Quoted = false;    // correctly quoted: Raw is Value in quotes
};

// Where the row that starts at `start` ends: the index of its line feed, or text.size() when
// the text ends first. needMore: the text ended inside a quoted field and `final` is false (more
// text may close it); the result is then meaningless.
std::size_t RowEnd(std::string_view text, std::size_t start, char delimiter, bool final,
                   bool& needMore);

// The row's fields (without its line end); returns how many there are, storing at most `max`.
std::size_t SplitFields(std::string_view row, char delimiter, Field* fields, std::size_t max);
void SplitFields(std::string_view row, char delimiter, std::vector<Field>& fields);

// A field's value with its doubled quotes made single.
std::string Unquoted(const Field& field);

// Whether the row goes out byte for byte as its fields would (no field needs quoting).
bool EchoesAsWritten(std::string_view row, char delimiter);

// A text as a field: in quotes (inner quotes doubled) when it holds the delimiter, a quote or a
// line break.
void AppendField(std::string& out, std::string_view text, char delimiter);

// An input field as it goes out again: a correctly quoted one as it came.
void AppendEcho(std::string& out, const Field& field, char delimiter);

} // namespace Sites
