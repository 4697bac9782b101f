/*
 * Takes a reply from raw bytes to the text of one element: the bytes are checked as UTF-8, split
 * into lines, joined again with uniform breaks and then searched for the tags. Failure at any
 * stage shows only as an empty result, so ArvFromReply cannot tell a badly encoded body from one
 * without the element.
 */
#include "hazard/ReplyText.h"

namespace Hazard {

namespace {

bool InRange(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

// Length of the well-formed sequence starting at `i`, or 0 when there is none.
qsizetype SequenceLength(QByteArrayView bytes, qsizetype i) {
    const qsizetype left = bytes.size() - i;
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned char lead = at(0);
    if (lead <= 0x7F)
        return 1;
    // The second byte's range depends on the lead; that is where overlong forms, surrogates
    // and values above U+10FFFF are excluded.
    unsigned char lo = 0x80, hi = 0xBF;
    qsizetype length = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // For example E0 80 80 fails because 80 is below A0, and ED A0 80, a surrogate, because A0
        // is above 9F.
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first: at() would otherwise read past the end of a cut sequence.
    if (left < length || !InRange(at(1), lo, hi))
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (!InRange(at(k), 0x80, 0xBF))
            return 0;
    return length;
}

const QString OpenTag = QStringLiteral("<jshis:ARV>");
const QString CloseTag = QStringLiteral("</jshis:ARV>");

} // namespace

bool IsWellFormedUtf8(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = SequenceLength(bytes, i);
        if (length == 0)
            return false;
        // The length is at least 1 here, so the loop always advances.
        i += length;
    }
    return true;
}

QStringList DecodeReplyLines(QByteArrayView body) {
    if (body.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        body = body.sliced(3);
    if (!IsWellFormedUtf8(body))
        return {};
    QString text = QString::fromUtf8(body);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines.append(text.sliced(start, end - start));
        // CR is tested before LF so that CR LF counts as one break; LF CR counts as two and leaves
        // an empty line between.
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
    return lines;
}

QString JoinLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QString CutArv(const QString& text) {
    const qsizetype open = text.indexOf(OpenTag);
    const qsizetype close = text.indexOf(CloseTag);
    if (open < 0 || close < 0)
        return {};
    // The opening tag has 11 characters: with tags at 0 and 15 around "1.42", the count is 15 - 0
    // - 11 = 4. A closing tag that comes first makes it negative.
    const qsizetype count = close - open - OpenTag.size();
    if (count <= 0)
        return {};
    return text.sliced(open + OpenTag.size(), count);
}

QString ArvFromReply(QByteArrayView body) {
    return CutArv(JoinLines(DecodeReplyLines(body)));
}

} // namespace Hazard
