#include "sites/AddressText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace Sites {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QStringList& Prefectures() {
    static const QStringList names = U("北海道 青森県 岩手県 宮城県 秋田県 山形県 福島県 茨城県 "
                                       "栃木県 群馬県 埼玉県 千葉県 東京都 神奈川県 新潟県 富山県 "
                                       "石川県 福井県 山梨県 長野県 岐阜県 静岡県 愛知県 三重県 "
                                       "滋賀県 京都府 大阪府 兵庫県 奈良県 和歌山県 鳥取県 島根県 "
                                       "岡山県 広島県 山口県 徳島県 香川県 愛媛県 高知県 福岡県 "
                                       "佐賀県 長崎県 熊本県 大分県 宮崎県 鹿児島県 沖縄県")
                                         .split(QLatin1Char(' '));
    return names;
}

// The cities whose wards are municipalities of their own (政令指定都市).
const QStringList& DesignatedCities() {
    static const QStringList names =
        U("札幌市 仙台市 さいたま市 千葉市 横浜市 川崎市 相模原市 新潟市 静岡市 浜松市 名古屋市 "
          "京都市 大阪市 堺市 神戸市 岡山市 広島市 北九州市 福岡市 熊本市")
            .split(QLatin1Char(' '));
    return names;
}

const QString& KanjiDigits() {
    static const QString digits = U("〇一二三四五六七八九");
    return digits;
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsKanjiNumeral(QChar c) {
    static const QString numerals = KanjiDigits() + U("十百千");
    return numerals.contains(c);
}

bool IsNumeral(QChar c) {
    return IsDigit(c) || IsKanjiNumeral(c);
}

bool IsMunicipalityEnd(QChar c) {
    static const QString ends = U("市区町村");
    return ends.contains(c);
}

// The value of a run of kanji numerals: positional ("一〇二") or with 十, 百, 千 ("二十三").
unsigned KanjiValue(QStringView run) {
    const bool positional = std::none_of(run.begin(), run.end(), [](QChar c) {
        return c == QChar(0x5341) || c == QChar(0x767E) || c == QChar(0x5343); // 十 百 千
    });
    unsigned value = 0;
    if (positional) {
        for (const QChar c : run)
            value = std::min(value * 10 + static_cast<unsigned>(KanjiDigits().indexOf(c)), 99999u);
        return value;
    }
    unsigned digit = 0;
    for (const QChar c : run) {
        const qsizetype d = KanjiDigits().indexOf(c);
        if (d >= 0) {
            digit = static_cast<unsigned>(d);
            continue;
        }
        const unsigned unit = c == QChar(0x5341) ? 10 : c == QChar(0x767E) ? 100 : 1000;
        value += (digit == 0 ? 1 : digit) * unit;
        digit = 0;
    }
    return std::min(value + digit, 99999u);
}

unsigned DigitValue(QStringView run) {
    unsigned value = 0;
    for (const QChar c : run)
        value = std::min(value * 10 + static_cast<unsigned>(c.unicode() - '0'), 99999u);
    return value;
}

// The dashes people type between numbers, as "-". The long vowel mark only after a numeral:
// elsewhere it is part of a name ("センター").
bool IsDash(const QString& t, qsizetype i) {
    const char16_t c = t[i].unicode();
    if (c == u'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x2043 || c == 0xFE63)
        return true;
    return c == 0x30FC && i > 0 && IsNumeral(t[i - 1]);
}

// The text as compared: plain forms, plain dashes, no postcode in front.
QString Prepared(const QString& text) {
    QString t = text.normalized(QString::NormalizationForm_KC);
    // A postcode marked with 〒, or one that the address follows.
    static const QRegularExpression postcode(
        U(R"(^\s*(〒\s*(\d{3}\s*[-\x{2010}-\x{2015}\x{2212}\x{30FC}]?\s*\d{4}(?!\d))?|)"
          R"(\d{3}\s*[-\x{2010}-\x{2015}\x{2212}\x{30FC}]?\s*\d{4}(?=\s*[^\s\d-]))\s*)"));
    t.remove(postcode);
    t.remove(QChar(0x3012)); // 〒 is no part of an address
    // Blanks join the words around them ("東京都 新宿区", "二 丁目"), except after a digit, where
    // a blank ends the house number ("2-8-1 3F"): one is kept there.
    QString joined;
    joined.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t[i].isSpace())
            joined += t[i];
        else if (i > 0 && IsDigit(t[i - 1]) && !joined.endsWith(QLatin1Char(' ')))
            joined += QLatin1Char(' ');
    }
    // After the blanks are gone, so that a mark reads the same in the query asked.
    for (qsizetype i = 0; i < joined.size(); ++i)
        if (IsDash(joined, i))
            joined[i] = QLatin1Char('-');
    return joined;
}

