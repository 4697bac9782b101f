// WgsToTokyoBatch and HalfMeshCodes: the batch forms of the datum conversion and the half-mesh
// code, in double arithmetic where that gives the same bits as the x87 steps of MeshLanes.h, and
// through those steps everywhere else. (The conversion's own argument is at ConvertLanes, the
// code's at FastLanes.)
//
// Why double is enough for the code, after the conversion: every value handed on is a float32, and
// every constant (60, 40, 5, 30, 15, 7.5, 45, 22.5, integer origins) has a few significant bits, so
//  - a product by 60 and the differences lon - 100 and lon - origin are exact in double, as in
//    extended, and both round that one exact value once to float32;
//  - a quotient a / b that is not an integer lies at least about 2^-24 (relative) away from every
//    integer, so a 53-bit approximation of it that never falls below it truncates as the 64-bit
//    one does;
//  - the remainder a - q * b is exact in both and rounds once to the same float32.
// That holds while no step faults and every difference is exact, which the range test of
// OutsideFastPath guarantees; a position outside it (negative, huge, infinite or NaN coordinates)
// takes the x87 steps, faults and all. MeshBatchTest cross-checks both paths position by position,
// for every instruction set the processor has.

#include "mesh/MeshCode.h"

#include "mesh/MeshBatchVariants.h"
#include "mesh/MeshLanes.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace TolveraUnit {

