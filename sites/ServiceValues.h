#pragma once
// The hazard service's values as the remote batch writes them: each checked for what it is
// before it reaches a cell, because a spreadsheet that opens the output evaluates what a cell
// begins with.
//
// - Numbers (the factor, AVS30, the probabilities) must be plain decimal numbers (digits, at
//   most one ".", an optional exponent; no sign, no blanks) within their range; anything else
//   leaves the cell empty, and the row says why.
// - Texts (the landform's code and name, and every other text the batch writes) are at most
//   MaxServiceTextBytes long and lose the controls of bidirectional text (U+202E and its kin,
//   which could make a cell read backwards); one that begins with "=", "+", "-", "@", a tab or a carriage
//   return gets a leading apostrophe when it is written (RowWriter::TextField, for every text
//   the batch writes, the error column's too), the usual mark that makes a spreadsheet take the
//   cell as text.
//
// The list's own cells are the user's and go out byte for byte: only what the batch adds is
// guarded.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace Sites {

inline constexpr std::size_t MaxServiceNumberBytes = 64;
inline constexpr std::size_t MaxServiceTextBytes = 1024;

// What a column of the service holds, told by its name ("jshis_v4", "jshis_v4_avs",
// "t30_i60_ps", "jshis_v4_jname" ...).
enum class ValueKind { Factor, Speed, Probability, Text };
ValueKind KindOfColumn(std::string_view column);

// The value to write for a text the service gave, or nothing with the reason in `fault`
// ("no number from 0 to 10"). The empty text (no value) is kept.
std::optional<std::string> CheckServiceValue(ValueKind kind, std::string_view text, QString& fault);

// Whether a text the batch writes into a cell, beginning so, needs the leading apostrophe.
bool NeedsGuard(QChar first);

} // namespace Sites
