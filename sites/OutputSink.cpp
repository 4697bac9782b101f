/*
 * Both public calls end in WriteBytes, whose stored error text doubles as the failed flag it
 * checks before each write.
 */
#include "sites/OutputSink.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Sites {

bool OutputSink::WriteBytes(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !Failed()) {
        const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it counts as EIO; otherwise the loop could
        // repeat without progress.
        if (n <= 0)
            FSystemError = std::strerror(n < 0 ? errno : EIO);
        else
            done += static_cast<std::size_t>(n);
    }
    return !Failed();
}

bool OutputSink::Flush() {
    const bool ok = WriteBytes(FText);
    FText.clear();
    return ok;
}

bool OutputSink::Write(std::string_view bytes) {
    return Flush() && WriteBytes(bytes);
}

} // namespace Sites