namespace {

using namespace MeshSteps;

constexpr int Lanes = 16;

// 2^20: the largest magnitude, in and out, that the double paths take.
constexpr float Huge = 1048576.0f;

// The fast path takes positions in +0 <= latitude < 2^20 and 100 <= longitude < 2^20 (every
// Japanese position): nothing overflows or leaves the int32 range, every quotient is
// non-negative (so truncation is the floor), and a longitude's differences from integers fit in
// float32.
//
// Tested on the bits, in plain integer operations that every instruction set runs side by side:
// non-negative float32 values order as their bit patterns do, and x lies in [low, high) exactly
// when neither x - low nor (high - 1) - x wraps below zero, that is, when neither has its top bit
// set. Negative values (-0 included), NaN and infinity all fail. Returns 0 for a fast lane, a
// value with the top bit set otherwise, so that lanes combine with |.
inline std::uint32_t OutsideFastPath(float latitude, float longitude) noexcept {
    constexpr std::uint32_t Hundred = std::bit_cast<std::uint32_t>(100.0f);
    constexpr std::uint32_t Limit = std::bit_cast<std::uint32_t>(Huge) - 1;
    const std::uint32_t lat = std::bit_cast<std::uint32_t>(latitude);
    const std::uint32_t lon = std::bit_cast<std::uint32_t>(longitude);
    // lat - 0 is lat itself: its top bit is the sign.
    return (lat | (Limit - lat) | (lon - Hundred) | (Limit - lon)) & 0x80000000u;
}

// 1 / divisor rounded up to the next double (at most 2^-52 above it, relative).
//
// Why a product by it truncates to the same integer as the division, for every dividend a >= 0
// that the fast path hands it (a float32 below 2^27; divisor 5, 15, 7.5 or 22.5): the product is
// at least the exact quotient a / divisor and at most 2^-52 (relative) above it, plus its own
// rounding. An exact integer quotient k gives k or a hair above, never k + 1. A quotient that is
// not an integer lies at least 2^-24 (relative) below the next integer (a has 24 significant bits
// and divisor at most 6), much farther than the product strays, so it truncates to the same k.
constexpr double RoundedUpReciprocal(double divisor) {
    double reciprocal = 1.0 / divisor;
    // reciprocal * divisor is exact in extended precision (53 + 6 bits): a plain test.
    if (static_cast<long double>(reciprocal) * divisor < 1.0L)
        reciprocal = std::bit_cast<double>(std::bit_cast<std::uint64_t>(reciprocal) + 1);
    return reciprocal;
}

constexpr double PerFive = RoundedUpReciprocal(5.0);
constexpr double PerFifteen = RoundedUpReciprocal(15.0);
constexpr double PerSevenAndAHalf = RoundedUpReciprocal(7.5);
constexpr double PerTwentyTwoAndAHalf = RoundedUpReciprocal(22.5);

inline double Float32(double value) noexcept {
    return static_cast<double>(static_cast<float>(value));
}

// Lanes positions that are all inside the fast path (OutsideFastPath).
//
// The window's steps divide by 40, 5, 30 and 15 for the latitude and by 7.5, 45 and 22.5 for the
// longitude, each on the remainder of the one before, and every remainder is exact. For
// non-negative values that chain is the floor of one quotient split in two: with Q = floor(a / 5),
// floor(a / 40) = floor(Q / 8) = Q >> 3, floor((a mod 40) / 5) = Q & 7, and a mod 5 = a - 5 Q;
// likewise Q >> 1 and Q & 1 for the pairs (30, 15) and (45, 22.5). So two quotients per
// coordinate give all seven, each a product by a rounded-up reciprocal (above), and the
// remainders are exact in double as in extended. Every product by 60 is exact in double and
// rounds once to float32, as the x87 store does; lon - 100 and lon - origin are exact.
//
// FastIndices computes the quotients of Lanes such positions; FastLanes writes their codes as
// characters, FastNumbers as numbers.
struct TLaneIndices {
    int LatFives[Lanes], LatFifteens[Lanes], LonPrimary[Lanes], LonSevens[Lanes],
        LonTwentyTwos[Lanes];
};

[[gnu::always_inline]] inline void FastIndices(const float* latitude, const float* longitude,
                                               TLaneIndices& x) noexcept {
    for (int i = 0; i < Lanes; ++i) {
        const double minutes = Float32(static_cast<double>(latitude[i]) * 60.0);
        x.LatFives[i] = static_cast<int>(minutes * PerFive);
        const double seconds = Float32((minutes - static_cast<double>(x.LatFives[i]) * 5.0) * 60.0);
        x.LatFifteens[i] = static_cast<int>(seconds * PerFifteen);
    }
    for (int i = 0; i < Lanes; ++i) {
        const double lon = longitude[i];
        x.LonPrimary[i] = static_cast<int>(lon - 100.0);
        const double minutes = Float32((lon - static_cast<double>(x.LonPrimary[i] + 100)) * 60.0);
        x.LonSevens[i] = static_cast<int>(minutes * PerSevenAndAHalf);
        const double seconds =
            Float32((minutes - static_cast<double>(x.LonSevens[i]) * 7.5) * 60.0);
        x.LonTwentyTwos[i] = static_cast<int>(seconds * PerTwentyTwoAndAHalf);
    }
}

// Whether every index of every lane is a single digit and the primaries two (all Japan).
// Plain integer tests, so that the lanes run side by side: limit - x has its top bit set
// exactly when x exceeds the limit (every x here is small and non-negative).
[[gnu::always_inline]] inline bool AllDigits(const TLaneIndices& x) noexcept {
    std::uint32_t beyond = 0;
    for (int i = 0; i < Lanes; ++i) {
        beyond |= (99u - (static_cast<std::uint32_t>(x.LatFives[i]) >> 3)) |
                  (99u - static_cast<std::uint32_t>(x.LonPrimary[i])) |
                  (9u - (static_cast<std::uint32_t>(x.LatFifteens[i]) >> 1)) |
                  (9u - static_cast<std::uint32_t>(x.LonSevens[i])) |
                  (9u - (static_cast<std::uint32_t>(x.LonTwentyTwos[i]) >> 1));
    }
    return (beyond & 0x80000000u) == 0;
}

[[gnu::always_inline]] inline void FastLanes(const float* latitude, const float* longitude,
                                             char* out) noexcept {
    TLaneIndices x;
    FastIndices(latitude, longitude, x);
    if (AllDigits(x)) [[likely]] {
        // The eight characters as two 32-bit halves, built side by side; x / 10 = (103 x) >> 10
        // for every x in 0..99.
        std::uint32_t first[Lanes], second[Lanes];
        for (int i = 0; i < Lanes; ++i) {
            const std::uint32_t latPrimary = static_cast<std::uint32_t>(x.LatFives[i]) >> 3;
            const std::uint32_t lonTens = (static_cast<std::uint32_t>(x.LonPrimary[i]) * 103) >> 10;
            const std::uint32_t latTens = (latPrimary * 103) >> 10;
            first[i] = 0x30303030u | latTens | (latPrimary - 10 * latTens) << 8 | lonTens << 16 |
                       (static_cast<std::uint32_t>(x.LonPrimary[i]) - 10 * lonTens) << 24;
            second[i] = 0x30303030u | (static_cast<std::uint32_t>(x.LatFives[i]) & 7) |
                        static_cast<std::uint32_t>(x.LonSevens[i]) << 8 |
                        (static_cast<std::uint32_t>(x.LatFifteens[i]) >> 1) << 16 |
                        (static_cast<std::uint32_t>(x.LonTwentyTwos[i]) >> 1) << 24;
        }
        for (int i = 0; i < Lanes; ++i) {
            char* code = out + HalfMeshCodeLength * i;
            std::memcpy(code, &first[i], 4);
            std::memcpy(code + 4, &second[i], 4);
            code[8] =
                static_cast<char>('1' + 2 * (x.LatFifteens[i] & 1) + (x.LonTwentyTwos[i] & 1));
        }
        return;
    }
    for (int i = 0; i < Lanes; ++i) {
        char* code = out + HalfMeshCodeLength * i;
        ZeroPadInto(x.LatFives[i] >> 3, 2, code);
        ZeroPadInto(x.LonPrimary[i], 2, code + 2);
        ZeroPadInto(x.LatFives[i] & 7, 1, code + 4);
        ZeroPadInto(x.LonSevens[i], 1, code + 5);
        ZeroPadInto(x.LatFifteens[i] >> 1, 1, code + 6);
        ZeroPadInto(x.LonTwentyTwos[i] >> 1, 1, code + 7);
        ZeroPadInto(2 * (x.LatFifteens[i] & 1) + (x.LonTwentyTwos[i] & 1) + 1, 1, code + 8);
    }
}

// FastLanes giving each code as the number its nine digits read as; false, with nothing written,
// when some lane's code is not all digits.
[[gnu::always_inline]] inline bool FastNumbers(const float* latitude, const float* longitude,
                                               std::uint32_t* out) noexcept {
    TLaneIndices x;
    FastIndices(latitude, longitude, x);
    if (!AllDigits(x)) [[unlikely]]
        return false;
    for (int i = 0; i < Lanes; ++i) {
        const auto latFives = static_cast<std::uint32_t>(x.LatFives[i]);
        const auto latFifteens = static_cast<std::uint32_t>(x.LatFifteens[i]);
        const auto lonTwentyTwos = static_cast<std::uint32_t>(x.LonTwentyTwos[i]);
        out[i] = (latFives >> 3) * 10000000u +
                 static_cast<std::uint32_t>(x.LonPrimary[i]) * 100000u + (latFives & 7) * 10000u +
                 static_cast<std::uint32_t>(x.LonSevens[i]) * 1000u + (latFifteens >> 1) * 100u +
                 (lonTwentyTwos >> 1) * 10u + 2 * (latFifteens & 1) + (lonTwentyTwos & 1) + 1;
    }
    return true;
}

// The number that a code's nine characters read as; false when one of them is no digit.
bool DigitsNumber(const char* digits, std::uint32_t& number) noexcept {
    std::uint32_t value = 0;
    for (int i = 0; i < HalfMeshCodeLength; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    }
    number = value;
    return true;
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

// Zero when the double evaluation settles the float32 store: both ends of the bound round to the
// same float32, a normal one below 2^20 in magnitude (zero, subnormal, huge, infinite and NaN
// results take the x87 steps). Tested on the bits, as in OutsideFastPath.
inline std::uint32_t Unsettled(double value, double bound, float& stored) noexcept {
    constexpr std::uint32_t Smallest = std::bit_cast<std::uint32_t>(FLT_MIN);
    constexpr std::uint32_t Limit = std::bit_cast<std::uint32_t>(Huge) - 1;
    const std::uint32_t low = std::bit_cast<std::uint32_t>(static_cast<float>(value - bound));
    const std::uint32_t high = std::bit_cast<std::uint32_t>(static_cast<float>(value + bound));
    stored = std::bit_cast<float>(low);
    const std::uint32_t magnitude = low & 0x7fffffffu;
    return (low ^ high) | (((magnitude - Smallest) | (Limit - magnitude)) & 0x80000000u);
}

// Top bit set when the coordinate's magnitude is 2^20 or more, infinite or NaN. Beyond 2^20
// nothing would overflow either; the x87 steps take those, rare enough.
inline std::uint32_t Large(float coordinate) noexcept {
    constexpr std::uint32_t Limit = std::bit_cast<std::uint32_t>(Huge) - 1;
    return (Limit - (std::bit_cast<std::uint32_t>(coordinate) & 0x7fffffffu)) & 0x80000000u;
}

// Converts n <= Lanes positions in double and stores each result; returns zero when every one of
// them is settled, with each lane's own verdict (zero: settled) in unsettled.
[[gnu::always_inline]] inline std::uint32_t ConvertLanes(const TLatLon* wgs, int n, TLatLon* tokyo,
                                                         std::uint32_t* unsettled) noexcept {
    std::uint32_t any = 0;
    float lat[Lanes], lon[Lanes];
    for (int i = 0; i < n; ++i) {
        const double la = wgs[i].Lat;
        const double lo = wgs[i].Lon;
        const double bound = (2.0 * (std::fabs(la) + std::fabs(lo)) + 1.0) * 0x1p-48;
        const double lonValue = ((LonA * la + lo) + LonB * lo) - LonC;
        const double latValue = ((LatA * la + la) - LatB * lo) - LatC;
        unsettled[i] = Unsettled(lonValue, bound, lon[i]) | Unsettled(latValue, bound, lat[i]) |
                       Large(wgs[i].Lat) | Large(wgs[i].Lon);
        any |= unsettled[i];
    }
    for (int i = 0; i < n; ++i)
        tokyo[i] = {lat[i], lon[i]};
    return any;
}

// A block with a lane outside the fast path: the window's x87 steps, faults and all. Out of line:
// it is rare, and its fault texts need not be built in every copy below.
[[gnu::noinline]] void SlowLanes(const float* latitude, const float* longitude, char* out,
                                 bool* ok) noexcept {
    TLaneFaults<Lanes> faults;
    HalfMeshLanes<Lanes>(latitude, longitude, out, faults);
    for (int i = 0; i < Lanes; ++i)
        ok[i] = !faults.Has(i);
}

// The whole batch loops, compiled once per instruction set below.

[[gnu::always_inline]] inline void ConvertAll(const TLatLon* wgs, std::size_t count, TLatLon* tokyo,
                                              bool* ok) noexcept {
    for (std::size_t first = 0; first < count; first += Lanes) {
        const bool full = count - first >= Lanes;
        const int n = full ? Lanes : static_cast<int>(count - first);
        std::uint32_t unsettled[Lanes];
        const std::uint32_t any = full ? ConvertLanes(wgs + first, Lanes, tokyo + first, unsettled)
                                       : ConvertLanes(wgs + first, n, tokyo + first, unsettled);
        for (int i = 0; i < n; ++i)
            ok[first + i] = true;
        if (any == 0) [[likely]]
            continue;
        // About one position in a million, and those whose conversion faults.
        for (int i = 0; i < n; ++i) {
            if (unsettled[i] != 0)
                ok[first + i] = TryWgsToTokyo(wgs[first + i], tokyo[first + i], nullptr);
        }
    }
}

// One group of lanes: the Tokyo positions' latitudes and longitudes side by side, and whether any
// of them is off the fast path.
struct LaneGroup {
    float Latitude[Lanes];
    float Longitude[Lanes];
    bool Outside;
};

[[gnu::always_inline]] inline LaneGroup GatherLanes(const TLatLon* tokyo) noexcept {
    LaneGroup group;
    for (int i = 0; i < Lanes; ++i) {
        group.Latitude[i] = tokyo[i].Lat;
        group.Longitude[i] = tokyo[i].Lon;
    }
    std::uint32_t outside = 0;
    for (int i = 0; i < Lanes; ++i)
        outside |= OutsideFastPath(group.Latitude[i], group.Longitude[i]);
    group.Outside = outside != 0;
    return group;
}

// The group's codes as characters: all lanes at once when all are on the fast path, else lane by
// lane.
[[gnu::always_inline]] inline void CodeLanes(const LaneGroup& group, char* out, bool* ok) noexcept {
    if (!group.Outside) [[likely]] {
        FastLanes(group.Latitude, group.Longitude, out);
        for (int i = 0; i < Lanes; ++i)
            ok[i] = true;
        return;
    }
    SlowLanes(group.Latitude, group.Longitude, out, ok);
}

[[gnu::always_inline]] inline void CodeAll(const TLatLon* tokyo, std::size_t count, char* codes,
                                           bool* ok) noexcept {
    std::size_t first = 0;
    for (; first + Lanes <= count; first += Lanes)
        CodeLanes(GatherLanes(tokyo + first), codes + first * HalfMeshCodeLength, ok + first);
    for (; first < count; ++first)
        ok[first] = HalfMeshCodeDigits(tokyo[first].Lat, tokyo[first].Lon,
                                       codes + first * HalfMeshCodeLength, nullptr);
}

// CodeAll with each code as its number (0 where ok is false): the numbers straight from the fast
// lanes, and from the characters of CodeAll's other paths.
[[gnu::always_inline]] inline void CodeNumbersAll(const TLatLon* tokyo, std::size_t count,
                                                  std::uint32_t* codes, bool* ok) noexcept {
    std::size_t first = 0;
    for (; first + Lanes <= count; first += Lanes) {
        const LaneGroup group = GatherLanes(tokyo + first);
        if (!group.Outside && FastNumbers(group.Latitude, group.Longitude, codes + first))
            [[likely]] {
            for (int i = 0; i < Lanes; ++i)
                ok[first + i] = true;
            continue;
        }
        char digits[Lanes * HalfMeshCodeLength];
        CodeLanes(group, digits, ok + first);
        for (int i = 0; i < Lanes; ++i) {
            std::uint32_t& code = codes[first + i];
            code = 0;
            ok[first + i] = ok[first + i] && DigitsNumber(digits + i * HalfMeshCodeLength, code);
        }
    }
    for (; first < count; ++first) {
        char digits[HalfMeshCodeLength];
        codes[first] = 0;
        ok[first] = HalfMeshCodeDigits(tokyo[first].Lat, tokyo[first].Lon, digits, nullptr) &&
                    DigitsNumber(digits, codes[first]);
    }
}

// One copy per instruction set. Each runs the same IEEE operations in the same order (nothing is
// contracted: the library is built with -ffp-contract=off), so each gives the same bits; the
// wider ones only do more lanes per instruction.
#define TOLVERA_BATCH_VARIANT(Suffix, Target)                                                      \
    Target void ConvertAll##Suffix(const TLatLon* wgs, std::size_t count, TLatLon* tokyo,          \
                                   bool* ok) noexcept {                                            \
        ConvertAll(wgs, count, tokyo, ok);                                                         \
    }                                                                                              \
    Target void CodeAll##Suffix(const TLatLon* tokyo, std::size_t count, char* codes,              \
                                bool* ok) noexcept {                                               \
        CodeAll(tokyo, count, codes, ok);                                                          \
    }                                                                                              \
    Target void CodeNumbersAll##Suffix(const TLatLon* tokyo, std::size_t count,                    \
                                       std::uint32_t* codes, bool* ok) noexcept {                  \
        CodeNumbersAll(tokyo, count, codes, ok);                                                   \
    }

