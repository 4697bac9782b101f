#pragma once
// A tool run as a child process whose own peak memory and time are measured: for the tests that
// feed a tool an input beyond its bounds and must see it refused at once with flat memory.

#include <cstddef>
#include <string>
#include <vector>

namespace TestSupport {

struct MeasuredRun {
    int Exit = -1;            // -1: did not start, or ended by a signal
    std::string Err;          // standard error
    long PeakKilobytes = 0;   // the child's largest resident size
    double Seconds = 0;       // from the start to the end of the child
    std::size_t BytesFed = 0; // of the repeated pattern, what the child took
};

// Runs `program` with `arguments` and the environment LANG=C.UTF-8 (English messages). Standard
// input: `prefix`, then `feedBytes` bytes of `pattern` repeated, written into a pipe as fast as
// the child takes them (the child may leave them untaken); empty when both are. Standard output
// is discarded. A child built with AddressSanitizer runs without its quarantine of freed memory,
// so that its peak is what it holds.
MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& prefix = {}, std::size_t feedBytes = 0,
                        char pattern = 'x');

} // namespace TestSupport
