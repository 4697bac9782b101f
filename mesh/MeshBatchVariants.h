#pragma once
// The batch forms of MeshCode.h compiled for each instruction set, so that tests can run every
// copy this processor has against the window's steps. WgsToTokyoBatch and HalfMeshCodes of
// MeshCode.h run the widest one.

#include "mesh/MeshCode.h"

#include <cstddef>
#include <cstdint>

// Wider copies where the compiler can target them (GCC or Clang on x86-64).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOLVERA_WIDE_LANES 1
#else
#define TOLVERA_WIDE_LANES 0
#endif

namespace TolveraUnit::MeshBatchVariants {

enum class TInstructionSet {
    Baseline, // x86-64 with SSE2: every x86-64 processor
    Avx2,     // 4 doubles per instruction
    Avx512,   // 8 doubles per instruction, and mask registers
};

// Whether this processor (and this build) can run the copy.
bool Supported(TInstructionSet set) noexcept;

// The widest supported copy, chosen once.
TInstructionSet Widest() noexcept;

// As the functions of the same names in MeshCode.h, with the given copy (which must be Supported).
void WgsToTokyoBatch(TInstructionSet set, const TLatLon* wgs, std::size_t count, TLatLon* tokyo,
                     bool* ok) noexcept;
void HalfMeshCodes(TInstructionSet set, const TLatLon* tokyo, std::size_t count, char* codes,
                   bool* ok) noexcept;
void HalfMeshCodeNumbers(TInstructionSet set, const TLatLon* tokyo, std::size_t count,
                         std::uint32_t* codes, bool* ok) noexcept;

} // namespace TolveraUnit::MeshBatchVariants
