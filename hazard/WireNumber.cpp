#include "hazard/WireNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace Hazard {

namespace {

constexpr int ExactDigits = 18;
constexpr int WrittenDigits = 15;

// Significant digits of a positive finite value and the power of ten of the first one.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Rounds the exact value to 18 significant digits, ties to even. to_chars is correctly rounded
// and independent of the C locale, which Qt sets from the environment.
Decimal RoundToExactDigits(long double magnitude) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                            std::chars_format::scientific, ExactDigits - 1);
    if (error != std::errc())
        std::abort(); // 64 characters always hold 18 digits and an extended exponent
    // The form is "d.ddddddddddddddddde±x…".
    Decimal result;
    const char* p = buffer;
    for (; p != end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            result.digits += *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    result.exponent = exponent;
    return result;
}

// Rounds the 18-digit decimal to 15, away from zero when the 16th digit is 5 or more.
void RoundToWrittenDigits(Decimal& d) {
    const bool up = d.digits[WrittenDigits] >= '5';
    d.digits.resize(WrittenDigits);
    if (!up)
        return;
    int i = WrittenDigits - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i)
        d.digits[i] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        // 999…9 carried into a new leading digit.
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    }
}

std::string Positional(const Decimal& d) {
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const long long beforePoint = static_cast<long long>(d.exponent) + 1;
    const long long count = static_cast<long long>(digits.size());
    if (beforePoint <= 0)
        return "0." + std::string(static_cast<size_t>(-beforePoint), '0') + digits;
    if (beforePoint >= count)
        return digits + std::string(static_cast<size_t>(beforePoint - count), '0');
    return digits.substr(0, static_cast<size_t>(beforePoint)) + "." +
           digits.substr(static_cast<size_t>(beforePoint));
}

} // namespace

std::string ExtendedToWireText(long double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    Decimal d = RoundToExactDigits(std::fabs(value));
    RoundToWrittenDigits(d);
    const std::string text = Positional(d);
    return value < 0 ? "-" + text : text;
}

std::string FloatToWireText(float value) {
    return ExtendedToWireText(static_cast<long double>(value));
}

} // namespace Hazard
