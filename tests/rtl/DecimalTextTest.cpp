// The number grammar against its own rules: which texts it takes (a regular expression of the
// grammar decides), the value (the C library's correctly rounded reader of the same number with
// "." decides, bit for bit), and the separator as a parameter (bytes or UTF-16, "." or ",", the
// same reading).

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>
#include <random>
#include <string>

namespace {

// The grammar written out once more, in another form.
// QRegularExpression rather than std::regex: GCC 12 warns inside <regex> at -O2 with the
// sanitizers, and the CI build treats warnings as errors.
const QRegularExpression Grammar(QRegularExpression::anchoredPattern(
    R"( *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *)"));

// What the text must read as: nothing outside the grammar or beyond the extended range, else
// strtold's value of the text without its blanks.
bool Expected(const std::string& text, long double& value) {
    if (text.find('\0') != std::string::npos ||
        !Grammar.match(QString::fromLatin1(text.data(), qsizetype(text.size()))).hasMatch())
        return false;
    const std::size_t first = text.find_first_not_of(' ');
    const std::string number = text.substr(first, text.find_last_not_of(' ') - first + 1);
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    errno = 0;
    value = strtold_l(number.c_str(), nullptr, c);
    return !(errno == ERANGE && std::isinf(value));
}

std::u16string Utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Every form of reading the text agrees with the rules.
void ExpectRules(const std::string& text) {
    SCOPED_TRACE('"' + text + '"');
    long double expected = 0;
    const bool valid = Expected(text, expected);
    std::string comma = text;
    for (char& ch : comma)
        ch = ch == '.' ? ',' : ch == ',' ? '.' : ch;
    const char* forms[] = {"bytes, '.'", "UTF-16, '.'", "bytes, ','", "UTF-16, ','"};
    long double values[4] = {};
    const bool read[4] = {
        SysUtils::ReadDecimal(text, '.', values[0]),
        SysUtils::ReadDecimal(Utf16(text), u'.', values[1]),
        SysUtils::ReadDecimal(comma, ',', values[2]),
        SysUtils::ReadDecimal(Utf16(comma), u',', values[3]),
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(read[i], valid) << forms[i];
        // The same bits, the sign of zero included (the 80-bit value occupies 10 bytes).
        if (valid) {
            ASSERT_EQ(std::memcmp(&values[i], &expected, 10), 0) << forms[i];
        }
    }
}

TEST(DecimalText, TextsAtTheGrammarsEdges) {
    const char* texts[] = {
        "35.6895", " 35.6895 ", "+35.6895", "-35.6895", "35", "35.", ".5", "-.5", "0", "-0", "0.0",
        "1e3", "1E3", "1e+3", "1e-3", "  -1.5e-3  ", "00012.500", "1.2.3", "", " ", "+", "-", ".",
        "e5", "1e", "1e+", "1 2", "1,5", "\t1", "1\t", "0x10", "inf", "nan", "1_000", "--1", "+-1",
        ".e1", "1.e1", "1e1.5", "1e 1", "1 e1", "１２", "35.6895\xC2\xA0",
        // Beyond the 19 digits of the fast path, tiny and huge exponents, ranges.
        "35.68950000000000000000001", "123456789012345678901234567890",
        "0.000000000000000000000000000001", "1e-4950", "1e-5000", "1e4932", "1e5000", "-1e5000",
        "1e39", "3.4028235677973366e38", "9999999999999999999", "18446744073709551615",
        "18446744073709551616", "1e27", "1e28", "1e-27", "1e-28", "0e999999999999",
        "1e99999999999999999999"};
    for (const char* text : texts)
        ExpectRules(text);
}

TEST(DecimalText, RandomNumbersReadAsTheCLibraryReadsThem) {
    std::mt19937_64 random(42);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + random() % 10);
        return s;
    };
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        if (random() % 4 == 0)
            text += random() % 2 ? "-" : "+";
        text += digits(static_cast<int>(random() % 4));
        text += '.';
        text += digits(static_cast<int>(1 + random() % 24));
        if (random() % 3 == 0)
            text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        ExpectRules(text);
    }
}

// The typed-number reader is the grammar with the user's separator, and its message is the one
// the window shows.
TEST(DecimalText, TypedNumbersUseTheLocalesSeparator) {
    struct Case {
        QLocale Locale;
        const char* Text;
        bool Read;
    } cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), "35.5", true},
        {QLocale(QLocale::Japanese, QLocale::Japan), "35,5", false},
        {QLocale(QLocale::German, QLocale::Germany), "35,5", true},
        {QLocale(QLocale::German, QLocale::Germany), "35.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        QLocale::setDefault(c.Locale);
        long double value = 0;
        EXPECT_EQ(SysUtils::TryStrToFloat(QString::fromLatin1(c.Text), value), c.Read);
        if (c.Read)
            EXPECT_EQ(value, 35.5L);
        else
            EXPECT_THROW(SysUtils::StrToFloat(QString::fromLatin1(c.Text)), EConvertError);
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SysUtils::InvalidFloatMessage(QStringLiteral("abc")),
              QStringLiteral("'abc' は浮動小数点数ではありません"));
}

} // namespace
