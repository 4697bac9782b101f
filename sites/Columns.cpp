#include "sites/Columns.h"

#include "sites/TextEncoding.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

namespace {

// Full-width forms made plain, blanks around dropped, any case.
QString Normal(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<std::size_t> ColumnNumber(const std::string& text) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

const char* const LatitudeNames[] = {"緯度", "lat", "latitude"};
const char* const LongitudeNames[] = {"経度", "lon", "lng", "longitude"};

template <std::size_t N> bool IsOneOf(const QString& normal, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return normal == QString::fromUtf8(name); });
}

} // namespace

bool BeginsLikeNumber(const QString& text) {
    QString t = Normal(text);
    t.replace(QChar(0x2212), QLatin1Char('-')); // the minus sign of word processors
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i < t.size() && IsAsciiDigit(t[i]))
        return true;
    return i + 1 < t.size() && t[i] == QLatin1Char('.') && IsAsciiDigit(t[i + 1]);
}

LayoutFinder::State LayoutFinder::Refuse(const QString& message) {
    FError = message;
    return State::Refused;
}

bool LayoutFinder::Chosen(const std::optional<std::string>& choice, const char* option,
                          std::size_t& column) {
    if (const std::optional<std::size_t> number = ColumnNumber(*choice)) {
        if (*number == 0) {
            Refuse(QCoreApplication::translate(
                       "tolvera-lookup", "%1 takes a column number from 1, or a column's name")
                       .arg(QLatin1String(option)));
            return false;
        }
        column = *number - 1;
        return true;
    }
    const QString wanted = Normal(QString::fromStdString(*choice));
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (Normal(FNames[i]) == wanted) {
            column = static_cast<std::size_t>(i);
            return true;
        }
    }
    Refuse(QCoreApplication::translate(
               "tolvera-lookup", "%1 %2: the first line has no column of that name; it has: %3")
               .arg(QLatin1String(option), QString::fromStdString(*choice),
                    FNames.join(QStringLiteral(", "))));
    return false;
}

LayoutFinder::State LayoutFinder::First(const std::vector<Field>& fields) {
    FNames.clear();
    for (const Field& field : fields)
        FNames << FCodec.Decode(Unquoted(field));
    FLayout.Columns = fields.size();
    const bool byName = (FChoice.Latitude && !ColumnNumber(*FChoice.Latitude)) ||
                        (FChoice.Longitude && !ColumnNumber(*FChoice.Longitude));
    if (byName)
        return Finish(true);

    std::vector<std::size_t> latitudes, longitudes;
    bool numeric = false;
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        const QString normal = Normal(FNames[i]);
        if (IsOneOf(normal, LatitudeNames))
            latitudes.push_back(static_cast<std::size_t>(i));
        if (IsOneOf(normal, LongitudeNames))
            longitudes.push_back(static_cast<std::size_t>(i));
        numeric = numeric || BeginsLikeNumber(FNames[i]);
    }
    if (latitudes.empty() && longitudes.empty())
        return numeric ? Finish(false) : State::NeedMore;

    // A header that names the position: one column for each, unless the user chose it.
    const struct {
        const std::vector<std::size_t>& Found;
        const std::optional<std::string>& Choice;
        std::size_t& Column;
        const char* Option;
        const char* Missing;
        const char* Twice;
    } coordinates[] = {
        {latitudes, FChoice.Latitude, FLayout.Latitude, "--lat",
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "no latitude column (緯度, lat or latitude) in the header; it has: %1; "
                           "name it with --lat"),
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "two latitude columns in the header, %1 and %2; name one with --lat")},
        {longitudes, FChoice.Longitude, FLayout.Longitude, "--lon",
         QT_TRANSLATE_NOOP("tolvera-lookup", "no longitude column (経度, lon, lng or longitude) "
                                             "in the header; it has: %1; name it with --lon"),
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "two longitude columns in the header, %1 and %2; name one with --lon")},
    };
    for (const auto& c : coordinates) {
        if (c.Choice)
            continue; // a number: Finish takes it
        if (c.Found.empty())
            return Refuse(QCoreApplication::translate("tolvera-lookup", c.Missing)
                              .arg(FNames.join(QStringLiteral(", "))));
        if (c.Found.size() > 1)
            return Refuse(QCoreApplication::translate("tolvera-lookup", c.Twice)
                              .arg(FNames[static_cast<qsizetype>(c.Found[0])],
                                   FNames[static_cast<qsizetype>(c.Found[1])]));
        c.Column = c.Found.front();
    }
    return Finish(true);
}

LayoutFinder::State LayoutFinder::Next(std::size_t fieldCount) {
    return fieldCount == FLayout.Columns ? State::NeedMore : Finish(false);
}

LayoutFinder::State LayoutFinder::End() {
    return Finish(true);
}

LayoutFinder::State LayoutFinder::Finish(bool header) {
    FLayout.Header = header;
    if (FChoice.Latitude && !Chosen(FChoice.Latitude, "--lat", FLayout.Latitude))
        return State::Refused;
    if (FChoice.Longitude && !Chosen(FChoice.Longitude, "--lon", FLayout.Longitude))
        return State::Refused;
    if (FLayout.Latitude == FLayout.Longitude)
        return Refuse(
            QCoreApplication::translate("tolvera-lookup", "--lat and --lon name the same column"));
    const std::size_t needed = std::max(FLayout.Latitude, FLayout.Longitude) + 1;
    if (header && needed > FLayout.Columns)
        return Refuse(QCoreApplication::translate(
                          "tolvera-lookup",
                          "column %1 is named for the position, but the header has %2 columns")
                          .arg(needed)
                          .arg(FLayout.Columns));
    // Without a header, a short first row is a row with an error, not a usage error.
    FLayout.Columns = std::max(FLayout.Columns, needed);
    return State::Decided;
}

} // namespace Sites
