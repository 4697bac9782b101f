// WgsToTokyoBatch and HalfMeshCodes: the batch forms of the datum conversion and the half-mesh
// code, in double arithmetic where that gives the same bits as the x87 steps of MeshLanes.h, and
// through those steps everywhere else. (The conversion's own argument is at WgsToTokyoBatch.)
//
// Why double is enough for the code, after the conversion: every value handed on is a float32, and
// every constant (60, 40, 5, 30, 15, 7.5, 45, 22.5, integer origins) has a few significant bits, so
//  - a product by 60 and the differences lon - 100 and lon - origin are exact in double, as in
//    extended, and both round that one exact value once to float32;
//  - a quotient a / b that is not an integer lies at least about 2^-24 (relative) away from every
//    integer, so rounding it to 53 bits instead of 64 never moves it across one: the truncations
//    agree;
//  - the remainder a - q * b is exact in both and rounds once to the same float32.
// That holds while no step faults and every difference is exact, which the range test of
// FastLane guarantees; a position outside it (a huge, tiny, infinite or NaN coordinate) takes the
// x87 steps, faults and all. MeshBatchTest cross-checks both paths position by position.

#include "mesh/MeshCode.h"

#include "mesh/MeshLanes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace TolveraUnit {

namespace {

using namespace MeshSteps;

constexpr int Width = 16;

// 2^20: the largest magnitude, in and out, that the double paths take.
constexpr float Huge = 1048576.0f;

// Below 2^20 in magnitude nothing overflows or leaves the int32 range; a longitude of at least
// 2^-8 in magnitude has no bits below 2^-31, so its differences from integers under 2^21 fit in
// 53 bits. NaN fails both comparisons.
bool FastLane(const TLatLon& p) noexcept {
    constexpr float Tiny = 0.00390625f;
    const float lat = std::fabs(p.Lat);
    const float lon = std::fabs(p.Lon);
    return lat < Huge && lon < Huge && lon >= Tiny;
}

// One division of the code for all lanes: the quotient truncated toward zero and the remainder
// rounded once to float32.
inline void DivRemLanes(const float* dividend, double divisor, int* quotient,
                        float* remainder) noexcept {
    for (int i = 0; i < Width; ++i) {
        const double a = dividend[i];
        quotient[i] = static_cast<int>(a / divisor);
        remainder[i] = static_cast<float>(a - static_cast<double>(quotient[i]) * divisor);
    }
}

inline void TimesSixty(const float* in, float* out) noexcept {
    for (int i = 0; i < Width; ++i)
        out[i] = static_cast<float>(static_cast<double>(in[i]) * 60.0);
}

inline void Digit(int value, char* out) noexcept {
    if (value >= 0 && value <= 9) [[likely]]
        *out = static_cast<char>('0' + value);
    else
        ZeroPadInto(value, 1, out);
}

inline void TwoDigits(int value, char* out) noexcept {
    if (value >= 0 && value <= 99) [[likely]] {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
    } else {
        ZeroPadInto(value, 2, out);
    }
}

// Width positions that all passed FastLane.
void FastLanes(const float* latitude, const float* longitude, char* out) noexcept {
    float held[Width], remainder[Width];
    int latPrimary[Width], latSecondary[Width], latTertiary[Width], latHalf[Width];
    int lonPrimary[Width], lonSecondary[Width], lonTertiary[Width], lonHalf[Width];

    TimesSixty(latitude, held);
    DivRemLanes(held, 40.0, latPrimary, remainder);
    DivRemLanes(remainder, 5.0, latSecondary, remainder);
    TimesSixty(remainder, held);
    DivRemLanes(held, 30.0, latTertiary, remainder);
    DivRemLanes(remainder, 15.0, latHalf, remainder);

    for (int i = 0; i < Width; ++i) {
        const double lon = longitude[i];
        lonPrimary[i] = static_cast<int>(lon - 100.0);
        held[i] = static_cast<float>(lon - static_cast<double>(lonPrimary[i] + 100));
    }
    TimesSixty(held, held);
    DivRemLanes(held, 7.5, lonSecondary, remainder);
    TimesSixty(remainder, held);
    DivRemLanes(held, 45.0, lonTertiary, remainder);
    DivRemLanes(remainder, 22.5, lonHalf, remainder);

    for (int i = 0; i < Width; ++i) {
        char* code = out + HalfMeshCodeLength * i;
        TwoDigits(latPrimary[i], code);
        TwoDigits(lonPrimary[i], code + 2);
        Digit(latSecondary[i], code + 4);
        Digit(lonSecondary[i], code + 5);
        Digit(latTertiary[i], code + 6);
        Digit(lonTertiary[i], code + 7);
        Digit(2 * latHalf[i] + lonHalf[i] + 1, code + 8);
    }
}

// The datum conversion in double, for positions whose float32 results it settles.
//
// The x87 steps round each of their five operations to 64 bits; the same steps in double, with
// the constants rounded to double, round to 53 bits. Against the exact value of the formula with
// the extended constants, every partial result is at most M = |a lat| + |lon| + |b lon| + |c| in
// magnitude, so the x87 result lies within 5 * 2^-64 * M of it and the double result within
// (3 + 5) * 2^-53 * M (three constants, five operations): the two lie within 2^-49 * M of each
// other. The bound below takes 2 (|lat| + |lon|) + 1 >= M (the coefficients are below 2e-4, the
// offsets below 0.011) and 2^-48, twice that again. Where every value within the bound of the
// double result rounds to one float32 (rounding is monotonic, so checking the two ends is enough),
// that float32 is the x87 store's too. Otherwise (about one position in a million here: a result
// within a hair of a halfway point between two float32s, near zero, or out of range) the x87 steps
// run.
constexpr double LonA = static_cast<double>(TokyoLonPerLat);
constexpr double LonB = static_cast<double>(TokyoLonPerLon);
constexpr double LonC = static_cast<double>(TokyoLonOffset);
constexpr double LatA = static_cast<double>(TokyoLatPerLat);
constexpr double LatB = static_cast<double>(TokyoLatPerLon);
constexpr double LatC = static_cast<double>(TokyoLatOffset);

// 1 when settled, else 0: combined with & rather than &&, so that the loop has no branches.
inline unsigned Settled(double value, double bound, float& stored) noexcept {
    const float low = static_cast<float>(value - bound);
    const float high = static_cast<float>(value + bound);
    stored = low;
    // NaN fails every comparison; a result below the normal range takes the x87 steps.
    return static_cast<unsigned>(low == high) & static_cast<unsigned>(std::fabs(low) >= FLT_MIN) &
           static_cast<unsigned>(std::fabs(low) < Huge);
}

} // namespace

