#pragma once
// The one flusher of a batch's output: text built in memory, written to the descriptor in large
// pieces. After a failed write nothing more is written.

#include <cstddef>
#include <string>
#include <string_view>

namespace Sites {

class OutputSink {
public:
    explicit OutputSink(int fd) : FFd(fd) {}

    std::string& Text() { return FText; }

    // Writes the text once it has grown past a megabyte.
    bool FlushIfFull() { return FText.size() < FlushSize || Flush(); }
    bool Flush();
    // Writes bytes built elsewhere, after the text.
    bool Write(std::string_view bytes);

    bool Failed() const { return !FSystemError.empty(); }
    // The system's description of the failure.
    const std::string& SystemError() const { return FSystemError; }

private:
    bool WriteBytes(std::string_view bytes);

    static constexpr std::size_t FlushSize = std::size_t(1) << 20;

    int FFd;
    std::string FText;
    std::string FSystemError;
};

} // namespace Sites
