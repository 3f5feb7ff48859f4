#include "tests/support/PyramidReference.h"

#include <cmath>

namespace kzm::test {

namespace {

constexpr int kSide = 256;

PyramidPixel PixelOf(const std::vector<std::uint8_t>* tile, int x, int y)
{
    if (!tile)
        return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
    return {(*tile)[at], (*tile)[at + 1], (*tile)[at + 2], (*tile)[at + 3]};
}

}  // namespace

PyramidPixel AverageOfFour(const PyramidPixel& p0, const PyramidPixel& p1, const PyramidPixel& p2,
                           const PyramidPixel& p3)
{
    const PyramidPixel* four[] = {&p0, &p1, &p2, &p3};
    double alphaSum = 0;
    for (const PyramidPixel* p : four)
        alphaSum += (*p)[3];
    const double alpha = std::floor(alphaSum / 4 + 0.5);
    if (alpha == 0)
        return {0, 0, 0, 0};
    PyramidPixel out{0, 0, 0, static_cast<std::uint8_t>(alpha)};
    for (int c = 0; c < 3; ++c) {
        double weighted = 0;
        for (const PyramidPixel* p : four)
            weighted += static_cast<double>((*p)[c]) * (*p)[3];
        out[c] = static_cast<std::uint8_t>(std::floor(weighted / alphaSum + 0.5));
    }
    return out;
}

std::vector<std::uint8_t> ParentOfFour(const std::array<const std::vector<std::uint8_t>*, 4>& children)
{
    std::vector<std::uint8_t> parent(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::vector<std::uint8_t>* below = children[(y / 128) * 2 + x / 128];
            const int bx = x % 128 * 2, by = y % 128 * 2;
            const PyramidPixel pixel = AverageOfFour(PixelOf(below, bx, by), PixelOf(below, bx + 1, by),
                                                     PixelOf(below, bx, by + 1), PixelOf(below, bx + 1, by + 1));
            std::copy(pixel.begin(), pixel.end(), parent.begin() + (static_cast<std::ptrdiff_t>(y) * kSide + x) * 4);
        }
    return parent;
}

}  // namespace kzm::test
