// The service's reply: strict UTF-8 lines and the ARV cut. Beyond "never crashes":
//  - the UTF-8 check agrees with Qt's own decoder, run independently;
//  - a reply that is not well-formed UTF-8 yields nothing;
//  - a value, when there is one, stands between the first opening tag and the first closing
//    tag of the joined text (without controls of bidirectional text) and holds no closing tag
//    itself.

#include "fuzz/Check.h"
#include "hazard/ReplyText.h"

#include <QStringDecoder>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const bool wellFormed = Hazard::IsWellFormedUtf8(body);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(body);
    FUZZ_CHECK(wellFormed == !decoder.hasError(), "the UTF-8 check says %s, Qt's decoder %s",
               wellFormed ? "well-formed" : "malformed", decoder.hasError() ? "error" : "fine");

    const QStringList lines = Hazard::DecodeReplyLines(body);
    if (!wellFormed)
        FUZZ_CHECK(lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty()),
                   "a malformed reply decoded to text");
    const QString joined = Hazard::JoinLines(lines);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')) &&
                       !line.contains(QChar(0)),
                   "a line holds a break or a NUL");

    const QString arv = Hazard::ArvFromReply(body);
    FUZZ_CHECK(arv == Hazard::CutArv(joined), "the three steps disagree with the whole");
    if (!arv.isEmpty()) {
        FUZZ_CHECK(wellFormed, "a value from a malformed reply");
        const QString open = QStringLiteral("<jshis:ARV>");
        const QString close = QStringLiteral("</jshis:ARV>");
        const qsizetype start = joined.indexOf(open) + open.size();
        FUZZ_CHECK(start >= open.size() && Hazard::WithoutBidiControls(joined.mid(
                                               start, joined.indexOf(close) - start)) == arv,
                   "the value is not what stands between the first tags");
        FUZZ_CHECK(!arv.contains(close), "the value holds the closing tag");
    }
    return 0;
}
