// The page's messages as the parser reads them, and the script text that hands an address over.

#include "browser/CaptionMessage.h"
#include "browser/AddressScript.h"

#include <gtest/gtest.h>

using TolveraUnit::AddressSearchScript;
using TolveraUnit::ParseCaptionMessage;
using Kind = TolveraUnit::TCaptionMessage::Kind;

namespace {

struct MessageCase {
    // The texts are null-terminated UTF-16, and the conversion stops at the first null, so a row
    // cannot contain a null character.
    const char16_t* input;
    Kind kind;
    const char16_t* longitude;
    const char16_t* latitude;
    const char16_t* address;
};

class CaptionMessageTable : public testing::TestWithParam<MessageCase> {};

// All fields are compared for each kind, so a position must leave the address empty, an address
// must leave both coordinates empty, and an ignored message must fill nothing.
TEST_P(CaptionMessageTable, ReadsTheMessage) {
    const MessageCase& c = GetParam();
    const auto m = ParseCaptionMessage(QString::fromUtf16(c.input));
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.Longitude, QString::fromUtf16(c.longitude));
    EXPECT_EQ(m.Latitude, QString::fromUtf16(c.latitude));
    EXPECT_EQ(m.Address, QString::fromUtf16(c.address));
}

// Only a lower-case p: marks a position; P: and ab are read as addresses, with the first two
// characters dropped. A position splits at its first comma, so 139.7,35.6,9 gives the latitude
// 35.6,9, and without a comma the whole text is the latitude. An address loses a leading 日本 only
// when a comma and a space follow, and only then is it trimmed, of spaces and tabs but not of the
// wide space U+3000.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CaptionMessageTable,
    testing::Values(MessageCase{u"", Kind::Ignored, u"", u"", u""},
                    MessageCase{u"p", Kind::Ignored, u"", u"", u""},
                    MessageCase{u"p:", Kind::Ignored, u"", u"", u""},
                    MessageCase{u"p:139.7,35.6", Kind::Position, u"139.7", u"35.6", u""},
                    MessageCase{u"p:35.6", Kind::Position, u"", u"35.6", u""},
                    MessageCase{u"p:,35.6", Kind::Position, u"", u"35.6", u""},
                    MessageCase{u"p:139.7,", Kind::Position, u"139.7", u"", u""},
                    MessageCase{u"p:139.7,35.6,9", Kind::Position, u"139.7", u"35.6,9", u""},
                    MessageCase{u"p:139.7, 35.6", Kind::Position, u"139.7", u" 35.6", u""},
                    MessageCase{u"p: 139.7 ,35.6 ", Kind::Position, u" 139.7 ", u"35.6 ", u""},
                    MessageCase{u"P:139.7,35.6", Kind::Address, u"", u"", u"139.7,35.6"},
                    MessageCase{u"a:日本, 東京都新宿区 ", Kind::Address, u"", u"", u"東京都新宿区"},
                    MessageCase{u"a:日本, \t東京都\u3000", Kind::Address, u"", u"",
                                u"東京都\u3000"},
                    MessageCase{u"a:日本,東京都", Kind::Address, u"", u"", u"日本,東京都"},
                    MessageCase{u"a:日本, ", Kind::Address, u"", u"", u""},
                    MessageCase{u"a: 日本, 東京都", Kind::Address, u"", u"", u" 日本, 東京都"},
                    MessageCase{u"ab東京都 ", Kind::Address, u"", u"", u"東京都 "},
                    MessageCase{u"a:x", Kind::Address, u"", u"", u"x"}));

struct ScriptCase {
    const char16_t* address;
    const char16_t* script;
};

class AddressScriptTable : public testing::TestWithParam<ScriptCase> {};

TEST_P(AddressScriptTable, EscapesExactlyTheCharactersAStringLiteralCannotHold) {
    EXPECT_EQ(AddressSearchScript(QString::fromUtf16(GetParam().address)),
              QString::fromUtf16(GetParam().script));
}

// Quote, backslash and control characters would end or break the double-quoted literal, and U+2028
// and U+2029 count as line ends in older JavaScript. Single quotes, backticks and ${ mean nothing
// inside double quotes and pass unchanged, as does a complete surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    Characters, AddressScriptTable,
    testing::Values(ScriptCase{u"", u"codeAddress(\"\")"},
                    ScriptCase{u"東京都", u"codeAddress(\"東京都\")"},
                    ScriptCase{u"a\"b", u"codeAddress(\"a\\\"b\")"},
                    ScriptCase{u"a\\b", u"codeAddress(\"a\\\\b\")"},
                    ScriptCase{u"a\nb\rc\td", u"codeAddress(\"a\\nb\\rc\\td\")"},
                    ScriptCase{u"\u0001\u001f", u"codeAddress(\"\\u0001\\u001f\")"},
                    ScriptCase{u"a\u2028b\u2029", u"codeAddress(\"a\\u2028b\\u2029\")"},
                    ScriptCase{u"</script>'`${x}", u"codeAddress(\"</script>'`${x}\")"},
                    ScriptCase{u"\U0001F5FE", u"codeAddress(\"\U0001F5FE\")"}));

TEST(AddressScript, WritesALoneSurrogateAsAnEscape) {
    // Built from a QChar because a C++ literal may not name a surrogate by its code. Half a pair
    // has no valid UTF-8 form, so only the escape carries it over intact.
    const QString lone = QString(QChar(0xD83D)) + QLatin1Char('x');
    EXPECT_EQ(AddressSearchScript(lone), QStringLiteral("codeAddress(\"\\ud83dx\")"));
}

} // namespace
