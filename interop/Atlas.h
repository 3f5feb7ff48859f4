// The atlas an import writes: every distinct frame once, laid out in the
// grid the engine cuts (left to right, then top to bottom). Frames that one
// picture cannot hold within its bounds are laid out on several pictures,
// one for each tileset of the map (interop/ImportAtlas.h says which frames
// go where).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "interop/TiledMap.h"

namespace kzm::interop {

// The largest atlas in either direction, and in pixels all told: what the
// engine's image loader accepts, so that every atlas written can be shown.
constexpr int kMaxAtlasSide = 32768;
constexpr std::int64_t kMaxAtlasPixels = std::int64_t{1} << 26;
// The most pictures one import writes; the frames of all of them are held
// in memory together (4 x 256 MiB at the bounds above).
constexpr int kMaxAtlases = 4;

class Atlas {
public:
    // maxPixels: the bound on one picture; tests make it small. Frames are
    // held for up to kMaxAtlases pictures of that bound.
    Atlas(int frameWidth, int frameHeight, std::int64_t maxPixels = kMaxAtlasPixels);

    int FrameWidth() const { return Width; }
    int FrameHeight() const { return Height; }
    // The frame's index; a frame equal to one added before gets its index.
    // rgba holds FrameWidth x FrameHeight pixels, top row first. Past the
    // size limit frames are only counted, so that the error can say how
    // large the atlas would have been.
    int Add(std::span<const std::uint8_t> rgba);
    // A frame of its own: never merged with one added before or after, even
    // when their pixels are equal. For a frame whose index means more than
    // its picture (an animated tile's still, which the engine animates by
    // its index).
    int AddOwn(std::span<const std::uint8_t> rgba);
    int FrameCount() const { return Count; }

    struct Layout {
        int Columns = 0, Rows = 0;
        std::int64_t PixelWidth = 0, PixelHeight = 0;
    };
    // The grid for the frames so far (or for a picture of frames frames):
    // near square, within the bounds if it can be. Fits() says whether every
    // frame so far fits one picture.
    Layout Plan() const { return Plan(Count); }
    Layout Plan(std::int64_t frames) const;
    bool Fits() const;
    // The most frames one picture holds within the bounds.
    int PictureCapacity() const;
    // The atlas picture of every frame, RGBA; throws TiledError saying how
    // large it would be when it does not fit.
    std::vector<std::uint8_t> Build(Layout& layout) const;
    // A picture of the frames given, in that order; throws TiledError when
    // they do not fit one, or when the frames are no longer held (past
    // kMaxAtlases pictures' worth).
    std::vector<std::uint8_t> Build(std::span<const int> frames, Layout& layout) const;

private:
    // Appends a frame's pixels, or once past the size limit only counts it.
    int Append(std::span<const std::uint8_t> rgba);
    bool FitsOne(const Layout& layout) const;
    TiledError TooLarge(const Layout& layout, std::int64_t frames) const;

    int Width;
    int Height;
    std::int64_t MaxPixels;
    int Count = 0;
    bool Overflowed = false;
    std::vector<std::uint8_t> Pixels;  // frame after frame, while they fit
    std::unordered_map<std::uint64_t, std::vector<int>> ByHash;
};

}  // namespace kzm::interop
