/*
 * Walks the status text key by key, dropping the rest of each line, until the resident-size key
 * yields its number.
 */
#include "tests/reliability/ProcessFigures.h"

#include <fstream>

namespace ProcessFigures {

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

} // namespace ProcessFigures
