#include "sites/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <new>

namespace Sites {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

bool Between(unsigned char c, unsigned low, unsigned high) {
    return c >= low && c <= high;
}

// The length of the UTF-8 character at bytes[i], 0 when none starts there, -1 when it is cut by
// the end. Overlong forms, surrogates and values beyond U+10FFFF are no characters.
int Utf8Length(std::string_view bytes, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    int length = 0;
    unsigned low = 0x80, high = 0xbf; // the second byte's range
    if (Between(c, 0xc2, 0xdf)) {
        length = 2;
    } else if (Between(c, 0xe0, 0xef)) {
        length = 3;
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (Between(c, 0xf0, 0xf4)) {
        length = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (i + k >= bytes.size())
            return -1;
        if (!Between(at(i + k), k == 1 ? low : 0x80, k == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

// The same for CP932: ASCII and the half-width katakana are one byte, the rest a lead byte and a
// second byte.
int Cp932Length(std::string_view bytes, std::size_t i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80 || Between(c, 0xa1, 0xdf))
        return 1;
    if (!Between(c, 0x81, 0x9f) && !Between(c, 0xe0, 0xfc))
        return 0;
    if (i + 1 >= bytes.size())
        return -1;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return Between(second, 0x40, 0x7e) || Between(second, 0x80, 0xfc) ? 2 : 0;
}

// Runs iconv over all of `in`, appending to out; at a sequence it cannot convert, calls
// stuck(position in `in`), which appends what stands for it and returns how many bytes to skip.
template <class Stuck>
void Convert(iconv_t converter, std::string_view in, std::string& out, Stuck&& stuck) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    while (fromLeft > 0) {
        const std::size_t start = out.size();
        out.resize(start + 4 * fromLeft + 16);
        char* to = out.data() + start;
        std::size_t toLeft = out.size() - start;
        const std::size_t result = iconv(converter, &from, &fromLeft, &to, &toLeft);
        const int failure = result == static_cast<std::size_t>(-1) ? errno : 0;
        out.resize(static_cast<std::size_t>(to - out.data()));
        if (failure == EILSEQ || failure == EINVAL) {
            const std::size_t skip = stuck(static_cast<std::size_t>(from - in.data()));
            from += skip;
            fromLeft -= skip;
        } else if (failure != 0 && failure != E2BIG) {
            throw std::bad_alloc(); // iconv knows no other failure here
        }
    }
}

} // namespace

bool IsValid(std::string_view bytes, Encoding encoding, bool more) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int length =
            encoding == Encoding::Utf8 ? Utf8Length(bytes, i) : Cp932Length(bytes, i);
        if (length < 0)
            return more;
        if (length == 0)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

TextCodec::TextCodec(Encoding encoding) : FEncoding(encoding) {
    if (encoding != Encoding::Cp932)
        return;
    FToUtf8 = iconv_open("UTF-8", "CP932");
    FFromUtf8 = iconv_open("CP932", "UTF-8");
    if (FToUtf8 == NoConverter || FFromUtf8 == NoConverter)
        throw std::bad_alloc(); // glibc always has CP932; nothing else fails an open
}

TextCodec::~TextCodec() {
    for (void* converter : {FToUtf8, FFromUtf8}) {
        if (converter && converter != NoConverter)
            iconv_close(static_cast<iconv_t>(converter));
    }
}

QString TextCodec::Decode(std::string_view bytes) {
    if (FEncoding == Encoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string utf8;
    Convert(static_cast<iconv_t>(FToUtf8), bytes, utf8, [&](std::size_t) {
        utf8 += "\xEF\xBF\xBD";
        return std::size_t(1);
    });
    return QString::fromStdString(utf8);
}

void TextCodec::Encode(const QString& text, std::string& out) {
    const QByteArray utf8 = text.toUtf8();
    if (FEncoding == Encoding::Utf8) {
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
    }
    const std::string_view in(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    Convert(static_cast<iconv_t>(FFromUtf8), in, out, [&](std::size_t at) {
        // Qt's UTF-8 is valid, so a whole character starts here.
        const int length = std::max(Utf8Length(in, at), 1);
        // The code point: the first byte's bits below its length marker, six from each other.
        static constexpr unsigned char FirstBits[] = {0x7f, 0x7f, 0x1f, 0x0f, 0x07};
        char32_t point = static_cast<unsigned char>(in[at]) & FirstBits[length];
        for (int k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(in[at + k]) & 0x3f);
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
        out += name;
        ++FUnwritable;
        return static_cast<std::size_t>(length);
    });
}

} // namespace Sites
