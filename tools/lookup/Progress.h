#pragma once
// The batch's progress line, shown on a terminal only.

#include <cstddef>
#include <string>

namespace Lookup {

// "120/1000 lines  8.5/s  1:43 left": lines finished (those taken over from an earlier run
// included) out of all, the rate of lines finished in this run per second of this run, and
// the time the remaining lines take at that rate ("--:--" before any rate is known).
std::string FormatProgress(std::size_t done, std::size_t total, std::size_t doneThisRun,
                           double seconds);

} // namespace Lookup
