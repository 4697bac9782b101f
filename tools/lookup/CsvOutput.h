#pragma once
// The batch's output: text built in memory and written to the descriptor in large pieces.

#include "tools/lookup/CsvText.h"

#include <string>

namespace Lookup {

class TOutput {
public:
    explicit TOutput(int fd) : FFd(fd) {}

    TCsvText& Text() noexcept { return FText; }

    // Writes the text once it has grown past a megabyte; false (with the system's description)
    // when writing failed.
    bool FlushIfFull(std::string& error) { return FText.Size() < FlushSize || Flush(error); }
    bool Flush(std::string& error);

private:
    static constexpr std::size_t FlushSize = std::size_t(1) << 20;

    int FFd;
    TCsvText FText;
};

} // namespace Lookup
