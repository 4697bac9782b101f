#include "rtl/SysUtils.h"

#include "rtl/DecimalText.h"

#include <QCoreApplication>
#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

Exception::Exception(QString message)
    : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}

// The window shows these texts exactly as they stand here: it installs no translator, so
// translate() hands back the source text. The command-line tools install one outside a Japanese
// locale and print the same failures in English (context "SysUtils", source language Japanese).

EOverflow::EOverflow() : EMathError(QCoreApplication::translate("SysUtils", OverflowText)) {}
EInvalidOp::EInvalidOp()
    : EMathError(QCoreApplication::translate("SysUtils", "不正な浮動小数点数演算命令")) {}

EFOpenError::EFOpenError(const QString& path, const QString& systemDescription)
    : Exception(QCoreApplication::translate("SysUtils", "ファイル %1 は開けません。 %2 ")
                    .arg(path, systemDescription)) {}

EIntfCastError::EIntfCastError()
    : Exception(QCoreApplication::translate("SysUtils", "Interface はサポートされていません")) {}

EListError::EListError(int index)
    : Exception(
          QCoreApplication::translate("SysUtils", "リストのインデックスが範囲を超えています (%1)")
              .arg(index)) {}

namespace SysUtils {

namespace {

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

QChar DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

bool TryStrToFloat(const QString& text, long double& value) {
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<std::size_t>(text.size()));
    return ReadDecimal(view, DecimalSeparator().unicode(), value);
}

QString InvalidFloatMessage(const QString& text) {
    // Context "SysUtils": the tools give it in the user's language; the window installs no
    // translator and shows it as it stands.
    return QCoreApplication::translate("SysUtils", "'%1' は浮動小数点数ではありません").arg(text);
}

long double StrToFloat(const QString& text) {
    long double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(InvalidFloatMessage(text));
    return value;
}

void RaiseOverflow() {
    throw EOverflow();
}
void RaiseInvalidOp() {
    throw EInvalidOp();
}

bool TryTruncToInt64Wide(long double value, long long& result) noexcept {
    // The full range, read from the 80-bit format itself, so that the result cannot depend on the
    // rounding direction in force.
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&mantissa, &value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof mantissa,
                sizeof signExponent);
    const bool negative = (signExponent & 0x8000u) != 0;
    const int biased = signExponent & 0x7fff;
    // Infinities, NaNs and unnormals (integer bit clear) are invalid operands.
    if (biased == 0x7fff || (biased != 0 && (mantissa >> 63) == 0))
        return false;
    const int exponent = biased - 16383;
    if (exponent < 0) {
        result = 0;
        return true;
    }
    if (exponent >= 63) {
        // Only -2^63 itself fits.
        if (!(negative && exponent == 63 && mantissa == (std::uint64_t(1) << 63)))
            return false;
        result = std::numeric_limits<long long>::min();
        return true;
    }
    const std::uint64_t magnitude = mantissa >> (63 - exponent);
    result = static_cast<long long>(negative ? 0 - magnitude : magnitude);
    return true;
}

int StrToInt(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    const int v = trimmed.toInt(&ok, 10);
    if (!ok || trimmed.isEmpty())
        throw EConvertError(
            QCoreApplication::translate("SysUtils", "'%1' は有効な整数値ではありません").arg(text));
    return v;
}

QString FormatFixed(long double value, int decimals) {
    char buffer[128];
    // Qt sets the C library's locale from the environment; format in "C" and swap the separator.
    const locale_t previous = uselocale(CLocale());
    const int len = std::snprintf(buffer, sizeof buffer, "%1.*Lf", decimals, value);
    uselocale(previous);
    if (len < 0 || len >= static_cast<int>(sizeof buffer))
        throw EConvertError(QStringLiteral("number too large to format"));
    QString out = QString::fromLatin1(buffer, len);
    out.replace(QLatin1Char('.'), DecimalSeparator());
    return out;
}

} // namespace SysUtils
