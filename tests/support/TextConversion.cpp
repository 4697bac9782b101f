/*
 * Converts a whole text with a single iconv call into a buffer sized beforehand.
 */
#include "tests/support/TextConversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace TestSupport {

QByteArray Converted(const QByteArray& text, const char* to, const char* from) {
    iconv_t converter = iconv_open(to, from);
    // Half-width katakana grow the most from CP932 to UTF-8, one byte to three. The extra byte
    // keeps the buffer non-empty for an empty text.
    QByteArray out(text.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(text.constData());
    std::size_t inLeft = static_cast<std::size_t>(text.size());
    char* end = out.data();
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const std::size_t result = iconv(converter, &in, &inLeft, &end, &outLeft);
    iconv_close(converter);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << "not " << from << ": " << text.constData();
    out.truncate(static_cast<qsizetype>(end - out.constData()));
    return out;
}

} // namespace TestSupport
