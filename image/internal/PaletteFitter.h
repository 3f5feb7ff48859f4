// Inside image/ only: one palette of at most 256 entries fitted to every
// pixel of a set of pictures, and each colour mapped to its nearest entry,
// for GIF.
//
// Pixels of alpha below 128 count as transparent and get one entry of their
// own; the others count by their red, green and blue. When no more colours
// are seen than the palette holds, it holds exactly those colours, so a
// picture of few colours loses nothing. Otherwise the colours are counted in
// boxes of 5 bits a channel, which are split by median cut (the box of most
// pixels along its widest channel) and the entries moved to the mean of the
// colours nearest them, a few times over.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kzm {

struct PaletteColour {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const PaletteColour&) const = default;
};

class PaletteFitter {
public:
    // Counts the pixels of rgba (4 bytes each).
    void Add(std::span<const std::uint8_t> rgba);
    // The palette: the colours, and the transparent entry last when any
    // pixel was transparent. At least one entry.
    struct Palette {
        std::vector<PaletteColour> Colours;
        int Transparent = -1;  // the transparent entry; -1 when there is none
    };
    Palette Fit() const;

private:
    void AddExact(std::uint32_t rgb);
    static constexpr int kBoxBits = 5;
    static constexpr std::size_t kBoxes = std::size_t{1} << (3 * kBoxBits);
    struct Box {
        std::uint64_t Count = 0;
        std::uint64_t R = 0, G = 0, B = 0;  // sums
    };
    std::vector<Box> Boxes = std::vector<Box>(kBoxes);
    // The exact colours while there are at most 256 of them, in an open
    // hash table kept at most a quarter full.
    static constexpr std::size_t kExactSlots = 1024;
    std::vector<std::uint32_t> Exact = std::vector<std::uint32_t>(kExactSlots, 0xFFFFFFFF);
    int ExactCount = 0;
    bool TooManyForExact = false;
    bool AnyTransparent = false;
};

// Maps colours onto a palette, each pixel to its nearest entry (by squared
// distance in red, green and blue), remembering recent answers.
class PaletteMapper {
public:
    explicit PaletteMapper(const PaletteFitter::Palette& palette);
    // Each pixel of rgba (4 bytes each) as an entry of the palette.
    void Map(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices);

private:
    std::uint8_t Nearest(std::uint32_t rgb) const;
    PaletteFitter::Palette Entries;
    // Direct-mapped: a colour's slot holds the last colour there and its entry.
    static constexpr std::size_t kCacheSlots = std::size_t{1} << 16;
    std::vector<std::uint32_t> CachedColour;  // kNoColour when the slot is empty
    std::vector<std::uint8_t> CachedEntry;
};

}  // namespace kzm
