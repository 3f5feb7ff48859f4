// The pictures an import draws with: source images decoded once each with
// their transparent colour keyed out, and pieces of them composited as a
// layer shows them (flipped, tinted, faded).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "interop/TiledMap.h"

namespace kzm::interop {

struct Pixels {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// Decoded images by path and transparent colour, each decoded once. Throws
// TiledError naming the picture and who uses it, for one missing, too large
// or undecodable.
class ImageCache {
public:
    // user names what draws with the picture, for messages ("tileset \"a\"").
    const Pixels& Get(const TiledImage& image, const std::string& user);
    // The picture repeated across times side by side and down times one
    // under another, made once (the picture itself for 1 x 1).
    const Pixels& Repeated(const TiledImage& image, const std::string& user, int across, int down);

private:
    // By path, transparent colour (-1 for none), and copies across and down.
    std::map<std::tuple<std::string, std::int64_t, int, int>, Pixels> Cache;
};

// A picture to draw: a rectangle of a source image, flipped, tinted and
// faded as its layer says.
struct PictureKey {
    const Pixels* Source = nullptr;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::uint32_t Flips = 0;  // kFlipHorizontal, kFlipVertical, kFlipDiagonal
    std::uint32_t Tint = 0xFFFFFFFFu;
    int Opacity = 256;  // in 256ths, as the painter applies it
    // An animated tile's still (the import numbers the animated tiles from
    // 0), -1 for any other picture. A still is a picture of its own, whose
    // frames the atlas never shares: the engine finds an animation by its
    // still frame, so nothing else may show that frame.
    int Animation = -1;

    auto Tied() const { return std::tie(Source, Left, Top, Width, Height, Flips, Tint, Opacity, Animation); }
    bool operator<(const PictureKey& other) const { return Tied() < other.Tied(); }
    // The size drawn at scale 1: an anti-diagonal flip swaps the sides.
    int DrawnWidth() const { return (Flips & kFlipDiagonal) ? Height : Width; }
    int DrawnHeight() const { return (Flips & kFlipDiagonal) ? Width : Height; }
};

// The picture's pixels as drawn: DrawnWidth x DrawnHeight.
Pixels Materialize(const PictureKey& key);

// Two 0xAARRGGBB colours multiplied channel by channel, as nested tints combine.
std::uint32_t MultiplyColours(std::uint32_t a, std::uint32_t b);

}  // namespace kzm::interop
