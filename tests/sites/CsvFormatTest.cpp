// A list's format from its first bytes: byte-order mark, encoding, delimiter, line ends.

#include "sites/CsvFormat.h"

#include <gtest/gtest.h>

using namespace Sites;

namespace {

// The delimiter cases are built so that a simple count would mislead. In "35,6;139,7" the commas
// outnumber the semicolons and are just as regular from row to row, yet the semicolon is expected.
// In the tab case both rows also hold one comma each.
TEST(CsvFormat, FoundFromTheFirstBytes) {
    const struct {
        const char* Name;
        std::string Sample;
        // False means the sample may stop in the middle of a character. "\xE7\xB7" is two bytes of
        // a three-byte UTF-8 character, which must still count as UTF-8 when more follows.
        bool Final;
        // An empty choice leaves everything to detection. The "chosen" case wins over the text: a
        // tab is reported although the sample holds only a semicolon.
        FormatChoice Choice;
        bool Read;
        // In order: encoding, byte-order mark, delimiter, CR LF line ends.
        CsvFormat Format;
    } cases[] = {
        {"ASCII", "35.6895,139.6917\n", true, {}, true, {Encoding::Utf8, false, ',', false}},
        {"UTF-8, byte-order mark, CR LF",
         "\xEF\xBB\xBF緯度,経度\r\n35,139\r\n",
         true,
         {},
         true,
         {Encoding::Utf8, true, ',', true}},
        // 緯度,経度 in CP932: not UTF-8.
        {"CP932",
         "\x88\xDC\x93\x78,\x8C\x6F\x93\x78\r\n35,139\r\n",
         true,
         {},
         true,
         {Encoding::Cp932, false, ',', true}},
        {"UTF-8 cut in a character (more follows)",
         "a,\xE7\xB7",
         false,
         {},
         true,
         {Encoding::Utf8, false, ',', false}},
        {"tabs",
         "No\tname, with comma\t35\t139\n1\tx, y\t35\t139\n",
         true,
         {},
         true,
         {Encoding::Utf8, false, '\t', false}},
        {"semicolons with decimal commas",
         "35,6;139,7\n35,5;139,5\n",
         true,
         {},
         true,
         {Encoding::Utf8, false, ';', false}},
        {"commas, a semicolon in one name",
         "a;b,35,139\nc,35,139\n",
         true,
         {},
         true,
         {Encoding::Utf8, false, ',', false}},
        {"one column", "35.6895\n", true, {}, true, {Encoding::Utf8, false, ',', false}},
        {"chosen",
         "a;b\n",
         true,
         {Encoding::Cp932, '\t'},
         true,
         {Encoding::Cp932, false, '\t', false}},
        {"UTF-16",
         "\xFF\xFE"
         "3\0"
         "5\0",
         true,
         {},
         false,
         {}},
        {"neither", "35\xFF,139\n", true, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CsvFormat format;
        QString error;
        ASSERT_EQ(DetectFormat(c.Sample, c.Final, c.Choice, format, error), c.Read);
        // An unreadable sample must explain itself, and its format is not compared.
        if (!c.Read) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(format.TextEncoding, c.Format.TextEncoding);
        EXPECT_EQ(format.ByteOrderMark, c.Format.ByteOrderMark);
        EXPECT_EQ(format.Delimiter, c.Format.Delimiter);
        EXPECT_EQ(format.CrLf, c.Format.CrLf);
    }
}

TEST(CsvFormat, NamesTheUserGives) {
    // Shift_JIS is read as CP932. An unknown name gives no value instead of a default, so the
    // caller can tell the user.
    EXPECT_EQ(EncodingNamed("Shift_JIS"), Encoding::Cp932);
    EXPECT_EQ(EncodingNamed("UTF-8"), Encoding::Utf8);
    EXPECT_EQ(EncodingNamed("latin1"), std::nullopt);
    // A delimiter may be given as a word or as the character itself; other words, such as "pipe",
    // are not accepted.
    EXPECT_EQ(DelimiterNamed("TAB"), '\t');
    EXPECT_EQ(DelimiterNamed(";"), ';');
    EXPECT_EQ(DelimiterNamed("pipe"), std::nullopt);
}

} // namespace
