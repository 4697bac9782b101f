#include "sites/ServiceValues.h"

#include "hazard/ReplyText.h"
#include "rtl/DecimalText.h"

#include <QCoreApplication>

namespace Sites {

namespace {

struct Range {
    long double Low, High;
};

// Wider than any value the service has given: the factor of the surface ground (1.0 to 3.5 or
// so), AVS30 in m/s (about 100 to 1,500), a probability (0 to 1).
Range RangeOf(ValueKind kind) {
    switch (kind) {
    case ValueKind::Factor:
        return {0, 10};
    case ValueKind::Speed:
        return {0, 5000};
    case ValueKind::Probability:
    case ValueKind::Text:
        break;
    }
    return {0, 1};
}

// digits [. digits] [e [+|-] digits], or . digits ...: a number without a sign or blanks, so that
// the text written can never begin like a formula.
bool PlainNumber(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    auto run = [&] {
        std::size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++n;
        }
        return n;
    };
    digits += run();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += run();
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (run() == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

ValueKind KindOfColumn(std::string_view column) {
    if (column.ends_with("_ps"))
        return ValueKind::Probability;
    if (column.ends_with("_avs"))
        return ValueKind::Speed;
    if (column.ends_with("_jcode") || column.ends_with("_jname"))
        return ValueKind::Text;
    return ValueKind::Factor; // "jshis_v<N>"
}

std::optional<std::string> CheckServiceValue(ValueKind kind, std::string_view text,
                                             QString& fault) {
    if (text.empty())
        return std::string();
    if (kind == ValueKind::Text) {
        // Without the controls of bidirectional text, which could make a cell read backwards;
        // guarded as every text the batch writes (RowWriter).
        if (text.size() <= MaxServiceTextBytes)
            return Hazard::WithoutBidiControls(
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
                .toStdString();
        fault = QCoreApplication::translate("tolvera-lookup",
                                            "the reply's text is %1 bytes long, more than the %2 "
                                            "that any value of the service takes")
                    .arg(text.size())
                    .arg(MaxServiceTextBytes);
        return std::nullopt;
    }
    const Range range = RangeOf(kind);
    long double value = 0;
    if (text.size() <= MaxServiceNumberBytes && PlainNumber(text) &&
        SysUtils::ReadDecimal(text, '.', value) && value >= range.Low && value <= range.High)
        return std::string(text);
    fault = QCoreApplication::translate("tolvera-lookup", "the reply's value is no number from %1 "
                                                          "to %2")
                .arg(static_cast<double>(range.Low))
                .arg(static_cast<double>(range.High));
    return std::nullopt;
}

bool NeedsGuard(QChar first) {
    switch (first.unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

} // namespace Sites
