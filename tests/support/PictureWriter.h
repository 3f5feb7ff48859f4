// Pictures in the formats other than PNG, for test fixtures and fuzz seeds:
// JPEG, GIF and WebP made by the encoders of the libraries that decode them,
// BMP written by hand. Pixels are RGBA, 8 bits a channel, top row first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kzm::test {

// Baseline JPEG (quality 1..100), or progressive; alpha is dropped. CMYK
// stores each pixel as Adobe's inverted CMYK: C, M, Y the red, green and
// blue, K 200 (some black ink, so that how a reader multiplies shows).
std::vector<std::uint8_t> WriteJpeg(int width, int height, std::span<const std::uint8_t> rgba, int quality,
                                    bool progressive = false, bool cmyk = false);
// A GIF of one frame whose colours are the picture's own (at most 256 of
// them, or the writer gives nothing); pixels with alpha 0 take the
// transparent index. A second frame, when given, follows the first.
std::vector<std::uint8_t> WriteGif(int width, int height, std::span<const std::uint8_t> rgba,
                                   std::span<const std::uint8_t> secondFrame = {});
// Lossless or lossy (quality 0..100) WebP, alpha kept.
std::vector<std::uint8_t> WriteWebp(int width, int height, std::span<const std::uint8_t> rgba, bool lossless,
                                    float quality = 90);
// A 24-bit BMP (rows bottom first, padded to 4 bytes), or a 32-bit one whose
// fourth byte is the alpha.
std::vector<std::uint8_t> WriteBmp(int width, int height, std::span<const std::uint8_t> rgba, int bits = 24);

}  // namespace kzm::test
