// The offscreen display: the drawing calls rasterised into memory.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "draw/Display.h"
#include "draw/internal/OffscreenCanvas.h"

namespace kzm {

namespace {

// Read-back alpha from which a pixel counts as opaque; see ReadPixelsWithAlpha.
constexpr unsigned kOpaqueFrom = 250;

// One row of the canvas's words (alpha in the top byte, then blue, green,
// red) as R, G, B, A bytes, alpha from kOpaqueFrom made 255 (and every alpha
// with forceOpaque 0xff000000), in a loop the compiler widens; true when some
// alpha is left neither 0 nor 255.
bool ToRgba(const std::uint32_t* row, std::uint8_t* out, std::size_t width, std::uint32_t forceOpaque)
{
    std::uint32_t partial = 0;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint32_t abgr = row[x] | forceOpaque;
        abgr |= (abgr >> 24) >= kOpaqueFrom ? 0xff000000u : 0u;
        partial |= ((abgr >> 24) + 1) & 0xfeu;  // nonzero unless alpha is 0 or 255
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out + x * 4, &abgr, 4);
        } else {
            const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(abgr), static_cast<std::uint8_t>(abgr >> 8),
                                          static_cast<std::uint8_t>(abgr >> 16), static_cast<std::uint8_t>(abgr >> 24)};
            std::memcpy(out + x * 4, rgba, 4);
        }
    }
    return partial != 0;
}

// Rows top to top + count - 1 of the display, RGBA, in one pass; empty when
// there is no display or the rows are not all on it. Alpha from kOpaqueFrom reads as 255; with unpremultiply, a partly
// transparent pixel's colour is divided by its alpha, else alpha is 255.
std::vector<std::uint8_t> ReadRows(const OffscreenCanvas* canvas, int top, int count, bool unpremultiply)
{
    if (!canvas || top < 0 || count < 1 || top > canvas->Height - count)
        return {};
    const auto width = static_cast<std::size_t>(canvas->Width);
    std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(count) * 4);
    std::uint8_t* out = pixels.data();
    const std::uint32_t forceOpaque = unpremultiply ? 0 : 0xff000000u;
    for (int y = top; y < top + count; ++y, out += width * 4) {
        if (!ToRgba(canvas->Row(y), out, width, forceOpaque))
            continue;
        for (std::uint8_t* pixel = out; pixel < out + width * 4; pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 0 || alpha == 255)
                continue;
            for (std::size_t c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
        }
    }
    return pixels;
}

}  // namespace

OffscreenDisplay::OffscreenDisplay(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxOffscreenSide || height > kMaxOffscreenSide)
        return;
    try {
        Canvas = std::make_unique<OffscreenCanvas>(width, height);
    } catch (const std::bad_alloc&) {
        return;
    }
    // At most one display at a time: a window open now closes.
    ActivateTarget(Canvas.get());
}

OffscreenDisplay::~OffscreenDisplay() = default;

bool OffscreenDisplay::IsOpen() const
{
    return Canvas != nullptr;
}
int OffscreenDisplay::Width() const
{
    return Canvas ? Canvas->Width : 0;
}
int OffscreenDisplay::Height() const
{
    return Canvas ? Canvas->Height : 0;
}

std::vector<std::uint8_t> OffscreenDisplay::ReadPixels() const
{
    return Canvas ? ReadPixels(0, Canvas->Height) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> OffscreenDisplay::ReadPixels(int top, int count) const
{
    // Blending rounds an opaque pixel's alpha down a level where a partly
    // transparent one lands on it: the picture is opaque.
    return ReadRows(Canvas.get(), top, count, false);
}

void OffscreenDisplay::ClearTo(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    if (Canvas)
        Canvas->Clear(Colour{red, green, blue, alpha});
}

std::vector<std::uint8_t> OffscreenDisplay::ReadPixelsWithAlpha(int top, int count) const
{
    // Blending over a transparent pixel leaves colour x alpha in it: divide
    // it out, so the picture composites like the frames it was drawn from.
    // Blending rounds an opaque pixel's alpha down a level or so each time a partly transparent one lands on it: near
    // opaque reads as opaque, its colour already the one shown.
    return ReadRows(Canvas.get(), top, count, true);
}

bool OffscreenDisplay::SavePng(const std::filesystem::path& path) const
{
    const std::vector<std::uint8_t> pixels = ReadPixels();
    if (pixels.empty())
        return false;
    return kzm::SavePng(path, Canvas->Width, Canvas->Height, pixels, false);
}

}  // namespace kzm
