#pragma once
// The remote batch's progress line, as the command-line tools show it on a terminal.

#include <QString>
#include <cstddef>

namespace Sites {

// What the line counts: the list's lines (tolvera-lookup) or the report's sites (tolvera-report).
enum class ProgressUnit { Lines, Sites };

// "120/1000 lines  8.5/s  1:43 left": lines finished (those taken over from an earlier run
// included) out of all, the rate of lines finished in this run per second of this run, and
// the time the remaining lines take at that rate ("--:--" before any rate is known).
QString FormatProgress(std::size_t done, std::size_t total, std::size_t doneThisRun, double seconds,
                       ProgressUnit unit = ProgressUnit::Lines);

} // namespace Sites
