#include "browser/PageNumber.h"

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"

namespace TolveraUnit {

bool ReadPageNumber(const QString& text, long double& value) {
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<std::size_t>(text.size()));
    return SysUtils::ReadDecimal(view, u'.', value);
}

QString PageNumberForBox(const QString& text) {
    const QChar separator = SysUtils::DecimalSeparator();
    long double value = 0;
    if (separator == QLatin1Char('.') || !ReadPageNumber(text, value))
        return text;
    QString box = text;
    // The grammar allows one point at most, and no other character of it is a point.
    box.replace(QLatin1Char('.'), separator);
    return box;
}

} // namespace TolveraUnit
