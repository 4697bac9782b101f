#include "tools/lookup/CsvText.h"

#include "tools/lookup/LargeAllocator.h"

#include <charconv>
#include <cstdint>
#include <new>

namespace Lookup {

namespace {

constexpr std::size_t FirstCapacity = std::size_t(64) << 10;

// value in [1, 1000) as std::to_chars(general, 9) writes it, or 0 when the value is outside that
// range or the rounding carries into a tenth digit (to_chars then decides). Writes at most 10
// characters.
//
// A float32 is m 2^e exactly (m < 2^24), so its nine significant digits are the integer
// m 10^k / 2^-e rounded half to even, for the k that leaves nine digits: exact in 64 bits, since
// m 10^k < 2^24 10^8 < 2^51. Fixed notation (the exponent is below 9), trailing zeros and a bare
// point dropped, as %g does.
std::size_t ShortNumber(float value, char* out) noexcept {
    if (!(value >= 1.0f && value < 1000.0f))
        return 0;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int shift = 150 - static_cast<int>(bits >> 23); // value = mantissa / 2^shift, 15..23
    const int integerDigits = value < 10.0f ? 1 : value < 100.0f ? 2 : 3;
    const int decimals = 9 - integerDigits;
    static constexpr std::uint64_t Powers[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    const std::uint64_t scaled = mantissa * Powers[decimals];
    std::uint64_t digits = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (digits & 1)))
        ++digits;
    if (digits >= 1000000000u)
        return 0;
    char text[9];
    for (int i = 8; i >= 0; --i) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int last = 8;
    while (last >= integerDigits && text[last] == '0')
        --last;
    std::size_t length = 0;
    for (int i = 0; i < integerDigits; ++i)
        out[length++] = text[i];
    if (last >= integerDigits) {
        out[length++] = '.';
        for (int i = integerDigits; i <= last; ++i)
            out[length++] = text[i];
    }
    return length;
}

} // namespace

void TCsvText::Grow(std::size_t more) {
    std::size_t capacity = FCapacity < FirstCapacity ? FirstCapacity : FCapacity;
    while (capacity - FSize < more) {
        if (capacity > SIZE_MAX / 2)
            throw std::bad_alloc();
        capacity *= 2;
    }
    std::size_t granted = 0;
    TLargeBuffer data = NewLargeBuffer(capacity, granted);
    if (FSize > 0)
        std::memcpy(data.get(), FData.get(), FSize);
    FData = std::move(data);
    FCapacity = granted;
}

void TCsvText::Preallocate(std::size_t capacity) {
    if (FCapacity < capacity)
        Grow(capacity - FSize);
}

void TCsvText::Field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        Append(text);
        return;
    }
    Append('"');
    for (const char c : text) {
        if (c == '"')
            Append('"');
        Append(c);
    }
    Append('"');
}

void TCsvText::Echo(const TField& field) {
    if (field.Raw.size() >= 2 && field.Raw.front() == '"' &&
        field.Raw.size() == field.Value.size() + 2)
        Append(field.Raw);
    else
        Field(field.Raw);
}

std::size_t NumberText(float value, char (&out)[32]) noexcept {
    if (const std::size_t length = ShortNumber(value, out))
        return length;
    const auto result = std::to_chars(out, out + sizeof out, value, std::chars_format::general, 9);
    return static_cast<std::size_t>(result.ptr - out);
}

void TCsvText::Number(float value) {
    char text[32];
    Append(std::string_view(text, NumberText(value, text)));
}

} // namespace Lookup