void WgsToTokyoBatch(const TLatLon* wgs, std::size_t count, TLatLon* tokyo, bool* ok) noexcept {
    for (std::size_t first = 0; first < count; first += Width) {
        const int n = static_cast<int>(std::min<std::size_t>(Width, count - first));
        float lat[Width], lon[Width];
        bool settled[Width];
        for (int i = 0; i < n; ++i) {
            const double la = wgs[first + i].Lat;
            const double lo = wgs[first + i].Lon;
            // Beyond 2^20 nothing would overflow either; the x87 steps take those, rare enough.
            const unsigned small = static_cast<unsigned>(std::fabs(la) < Huge) &
                                   static_cast<unsigned>(std::fabs(lo) < Huge);
            const double bound = (2.0 * (std::fabs(la) + std::fabs(lo)) + 1.0) * 0x1p-48;
            const double lonValue = ((LonA * la + lo) + LonB * lo) - LonC;
            const double latValue = ((LatA * la + la) - LatB * lo) - LatC;
            settled[i] =
                (Settled(lonValue, bound, lon[i]) & Settled(latValue, bound, lat[i]) & small) != 0;
        }
        for (int i = 0; i < n; ++i) {
            const std::size_t k = first + i;
            if (settled[i]) [[likely]] {
                tokyo[k].Lat = lat[i];
                tokyo[k].Lon = lon[i];
                ok[k] = true;
                continue;
            }
            // About one position in a million, and those whose conversion faults.
            ok[k] = TryWgsToTokyo(wgs[k], tokyo[k], nullptr);
        }
    }
}

void HalfMeshCodes(const TLatLon* tokyo, std::size_t count, char* codes, bool* ok) noexcept {
    std::size_t first = 0;
    for (; first + Width <= count; first += Width) {
        float latitude[Width];
        float longitude[Width];
        bool fast = true;
        for (int i = 0; i < Width; ++i) {
            latitude[i] = tokyo[first + i].Lat;
            longitude[i] = tokyo[first + i].Lon;
            fast &= FastLane(tokyo[first + i]);
        }
        char* out = codes + first * HalfMeshCodeLength;
        if (fast) [[likely]] {
            FastLanes(latitude, longitude, out);
            for (int i = 0; i < Width; ++i)
                ok[first + i] = true;
            continue;
        }
        TLaneFaults<Width> faults;
        HalfMeshLanes<Width>(latitude, longitude, out, faults);
        for (int i = 0; i < Width; ++i)
            ok[first + i] = !faults.Has(i);
    }
    for (; first < count; ++first)
        ok[first] = HalfMeshCodeDigits(tokyo[first].Lat, tokyo[first].Lon,
                                       codes + first * HalfMeshCodeLength, nullptr);
}

} // namespace TolveraUnit
