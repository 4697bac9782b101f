#pragma once
// This process's resident memory, from /proc/self/status (descriptors: TestTables).

#include <string>

namespace ProcessFigures {

// Resident memory (VmRSS) in kilobytes; -1 when it cannot be read.
long ResidentKb();

} // namespace ProcessFigures
