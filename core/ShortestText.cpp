#include "core/ShortestText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kzm {

namespace {

// A positive value as Digits x 10^Exponent, Count digits long.
struct Decimal {
    std::uint64_t Digits = 0;
    int Count = 0;
    int Exponent = 0;  // of the last digit
};

std::uint64_t PowerOfTen(int exponent)
{
    std::uint64_t power = 1;
    for (int k = 0; k < exponent; ++k)
        power *= 10;
    return power;
}

// The value rounded to count significant digits: printf rounds exactly, so
// this is the nearest decimal of that length.
Decimal Nearest(double magnitude, int count)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, magnitude);
    Decimal decimal{0, count, 0};
    const char* at = text;
    for (; *at != 'e'; ++at) {
        if (*at != '.')
            decimal.Digits = decimal.Digits * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    decimal.Exponent = std::atoi(at + 1) - (count - 1);
    return decimal;
}

float ReadBack(const char* text, float /*type*/)
{
    return std::strtof(text, nullptr);
}
double ReadBack(const char* text, double /*type*/)
{
    return std::strtod(text, nullptr);
}

// Whether the decimal reads back as the value: strtof and strtod round
// exactly, ties to even, which is the reach std::to_chars allows too.
template <typename T>
bool ReadsBack(const Decimal& decimal, T magnitude)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(decimal.Digits), decimal.Exponent);
    return ReadBack(text, T{}) == magnitude;
}

// The fewest digits that read back, and of those the nearest to the value.
template <typename T>
Decimal Shortest(T magnitude)
{
    constexpr int kMostDigits = std::numeric_limits<T>::max_digits10;  // always read back
    for (int count = 1; count < kMostDigits; ++count) {
        const Decimal nearest = Nearest(magnitude, count);
        if (ReadsBack(nearest, magnitude))
            return nearest;
        // At a power of two the values that read back reach twice as far
        // above it as below, so the decimal on the far side may read back
        // where the nearest does not.
        for (const bool up : {false, true}) {
            Decimal beside = nearest;
            beside.Digits = up ? beside.Digits + 1 : beside.Digits - 1;
            if (beside.Digits >= PowerOfTen(count - 1) && beside.Digits < PowerOfTen(count) &&
                ReadsBack(beside, magnitude))
                return beside;
        }
    }
    return Nearest(magnitude, kMostDigits);
}

template <typename T>
std::string ByPrintf(T value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return text + "inf";
    if (value == 0)
        return text + "0";
    const T magnitude = std::fabs(value);
    const Decimal decimal = Shortest(magnitude);
    const std::string digits = std::to_string(decimal.Digits);
    const int count = decimal.Count;
    const int exponent = decimal.Exponent + count - 1;  // of the first digit
    const int scientificLength = count + (count > 1 ? 1 : 0) + (std::abs(exponent) >= 100 ? 5 : 4);
    const int fixedLength = decimal.Exponent >= 0 ? count + decimal.Exponent
                            : exponent >= 0       ? count + 1
                                                  : 2 - decimal.Exponent;
    if (scientificLength < fixedLength) {
        text += digits[0];
        // Appended in place: g++ 12 at -O3 sees a false overlap in the
        // temporary that "." + digits.substr(1) makes (-Wrestrict).
        if (count > 1)
            text.append(".").append(digits, 1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return text + tail;
    }
    if (decimal.Exponent >= 0) {
        // A whole number: printf writes every digit of the value itself.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        return text + whole;
    }
    if (exponent >= 0)
        return text + digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    return text + "0." + std::string(-exponent - 1, '0') + digits;
}

#if defined(__cpp_lib_to_chars)
template <typename T>
std::string ByToChars(T value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}
#endif

}  // namespace

std::string ShortestTextByPrintf(float value)
{
    return ByPrintf(value);
}
std::string ShortestTextByPrintf(double value)
{
    return ByPrintf(value);
}

#if defined(__cpp_lib_to_chars)
std::string ShortestText(float value)
{
    return ByToChars(value);
}
std::string ShortestText(double value)
{
    return ByToChars(value);
}
#else
std::string ShortestText(float value)
{
    return ByPrintf(value);
}
std::string ShortestText(double value)
{
    return ByPrintf(value);
}
#endif

}  // namespace kzm
