#pragma once
// The number grammar of the program, for typed numbers and for numbers in files alike:
// optional blanks, an optional sign, digits with at most one decimal separator, an optional
// exponent ("e" or "E", an optional sign, digits), optional blanks, and nothing else. No digit
// grouping; the empty text is no number. The separator is the caller's: the user's locale's for a
// typed number (SysUtils::TryStrToFloat), "." for a file.
//
// The value is correctly rounded to extended precision, so narrowing it to float32 afterwards
// gives the same float32 whichever text form the number came in.

#include <cstdint>
#include <string_view>

namespace SysUtils {

// False for a text outside the grammar and for a value beyond the extended range (a tiny value
// underflows towards zero instead).
bool ReadDecimal(std::string_view text, char separator, long double& value);
bool ReadDecimal(std::u16string_view text, char16_t separator, long double& value);

// The nine decimal digits of a value below 10^9, zero-padded: a half-mesh code, or a number's
// nine significant digits. Written two at a time, which the batches' output needs to be cheap.
void NineDigits(std::uint32_t value, char out[9]) noexcept;

} // namespace SysUtils
