#pragma once
// The steps of the datum conversion and the half-mesh code, written once for every caller.
//
// Internal to mesh/: the window's routines (MeshCode.cpp) run these for every position; the batch
// forms (MeshBatch.cpp) run their own double-precision lanes where those provably give the same
// bits, and these steps for every other position (tests/mesh/MeshBatchTest.cpp compares the two
// position by position). Each statement is one step: long double operands (so
// the compiler emits x87 arithmetic, one rounding to 64 bits per operation, in source order, no
// contraction: the target is built with -ffp-contract=off) and a store into a float32 holder
// through SysUtils::StoreFloat32 or its non-raising form TryStoreFloat32, which round once and
// fault (EOverflow) beyond the float32 range.
//
// The half-mesh code runs N positions side by side, one step for all lanes at a time: each lane
// does exactly the steps of one position in their order, but the x87 unit, whose latency is long
// and whose throughput is good, works on independent lanes instead of waiting. N = 1 is the
// window's single position.

#include "mesh/MeshCode.h"
#include "rtl/SysUtils.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "the mesh arithmetic needs the x87 80-bit extended format");

namespace TolveraUnit::MeshSteps {

using Extended = long double;

// The low 32 bits of a 64-bit integer read as signed (two's complement): a conversion that C++20
// defines, where overflowing arithmetic would be undefined.
inline int LowInt32(std::int64_t value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

inline void CopyFaultText(const Exception& fault, QString* error) noexcept {
    if (!error)
        return;
    try {
        *error = fault.Message();
    } catch (...) {
        // Out of memory while copying a message: the fault itself is still reported.
    }
}

// The datum conversion's coefficients, as extended constants.
constexpr Extended TokyoLonPerLat = 0.000046047L;
constexpr Extended TokyoLonPerLon = 0.000083049L;
constexpr Extended TokyoLonOffset = 0.010041L;
constexpr Extended TokyoLatPerLat = 0.00010696L;
constexpr Extended TokyoLatPerLon = 0.000017467L;
constexpr Extended TokyoLatOffset = 0.004602L;

// The Tokyo Datum longitude and latitude of a WGS 84 position before their float32 stores.
inline Extended TokyoLonValue(const TLatLon& Source) noexcept {
    return ((TokyoLonPerLat * Extended(Source.Lat) + Extended(Source.Lon)) +
            TokyoLonPerLon * Extended(Source.Lon)) -
           TokyoLonOffset;
}

inline Extended TokyoLatValue(const TLatLon& Source) noexcept {
    return ((TokyoLatPerLat * Extended(Source.Lat) + Extended(Source.Lat)) -
            TokyoLatPerLon * Extended(Source.Lon)) -
           TokyoLatOffset;
}

inline void WgsToTokyoSteps(const TLatLon& Source, TLatLon& Dest) {
    Dest = Source;
    Dest.Lon = SysUtils::StoreFloat32(TokyoLonValue(Source));
    Dest.Lat = SysUtils::StoreFloat32(TokyoLatValue(Source));
}

inline bool DivRemSteps(float Dividend, float Divisor, int& Quotient, float& Remainder) noexcept {
    // Division by zero faults before anything is written, as the hardware's does.
    if (Divisor == 0.0f)
        return false;
    long long quotient;
    if (!SysUtils::TryTruncToInt64(Extended(Dividend) / Extended(Divisor), quotient))
        return false;
    Quotient = LowInt32(quotient);
    const Extended remainder = Extended(Dividend) - Extended(Quotient) * Extended(Divisor);
    // The operands are numbers here (a NaN quotient failed the truncation), so a NaN is the
    // hardware's invalid operation 0 * inf; only an infinite divisor leads there.
    if (std::isinf(Divisor) && std::isnan(remainder))
        return false;
    float stored;
    if (!SysUtils::TryStoreFloat32(remainder, stored))
        return false;
    Remainder = stored;
    return true;
}

// Writes the last `width` characters of (width zeros, then the decimal text of value) to
// out[0..width).
inline void ZeroPadInto(int value, int width, char* out) noexcept {
    char text[12];
    int length = 0;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        text[sizeof text - 1 - length++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (value < 0)
        text[sizeof text - 1 - length++] = '-';
    for (int k = 0; k < width; ++k)
        out[width - 1 - k] = k < length ? text[sizeof text - 1 - k] : '0';
}

// Per lane, the text of the first fault that the lane's own steps raised: the text of the
// exception that SysUtils::StoreFloat32 or SysUtils::TruncToInt64 raises. A fault ends the lane's
// result, as it ends HalfMeshCode, while the lane's later steps run on harmlessly and are
// discarded. (Try forms instead of a try block around every step: the x87 code stays lean.)
template <int N> class TLaneFaults {
public:
    bool Has(int lane) const noexcept { return FHas[lane]; }
    void CopyText(int lane, QString* error) const noexcept {
        if (!error)
            return;
        try {
            *error = FText[lane];
        } catch (...) {
        }
    }

    float Store(int lane, Extended value) noexcept {
        float stored;
        if (!SysUtils::TryStoreFloat32(value, stored)) [[unlikely]]
            Record(lane, TFault::Overflow);
        return stored;
    }
    int TruncLow32(int lane, Extended value) noexcept {
        long long truncated = 0;
        if (!SysUtils::TryTruncToInt64(value, truncated)) [[unlikely]]
            Record(lane, TFault::InvalidOp);
        return LowInt32(truncated);
    }

private:
    enum class TFault { Overflow, InvalidOp };

    [[gnu::cold, gnu::noinline]] void Record(int lane, TFault fault) noexcept {
        if (FHas[lane])
            return;
        FHas[lane] = true;
        try {
            FText[lane] =
                fault == TFault::Overflow ? EOverflow().Message() : EInvalidOp().Message();
        } catch (...) {
            // Out of memory for the text: the fault itself is still reported.
        }
    }

    bool FHas[N] = {};
    QString FText[N];
};

// The half-mesh codes of N Tokyo Datum positions into out[9 * lane ..]. One quotient holder and
// one remainder holder per lane serve every division in turn, so after a failed division a lane
// goes on with the previous division's outputs (0 before the first).
template <int N>
inline void HalfMeshLanes(const float* latitude, const float* longitude, char* out,
                          TLaneFaults<N>& faults) noexcept {
    int quotient[N] = {};
    float remainder[N] = {};
    float held[N];
    int latPrimary[N], latSecondary[N], latTertiary[N], latHalf[N];
    int lonPrimary[N], lonSecondary[N], lonTertiary[N], lonHalf[N];

    // Every step runs over all the lanes before the next one starts; per lane the steps, and so
    // the faults, come in the order of the window's routine.
    // A division of `dividend` by `divisor`: the quotient is the digit, the remainder is kept for
    // the next step.
    auto divide = [&](const float* dividend, float divisor, int* digit) {
        for (int i = 0; i < N; ++i) {
            DivRemSteps(dividend[i], divisor, quotient[i], remainder[i]);
            digit[i] = quotient[i];
        }
    };
    // Degrees to minutes, or minutes to seconds, held as float32.
    auto timesSixty = [&](const float* value) {
        for (int i = 0; i < N; ++i)
            held[i] = faults.Store(i, Extended(value[i]) * Extended(60.0f));
    };

    // Latitude: minutes, primary (40'), secondary (5'), seconds, tertiary (30"), half (15").
    timesSixty(latitude);
    divide(held, 40.0f, latPrimary);
    divide(remainder, 5.0f, latSecondary);
    timesSixty(remainder);
    divide(held, 30.0f, latTertiary);
    divide(remainder, 15.0f, latHalf);

    // Longitude: primary (whole degrees above 100, a direct truncation), degrees inside the
    // primary square (the origin 100 + index formed as a 32-bit integer), minutes, secondary
    // (7.5'), seconds, tertiary (45"), half (22.5").
    for (int i = 0; i < N; ++i)
        lonPrimary[i] = faults.TruncLow32(i, Extended(longitude[i]) - Extended(100.0f));
    for (int i = 0; i < N; ++i) {
        const int origin = LowInt32(std::int64_t(lonPrimary[i]) + 100);
        held[i] = faults.Store(i, Extended(longitude[i]) - Extended(origin));
    }
    timesSixty(held);
    divide(held, 7.5f, lonSecondary);
    timesSixty(remainder);
    divide(held, 45.0f, lonTertiary);
    divide(remainder, 22.5f, lonHalf);

    for (int i = 0; i < N; ++i) {
        const int halfIndex = LowInt32(2 * std::int64_t(latHalf[i]) + lonHalf[i] + 1);
        char* code = out + HalfMeshCodeLength * i;
        ZeroPadInto(latPrimary[i], 2, code);
        ZeroPadInto(lonPrimary[i], 2, code + 2);
        ZeroPadInto(latSecondary[i], 1, code + 4);
        ZeroPadInto(lonSecondary[i], 1, code + 5);
        ZeroPadInto(latTertiary[i], 1, code + 6);
        ZeroPadInto(lonTertiary[i], 1, code + 7);
        ZeroPadInto(halfIndex, 1, code + 8);
    }
}

} // namespace TolveraUnit::MeshSteps
