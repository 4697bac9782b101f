#pragma once
// Text of CSV output as it is built: fields quoted where CSV needs it, numbers as the tool prints
// them. The buffer grows as needed and is kept for reuse (large ones in huge pages, see
// LargeAllocator.h).

#include "tools/lookup/CsvFields.h"
#include "tools/lookup/LargeAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace Lookup {

// A float32 with nine significant digits (enough to tell every float32 apart), as
// std::to_chars(general, 9) writes it: its length in out.
std::size_t NumberText(float value, char (&out)[32]) noexcept;

class TCsvText {
public:
    void Append(std::string_view text) {
        if (text.empty())
            return; // an empty view may have no data pointer at all
        Reserve(text.size());
        std::memcpy(FData.get() + FSize, text.data(), text.size());
        FSize += text.size();
    }
    void Append(char c) {
        Reserve(1);
        FData.get()[FSize++] = c;
    }

    // A text as a CSV field: enclosed in quotes (inner quotes doubled) when it holds a comma, a
    // quote or a line break.
    void Field(std::string_view text);

    // An input field: a correctly quoted one goes out as it came.
    void Echo(const TField& field);

    // NumberText.
    void Number(float value);

    // Room for this many bytes in all without growing again (a large reservation costs nothing
    // until it is used).
    void Preallocate(std::size_t capacity);

    const char* Data() const noexcept { return FData.get(); }
    std::size_t Size() const noexcept { return FSize; }
    void Clear() noexcept { FSize = 0; }

private:
    void Reserve(std::size_t more) {
        if (FCapacity - FSize < more)
            Grow(more);
    }
    void Grow(std::size_t more); // throws std::bad_alloc

    TLargeBuffer FData;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

} // namespace Lookup
