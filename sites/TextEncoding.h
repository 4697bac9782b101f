#pragma once
// The encodings a site list comes in: UTF-8 (with or without a byte-order mark) or CP932, the
// Shift_JIS of Japanese Windows and Excel. A list goes back out in the encoding it came in.
//
// Fields are split and echoed as bytes: in both encodings the bytes of a multi-byte character
// never take the values of the delimiters, the quote or the line breaks (CP932's second bytes
// are 0x40 and up). Only what the program reads as text (header names) or writes as text
// (messages) is converted, through the C library's iconv for CP932.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace Sites {

enum class Encoding { Utf8, Cp932 };

// Whether the bytes are valid in the encoding. A character cut by the end of the bytes counts as
// valid when `more` is true (the rest may follow).
bool IsValid(std::string_view bytes, Encoding encoding, bool more);

// Text in and out of one encoding. Not thread-safe: one per thread.
class TextCodec {
public:
    explicit TextCodec(Encoding encoding);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    Encoding TextEncoding() const { return FEncoding; }

    // Bytes that are no character of the encoding become U+FFFD.
    QString Decode(std::string_view bytes);

    // Appends the text in the encoding. A character the encoding cannot hold is written as
    // "U+XXXX" instead (never as something else, never dropped) and counted in Unwritable.
    void Encode(const QString& text, std::string& out);
    std::size_t Unwritable() const { return FUnwritable; }

private:
    Encoding FEncoding;
    void* FToUtf8 = nullptr;   // iconv_t, CP932 only
    void* FFromUtf8 = nullptr; // iconv_t, CP932 only
    std::size_t FUnwritable = 0;
};

} // namespace Sites