TOLVERA_BATCH_VARIANT(Baseline, )
#if TOLVERA_WIDE_LANES
TOLVERA_BATCH_VARIANT(Avx2, [[gnu::target("avx2")]])
TOLVERA_BATCH_VARIANT(Avx512, [[gnu::target("avx512f,avx512vl,avx512dq,avx512bw")]])
#endif
#undef TOLVERA_BATCH_VARIANT

} // namespace

namespace MeshBatchVariants {

bool Supported(TInstructionSet set) noexcept {
    switch (set) {
    case TInstructionSet::Baseline:
        return true;
#if TOLVERA_WIDE_LANES
    case TInstructionSet::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case TInstructionSet::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#endif
    default:
        return false;
    }
}

TInstructionSet Widest() noexcept {
    static const TInstructionSet widest = [] {
        for (TInstructionSet set : {TInstructionSet::Avx512, TInstructionSet::Avx2}) {
            if (Supported(set))
                return set;
        }
        return TInstructionSet::Baseline;
    }();
    return widest;
}

namespace {

struct TBatchCopy {
    void (*Convert)(const TLatLon*, std::size_t, TLatLon*, bool*) noexcept;
    void (*Code)(const TLatLon*, std::size_t, char*, bool*) noexcept;
    void (*CodeNumbers)(const TLatLon*, std::size_t, std::uint32_t*, bool*) noexcept;
};

const TBatchCopy& CopyFor([[maybe_unused]] TInstructionSet set) noexcept {
    static constexpr TBatchCopy Baseline{ConvertAllBaseline, CodeAllBaseline,
                                         CodeNumbersAllBaseline};
#if TOLVERA_WIDE_LANES
    static constexpr TBatchCopy Avx2{ConvertAllAvx2, CodeAllAvx2, CodeNumbersAllAvx2};
    static constexpr TBatchCopy Avx512{ConvertAllAvx512, CodeAllAvx512, CodeNumbersAllAvx512};
    if (set == TInstructionSet::Avx512)
        return Avx512;
    if (set == TInstructionSet::Avx2)
        return Avx2;
#endif
    return Baseline;
}

} // namespace

void WgsToTokyoBatch(TInstructionSet set, const TLatLon* wgs, std::size_t count, TLatLon* tokyo,
                     bool* ok) noexcept {
    CopyFor(set).Convert(wgs, count, tokyo, ok);
}

void HalfMeshCodes(TInstructionSet set, const TLatLon* tokyo, std::size_t count, char* codes,
                   bool* ok) noexcept {
    CopyFor(set).Code(tokyo, count, codes, ok);
}

void HalfMeshCodeNumbers(TInstructionSet set, const TLatLon* tokyo, std::size_t count,
                         std::uint32_t* codes, bool* ok) noexcept {
    CopyFor(set).CodeNumbers(tokyo, count, codes, ok);
}

} // namespace MeshBatchVariants

void WgsToTokyoBatch(const TLatLon* wgs, std::size_t count, TLatLon* tokyo, bool* ok) noexcept {
    MeshBatchVariants::WgsToTokyoBatch(MeshBatchVariants::Widest(), wgs, count, tokyo, ok);
}

void HalfMeshCodes(const TLatLon* tokyo, std::size_t count, char* codes, bool* ok) noexcept {
    MeshBatchVariants::HalfMeshCodes(MeshBatchVariants::Widest(), tokyo, count, codes, ok);
}

void HalfMeshCodeNumbers(const TLatLon* tokyo, std::size_t count, std::uint32_t* codes,
                         bool* ok) noexcept {
    MeshBatchVariants::HalfMeshCodeNumbers(MeshBatchVariants::Widest(), tokyo, count, codes, ok);
}

} // namespace TolveraUnit
