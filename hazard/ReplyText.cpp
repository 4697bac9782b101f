#include "hazard/ReplyText.h"

#include <QStringDecoder>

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

QString WithoutBidiControls(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool bidi = u == 0x061C || u == 0x200E || u == 0x200F ||
                          (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (!bidi)
            kept += c;
    }
    return kept;
}

QString CutArv(const QString& text) {
    const qsizetype open = text.indexOf(OpenTag);
    const qsizetype close = text.indexOf(CloseTag);
    if (open < 0 || close < 0)
        return {};
    const qsizetype count = close - open - OpenTag.size();
    if (count <= 0 || count > MaxArvLength)
        return {};
    return WithoutBidiControls(text.sliced(open + OpenTag.size(), count));
}

QString ArvFromReply(QByteArrayView body) {
    if (body.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        body = body.sliced(3);
    if (!IsWellFormedUtf8(body))
        return {};
    // In well-formed UTF-8 a 0 byte is U+0000 and nothing else, and the tags' ASCII bytes stand
    // for the tags' characters: found in the bytes, they are where the joined text has them
    // (joining changes only line breaks, and the tags hold none).
    const qsizetype nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    const qsizetype open = body.indexOf(QByteArrayView("<jshis:ARV>"));
    const qsizetype close = body.indexOf(QByteArrayView("</jshis:ARV>"));
    if (open < 0 || close < 0)
        return {};
    const qsizetype start = open + OpenTag.size();
    if (close - start <= 0)
        return {};
    // No UTF-16 unit takes more than three bytes, so a longer slice is too long whatever it holds.
    const QByteArrayView slice = body.sliced(start, close - start);
    if (slice.size() > 3 * MaxArvLength)
        return {};
    // The slice's line breaks as the joined lines have them: CR LF, a lone CR or a lone LF each
    // become CR LF (the slice neither starts nor ends inside a CR LF: tags stand on both sides).
    // Decoded as it stands: a U+FEFF at the slice's start is text here, not a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(slice);
    QString value;
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            value += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            value += c;
        }
    }
    return value.size() > MaxArvLength ? QString() : WithoutBidiControls(value);
}

} // namespace Hazard
