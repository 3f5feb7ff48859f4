#include "image/internal/PaletteFitter.h"

#include <algorithm>
#include <limits>

namespace kzm {

namespace {

constexpr int kMaxEntries = 256;
// Rounds of moving the entries to the mean of the colours nearest them.
constexpr int kRefinements = 3;
constexpr std::uint8_t kOpaqueFrom = 128;
constexpr std::uint32_t kNoColour = 0xFFFFFFFF;  // no RGB colour has a high byte

// A colour's place in a table of 2^16 slots.
std::size_t Slot(std::uint32_t rgb)
{
    return static_cast<std::size_t>((rgb * 2654435761u) >> 16);
}

std::uint32_t Rgb(const std::uint8_t* pixel)
{
    return std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
}

PaletteColour ColourOf(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

int Distance(const PaletteColour& a, double r, double g, double b)
{
    const double dr = a.R - r, dg = a.G - g, db = a.B - b;
    return static_cast<int>(dr * dr + dg * dg + db * db);
}

// A colour seen, as the mean of one box, and how many pixels it stands for.
struct Seen {
    double Channel[3];
    double Count;
};

// A run of the seen colours that one entry will stand for.
struct Cube {
    std::size_t Begin, End;
    double Count;
    // The channel along which its colours spread most, and how far.
    int Widest = 0;
    double Spread = 0;
};

void Measure(Cube& cube, const std::vector<Seen>& seen)
{
    cube.Count = 0;
    double low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (std::size_t i = cube.Begin; i < cube.End; ++i) {
        cube.Count += seen[i].Count;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], seen[i].Channel[c]);
            high[c] = std::max(high[c], seen[i].Channel[c]);
        }
    }
    cube.Spread = -1;
    for (int c = 0; c < 3; ++c)
        if (high[c] - low[c] > cube.Spread) {
            cube.Spread = high[c] - low[c];
            cube.Widest = c;
        }
}

PaletteColour MeanOf(const std::vector<Seen>& seen, std::size_t begin, std::size_t end)
{
    double sum[3] = {0, 0, 0}, count = 0;
    for (std::size_t i = begin; i < end; ++i) {
        for (int c = 0; c < 3; ++c)
            sum[c] += seen[i].Channel[c] * seen[i].Count;
        count += seen[i].Count;
    }
    const auto channel = [&](int c) { return static_cast<std::uint8_t>(std::clamp(sum[c] / count + 0.5, 0.0, 255.0)); };
    return {channel(0), channel(1), channel(2)};
}

// Median cut: the cube of most pixels that can still be split is split
// along its widest channel where half its pixels lie on either side.
std::vector<PaletteColour> MedianCut(std::vector<Seen>& seen, int entries)
{
    std::vector<Cube> cubes{{0, seen.size(), 0}};
    Measure(cubes[0], seen);
    while (static_cast<int>(cubes.size()) < entries) {
        Cube* largest = nullptr;
        for (Cube& cube : cubes)
            if (cube.End - cube.Begin > 1 && cube.Spread > 0 && (!largest || cube.Count > largest->Count))
                largest = &cube;
        if (!largest)
            break;
        Cube& cube = *largest;
        const int c = cube.Widest;
        std::sort(seen.begin() + static_cast<std::ptrdiff_t>(cube.Begin),
                  seen.begin() + static_cast<std::ptrdiff_t>(cube.End),
                  [c](const Seen& a, const Seen& b) { return a.Channel[c] < b.Channel[c]; });
        std::size_t split = cube.Begin + 1;
        double below = seen[cube.Begin].Count;
        while (split + 1 < cube.End && below + seen[split].Count <= cube.Count / 2)
            below += seen[split++].Count;
        Cube upper{split, cube.End, 0};
        cube.End = split;
        Measure(cube, seen);
        Measure(upper, seen);
        cubes.push_back(upper);
    }
    std::vector<PaletteColour> colours;
    colours.reserve(cubes.size());
    for (const Cube& cube : cubes)
        colours.push_back(MeanOf(seen, cube.Begin, cube.End));
    return colours;
}

