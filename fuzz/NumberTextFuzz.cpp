// The number grammar (typed numbers and numbers in files alike). Beyond "never crashes":
//  - the text is read exactly when it matches the grammar (a regular expression of it), and
//    then to strtold's value of the same number, bit for bit;
//  - bytes and UTF-16, "." and "," as the separator (the text's "." and "," swapped), read alike;
//  - the raising and the non-raising reader of typed numbers agree.

#include "fuzz/Check.h"
#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <QString>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <regex>
#include <string>
#include <string_view>

namespace {

const std::regex Grammar(R"( *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *)");

bool SameValue(long double a, long double b) {
    // Correct rounding leaves one value: the bits must match (the sign of zero included).
    return std::memcmp(&a, &b, 10) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    long double value = 0;
    const bool read = SysUtils::ReadDecimal(text, '.', value);
    const bool valid = text.find('\0') == std::string::npos && std::regex_match(text, Grammar);
    long double expected = 0;
    if (valid) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        errno = 0;
        expected = strtold_l(text.c_str(), nullptr, c);
        const bool inRange = !(errno == ERANGE && std::isinf(expected));
        FUZZ_CHECK(read == inRange, "the grammar's text %s read", read ? "was" : "was not");
        FUZZ_CHECK(!read || SameValue(value, expected), "read %La, strtold %La", value, expected);
    } else {
        FUZZ_CHECK(!read, "a text outside the grammar was read");
    }

    std::string swapped = text;
    for (char& ch : swapped)
        ch = ch == '.' ? ',' : ch == ',' ? '.' : ch;
    const std::u16string wide(swapped.begin(), swapped.end());
    long double commaValue = 0;
    const bool commaRead = SysUtils::ReadDecimal(wide, u',', commaValue);
    FUZZ_CHECK(commaRead == read && (!read || SameValue(commaValue, value)),
               "UTF-16 with \",\" reads the swapped text differently");

    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    long double typedValue = 0;
    const bool typedRead = SysUtils::TryStrToFloat(typed, typedValue);
    try {
        const long double raised = SysUtils::StrToFloat(typed);
        FUZZ_CHECK(typedRead && SameValue(raised, typedValue),
                   "StrToFloat read what TryStrToFloat refused");
    } catch (const EConvertError&) {
        FUZZ_CHECK(!typedRead, "StrToFloat refused what TryStrToFloat read");
    }
    return 0;
}
