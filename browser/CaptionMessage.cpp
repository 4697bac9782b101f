/*
 * Splits a message from the page into a two-character prefix and the rest, then fills either the
 * position fields or the address.
 */
#include "browser/CaptionMessage.h"

namespace TolveraUnit {

namespace {
// Only characters of code U+0020 or below are blanks here, not the wider Unicode spaces.
QString TrimControlAndSpace(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}
} // namespace

TCaptionMessage ParseCaptionMessage(const QString& S) {
    TCaptionMessage m;
    if (S.size() <= 2)
        return m;
    const QString prefix = S.left(2);
    const QString rest = S.mid(2);
    if (prefix == QLatin1String("p:")) {
        m.kind = TCaptionMessage::Kind::Position;
        // "p:139.7,35.6" gives Longitude "139.7" and Latitude "35.6"; only the first comma splits,
        // so any later one stays in Latitude.
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        m.Longitude = comma < 0 ? QString() : rest.left(comma);
        m.Latitude = comma < 0 ? rest : rest.mid(comma + 1);
        return m;
    }
    m.kind = TCaptionMessage::Kind::Address;
    static const QString japan = QStringLiteral("日本, ");
    // Blanks are trimmed only after the 日本 prefix was removed; any other address passes unchanged,
    // leading spaces included.
    m.Address = rest.startsWith(japan) ? TrimControlAndSpace(rest.mid(japan.size())) : rest;
    return m;
}

} // namespace TolveraUnit
