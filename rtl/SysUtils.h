#pragma once
// The program's failures and its number texts.
//
// Every failure is an exception of one small hierarchy rooted at Exception, whose message is the
// text the user sees. Numbers typed by the user are read with the user's locale (the default
// QLocale); numbers for the hazard service are wire format and never come through here.

#include <QCoreApplication>
#include <QString>
#include <cfloat>
#include <cmath>
#include <exception>
#include <string>

static_assert(LDBL_MANT_DIG == 64, "extended precision must be the x87 80-bit format");

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// A text that is no number, or a number that the reader cannot hold.
class EConvertError : public Exception {
    using Exception::Exception;
};

class EMathError : public Exception {
    using Exception::Exception;
};
// A value beyond the float32 range stored into a float32 holder.
class EOverflow : public EMathError {
public:
    EOverflow();
};
// EOverflow's text before translation (context "SysUtils"): a program that asks a catalogue
// itself, without an application object, looks it up by this.
inline constexpr const char* OverflowText =
    QT_TRANSLATE_NOOP("SysUtils", "浮動小数点数のオーバーフロー");
// A truncation whose result does not fit a signed 64-bit integer, or a NaN where none may be.
class EInvalidOp : public EMathError {
public:
    EInvalidOp();
};

// A file that cannot be opened; names the full path and the system's description.
class EFOpenError : public Exception {
public:
    EFOpenError(const QString& path, const QString& systemDescription);
};

// An object asked for an interface (a kind) it does not offer.
class EIntfCastError : public Exception {
public:
    EIntfCastError();
};

// An index outside a list.
class EListError : public Exception {
public:
    explicit EListError(int index);
};

namespace SysUtils {

// The user's decimal separator: the default QLocale's ('.' under Japanese settings).
QChar DecimalSeparator();

// Reads a typed number: the grammar of rtl/DecimalText.h with the user's decimal separator,
// correctly rounded to extended precision. Anything else, the empty text included, raises
// EConvertError with InvalidFloatMessage.
long double StrToFloat(const QString& text);

// Like StrToFloat, but reports failure instead of raising.
bool TryStrToFloat(const QString& text, long double& value);

// The message of a text that is no number: "'abc' は浮動小数点数ではありません". The one place
// the window and the command-line tools take it from.
QString InvalidFloatMessage(const QString& text);

// Inline because the half-mesh code runs these a dozen times per position: out of line, every
// call moves an 80-bit value through memory. The Try forms report a fault instead of raising it,
// for code that handles the fault itself without the cost of a try block around every step.
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseInvalidOp();
bool TryTruncToInt64Wide(long double value, long long& result) noexcept;

inline bool TryStoreFloat32(long double value, float& stored) noexcept {
    stored = static_cast<float>(value);
    return !(std::isinf(stored) && !std::isinf(value));
}

// Stores an extended value into a float32 holder, rounding to nearest. A finite value that rounds
// beyond the float32 range raises EOverflow, as the x87 store does.
inline float StoreFloat32(long double value) {
    float stored;
    if (!TryStoreFloat32(value, stored)) [[unlikely]]
        RaiseOverflow();
    return stored;
}

inline bool TryTruncToInt64(long double value, long long& result) noexcept {
    // Below 2^52 in magnitude every integer is a double and the value's double lies less than 1
    // away; rounding is monotonic, so truncating that double (one SSE conversion) gives the exact
    // result or one step beyond it, whatever the rounding direction in force, and one comparison
    // takes the step back. (An x87 truncation switches the rounding control twice: very slow.)
    if (std::fabs(value) < 0x1p52L) [[likely]] {
        const long long t = static_cast<long long>(static_cast<double>(value));
        const long double back = static_cast<long double>(t);
        // Without branches: whether the double overshot is as good as random, and a mispredicted
        // branch here costs more than the whole step.
        result = t - static_cast<long long>((t > 0) & (back > value)) +
                 static_cast<long long>((t < 0) & (back < value));
        return true;
    }
    return TryTruncToInt64Wide(value, result);
}

// Truncates toward zero into a signed 64-bit integer. Raises EInvalidOp when the value (NaN
// included) does not fit: the range is tested first, since an out-of-range conversion is
// undefined behaviour in C++.
inline long long TruncToInt64(long double value) {
    long long result;
    if (!TryTruncToInt64(value, result)) [[unlikely]]
        RaiseInvalidOp();
    return result;
}

// Reads a signed 32-bit decimal integer (optional blanks and sign around the digits, as the
// run time's StrToInt); anything else raises EConvertError.
int StrToInt(const QString& text);

// "%1.4f"-style fixed notation with the user's decimal separator.
QString FormatFixed(long double value, int decimals);

} // namespace SysUtils
