#pragma once
// Many WGS 84 positions, given as arrays of numbers in any of the floating types NumPy hands over,
// looked up as tolvera-lookup looks up the rows of a site list: each coordinate narrowed once to
// float32 (a value beyond the float32 range is an overflow, as a typed number is), then located
// by the batch code of mesh/ (Tokyo Datum position and half-mesh code, nothing outside Japan).

#include "mesh/SiteLookup.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace PyTolvera {

// The element type of one coordinate array.
enum class CoordinateType : std::uint8_t { Float32, Float64, LongDouble };

struct CoordinateArray {
    const void* Data = nullptr; // count contiguous elements of Type
    CoordinateType Type = CoordinateType::Float64;
};

// Why a position has no code; None for one with a code.
enum class PositionFault : std::uint8_t {
    None,
    OutsideJapan, // outside Japan, or a coordinate beyond the float32 range
    Fault,        // the conversion or the code faulted (Mesh::SiteMessage)
};

// Where the results go; any pointer may be null when that result is not wanted. Positions without
// a code get code 0, a Tokyo position of NaN and their fault.
struct PositionResults {
    std::uint32_t* Codes = nullptr;
    float* TokyoLat = nullptr;
    float* TokyoLon = nullptr;
    PositionFault* Faults = nullptr;
};

// Looks up count positions. Allocates its working storage once per call, for a chunk of
// positions at a time; touches no Python object (the caller runs it without the GIL).
void LocatePositions(CoordinateArray latitude, CoordinateArray longitude, std::size_t count,
                     const PositionResults& results);

// The message of a position without a code: the window's overflow text for a coordinate beyond
// the float32 range, the fault's text as the window shows it, or the tools' outside-Japan
// message with its hint. Empty for PositionFault::None.
QString PositionMessage(CoordinateArray latitude, CoordinateArray longitude, std::size_t index,
                        PositionFault fault);

} // namespace PyTolvera
