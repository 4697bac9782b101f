#include "rtl/PageNumber.h"

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"

namespace SysUtils {

bool ReadPageNumber(const QString& text, long double& value) {
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<std::size_t>(text.size()));
    return ReadDecimal(view, u'.', value);
}

QString PageNumberForBox(const QString& text) {
    const QChar separator = DecimalSeparator();
    long double value = 0;
    if (separator == QLatin1Char('.') || !ReadPageNumber(text, value))
        return text;
    QString box = text;
    // The grammar allows one point at most, and no other character of it is a point.
    box.replace(QLatin1Char('.'), separator);
    return box;
}

} // namespace SysUtils
