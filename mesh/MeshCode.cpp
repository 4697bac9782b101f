#include "mesh/MeshCode.h"

#include "toolkit/rtl/Dialogs.h"
#include "toolkit/rtl/SysUtils.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(LDBL_MANT_DIG == 64, "the mesh arithmetic needs the x87 80-bit extended format");

namespace TolveraUnit {

namespace {

// Every routine below is written once and used by both the window's API and the batch forms, so
// the two cannot disagree. Each statement is one step: long double operands (so the compiler
// emits x87 arithmetic, one rounding to 64 bits per operation, in source order) and a store into
// a float32 holder through SysUtils::StoreFloat32, which rounds once and raises EOverflow.

using Extended = long double;

// The low 32 bits of a 64-bit integer read as signed (two's complement); defined behaviour in
// C++20, unlike a narrowing of an out-of-range value through arithmetic.
inline int LowInt32(long long value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

// A 32-bit integer sum or product that wraps like the machine's instead of overflowing into UB.
inline int Wrap32(std::int64_t value) { return LowInt32(value); }

inline void WgsToTokyoSteps(const TLatLon& Source, TLatLon& Dest) {
    Dest = Source;
    Dest.Lon = SysUtils::StoreFloat32(
        ((0.000046047L * Extended(Source.Lat) + Extended(Source.Lon)) +
         0.000083049L * Extended(Source.Lon)) -
        0.010041L);
    Dest.Lat = SysUtils::StoreFloat32(
        ((0.00010696L * Extended(Source.Lat) + Extended(Source.Lat)) -
         0.000017467L * Extended(Source.Lon)) -
        0.004602L);
}

inline bool DivRemSteps(float Dividend, float Divisor, int& Quotient, float& Remainder) noexcept {
    try {
        // A division by zero faults before anything is written, as the hardware's would.
        if (Divisor == 0.0f)
            return false;
        const Extended quotient = Extended(Dividend) / Extended(Divisor);
        Quotient = LowInt32(SysUtils::TruncToInt64(quotient));
        const Extended remainder = Extended(Dividend) - Extended(Quotient) * Extended(Divisor);
        // Both operands are numbers here, so a NaN is the hardware's invalid operation (0 * inf).
        if (std::isnan(remainder))
            return false;
        Remainder = SysUtils::StoreFloat32(remainder);
        return true;
    } catch (...) {
        return false;
    }
}

// Writes the last `width` characters of (width zeros + decimal text of value) to out[0..width).
inline void ZeroPadInto(int value, int width, char* out) noexcept {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    const int length = static_cast<int>(result.ptr - text);
    if (width <= length) {
        std::memcpy(out, result.ptr - width, static_cast<std::size_t>(width));
    } else {
        std::memset(out, '0', static_cast<std::size_t>(width - length));
        std::memcpy(out + (width - length), text, static_cast<std::size_t>(length));
    }
}

// One quotient holder and one remainder holder serve every division in turn, so that after a
// failed division the code goes on with the previous division's outputs (0 before the first).
// Throws the fault of its own steps (EOverflow, EInvalidOp); DivRem's faults stay inside it.
inline void HalfMeshSteps(float Latitude, float Longitude, char out[HalfMeshCodeLength]) {
    int quotient = 0;
    float remainder = 0.0f;

    const float latMinutes = SysUtils::StoreFloat32(Extended(Latitude) * Extended(60.0f));
    DivRemSteps(latMinutes, 40.0f, quotient, remainder);
    const int latPrimary = quotient;
    DivRemSteps(remainder, 5.0f, quotient, remainder);
    const int latSecondary = quotient;
    const float latSeconds = SysUtils::StoreFloat32(Extended(remainder) * Extended(60.0f));
    DivRemSteps(latSeconds, 30.0f, quotient, remainder);
    const int latTertiary = quotient;
    DivRemSteps(remainder, 15.0f, quotient, remainder);
    const int latHalf = quotient;

    const int lonPrimary =
        LowInt32(SysUtils::TruncToInt64(Extended(Longitude) - Extended(100.0f)));
    const int lonOrigin = Wrap32(std::int64_t(lonPrimary) + 100);
    const float lonDegrees = SysUtils::StoreFloat32(Extended(Longitude) - Extended(lonOrigin));
    const float lonMinutes = SysUtils::StoreFloat32(Extended(lonDegrees) * Extended(60.0f));
    DivRemSteps(lonMinutes, 7.5f, quotient, remainder);
    const int lonSecondary = quotient;
    const float lonSeconds = SysUtils::StoreFloat32(Extended(remainder) * Extended(60.0f));
    DivRemSteps(lonSeconds, 45.0f, quotient, remainder);
    const int lonTertiary = quotient;
    DivRemSteps(remainder, 22.5f, quotient, remainder);
    const int lonHalf = quotient;

    const int halfIndex = Wrap32(2 * std::int64_t(latHalf) + lonHalf + 1);

    ZeroPadInto(latPrimary, 2, out);
    ZeroPadInto(lonPrimary, 2, out + 2);
    ZeroPadInto(latSecondary, 1, out + 4);
    ZeroPadInto(lonSecondary, 1, out + 5);
    ZeroPadInto(latTertiary, 1, out + 6);
    ZeroPadInto(lonTertiary, 1, out + 7);
    ZeroPadInto(halfIndex, 1, out + 8);
}

void ReportFault(const std::exception& fault, QString* error) noexcept {
    if (!error)
        return;
    try {
        if (const auto* own = dynamic_cast<const Exception*>(&fault))
            *error = own->Message();
        else
            *error = QString::fromLocal8Bit(fault.what());
    } catch (...) {
        // Out of memory while copying a message: the fault itself is still reported.
    }
}

} // namespace

void WgsToTokyo(const TLatLon& Source, TLatLon& Dest) {
    QString error;
    if (!TryWgsToTokyo(Source, Dest, &error))
        Dialogs::ShowMessage(error);
}

bool TryWgsToTokyo(const TLatLon& Source, TLatLon& Dest, QString* error) noexcept {
    try {
        WgsToTokyoSteps(Source, Dest);
        return true;
    } catch (const std::exception& fault) {
        ReportFault(fault, error);
        return false;
    }
}

bool DivRem(float Dividend, float Divisor, int& Quotient, float& Remainder) {
    return DivRemSteps(Dividend, Divisor, Quotient, Remainder);
}

QString ZeroPad(int Value, int Width) {
    if (Width <= 0)
        return QString();
    try {
        std::string text(static_cast<std::size_t>(Width), '0');
        ZeroPadInto(Value, Width, text.data());
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    } catch (...) {
        return QString();
    }
}

QString HalfMeshCode(float Latitude, float Longitude) {
    char digits[HalfMeshCodeLength];
    QString error;
    if (!HalfMeshCodeDigits(Latitude, Longitude, digits, &error)) {
        Dialogs::ShowMessage(error);
        return QString();
    }
    return QString::fromLatin1(digits, HalfMeshCodeLength);
}

bool HalfMeshCodeDigits(float Latitude, float Longitude, char out[HalfMeshCodeLength],
                        QString* error) noexcept {
    try {
        HalfMeshSteps(Latitude, Longitude, out);
        return true;
    } catch (const std::exception& fault) {
        ReportFault(fault, error);
        return false;
    }
}

} // namespace TolveraUnit
