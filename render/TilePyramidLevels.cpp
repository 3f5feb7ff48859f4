/*
 * Builds the zooms above a pyramid's deepest as its tiles come in. Emit hands each tile to the
 * sink and first averages it into one quarter of its parent, which waits in Begun, keyed by row
 * then column. FinishRowsAbove emits each parent whose two child rows are in, and each parent
 * emitted feeds the zoom above in turn. Once a sink refuses a tile, every later call returns
 * false.
 */
#include "render/TilePyramidLevels.h"

#include <algorithm>
#include <limits>

namespace kzm {

namespace {

constexpr int kHalf = kPyramidTileSide / 2;
constexpr std::size_t kRowBytes = std::size_t{kPyramidTileSide} * 4;

// Writes the 2 x 2 average of child into the quarter (qx, qy) of parent.
void AverageIntoQuarter(const std::uint8_t* child, std::uint8_t* parent, int qx, int qy)
{
    for (int y = 0; y < kHalf; ++y) {
        const std::uint8_t* top = child + 2 * static_cast<std::size_t>(y) * kRowBytes;
        const std::uint8_t* bottom = top + kRowBytes;
        std::uint8_t* out = parent + (static_cast<std::size_t>(qy * kHalf + y) * kPyramidTileSide + qx * kHalf) * 4;
        // Each parent pixel takes two child pixels from each of child rows 2y and 2y + 1, so the
        // child pointers step 8 bytes.
        for (int x = 0; x < kHalf; ++x, top += 8, bottom += 8, out += 4) {
            const unsigned a0 = top[3], a1 = top[7], a2 = bottom[3], a3 = bottom[7];
            // The AND is 255 only when all four alphas are 255, and then weighting would only
            // divide out the same factor.
            if ((a0 & a1 & a2 & a3) == 255) {
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>((top[c] + top[c + 4] + bottom[c] + bottom[c + 4] + 2u) >> 2);
                out[3] = 255;
                continue;
            }
            const unsigned sum = a0 + a1 + a2 + a3;
            const unsigned alpha = (sum + 2) >> 2;
            // Alpha rounds to 0 only when the alphas sum to at most 1; this also keeps the
            // division below from dividing by a sum of 0.
            if (alpha == 0) {
                std::fill(out, out + 4, std::uint8_t{0});
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // With alphas 255, 0, 0, 0: sum 255, alpha 257 >> 2 = 64, colour (510 c + 255) /
                // 510 = c, so the transparent pixels add no colour.
                const unsigned weighted = top[c] * a0 + top[c + 4] * a1 + bottom[c] * a2 + bottom[c + 4] * a3;
                out[c] = static_cast<std::uint8_t>((2 * weighted + sum) / (2 * sum));
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

}  // namespace

int DeepestZoom(std::int64_t width, std::int64_t height)
{
    int zoom = 0;
    const std::int64_t side = std::max(width, height);
    // A side of 300 stops at zoom 1, because 512 covers it; a side of 0 or 256 gives zoom 0.
    while ((std::int64_t{kPyramidTileSide} << zoom) < side)
        ++zoom;
    return zoom;
}

bool IsTransparent(std::span<const std::uint8_t> rgba)
{
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 0)
            return false;
    return true;
}

PyramidLevels::PyramidLevels(int deepestZoom, PyramidTileSink sink)
    : Deepest(std::max(0, deepestZoom)), Sink(std::move(sink)), Begun(static_cast<std::size_t>(Deepest))
{}

bool PyramidLevels::Add(std::int64_t x, std::int64_t y, std::vector<std::uint8_t> rgba)
{
    if (Refused)
        return false;
    const std::int64_t side = std::int64_t{1} << Deepest;
    if (x < 0 || y < 0 || x >= side || y >= side || rgba.size() != kPyramidTileBytes)
        return true;
    return Emit(Deepest, x, y, std::move(rgba));
}

bool PyramidLevels::Emit(int zoom, std::int64_t x, std::int64_t y, std::vector<std::uint8_t> rgba)
{
    // A dropped tile adds nothing to its parent, which matches the zeroed pixels that a new parent
    // starts with.
    if (IsTransparent(rgba))
        return true;
    if (zoom > 0) {
        std::vector<std::uint8_t>& parent = Begun[static_cast<std::size_t>(zoom - 1)][{y / 2, x / 2}];
        if (parent.empty())
            parent.resize(kPyramidTileBytes);
        // This must run before the sink call, which moves rgba away.
        AverageIntoQuarter(rgba.data(), parent.data(), static_cast<int>(x % 2), static_cast<int>(y % 2));
    }
    if (!Sink(PyramidTile{zoom, x, y, std::move(rgba)}))
        Refused = true;
    return !Refused;
}

bool PyramidLevels::FinishRowsAbove(std::int64_t row)
{
    return !Refused && FinishRows(Deepest, row);
}

bool PyramidLevels::Finish()
{
    return FinishRowsAbove(std::numeric_limits<std::int64_t>::max());
}

bool PyramidLevels::FinishRows(int zoom, std::int64_t row)
{
    // Rows of zoom above row are all in: so are the rows above row / 2 of
    // the zoom above, each made of two of them.
    for (; zoom > 0; --zoom, row /= 2) {
        auto& begun = Begun[static_cast<std::size_t>(zoom - 1)];
        // Parent row R is made of child rows 2R and 2R + 1, which are both in when R < row / 2.
        // With row 5, parent rows 0 and 1 finish, and row 2 waits for child row 5.
        while (!begun.empty() && begun.begin()->first.first < row / 2) {
            auto node = begun.extract(begun.begin());
            if (!Emit(zoom - 1, node.key().second, node.key().first, std::move(node.mapped())))
                return false;
        }
    }
    return true;
}

}  // namespace kzm
