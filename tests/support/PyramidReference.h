// A tile pyramid's 2 x 2 average as stated, computed plainly, pixel by pixel
// in floating point: the reference the pyramid's tests hold its levels to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kzm::test {

using PyramidPixel = std::array<std::uint8_t, 4>;

// Alpha the mean of the four, colour their alpha-weighted mean, each rounded
// half up; (0, 0, 0, 0) where the alpha rounds to 0.
PyramidPixel AverageOfFour(const PyramidPixel& p0, const PyramidPixel& p1, const PyramidPixel& p2,
                           const PyramidPixel& p3);

// The tile above four tiles of 256 x 256 RGBA pixels (top-left, top-right,
// bottom-left, bottom-right); a missing one (null) is transparent.
std::vector<std::uint8_t> ParentOfFour(const std::array<const std::vector<std::uint8_t>*, 4>& children);

}  // namespace kzm::test
