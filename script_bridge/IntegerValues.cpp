/*
 * Converts a script value to a declared integer or enumeration type, or raises EConvertError.
 * ToIntegerType drives the path: IntegerRangeOf supplies the target's bounds, WholeNumberOf
 * reduces the source to a whole long double, the bounds are checked, and the low bytes are copied
 * into a QVariant of the target type. The reduction does not look at the target's range, so the
 * check has to stay between it and the narrowing. OrdinalOf reads enumeration values both for this
 * path and for ToAutomationValue, which sends them back to script.
 */
#include "script_bridge/IntegerValues.h"

#include "rtl/SysUtils.h"
#include "script_bridge/AutomationTypes.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace Automation {

namespace {

// The values a type holds. long double (64-bit significand) represents every 64-bit integer, so
// bounds and values compare exactly.
struct TIntegerRange {
    long double Min;
    long double Max;
    // Selects the cast in ToIntegerType: straight to quint64 when true, through qint64 when false.
    bool Unsigned;
};

template <typename T> TIntegerRange RangeOf() {
    return {static_cast<long double>(std::numeric_limits<T>::min()),
            static_cast<long double>(std::numeric_limits<T>::max()),
            !std::numeric_limits<T>::is_signed};
}

// Decides what counts as an integer type for IsIntegerType and ToIntegerType alike. An empty
// result means "not an integer".
std::optional<TIntegerRange> IntegerRangeOf(QMetaType type) {
    // Enumerations have type ids of their own, which the switch below does not list, so they are
    // recognised by flag and given the range of an integer of the same size.
    if (type.flags().testFlag(QMetaType::IsEnumeration)) {
        const bool isUnsigned = type.flags().testFlag(QMetaType::IsUnsignedEnumeration);
        switch (type.sizeOf()) {
        case 1:
            return isUnsigned ? RangeOf<quint8>() : RangeOf<qint8>();
        case 2:
            return isUnsigned ? RangeOf<quint16>() : RangeOf<qint16>();
        case 4:
            return isUnsigned ? RangeOf<quint32>() : RangeOf<qint32>();
        default:
            return isUnsigned ? RangeOf<quint64>() : RangeOf<qint64>();
        }
    }
    switch (type.id()) {
    case QMetaType::Char:
        return RangeOf<char>();
    case QMetaType::SChar:
        return RangeOf<signed char>();
    case QMetaType::UChar:
        return RangeOf<unsigned char>();
    case QMetaType::Short:
        return RangeOf<short>();
    case QMetaType::UShort:
        return RangeOf<unsigned short>();
    case QMetaType::Int:
        return RangeOf<int>();
    case QMetaType::UInt:
        return RangeOf<unsigned int>();
    case QMetaType::Long:
        return RangeOf<long>();
    case QMetaType::ULong:
        return RangeOf<unsigned long>();
    case QMetaType::LongLong:
        return RangeOf<qlonglong>();
    case QMetaType::ULongLong:
        return RangeOf<qulonglong>();
    // Bool, the floating types and text end here, so ToDeclaredType leaves them to QVariant's own
    // conversion.
    default:
        return std::nullopt;
    }
}

[[noreturn]] void RaiseNotANumber(const QVariant& value, QMetaType type) {
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VariantTypeText(value), QString::fromLatin1(type.name())));
}

[[noreturn]] void RaiseOverflow(const QVariant& value, QMetaType type) {
    throw EConvertError(
        QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
            .arg(VariantTypeText(value), QString::fromLatin1(type.name())));
}

// Nearest integer, ties to even, whatever the floating-point environment's rounding mode.
long double RoundHalfEven(double d) {
    const double low = std::floor(d);
    const double fraction = d - low; // exact: below 2^52 a double's fraction is representable
    long double whole = low;
    // floor rounds toward minus infinity, so fraction is never negative and one rule serves both
    // signs: 2.5 stays 2, 3.5 becomes 4, and -2.5 has low -3, which is odd, so it becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0.0))
        whole += 1;
    return whole;
}

