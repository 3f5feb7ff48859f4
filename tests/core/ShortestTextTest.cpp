// The shortest texts of numbers: known texts in every build (the browser's
// makes them with printf alone), and where std::to_chars has floating-point
// values, the printf way held to it over every power of two and its
// neighbours, random values and the whole numbers where fixed and scientific
// notation are as long.
#include "core/ShortestText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kzm {
namespace {

template <typename T>
struct Row {
    T Value;
    std::string Text;
};

template <typename T>
void ExpectTexts(const std::vector<Row<T>>& rows)
{
    for (const Row<T>& row : rows) {
        EXPECT_EQ(ShortestText(row.Value), row.Text);
        EXPECT_EQ(ShortestTextByPrintf(row.Value), row.Text);
    }
}

TEST(ShortestText, KnownTexts)
{
    constexpr float kFloatNan = std::numeric_limits<float>::quiet_NaN();
    ExpectTexts<float>({
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.5f, "1.5"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {100.0f, "100"},    // fixed, shorter than 1e+02
        {1e6f, "1e+06"},    // scientific, shorter than 1000000
        {0.001f, "0.001"},  // as long as 1e-03: fixed
        {1e-4f, "1e-04"},   // scientific, shorter than 0.0001
        {16777216.0f, "16777216"},
        {1099511627776.0f, "1099511627776"},  // 2^40: fixed on a tie, every digit and not 1099511600000
        // 2^-96: the nearest 8 digits, 1.26217745e-29, are past the values
        // that read back below a power of two, the ones above are not.
        {0x1p-96f, "1.2621775e-29"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {kFloatNan, "nan"},
        {-kFloatNan, "-nan"},
    });
    ExpectTexts<double>({
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012.0, "123456789012"},
        {1e23, "1e+23"},
        {-1.25e-7, "-1.25e-07"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {0x1p-1017, "7.120236347223045e-307"},  // 2^-1017, as 2^-96 above
    });
}

#if defined(__cpp_lib_to_chars)

template <typename T>
std::string ToChars(T value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <typename T, typename Bits>
void ExpectAgreement(const std::vector<Bits>& patterns)
{
    int differences = 0;
    for (const Bits bits : patterns) {
        const T value = std::bit_cast<T>(bits);
        const std::string expected = ToChars(value);
        const std::string made = ShortestTextByPrintf(value);
        if (made != expected && ++differences <= 10)
            ADD_FAILURE() << "bits " << std::hex << bits << ": printf made " << made << ", to_chars " << expected;
    }
    EXPECT_EQ(differences, 0);
}

// Every power of two (where the values that read back reach further one way
// than the other) with both neighbours, as bit patterns; then random ones,
// and random whole numbers from 10^wholeFrom to 10^wholeTo, where fixed
// notation may be as short as scientific.
template <typename T, typename Bits>
std::vector<Bits> Patterns(int mantissaBits, int exponents, T wholeFrom, T wholeTo)
{
    std::vector<Bits> patterns;
    for (Bits exponent = 0; exponent < static_cast<Bits>(exponents); ++exponent) {
        const Bits power = exponent << mantissaBits;
        patterns.insert(patterns.end(), {power, power + 1, power == 0 ? Bits{1} : power - 1});
    }
    std::mt19937_64 random(27);
    for (int k = 0; k < 30000; ++k)
        patterns.push_back(static_cast<Bits>(random()));
    std::uniform_real_distribution<T> decades(wholeFrom, wholeTo);
    for (int k = 0; k < 10000; ++k)
        patterns.push_back(std::bit_cast<Bits>(std::round(std::pow(T{10}, decades(random)))));
    return patterns;
}

TEST(ShortestText, PrintfAgreesWithToChars)
{
    ExpectAgreement<float>(Patterns<float, std::uint32_t>(23, 255, 7.0f, 14.0f));
    ExpectAgreement<double>(Patterns<double, std::uint64_t>(52, 2047, 15.0, 23.0));
}

#endif

}  // namespace
}  // namespace kzm