// Moves each entry to the mean of the seen colours nearest it.
void Refine(std::vector<PaletteColour>& colours, const std::vector<Seen>& seen)
{
    for (int round = 0; round < kRefinements; ++round) {
        std::vector<Seen> sums(colours.size(), Seen{{0, 0, 0}, 0});
        for (const Seen& s : seen) {
            std::size_t nearest = 0;
            int best = std::numeric_limits<int>::max();
            for (std::size_t i = 0; i < colours.size(); ++i)
                if (const int d = Distance(colours[i], s.Channel[0], s.Channel[1], s.Channel[2]); d < best) {
                    best = d;
                    nearest = i;
                }
            for (int c = 0; c < 3; ++c)
                sums[nearest].Channel[c] += s.Channel[c] * s.Count;
            sums[nearest].Count += s.Count;
        }
        for (std::size_t i = 0; i < colours.size(); ++i)
            if (sums[i].Count > 0) {
                for (double& channel : sums[i].Channel)
                    channel /= sums[i].Count;
                sums[i].Count = 1;
                colours[i] = MeanOf(sums, i, i + 1);
            }
    }
}

}  // namespace

void PaletteFitter::AddExact(std::uint32_t rgb)
{
    std::size_t slot = Slot(rgb) % kExactSlots;
    while (Exact[slot] != rgb) {
        if (Exact[slot] == kNoColour) {
            Exact[slot] = rgb;
            TooManyForExact = ++ExactCount > kMaxEntries;
            return;
        }
        slot = (slot + 1) % kExactSlots;
    }
}

void PaletteFitter::Add(std::span<const std::uint8_t> rgba)
{
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::uint8_t* pixel = &rgba[i];
        if (pixel[3] < kOpaqueFrom) {
            AnyTransparent = true;
            continue;
        }
        Box& box = Boxes[(std::size_t{pixel[0]} >> 3) << 10 | (std::size_t{pixel[1]} >> 3) << 5 | pixel[2] >> 3];
        ++box.Count;
        box.R += pixel[0];
        box.G += pixel[1];
        box.B += pixel[2];
        if (!TooManyForExact)
            AddExact(Rgb(pixel));
    }
}

PaletteFitter::Palette PaletteFitter::Fit() const
{
    Palette palette;
    const int entries = AnyTransparent ? kMaxEntries - 1 : kMaxEntries;
    if (!TooManyForExact && ExactCount <= entries) {
        std::vector<std::uint32_t> colours;
        for (std::uint32_t rgb : Exact)
            if (rgb != kNoColour)
                colours.push_back(rgb);
        std::sort(colours.begin(), colours.end());
        for (std::uint32_t rgb : colours)
            palette.Colours.push_back(ColourOf(rgb));
    } else {
        std::vector<Seen> seen;
        for (const Box& box : Boxes)
            if (box.Count > 0) {
                const auto count = static_cast<double>(box.Count);
                seen.push_back({{static_cast<double>(box.R) / count, static_cast<double>(box.G) / count,
                                 static_cast<double>(box.B) / count},
                                count});
            }
        palette.Colours = MedianCut(seen, entries);
        Refine(palette.Colours, seen);
    }
    if (AnyTransparent || palette.Colours.empty()) {
        palette.Transparent = AnyTransparent ? static_cast<int>(palette.Colours.size()) : -1;
        palette.Colours.push_back({});
    }
    return palette;
}

PaletteMapper::PaletteMapper(const PaletteFitter::Palette& palette)
    : Entries(palette), CachedColour(kCacheSlots, kNoColour), CachedEntry(kCacheSlots)
{}

std::uint8_t PaletteMapper::Nearest(std::uint32_t rgb) const
{
    const PaletteColour colour = ColourOf(rgb);
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < static_cast<int>(Entries.Colours.size()); ++i) {
        if (i == Entries.Transparent)
            continue;
        if (const int d = Distance(Entries.Colours[static_cast<std::size_t>(i)], colour.R, colour.G, colour.B);
            d < best) {
            best = d;
            nearest = i;
        }
    }
    return static_cast<std::uint8_t>(nearest);
}

void PaletteMapper::Map(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> indices)
{
    for (std::size_t i = 0; i < indices.size() && 4 * i + 3 < rgba.size(); ++i) {
        const std::uint8_t* pixel = &rgba[4 * i];
        if (pixel[3] < kOpaqueFrom && Entries.Transparent >= 0) {
            indices[i] = static_cast<std::uint8_t>(Entries.Transparent);
            continue;
        }
        const std::uint32_t rgb = Rgb(pixel);
        const std::size_t slot = Slot(rgb);
        if (CachedColour[slot] != rgb) {
            CachedColour[slot] = rgb;
            CachedEntry[slot] = Nearest(rgb);
        }
        indices[i] = CachedEntry[slot];
    }
}

}  // namespace kzm
