// The offscreen display's pixels and the rasteriser that draws into them.
//
// Pixels are 32-bit words, alpha in the top byte, then blue, green and red
// (on a little-endian machine, the bytes of an RGBA picture).
// Drawing follows the software renderer a window falls back on, so that a
// picture made offscreen is the one a window shows:
//  - a quad covers the whole pixels its position and size truncate to;
//  - a stretched part is sampled at the centres of the quad's pixels, with
//    7-bit bilinear weights between the part's own texels (its edges
//    repeated beyond them) or the nearest texel;
//  - blending takes source alpha and keeps a partly covered pixel's colour
//    multiplied by its alpha, which ReadPixelsWithAlpha divides out.
//
// Internal to draw/.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/internal/DrawTarget.h"

namespace kzm {

class OffscreenCanvas final : public DrawTarget {
public:
    // Throws std::bad_alloc when the pixels cannot be had.
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas() override;

    void Clear(Colour colour) override;
    void FillRects(std::span<const PixelRect> rects, Colour colour) override;
    void DrawQuad(const QuadDraw& quad) override;
    // Its one buffer keeps the picture.
    void Present(int) override {}

    // Row y's words.
    const std::uint32_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width; }

private:
    std::uint32_t* Row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Width; }
    // The quad's part stretched to width x height, kept with the image; null
    // when it cannot be kept.
    const std::uint32_t* KeptStretch(const QuadDraw& quad, int width, int height);

    std::vector<std::uint32_t> Pixels;
};

}  // namespace kzm
