// The reader of typed numbers (the position boxes). Beyond "never crashes":
//  - the raising and the non-raising reader agree;
//  - the file-format reader of tolvera-lookup, which has a fast path of its own, reads every
//    ASCII text exactly as the window does under a "." locale;
//  - under a "," locale the same text with the two separators swapped reads to the same value.

#include "fuzz/Check.h"
#include "rtl/SysUtils.h"
#include "tools/lookup/DecimalText.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const QLocale Point(QLocale::Japanese, QLocale::Japan); // "."
const QLocale Comma(QLocale::German, QLocale::Germany); // ","

bool SameValue(long double a, long double b) {
    // Both readers round correctly, so the bits must match (the sign of zero included).
    return std::memcmp(&a, &b, 10) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));

    QLocale::setDefault(Point);
    long double value = 0;
    const bool read = SysUtils::TryStrToFloat(text, value);
    try {
        const long double raised = SysUtils::StrToFloat(text);
        FUZZ_CHECK(read && SameValue(raised, value), "StrToFloat read what TryStrToFloat refused");
    } catch (const EConvertError&) {
        FUZZ_CHECK(!read, "StrToFloat refused what TryStrToFloat read");
    }

    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        long double fileValue = 0;
        const bool fileRead = Lookup::ReadDecimal(bytes, fileValue);
        FUZZ_CHECK(fileRead == read, "ReadDecimal %s what the window %s",
                   fileRead ? "read" : "refused", read ? "reads" : "refuses");
        FUZZ_CHECK(!read || SameValue(fileValue, value), "ReadDecimal %La, the window %La",
                   fileValue, value);
    }

    QString swapped = text;
    for (QChar& c : swapped) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    QLocale::setDefault(Comma);
    long double commaValue = 0;
    const bool commaRead = SysUtils::TryStrToFloat(swapped, commaValue);
    QLocale::setDefault(Point);
    FUZZ_CHECK(commaRead == read && (!read || SameValue(commaValue, value)),
               "the \",\" locale reads the swapped text differently");
    return 0;
}
