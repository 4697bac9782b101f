// Text in and out of the lists' encodings.

#include "sites/TextEncoding.h"

#include <gtest/gtest.h>
#include <string>

using namespace Sites;

namespace {

TEST(TextEncoding, Cp932BothWays) {
    // 緯度 "①" in CP932 (NEC's special characters are CP932's own, not Shift_JIS's).
    const std::string bytes = "\x88\xDC\x93\x78 \x87\x40";
    TextCodec codec(Encoding::Cp932);
    const QString text = codec.Decode(bytes);
    EXPECT_EQ(text, QStringLiteral("緯度 ①"));
    std::string back;
    codec.Encode(text, back);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(codec.Unwritable(), 0u);
}

// Never garbled: what CP932 cannot hold goes out as its code point, and is counted; bytes that
// are no character come in as U+FFFD.
TEST(TextEncoding, WhatAnEncodingCannotHoldIsNamedNotGarbled) {
    TextCodec codec(Encoding::Cp932);
    std::string out;
    codec.Encode(QStringLiteral("a€b😀c"), out);
    EXPECT_EQ(out, "aU+20ACbU+1F600c");
    EXPECT_EQ(codec.Unwritable(), 2u);
    EXPECT_EQ(codec.Decode("a\xFF"
                           "b"),
              QStringLiteral("a\uFFFDb"));
    TextCodec utf8(Encoding::Utf8);
    out.clear();
    utf8.Encode(QStringLiteral("a€😀"), out);
    EXPECT_EQ(out, "a€😀");
}

TEST(TextEncoding, Validity) {
    const struct {
        const char* Bytes;
        Encoding Of;
        bool More;
        bool Valid;
    } cases[] = {
        {"plain ASCII", Encoding::Utf8, false, true},
        {"\xE7\xB7\xAF", Encoding::Utf8, false, true},
        {"\xE7\xB7", Encoding::Utf8, true, true},
        {"\xE7\xB7", Encoding::Utf8, false, false},
        {"\xC0\xAF", Encoding::Utf8, false, false},     // an overlong "/"
        {"\xED\xA0\x80", Encoding::Utf8, false, false}, // a surrogate
        {"\x88\xDC", Encoding::Cp932, false, true},
        {"\xB1", Encoding::Cp932, false, true}, // a half-width katakana
        {"\x88", Encoding::Cp932, true, true},
        {"\x88\x20", Encoding::Cp932, false, false},
        {"\xFF", Encoding::Cp932, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(IsValid(c.Bytes, c.Of, c.More), c.Valid);
    }
}

} // namespace
