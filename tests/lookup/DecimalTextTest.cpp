// Numbers in files are read exactly as the window reads typed numbers under a "." locale: the
// same grammar and the same correctly rounded extended value, so narrowing gives the same float32.

#include "tools/lookup/DecimalText.h"

#include "rtl/SysUtils.h"

#include <QLocale>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The window's reading of the same text under a locale whose separator is ".".
bool WindowReads(const std::string& text, long double& value) {
    return SysUtils::TryStrToFloat(QString::fromStdString(text), value);
}

void ExpectSameReading(const std::string& text) {
    long double ours = 0, window = 0;
    const bool oursOk = Lookup::ReadDecimal(text, ours);
    const bool windowOk = WindowReads(text, window);
    ASSERT_EQ(oursOk, windowOk) << '"' << text << '"';
    if (oursOk) {
        // The same bits, sign of zero included (the 80-bit value occupies 10 bytes).
        ASSERT_EQ(std::memcmp(&ours, &window, 10), 0) << '"' << text << '"';
    }
}

class DecimalText : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(DecimalText, GrammarAndValuesMatchTheWindow) {
    const char* texts[] = {
        "35.6895", " 35.6895 ", "+35.6895", "-35.6895", "35", "35.", ".5", "-.5", "0", "-0", "0.0",
        "1e3", "1E3", "1e+3", "1e-3", "  -1.5e-3  ", "00012.500", "1.2.3", "", " ", "+", "-", ".",
        "e5", "1e", "1e+", "1 2", "1,5", "\t1", "1\t", "0x10", "inf", "nan", "1_000",
        // Beyond the 19 digits of the fast path, tiny and huge exponents, ranges.
        "35.68950000000000000000001", "123456789012345678901234567890",
        "0.000000000000000000000000000001", "1e-4950", "1e-5000", "1e4932", "1e5000", "-1e5000",
        "1e39", "3.4028235677973366e38", "9999999999999999999", "18446744073709551615",
        "18446744073709551616", "1e27", "1e28", "1e-27", "1e-28", "0e999999999999",
        "1e99999999999999999999"};
    for (const char* text : texts)
        ExpectSameReading(text);
}

TEST_F(DecimalText, RandomNumbersMatchTheWindowBitForBit) {
    std::mt19937_64 random(42);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + random() % 10);
        return s;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 4 == 0)
            text += random() % 2 ? "-" : "+";
        text += digits(static_cast<int>(random() % 4));
        text += '.';
        text += digits(static_cast<int>(1 + random() % 24));
        if (random() % 3 == 0)
            text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        ExpectSameReading(text);
    }
}

} // namespace