struct Numeral {
    qsizetype End = 0; // just behind it
    unsigned Value = 0;
};

// A numeral at i: a run of digits, or of kanji numerals.
std::optional<Numeral> NumeralAt(const QString& t, qsizetype i) {
    if (i >= t.size() || !IsNumeral(t[i]))
        return std::nullopt;
    const bool digits = IsDigit(t[i]);
    qsizetype end = i;
    while (end < t.size() && (digits ? IsDigit(t[end]) : IsKanjiNumeral(t[end])))
        ++end;
    const QStringView run = QStringView(t).mid(i, end - i);
    return Numeral{end, digits ? DigitValue(run) : KanjiValue(run)};
}

bool At(const QString& t, qsizetype i, const char* word) {
    return QStringView(t).mid(i).startsWith(U(word));
}

qsizetype SkipBlanks(const QString& t, qsizetype i) {
    while (i < t.size() && t[i].isSpace())
        ++i;
    return i;
}

// A label after a number ("2 丁目" too: blanks before a label are no end of the number).
bool LabelAt(const QString& t, qsizetype i) {
    i = SkipBlanks(t, i);
    return At(t, i, "丁目") || At(t, i, "番") || At(t, i, "号");
}

// A numeral that is part of a name: before 条, 線, 地割 ("北1条西", "東2線", "第3地割").
bool NameNumeral(const QString& t, qsizetype end) {
    end = SkipBlanks(t, end);
    return At(t, end, "条") || At(t, end, "線") || At(t, end, "地割");
}

// The house number from i: fills the parts' numbers; returns how it reads as a query.
QString ReadNumbers(const QString& t, qsizetype i, AddressParts& parts) {
    QString label; // of a number standing alone
    while (parts.Numbers.size() < 3) {
        const std::optional<Numeral> n = NumeralAt(t, i);
        if (!n)
            break;
        // Kanji numerals are a number only before a label.
        if (!IsDigit(t[i]) && !LabelAt(t, n->End))
            break;
        parts.Numbers.push_back(n->Value);
        i = LabelAt(t, n->End) ? SkipBlanks(t, n->End) : n->End;
        bool more = true;
        if (At(t, i, "丁目") && parts.Numbers.size() == 1) {
            parts.Chome = true;
            label = U("丁目");
            i += 2;
        } else if (At(t, i, "番地")) {
            label = U("番地");
            i += 2;
        } else if (At(t, i, "番")) {
            label = U("番地");
            i += 1;
        } else if (At(t, i, "号")) {
            label = U("号");
            i += 1;
            more = false;
        } else if (i < t.size() && (t[i] == QLatin1Char('-') || At(t, i, "の")) &&
                   NumeralAt(t, i + 1)) {
            label.clear();
            i += 1;
            continue;
        } else {
            label.clear();
            more = false;
        }
        if (!more)
            break;
        // "8番地の1", "2丁目-8": a joining mark before the next number.
        if (i < t.size() && (t[i] == QLatin1Char('-') || At(t, i, "の")) && NumeralAt(t, i + 1))
            ++i;
    }
    // Three numbers written with dashes alone are 丁目, 番, 号 ("2-8-1").
    if (parts.Numbers.size() == 3)
        parts.Chome = true;
    QStringList texts;
    for (const unsigned number : parts.Numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char('-')) + (parts.Numbers.size() == 1 ? label : QString());
}

// A name as compared: "大字" dropped, the small and large ケ and が read alike.
QString Compared(QString name) {
    name.remove(U("大字"));
    for (QChar& c : name)
        if (c == QChar(0x30F6) || c == QChar(0x30F5) || c == QChar(0x304C)) // ヶ ヵ が
            c = QChar(0x30B1);                                              // ケ
    return name;
}

// The municipality at the start of `rest` (after the prefecture): its length, 0 for none.
qsizetype MunicipalityLength(const QString& rest) {
    // A district's town or village: "虻田郡倶知安町".
    const qsizetype district = rest.indexOf(QChar(0x90E1)); // 郡
    const qsizetype from = district >= 1 ? district + 2 : 1;
    for (qsizetype p = from; p < rest.size(); ++p) {
        const QChar c = rest[p];
        if (district >= 1 ? (c != QChar(0x753A) && c != QChar(0x6751)) : !IsMunicipalityEnd(c))
            continue;
        const QStringView tail = QStringView(rest).mid(p + 1);
        // A name that goes on ("武蔵村|山市", "大町|市", "玉村|町"): the end comes later.
        if ((tail.size() == 1 && IsMunicipalityEnd(tail[0])) || tail.endsWith(QChar(0x5E02)))
            continue;
        qsizetype length = p + 1;
        if (DesignatedCities().contains(rest.left(length))) {
            const qsizetype ward = rest.indexOf(QChar(0x533A), length + 1); // 区
            if (ward > length)
                length = ward + 1;
        }
        return length;
    }
    return 0;
}

} // namespace

