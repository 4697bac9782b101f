#pragma once
// How GoogleTest prints Qt's texts in a failure message: without these it shows a QString as its
// object's bytes ("16-byte object <...>"). Every test target includes this header first
// (tolvera_add_test), so that no test can forget it.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <ostream>

// The text in double quotes, as UTF-8.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The bytes in double quotes; a byte outside printable ASCII (and a quote or a backslash) as \xNN.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            *os << c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            *os << escaped;
        }
    }
    *os << '"';
}
