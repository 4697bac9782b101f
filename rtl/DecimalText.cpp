#include "rtl/DecimalText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

static_assert(LDBL_MANT_DIG == 64, "the fast path relies on a 64-bit significand");

namespace SysUtils {

namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

template <class Char> bool IsDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// 10^k for k <= 27: 5^27 < 2^63, so every one of them is exact in extended precision.
constexpr int ExactPowers = 27;
constexpr long double PowerOf10(int k) {
    long double p = 1.0L;
    for (int i = 0; i < k; ++i)
        p *= 10.0L;
    return p;
}
constexpr long double Powers[ExactPowers + 1] = {
    PowerOf10(0),  PowerOf10(1),  PowerOf10(2),  PowerOf10(3),  PowerOf10(4),  PowerOf10(5),
    PowerOf10(6),  PowerOf10(7),  PowerOf10(8),  PowerOf10(9),  PowerOf10(10), PowerOf10(11),
    PowerOf10(12), PowerOf10(13), PowerOf10(14), PowerOf10(15), PowerOf10(16), PowerOf10(17),
    PowerOf10(18), PowerOf10(19), PowerOf10(20), PowerOf10(21), PowerOf10(22), PowerOf10(23),
    PowerOf10(24), PowerOf10(25), PowerOf10(26), PowerOf10(27)};

// The general case, through the C library's correctly rounded reader: the number (already checked
// against the grammar, so every character but the separator is ASCII) with "." as its separator.
template <class Char>
bool ReadSlow(const Char* number, std::size_t length, Char separator, long double& value) {
    std::string text(length, '.');
    for (std::size_t i = 0; i < length; ++i) {
        if (number[i] != separator)
            text[i] = static_cast<char>(number[i]);
    }
    errno = 0;
    char* end = nullptr;
    const long double v = strtold_l(text.c_str(), &end, CLocale());
    if (end != text.c_str() + text.size())
        return false;
    // Beyond the extended range there is no number; tiny values just underflow.
    if (errno == ERANGE && std::isinf(v))
        return false;
    value = v;
    return true;
}

template <class Char>
bool Read(const Char* text, std::size_t n, Char separator, long double& value) {
    std::size_t i = 0;
    while (i < n && text[i] == Char(' '))
        ++i;
    const std::size_t numberStart = i;
    bool negative = false;
    if (i < n && (text[i] == Char('+') || text[i] == Char('-')))
        negative = text[i++] == Char('-');

    // The digits as an integer while it stays below 10^19, so that any 19 significant digits fit
    // in 64 bits (leading zeros leave it 0); a digit beyond that is dropped, and the number goes
    // to the slow path. The integer part's digits, then the fraction's, each in a loop of its own.
    std::uint64_t mantissa = 0;
    bool dropped = false;
    const auto take = [&](Char c) {
        if (mantissa < 1000000000000000000u) // 10^18: times 10 plus a digit stays below 10^19
            mantissa = mantissa * 10 + static_cast<unsigned>(c - Char('0'));
        else
            dropped = true;
    };
    const std::size_t integerStart = i;
    for (; i < n && IsDigit(text[i]); ++i)
        take(text[i]);
    int digits = static_cast<int>(i - integerStart);
    int fractionDigits = 0;
    if (i < n && text[i] == separator) {
        const std::size_t fractionStart = ++i;
        for (; i < n && IsDigit(text[i]); ++i)
            take(text[i]);
        fractionDigits = static_cast<int>(i - fractionStart);
        digits += fractionDigits;
    }
    if (digits == 0)
        return false;

    long exponent = 0;
    if (i < n && (text[i] == Char('e') || text[i] == Char('E'))) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == Char('+') || text[i] == Char('-')))
            exponentNegative = text[i++] == Char('-');
        int exponentDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) {
            if (exponent < 100000) // far beyond any extended value; the slow path decides
                exponent = exponent * 10 + static_cast<long>(text[i] - Char('0'));
        }
        if (exponentDigits == 0)
            return false;
        if (exponentNegative)
            exponent = -exponent;
    }
    const std::size_t numberEnd = i;
    while (i < n && text[i] == Char(' '))
        ++i;
    if (i != n)
        return false;

    // The fast path: both the integer and the power of ten are exact, so one multiplication or
    // division, which rounds correctly, gives the correctly rounded value.
    if (mantissa == 0) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    if (!dropped) {
        const long scale = exponent - fractionDigits;
        if (scale >= 0 && scale <= ExactPowers) {
            const long double v = static_cast<long double>(mantissa) * Powers[scale];
            value = negative ? -v : v;
            return true;
        }
        if (scale < 0 && scale >= -ExactPowers) {
            const long double v = static_cast<long double>(mantissa) / Powers[-scale];
            value = negative ? -v : v;
            return true;
        }
    }
    return ReadSlow(text + numberStart, numberEnd - numberStart, separator, value);
}

} // namespace

// "00" to "99", for writing two digits at a time.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";

void NineDigits(std::uint32_t value, char out[9]) noexcept {
    // The first digit, then four pairs: two divisions where one digit at a time takes nine.
    out[0] = static_cast<char>('0' + value / 100000000u);
    const std::uint32_t low = value % 100000000u;
    const std::uint32_t high4 = low / 10000u;
    const std::uint32_t low4 = low % 10000u;
    std::memcpy(out + 1, DigitPairs + 2 * (high4 / 100u), 2);
    std::memcpy(out + 3, DigitPairs + 2 * (high4 % 100u), 2);
    std::memcpy(out + 5, DigitPairs + 2 * (low4 / 100u), 2);
    std::memcpy(out + 7, DigitPairs + 2 * (low4 % 100u), 2);
}

bool ReadDecimal(std::string_view text, char separator, long double& value) {
    return Read(text.data(), text.size(), separator, value);
}

bool ReadDecimal(std::u16string_view text, char16_t separator, long double& value) {
    return Read(text.data(), text.size(), separator, value);
}

} // namespace SysUtils
