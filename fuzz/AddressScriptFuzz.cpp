// The script that hands a typed address to the page: codeAddress("…"). Whatever the address,
// the script must be exactly one call with exactly that text. Checked here structurally (the
// literal ends only at its last quote, nothing raw that ends a JavaScript line or breaks the
// trip to the engine as UTF-8) and by decoding the literal as JSON, an independent reader of the
// same escapes, back to the typed code units. tests/reliability runs the scripts through node.

#include "browser/AddressScript.h"
#include "fuzz/Check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // UTF-16 code units, so that lone surrogates and every control character come up.
    const QString address(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    const QString script = TolveraUnit::AddressSearchScript(address);

    const QString head = QStringLiteral("codeAddress(\"");
    const QString tail = QStringLiteral("\")");
    FUZZ_CHECK(script.startsWith(head) && script.endsWith(tail) &&
                   script.size() >= head.size() + tail.size(),
               "not a call of codeAddress");
    const QString literal = script.mid(head.size() - 1, script.size() - head.size());

    // The literal's body: a quote only after a backslash, never a raw line terminator, control
    // character or lone surrogate.
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const QChar c = literal.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\') {
            FUZZ_CHECK(i + 2 < literal.size(), "the literal ends in a lone backslash");
            ++i; // the escaped character
            continue;
        }
        FUZZ_CHECK(u != u'"', "a raw quote at %lld ends the literal early",
                   static_cast<long long>(i));
        FUZZ_CHECK(u >= 0x20 && u != 0x2028 && u != 0x2029, "a raw U+%04X", unsigned(u));
        if (c.isHighSurrogate())
            FUZZ_CHECK(i + 2 < literal.size() && literal.at(i + 1).isLowSurrogate(),
                       "a raw lone high surrogate");
        if (c.isLowSurrogate())
            FUZZ_CHECK(literal.at(i - 1).isHighSurrogate(), "a raw lone low surrogate");
    }

    // The script travels as UTF-8; it must survive that unchanged.
    const QByteArray utf8 = script.toUtf8();
    FUZZ_CHECK(QString::fromUtf8(utf8) == script, "the script does not survive UTF-8");

    // Qt's JSON reader drops a U+FEFF that opens a string, so the string it reads starts with
    // one more character of our own.
    QJsonParseError error{};
    const QJsonDocument json =
        QJsonDocument::fromJson("[\"." + literal.mid(1).toUtf8() + "]", &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && json.isArray() &&
                   json.array().size() == 1 && json.array().at(0).isString(),
               "the literal is no single string: %s", qPrintable(error.errorString()));
    const QString decoded = json.array().at(0).toString().mid(1);
    FUZZ_CHECK(decoded == address, "the literal decodes to another text (%lld units, typed %lld)",
               static_cast<long long>(decoded.size()), static_cast<long long>(address.size()));
    return 0;
}
