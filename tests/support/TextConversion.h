#pragma once
// Texts in another encoding for tests, through the C library's converter (iconv), independent of
// the program's own.

#include <QByteArray>

namespace TestSupport {

// `text` from encoding `from` to `to` (iconv's names); a text that does not convert fails the
// running test.
QByteArray Converted(const QByteArray& text, const char* to, const char* from);

inline QByteArray Cp932(const QByteArray& utf8) {
    return Converted(utf8, "CP932", "UTF-8");
}

inline QByteArray FromCp932(const QByteArray& cp932) {
    return Converted(cp932, "UTF-8", "CP932");
}

} // namespace TestSupport