std::string_view LevelText(GeocodeLevel level) {
    switch (level) {
    case GeocodeLevel::None:
        break;
    case GeocodeLevel::Prefecture:
        return "都道府県";
    case GeocodeLevel::Municipality:
        return "市区町村";
    case GeocodeLevel::Town:
        return "町字";
    case GeocodeLevel::Chome:
        return "丁目";
    case GeocodeLevel::Block:
        return "番地/号";
    }
    return "";
}

std::optional<GeocodeLevel> LevelNamed(std::string_view word) {
    static constexpr struct {
        std::string_view English;
        GeocodeLevel Level;
    } names[] = {{"prefecture", GeocodeLevel::Prefecture},
                 {"municipality", GeocodeLevel::Municipality},
                 {"town", GeocodeLevel::Town},
                 {"chome", GeocodeLevel::Chome},
                 {"block", GeocodeLevel::Block}};
    for (const auto& name : names)
        if (word == name.English || word == LevelText(name.Level))
            return name.Level;
    return std::nullopt;
}

AddressParts ParseAddress(const QString& text) {
    const QString t = Prepared(text);
    AddressParts parts;
    QString name; // as written, blanks dropped, numerals of names in digits
    QString numbers;
    for (qsizetype i = 0; i < t.size();) {
        if (t[i].isSpace()) {
            ++i;
            continue;
        }
        if (const std::optional<Numeral> n = NumeralAt(t, i)) {
            if (NameNumeral(t, n->End)) {
                name += QString::number(n->Value);
                i = n->End;
                continue;
            }
            if (IsDigit(t[i]) || At(t, SkipBlanks(t, n->End), "丁目")) {
                numbers = ReadNumbers(t, i, parts);
                break; // what follows the number is a building, a floor, a room
            }
            name += QStringView(t).mid(i, n->End - i);
            i = n->End;
            continue;
        }
        name += t[i++];
    }
    // Without its blanks a combining mark may join the letter before it (NFKC again, so that the
    // query reads as itself).
    name = name.normalized(QString::NormalizationForm_KC);
    parts.Query = name + numbers;
    QString rest = name;
    for (const QString& prefecture : Prefectures()) {
        if (rest.startsWith(prefecture)) {
            parts.Prefecture = prefecture;
            rest.remove(0, prefecture.size());
            break;
        }
    }
    const qsizetype municipality = MunicipalityLength(rest);
    parts.Municipality = Compared(rest.left(municipality));
    parts.Town = Compared(rest.mid(municipality));
    return parts;
}

GeocodeLevel MatchLevel(const AddressParts& input, const AddressParts& title) {
    const QString in = input.Prefecture + input.Municipality + input.Town;
    const QString found = title.Prefecture + title.Municipality + title.Town;
    const bool noPrefecture = input.Prefecture.isEmpty();
    if (!title.Town.isEmpty()) {
        // The input may leave out the prefecture, or the prefecture and the municipality.
        const bool same =
            in == found || (noPrefecture && (in == title.Municipality + title.Town ||
                                             (input.Municipality + input.Town == title.Town)));
        if (!same)
            return GeocodeLevel::None;
        const std::size_t common = std::min(input.Numbers.size(), title.Numbers.size());
        if (!std::equal(title.Numbers.begin(),
                        title.Numbers.begin() + static_cast<std::ptrdiff_t>(common),
                        input.Numbers.begin()))
            return GeocodeLevel::None;
        if (common == 0)
            return GeocodeLevel::Town;
        if (common == 1 && (title.Chome || input.Chome))
            return GeocodeLevel::Chome;
        return GeocodeLevel::Block;
    }
    if (!title.Numbers.empty())
        return GeocodeLevel::None;
    if (!title.Municipality.isEmpty()) {
        const bool within = in.startsWith(found) || (noPrefecture && !title.Prefecture.isEmpty() &&
                                                     in.startsWith(title.Municipality));
        return within ? GeocodeLevel::Municipality : GeocodeLevel::None;
    }
    if (!title.Prefecture.isEmpty() && (noPrefecture || input.Prefecture == title.Prefecture))
        return GeocodeLevel::Prefecture;
    return GeocodeLevel::None;
}

} // namespace Sites
