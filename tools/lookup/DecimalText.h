#pragma once
// Numbers in files: the typed-number grammar with "." as the decimal separator, whatever the
// locale (a file format, not typed text).
//
// Optional blanks, an optional sign, digits with at most one ".", an optional exponent ("e" or
// "E", an optional sign, digits), optional blanks, nothing else. The value is correctly rounded to
// extended precision, exactly as the window reads a typed number, so narrowing it to float32
// afterwards gives the window's float32 (reading straight to float could round differently).

#include <string_view>

namespace Lookup {

// False for a text outside the grammar and for a value beyond the extended range.
bool ReadDecimal(std::string_view text, long double& value);

} // namespace Lookup
