// The page's messages (strings written to window.external.Caption): any text a page can write.
// Beyond "never crashes": nothing is invented or lost:
//  - two characters or fewer are ignored;
//  - a position gives back exactly the rest, split at its first comma;
//  - an address is the rest, or a piece of it after the country prefix.

#include "browser/CaptionMessage.h"
#include "fuzz/Check.h"

#include <cstdint>

using TolveraUnit::TCaptionMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Even-length inputs as UTF-16 code units (lone surrogates included), odd ones as UTF-8.
    const QString text =
        size % 2 == 0
            ? QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2))
            : QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const TCaptionMessage m = TolveraUnit::ParseCaptionMessage(text);
    if (text.size() <= 2) {
        FUZZ_CHECK(m.kind == TCaptionMessage::Kind::Ignored, "a short text was not ignored");
        return 0;
    }
    const QString rest = text.mid(2);
    if (text.startsWith(QLatin1String("p:"))) {
        FUZZ_CHECK(m.kind == TCaptionMessage::Kind::Position, "\"p:\" is no position");
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        FUZZ_CHECK(!m.Longitude.contains(QLatin1Char(',')), "the longitude holds a comma");
        FUZZ_CHECK(comma < 0 ? m.Longitude.isEmpty() && m.Latitude == rest
                             : m.Longitude + QLatin1Char(',') + m.Latitude == rest,
                   "the position does not give back the rest");
        FUZZ_CHECK(m.Address.isEmpty(), "a position with an address");
        return 0;
    }
    FUZZ_CHECK(m.kind == TCaptionMessage::Kind::Address, "an address was not taken");
    FUZZ_CHECK(m.Longitude.isEmpty() && m.Latitude.isEmpty(), "an address with a position");
    if (rest.startsWith(QStringLiteral("日本, ")))
        FUZZ_CHECK(rest.contains(m.Address), "the address is no piece of the rest");
    else
        FUZZ_CHECK(m.Address == rest, "the address is not the rest");
    return 0;
}
