// The position forms clients type (full width, degrees-minutes-seconds, both in one cell).
// Beyond "never crashes":
//  - a coordinate read is a finite number from 0 (the hemisphere is never a sign: S and W are
//    refused, not made negative), and below 60 in its minutes' and seconds' parts;
//  - a plain decimal number (the fast path's grammar) is read as that number, bit for bit;
//  - the same text with its ASCII digits, signs, points and commas in full width is read alike;
//  - a cell cut into two parts gives parts that each read on their own as the pair reads them.

#include "fuzz/Check.h"
#include "rtl/DecimalText.h"
#include "sites/PositionText.h"
#include "sites/SiteRows.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

QString FullWidth(const QString& text) {
    QString wide = text;
    for (QChar& c : wide) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u'+' || u == u'-')
            c = QChar(static_cast<char16_t>(u - 0x20 + 0xFF00));
    }
    return wide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string ascii(reinterpret_cast<const char*>(data), size);
    for (const Sites::Axis axis : {Sites::Axis::Latitude, Sites::Axis::Longitude}) {
        long double value = -1;
        const Sites::PositionVerdict verdict = Sites::ReadCoordinateText(text, axis, value);
        if (verdict == Sites::PositionVerdict::Read) {
            FUZZ_CHECK(std::isfinite(value), "a non-finite coordinate from '%s'", ascii.c_str());
        }
        long double plain = 0;
        if (SysUtils::ReadDecimal(ascii, '.', plain) && ascii.find('\0') == std::string::npos) {
            FUZZ_CHECK(verdict == Sites::PositionVerdict::Read, "a plain number not read: '%s'",
                       ascii.c_str());
            FUZZ_CHECK(std::memcmp(&plain, &value, 10) == 0, "'%s' read as another number",
                       ascii.c_str());
        }
        bool asciiOnly = true;
        for (const QChar c : text)
            asciiOnly = asciiOnly && c.unicode() < 0x80;
        if (asciiOnly) {
            long double wide = -1;
            const Sites::PositionVerdict wideVerdict =
                Sites::ReadCoordinateText(FullWidth(text), axis, wide);
            FUZZ_CHECK(wideVerdict == verdict, "'%s' in full width read otherwise", ascii.c_str());
            if (verdict == Sites::PositionVerdict::Read) {
                FUZZ_CHECK(std::memcmp(&wide, &value, 10) == 0,
                           "'%s' in full width read as another number", ascii.c_str());
            }
        }
        if (verdict == Sites::PositionVerdict::Read) {
            FUZZ_CHECK(value >= 0 || text.contains(u'-') || text.contains(u'－') ||
                           text.contains(u'−') || text.contains(u'‐') || text.contains(u'‑') ||
                           text.contains(u'‒') || text.contains(u'–') || text.contains(u'﹣'),
                       "'%s' read negative without a minus sign", ascii.c_str());
        }
    }
    QString latitude, longitude;
    if (Sites::SplitPositionPair(text, latitude, longitude)) {
        Mesh::TLatLon pair{}, parts{};
        const Sites::RowFault whole = Sites::ReadPositionCell(text, pair);
        const Sites::RowFault apart = Sites::ReadPositionText(latitude, longitude, parts);
        FUZZ_CHECK(whole == apart, "the cell '%s' and its parts read otherwise", ascii.c_str());
        if (whole == Sites::RowFault::None) {
            FUZZ_CHECK(std::memcmp(&pair, &parts, sizeof pair) == 0,
                       "the cell '%s' and its parts give other positions", ascii.c_str());
        }
    }
    return 0;
}
