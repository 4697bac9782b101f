#include "hazard/ReplyText.h"

#include <gtest/gtest.h>

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct ReplyCase {
    const char* name;
    QByteArray body;
    QString arv;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ArvFromReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ArvFromReplyTest, CutsTheFirstElement) {
    EXPECT_EQ(Hazard::ArvFromReply(GetParam().body), GetParam().arv);
}

// A QByteArray made from a bare pointer stops at the first NUL, so the length is given. It must
// fit the literal: 11 for the opening tag, 4 for 1.21, 1 for the NUL and 12 for the closing tag
// make 28.
QByteArray Bytes(const char* s, qsizetype n) {
    return QByteArray(s, n);
}

QByteArray Element(const QByteArray& value) {
    return "<jshis:ARV>" + value + "</jshis:ARV>";
}

constexpr qsizetype Longest = Hazard::MaxArvLength;
const QString Kanji = QString::fromUtf8("\xE5\x80\xA4");

INSTANTIATE_TEST_SUITE_P(
    Replies, ArvFromReplyTest,
    ::testing::Values(
        ReplyCase{"one_line", "<a><jshis:ARV>1.21</jshis:ARV></a>", "1.21"},
        ReplyCase{"lf_lines_come_back_with_crlf", "<jshis:ARV>1\n2\n3</jshis:ARV>", "1\r\n2\r\n3"},
        ReplyCase{"lone_cr_and_crlf", "<jshis:ARV>1\r2\r\n3</jshis:ARV>", "1\r\n2\r\n3"},
        ReplyCase{"lf_cr_is_two_breaks", "<jshis:ARV>1\n\r2</jshis:ARV>", "1\r\n\r\n2"},
        ReplyCase{"two_elements_give_the_first",
                  "<jshis:ARV>1.21</jshis:ARV><jshis:ARV>1.35</jshis:ARV>", "1.21"},
        ReplyCase{"empty_element", "<jshis:ARV></jshis:ARV>", ""},
        ReplyCase{"only_opening_tag", "<jshis:ARV>1.21", ""},
        ReplyCase{"only_closing_tag", "1.21</jshis:ARV>", ""},
        ReplyCase{"closing_tag_first", "</jshis:ARV>1.21<jshis:ARV>", ""},
        ReplyCase{"closing_tag_first_then_a_pair", "</jshis:ARV><jshis:ARV>1.21</jshis:ARV>", ""},
        ReplyCase{"tags_are_case_sensitive", "<JSHIS:ARV>1.21</JSHIS:ARV>", ""},
        ReplyCase{"text_is_not_trimmed_or_decoded", "<jshis:ARV> 1&amp;2 </jshis:ARV>",
                  " 1&amp;2 "},
        ReplyCase{"bom_is_skipped", "\xEF\xBB\xBF<jshis:ARV>1.21</jshis:ARV>", "1.21"},
        // A second byte-order mark is text like any other.
        ReplyCase{"second_bom_is_kept", "\xEF\xBB\xBF\xEF\xBB\xBF<jshis:ARV>x</jshis:ARV>", "x"},
        ReplyCase{"non_ascii_value", "<jshis:ARV>\xE5\x80\xA4</jshis:ARV>",
                  QString::fromUtf8("\xE5\x80\xA4")},
        ReplyCase{"four_byte_sequence", "<jshis:ARV>\xF0\x9F\x98\x80</jshis:ARV>",
                  QString::fromUtf8("\xF0\x9F\x98\x80")},
        ReplyCase{"nul_ends_the_text", Bytes("<jshis:ARV>1.21\0</jshis:ARV>", 28), ""},
        ReplyCase{"nul_after_the_element", Bytes("<jshis:ARV>1.21</jshis:ARV>\0<x>", 31), "1.21"},
        // Shift_JIS "値" between ASCII tags: not UTF-8, so nothing at all.
        ReplyCase{"legacy_encoding", "<jshis:ARV>1.21</jshis:ARV>\x92\x6C", ""},
        ReplyCase{"overlong_slash", "<jshis:ARV>1.21</jshis:ARV>\xC0\xAF", ""},
        ReplyCase{"overlong_three_bytes", "<jshis:ARV>1.21</jshis:ARV>\xE0\x80\xAF", ""},
        ReplyCase{"overlong_four_bytes", "<jshis:ARV>1.21</jshis:ARV>\xF0\x80\x80\xAF", ""},
        ReplyCase{"surrogate", "<jshis:ARV>1.21</jshis:ARV>\xED\xA0\x80", ""},
        ReplyCase{"beyond_10ffff", "<jshis:ARV>1.21</jshis:ARV>\xF4\x90\x80\x80", ""},
        ReplyCase{"lead_f5", "<jshis:ARV>1.21</jshis:ARV>\xF5\x80\x80\x80", ""},
        ReplyCase{"lone_continuation", "\x80<jshis:ARV>1.21</jshis:ARV>", ""},
        ReplyCase{"truncated_at_end", "<jshis:ARV>1.21</jshis:ARV>\xE5\x80", ""},
        ReplyCase{"truncated_before_ascii", "<jshis:ARV>1.21</jshis:ARV>\xE5\x80x", ""},
        ReplyCase{"byte_ff", "<jshis:ARV>1.21</jshis:ARV>\xFF", ""},
        ReplyCase{"empty_body", "", ""},
        // A factor is a few characters: the longest taken, counted in the joined text's
        // characters, and one more.
        ReplyCase{"longest_value", Element(QByteArray(Longest, '7')), QString(Longest, '7')},
        ReplyCase{"one_character_too_long", Element(QByteArray(Longest + 1, '7')), ""},
        ReplyCase{"longest_in_three_byte_characters",
                  Element(QByteArray("\xE5\x80\xA4").repeated(Longest)), Kanji.repeated(Longest)},
        ReplyCase{"a_break_makes_it_too_long", Element(QByteArray(Longest - 1, '7') + "\n"), ""},
        ReplyCase{"fifteen_megabytes", Element(QByteArray(15 << 20, '7')), ""},
        ReplyCase{"a_byte_order_mark_inside_the_value_is_text",
                  Element("\xEF\xBB\xBF"
                          "1"),
                  QString(QChar(0xFEFF)) + QLatin1Char('1')},
        // Controls that would show "1.23" as "32.1" are taken out.
        ReplyCase{"right_to_left_override",
                  Element("\xE2\x80\xAE"
                          "1.23\xE2\x80\xAC"),
                  "1.23"},
        ReplyCase{"isolates_and_marks",
                  Element("\xE2\x81\xA7"
                          "1\xE2\x80\x8F.2\xD8\x9C"
                          "3\xE2\x81\xA9"),
                  "1.23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeReplyLinesTest, SplitsAtEveryKindOfBreak) {
    EXPECT_EQ(Hazard::DecodeReplyLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    // A break at the end starts no further line; an empty text has no line at all.
    EXPECT_EQ(Hazard::DecodeReplyLines("a\n"), QStringList{"a"});
    EXPECT_EQ(Hazard::DecodeReplyLines("\n"), QStringList{""});
    // CR, CR LF and LF make three breaks, hence three empty lines.
    EXPECT_EQ(Hazard::DecodeReplyLines("\r\r\n\n"), (QStringList{"", "", ""}));
    EXPECT_TRUE(Hazard::DecodeReplyLines("").isEmpty());
    EXPECT_TRUE(Hazard::DecodeReplyLines("\xEF\xBB\xBF").isEmpty());
    EXPECT_TRUE(Hazard::DecodeReplyLines("line\n\xC3").isEmpty());
}

TEST(JoinLinesTest, EndsEveryLineWithCrLf) {
    EXPECT_EQ(Hazard::JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(Hazard::JoinLines({}), "");
}

TEST(IsWellFormedUtf8Test, AcceptsTheEdgesOfEachRange) {
    // These include both neighbours of the surrogates, U+D7FF and U+E000, and the last code point,
    // U+10FFFF.
    for (const char* ok : {"\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF",
                           "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(Hazard::IsWellFormedUtf8(ok)) << QByteArray(ok).toHex().constData();
    // C1 BF, E0 9F BF and F0 8F BF BF are overlong forms of U+007F, U+07FF and U+FFFF; ED BF BF is
    // a surrogate, F4 90 80 80 lies past U+10FFFF, three are cut short, and in C2 C0 the second
    // byte is no continuation.
    for (const char* bad : {"\xC1\xBF", "\xE0\x9F\xBF", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF",
                            "\xF4\x90\x80\x80", "\xC2", "\xE1\x80", "\xF1\x80\x80", "\xC2\xC0"})
        EXPECT_FALSE(Hazard::IsWellFormedUtf8(bad)) << QByteArray(bad).toHex().constData();
}

} // namespace
