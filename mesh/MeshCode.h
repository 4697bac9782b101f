#pragma once
// WGS 84 -> Tokyo Datum conversion and the 9-digit 500 m half-mesh code (JIS X 0410).
//
// The code is shown to the user and is the record number of 500Mesh.dat, so every digit must
// come out of one fixed arithmetic: every value handed from step to step is held as float32,
// every step in between is computed in x87 extended precision (long double), and quotients are
// truncated toward zero. Which side of a square's edge a position falls on depends on exactly
// that; a computation in double gives other codes for about one typed position in a thousand.
//
// The window's routines hand a fault's text to the fault reporter and go on (the window's
// reporter shows it in the plain message dialog). The batch forms run the same arithmetic and
// hand the fault's text back instead.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace TolveraUnit {

// Where WgsToTokyo and HalfMeshCode send a fault's text. The window installs one that shows the
// plain message dialog (app/TolveraUnit.cpp); without one the text is dropped. Returns the
// previous reporter.
using TFaultReporter = std::function<void(const QString& message)>;
TFaultReporter SetFaultReporter(TFaultReporter reporter);

struct TLatLon {
    float Lat;
    float Lon;
};

// Converts a WGS 84 position to the Tokyo Datum. On a fault (a result beyond the float32 range)
// shows its text and returns; Dest then holds what was stored before the fault.
void WgsToTokyo(const TLatLon& Source, TLatLon& Dest);

// Dividend / Divisor truncated toward zero (the low 32 bits of the 64-bit quotient) and the
// remainder Dividend - Quotient * Divisor. On a fault returns false, leaving the outputs of the
// failing step and of every later one untouched. Never throws, never shows anything.
bool DivRem(float Dividend, float Divisor, int& Quotient, float& Remainder);

// The last Width characters of Width zeros followed by the decimal text of Value: (7, 2) -> "07",
// (123, 2) -> "23", (-4, 2) -> "-4", (-4, 1) -> "4". Never throws; empty after an error.
QString ZeroPad(int Value, int Width);

// The half-mesh code of a Tokyo Datum position: always 9 characters, or the empty text after a
// fault, whose text is shown first.
QString HalfMeshCode(float Latitude, float Longitude);

// Batch forms: the same arithmetic as above, without a dialog and without allocating.

inline constexpr int HalfMeshCodeLength = 9;

// WgsToTokyo; on a fault returns false and, when error is given, sets it to the fault's text.
bool TryWgsToTokyo(const TLatLon& Source, TLatLon& Dest, QString* error) noexcept;

// HalfMeshCode into out[0..8] (no terminator); on a fault returns false, out unspecified, and
// sets *error (when given) to the text HalfMeshCode would have shown.
bool HalfMeshCodeDigits(float Latitude, float Longitude, char out[HalfMeshCodeLength],
                        QString* error) noexcept;

// TryWgsToTokyo for many positions, with the same results bit for bit: tokyo[i] is what
// TryWgsToTokyo leaves in Dest, ok[i] what it returns; for a position whose ok is false,
// TryWgsToTokyo gives the fault's text. Positions are converted in double, several side by side,
// where a bound on both evaluations settles the float32 result (MeshBatch.cpp, ConvertLanes), and
// through the x87 steps of TryWgsToTokyo otherwise, without an exception per position.
void WgsToTokyoBatch(const TLatLon* wgs, std::size_t count, TLatLon* tokyo, bool* ok) noexcept;

// HalfMeshCodeDigits for many Tokyo Datum positions at once: the code of tokyo[i] goes to
// codes[9 i .. 9 i + 8] when ok[i] is true. For a position whose ok is false, HalfMeshCodeDigits
// gives the fault's text. Ordinary positions are computed in double, several side by side, which
// gives the same digits as the x87 steps of HalfMeshCode/HalfMeshCodeDigits (MeshBatch.cpp says
// why; tests/mesh/MeshBatchTest.cpp compares the two on millions of edge, special and random
// positions); any other position goes through those x87 steps, faults included.
void HalfMeshCodes(const TLatLon* tokyo, std::size_t count, char* codes, bool* ok) noexcept;

// HalfMeshCodes giving each code as the number its nine digits read as (the record number of
// 500Mesh.dat): codes[i] when ok[i] is true. ok[i] is false, and codes[i] 0, also for a code
// that holds a minus sign (a negative index), which reads as no number. Faster than reading the
// digits back: the usual positions never become text.
void HalfMeshCodeNumbers(const TLatLon* tokyo, std::size_t count, std::uint32_t* codes,
                         bool* ok) noexcept;

} // namespace TolveraUnit
