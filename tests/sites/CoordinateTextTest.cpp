// The Tokyo Datum columns' number text against std::to_chars(general, 9), which it must equal
// character for character: the values it writes itself (1 to 1000) and those it hands on, exact
// ties at the ninth digit, roundings that carry into a tenth digit, and random float32 values.

#include "sites/OutputColumns.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Expected(float value) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
    return std::string(text, result.ptr);
}

std::string Written(float value) {
    std::string text;
    Sites::AppendCoordinate(text, value);
    return text;
}

TEST(CoordinateText, NumbersAsToCharsWritesThem) {
    std::vector<float> values = {1.0f,        1.5f,        10.0f,       100.0f,     999.0f,
                                 35.6862755f, 139.694901f, 0.999999f,   1000.0f,    999.999939f,
                                 9.99999905f, 99.9999924f, 0.0f,        -35.5f,     1e-7f,
                                 1e30f,       -1e30f,      INFINITY,    -INFINITY,  NAN,
                                 123456.789f, 1.00000012f, 512.000977f, 27.4655476f};
    // Exact ties at the ninth significant digit: odd multiples of 2^-7 from 100, 2^-8 from 10
    // and 2^-9 from 1, which have exactly ten significant digits, the last a 5.
    for (int k = 1; k < 20000; k += 2) {
        values.push_back(100.0f + std::ldexp(float(k), -7));
        values.push_back(10.0f + std::ldexp(float(k), -8));
        values.push_back(1.0f + std::ldexp(float(k), -9));
    }
    // Roundings that carry: the largest float32 below each power of ten and its neighbours.
    for (const float edge : {10.0f, 100.0f, 1000.0f}) {
        float v = edge;
        for (int i = 0; i < 200; ++i) {
            v = std::nextafter(v, 0.0f);
            values.push_back(v);
        }
    }
    std::mt19937 random(16);
    std::uniform_real_distribution<float> japan(20.0f, 160.0f), wide(1.0f, 1000.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 300000; ++i) {
        values.push_back(japan(random));
        values.push_back(wide(random));
        const std::uint32_t b = bits(random);
        float any;
        std::memcpy(&any, &b, sizeof any);
        values.push_back(any);
    }
    std::size_t differences = 0;
    for (const float v : values) {
        if (Written(v) != Expected(v) && ++differences <= 10)
            ADD_FAILURE() << "value " << Expected(v) << " written as " << Written(v);
    }
    EXPECT_EQ(differences, 0u);
}

} // namespace
