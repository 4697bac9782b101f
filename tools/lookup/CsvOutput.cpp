/*
 * Writes the collected text to the descriptor, repeating after partial or interrupted writes until
 * all is out.
 */
#include "tools/lookup/CsvOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Lookup {

bool TOutput::Flush(std::string& error) {
    const char* data = FText.Data();
    const std::size_t size = FText.Size();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(FFd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Cleared only after complete success; the buffer itself is kept for reuse.
    FText.Clear();
    return true;
}

} // namespace Lookup
