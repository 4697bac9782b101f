#include "sites/PositionText.h"

#include "rtl/DecimalText.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace Sites {

namespace {

// The marks after degrees, minutes and seconds as the reader sees them after Plain.
constexpr char16_t Degree = u'°';

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The text with full-width forms, look-alike minus signs and primes made ASCII.
QString Plain(const QString& text) {
    QString t = text;
    for (QChar& c : t) {
        switch (c.unicode()) {
        case u'º': // the ordinal and ring that stand in for a degree sign (NFKC would make 'o')
        case u'˚':
            c = QChar(Degree);
            break;
        case u'´': // acute accent and modifier primes for minutes, before NFKC adds a blank
        case u'ʹ':
            c = QChar(u'\'');
            break;
        case u'ʺ':
            c = QChar(u'"');
            break;
        default:
            break;
        }
    }
    t = t.normalized(QString::NormalizationForm_KC);
    for (QChar& c : t) {
        switch (c.unicode()) {
        case u'−':
        case u'‐':
        case u'‑':
        case u'‒':
        case u'–':
        case u'﹣':
            c = QChar(u'-');
            break;
        case u'′':
        case u'’':
        case u'‘':
            c = QChar(u'\'');
            break;
        case u'″':
        case u'”':
        case u'“':
            c = QChar(u'"');
            break;
        default:
            break;
        }
    }
    t.replace(QStringLiteral("''"), QStringLiteral("\""));
    return t;
}

bool ReadNumber(const QString& text, long double& value) {
    return SysUtils::ReadDecimal(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size())),
        u'.', value);
}

// The hemisphere named before or after the number (taken off the text): N, S, E, W or 0.
char TakeHemisphere(QString& t) {
    static const struct {
        const char16_t* Word;
        char Hemisphere;
    } words[] = {{u"北緯", 'N'}, {u"南緯", 'S'}, {u"東経", 'E'}, {u"西経", 'W'}};
    for (const auto& word : words) {
        const QString w = QString::fromUtf16(word.Word);
        if (t.startsWith(w)) {
            t.remove(0, w.size());
            return word.Hemisphere;
        }
    }
    for (const bool front : {true, false}) {
        if (t.isEmpty())
            return 0;
        const QChar c = (front ? t.front() : t.back()).toUpper();
        if (c == u'N' || c == u'S' || c == u'E' || c == u'W') {
            if (front)
                t.remove(0, 1);
            else
                t.chop(1);
            return static_cast<char>(c.unicode());
        }
    }
    return 0;
}

enum class Mark { None, Degree, Minute, Second, Colon };

Mark MarkOf(QChar c) {
    switch (c.unicode()) {
    case Degree:
    case u'度':
        return Mark::Degree;
    case u'\'':
    case u'分':
        return Mark::Minute;
    case u'"':
    case u'秒':
        return Mark::Second;
    case u':':
        return Mark::Colon;
    default:
        return Mark::None;
    }
}

// Degrees, minutes and seconds: up to three unsigned numbers, each followed by its mark (the
// last one's optional), or separated by colons.
bool ReadSexagesimal(const QString& t, long double& value) {
    struct Part {
        QString Digits;
        Mark After = Mark::None;
    };
    std::array<Part, 3> parts;
    std::size_t count = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        if (count == parts.size())
            return false;
        Part& part = parts[count++];
        while (i < t.size() && (IsDigit(t[i]) || t[i] == u'.'))
            part.Digits += t[i++];
        if (part.Digits.isEmpty())
            return false;
        if (i < t.size()) {
            part.After = MarkOf(t[i++]);
            if (part.After == Mark::None)
                return false;
        }
    }
    const bool colons = parts[0].After == Mark::Colon;
    static constexpr Mark Expected[] = {Mark::Degree, Mark::Minute, Mark::Second};
    long double scale = 1;
    value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Part& part = parts[k];
        const bool last = k + 1 == count;
        const Mark wanted = colons ? (last ? Mark::None : Mark::Colon) : Expected[k];
        if (part.After != wanted && !(last && part.After == Mark::None))
            return false;
        if (!last && part.Digits.contains(u'.'))
            return false;
        long double number = 0;
        if (!ReadNumber(part.Digits, number) || (k > 0 && number >= 60))
            return false;
        value += number / scale;
        scale *= 60;
    }
    // A bare number is no sexagesimal form: the decimal reader has had it.
    return count > 1 || parts[0].After != Mark::None;
}

} // namespace

PositionVerdict ReadCoordinateText(const QString& text, Axis axis, long double& value) {
    QString t = Plain(text);
    t.removeIf([](QChar c) { return c.isSpace(); });
    const char hemisphere = TakeHemisphere(t);
    const bool signedNumber = t.startsWith(u'-') || t.startsWith(u'+');
    if (!ReadNumber(t, value) && (signedNumber || !ReadSexagesimal(t, value)))
        return PositionVerdict::NotNumber;
    if (hemisphere == 0)
        return PositionVerdict::Read;
    if (signedNumber)
        return PositionVerdict::NotNumber;
    const bool latitude = axis == Axis::Latitude;
    if (hemisphere == (latitude ? 'N' : 'E'))
        return PositionVerdict::Read;
    if (hemisphere == (latitude ? 'S' : 'W'))
        return PositionVerdict::OtherHemisphere;
    return PositionVerdict::NotNumber;
}

bool SplitPositionPair(const QString& text, QString& latitude, QString& longitude) {
    const QString t = Plain(text).trimmed();
    for (const QChar separator : {QChar(u','), QChar(u';')}) {
        if (t.count(separator) == 1) {
            const qsizetype at = t.indexOf(separator);
            latitude = t.left(at);
            longitude = t.mid(at + 1);
            return true;
        }
    }
    // Blanks: a part begins where a number begins after a complete one ("35.6895 139.6917"),
    // not after a mark that wants more ("35° 41' 22.2"" is one part).
    const QStringList words =
        t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList parts;
    for (const QString& word : words) {
        const QChar lastMark = parts.isEmpty() ? QChar() : parts.back().back();
        const bool wantsMore = MarkOf(lastMark) == Mark::Degree ||
                               MarkOf(lastMark) == Mark::Minute || MarkOf(lastMark) == Mark::Colon;
        const bool begins = IsDigit(word.front()) || word.front() == u'-' || word.front() == u'+' ||
                            word.startsWith(u'N', Qt::CaseInsensitive) ||
                            word.startsWith(u'E', Qt::CaseInsensitive) ||
                            word.startsWith(QStringLiteral("東経")) ||
                            word.startsWith(QStringLiteral("北緯"));
        if (parts.isEmpty() || (begins && !wantsMore && (word.size() > 1 || IsDigit(word.front()))))
            parts << word;
        else
            parts.back() += word;
    }
    if (parts.size() != 2)
        return false;
    latitude = parts[0];
    longitude = parts[1];
    return true;
}

} // namespace Sites