// The whole number a value stands for, exactly, as long as it is a number at all. The range is
// checked by the caller.
long double WholeNumberOf(const QVariant& value, QMetaType type) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned sources are read as unsigned, so that values above 2^63 - 1 do not turn
        // negative.
        return static_cast<long double>(value.toULongLong());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return static_cast<long double>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and the infinities are reported as an overflow, not as a non-number, and must stop
        // here because they have no whole part to round.
        if (!std::isfinite(d))
            RaiseOverflow(value, type);
        return RoundHalfEven(d);
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The condition tests ok rather than n, so the text "0" is accepted. The signed parse
        // comes first to take negatives; the unsigned one then covers 2^63 to 2^64 - 1.
        if (const qlonglong n = text.toLongLong(&ok, 10); ok)
            return static_cast<long double>(n);
        if (const qulonglong n = text.toULongLong(&ok, 10); ok)
            return static_cast<long double>(n);
        // Digits that no 64-bit integer holds are a number out of range, not a non-number.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(text).hasMatch())
            RaiseOverflow(value, type);
        // Text gets no rounding: "12.5" fails here although the double 12.5 converts to 12. Blank
        // text fails too, unlike an empty value.
        RaiseNotANumber(value, type);
    }
    default:
        if (value.metaType().flags().testFlag(QMetaType::IsEnumeration))
            return OrdinalOf(value.metaType(), value.constData());
        RaiseNotANumber(value, type);
    }
}

} // namespace

// The type's size picks how many bytes are read, so data must point to at least that many. memcpy
// makes the read independent of the alignment of data.
long double OrdinalOf(QMetaType type, const void* data) {
    const bool isUnsigned = type.flags().testFlag(QMetaType::IsUnsignedEnumeration);
    switch (type.sizeOf()) {
    case 1: {
        quint8 v;
        std::memcpy(&v, data, 1);
        return isUnsigned ? v : static_cast<qint8>(v);
    }
    case 2: {
        quint16 v;
        std::memcpy(&v, data, 2);
        return isUnsigned ? v : static_cast<qint16>(v);
    }
    case 4: {
        quint32 v;
        std::memcpy(&v, data, 4);
        return isUnsigned ? v : static_cast<qint32>(v);
    }
    default: {
        quint64 v;
        std::memcpy(&v, data, sizeof v);
        return isUnsigned ? static_cast<long double>(v)
                          : static_cast<long double>(static_cast<qint64>(v));
    }
    }
}

bool IsIntegerType(QMetaType type) {
    return IntegerRangeOf(type).has_value();
}

QVariant ToIntegerType(const QVariant& value, QMetaType type) {
    const std::optional<TIntegerRange> range = IntegerRangeOf(type);
    // The target is checked before the empty value is, so an empty value still fails for a type
    // that is not an integer. An object reference is never taken as a number.
    if (!range || value.metaType() == QMetaType::fromType<DispatchRef>())
        RaiseNotANumber(value, type);
    if (!value.isValid())
        return QVariant(type);
    const long double whole = WholeNumberOf(value, type);
    // The rounded value is what is compared: for quint8, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows. For an unsigned type -0.5 becomes 0 and passes.
    if (whole < range->Min || whole > range->Max)
        RaiseOverflow(value, type);
    // In range, so these conversions are exact; the value's low bytes are the narrower type's
    // (little-endian), which is how an enumeration is filled.
    const quint64 bits = range->Unsigned ? static_cast<quint64>(whole)
                                         : static_cast<quint64>(static_cast<qint64>(whole));
    QVariant result(type);
    std::memcpy(result.data(), &bits,
                std::min(static_cast<std::size_t>(type.sizeOf()), sizeof bits));
    return result;
}

QString VariantTypeText(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("Empty");
    // References get a fixed word, so messages do not show the C++ name of DispatchRef.
    if (value.metaType() == QMetaType::fromType<DispatchRef>())
        return QStringLiteral("Dispatch");
    return QString::fromLatin1(value.metaType().name());
}

} // namespace Automation
