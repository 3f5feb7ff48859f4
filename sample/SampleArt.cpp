/*
 * Paints a sample tileset in code, with no image files. Each one-cell frame has a painter in
 * kFramePainters that draws it on a fresh S x S canvas, and DrawSampleTileset copies that canvas
 * into its grid cell. The two houses and the tower are painted on larger canvases and cut into
 * cells afterwards, overwriting those cells. Every random-looking detail comes from HashRange
 * keyed by pixel or index and a seed, so each run gives the same tileset. Decorations and objects
 * paint only their own shapes and leave the rest of the cell black, which stands for transparent.
 */
#include "sample/SampleArt.h"

#include <cmath>
#include <numbers>

namespace kzm::tool {

namespace {

// The painters mix S with literal coordinates laid out for a 32-pixel frame, such as the
// full-width fence rails and the 8-pixel cobble and plank rows.
constexpr int S = kSampleFrameSize;

// Palette. No colour here is pure black: that one means "transparent".
constexpr Rgb kGrass{86, 150, 62};
constexpr Rgb kGrassDark{62, 118, 50};
constexpr Rgb kGrassLight{124, 184, 78};
constexpr Rgb kForest{48, 94, 44};
constexpr Rgb kSand{226, 204, 146};
constexpr Rgb kWetSand{196, 170, 116};
constexpr Rgb kBank{206, 184, 124};
constexpr Rgb kWater{52, 112, 196};
constexpr Rgb kWaterLight{112, 170, 232};
constexpr Rgb kFoam{222, 238, 250};
constexpr Rgb kStone{150, 146, 138};
constexpr Rgb kStoneDark{96, 92, 86};
constexpr Rgb kStoneLight{196, 192, 182};
constexpr Rgb kWood{158, 110, 64};
constexpr Rgb kWoodDark{104, 68, 38};
constexpr Rgb kWoodLight{196, 146, 92};
constexpr Rgb kSoil{128, 88, 54};
constexpr Rgb kLeaf{58, 132, 56};
constexpr Rgb kLeafDark{36, 92, 40};
constexpr Rgb kLeafLight{112, 180, 80};
// The darkest colour in the palette, kept just off pure black so outlines are drawn rather than
// seen through.
constexpr Rgb kOutline{34, 30, 28};
constexpr Rgb kRed{204, 52, 48};
constexpr Rgb kYellow{246, 214, 64};
constexpr Rgb kWhite{244, 242, 236};
constexpr Rgb kPink{240, 160, 196};

// Per-pixel jitter of +-amount around a colour; seed keeps frames apart.
Rgb Jitter(Rgb colour, int amount, int x, int y, int seed)
{
    // If HashRange yields 0 to n - 1, this gives an offset from -amount to +amount. With amount 8
    // there are 17 values, -8 to 8. The same x, y and seed give the same shade every time, so
    // frames come out the same on each run.
    return Shade(colour, HashRange(2 * amount + 1, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(seed)) -
                             amount);
}

// Fills every pixel of the frame. Ground painters use it as a base layer, then overwrite pixels
// with detail.
void Texture(Canvas& c, Rgb colour, int amount, int seed)
{
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            c.Set(x, y, Jitter(colour, amount, x, y, seed));
}

// ---- Ground -------------------------------------------------------------

void Grass(Canvas& c, int variant)
{
    // Seeds 10 to 12 keep the grain of the three variants apart. Shore repeats variant 0's grain
    // (seed 10, amount 8) on its grass, so a bank's land matches Grass0 under the blades.
    Texture(c, kGrass, 8, 10 + variant);
    // Blades: short vertical strokes, darker below, lighter at the tip.
    const int blades = variant == 1 ? 26 : 14;
    for (int i = 0; i < blades; ++i) {
        const int x = HashRange(S, i, variant, 1);
        // y runs from 2 to S - 3, so the darker pixel below at y + 1 stays inside the frame.
        const int y = 2 + HashRange(S - 4, i, variant, 2);
        c.Set(x, y + 1, kGrassDark);
        c.Set(x, y, variant == 1 ? kGrassLight : Shade(kGrass, 18));
    }
    if (variant == 2) {
        // Variant 2 adds seven flower dots kept one pixel in from the edge. Indexes 0, 3 and 6 are
        // yellow and the rest white.
        for (int i = 0; i < 7; ++i) {
            const int x = 1 + HashRange(S - 2, i, 7, 3);
            const int y = 1 + HashRange(S - 2, i, 7, 4);
            c.Set(x, y, i % 3 == 0 ? kYellow : kWhite);
        }
    }
}

void ForestFloor(Canvas& c)
{
    Texture(c, kForest, 7, 20);
    for (int i = 0; i < 18; ++i) {
        const int x = HashRange(S, i, 21);
        const int y = HashRange(S, i, 22);
        // Two-pixel flecks that alternate between brown and green, the right pixel a little
        // darker.
        const Rgb leaf = i % 2 ? Rgb{112, 86, 44} : Rgb{80, 120, 48};
        c.Set(x, y, leaf);
        c.Set(x + 1, y, Shade(leaf, -16));
    }
}

void Sand(Canvas& c)
{
    Texture(c, kSand, 6, 30);
    // Twenty darker grains on the sand base. Seed 30 and amount 6 match the sand that Shore paints
    // on beach frames.
    for (int i = 0; i < 20; ++i)
        c.Set(HashRange(S, i, 31), HashRange(S, i, 32), Shade(kSand, -34));
}

Rgb WaterPixel(int x, int y, int variant)
{
    // Gentle bands that repeat every 32 pixels, so water tiles join seamlessly.
    const float wave =
        std::sin((x + 2.0f * std::sin(y * std::numbers::pi_v<float> / 8)) * std::numbers::pi_v<float> / 16) *
        std::sin(y * std::numbers::pi_v<float> / 16);
    // The wave from -1 to 1 becomes a shade from -8 to 8, truncated toward zero. Then comes a
    // small jitter seeded per variant. Shore calls this with variant 0, so its water matches Water
    // frame 0's base.
    return Jitter(Shade(kWater, static_cast<int>(wave * 8)), 3, x, y, 40 + variant);
}

void Water(Canvas& c, int variant)
{
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            c.Set(x, y, WaterPixel(x, y, variant));
    // Short wave crests, kept inside the frame so neighbours never cut them.
    for (int i = 0; i < 5; ++i) {
        // x runs from 2 to S - 9 and length from 3 to 6. For S = 32 the crest ends by x = 28 at
        // the latest, inside the frame.
        const int x = 2 + HashRange(S - 10, i, variant, 41);
        const int y = 2 + HashRange(S - 4, i, variant, 42);
        const int length = 3 + HashRange(4, i, variant, 43);
        c.FillRect(x, y, length, 1, kWaterLight);
        // The trough under each crest starts one pixel right, one row down, and is two pixels
        // shorter.
        c.FillRect(x + 1, y + 1, length - 2, 1, Shade(kWater, -14));
    }
    if (variant == 1) {
        for (int i = 0; i < 4; ++i) {
            // x stays between 2 and S - 3, so the light pixels at x - 1 and x + 1 fall within the
            // frame.
            const int x = 2 + HashRange(S - 4, i, 44);
            const int y = 2 + HashRange(S - 4, i, 45);
            c.Set(x, y, kFoam);
            c.Set(x + 1, y, kWaterLight);
            c.Set(x - 1, y, kWaterLight);
        }
    }
}

// Cobbles in staggered rows of 8: the pattern repeats every 32 pixels.
void Path(Canvas& c)
{
    // A darker base shows through as mortar between the cobbles and at their clipped corners.
    Texture(c, Shade(kStoneDark, 10), 5, 50);
    for (int row = 0; row < 4; ++row) {
        // Odd rows shift 4 pixels. col starts at -1 so a cobble can start left of the frame and
        // wrap onto its right side.
        const int offset = row % 2 ? 4 : 0;
        for (int col = -1; col < 4; ++col) {
            const int x = col * 8 + offset;
            // Hashing (col + 4) % 4 gives col -1 the same tone as col 3. A cobble that wraps
            // across the frame edge therefore keeps one tone on both sides. The tone ranges from
            // -15 to +15.
            const Rgb stone = Shade(kStone, HashRange(31, row, (col + 4) % 4, 51) - 15);
            for (int y = row * 8 + 1; y < row * 8 + 7; ++y) {
                for (int i = x + 1; i < x + 7; ++i) {
                    // Skipping the four corner pixels rounds each 6 x 6 cobble.
                    const bool corner = (i == x + 1 || i == x + 6) && (y == row * 8 + 1 || y == row * 8 + 6);
                    if (corner)
                        continue;
                    // Top and left edges are lighter and bottom and right edges darker, lighting
                    // the cobble from the top left. A pixel on both a light and a dark edge counts
                    // as light, because that test comes first.
                    const int edge = (y == row * 8 + 1 || i == x + 1) ? 18 : (y == row * 8 + 6 || i == x + 6) ? -18 : 0;
                    // Wrapping with (i + S) % S folds x from -7 to 34 back into the frame, so the
                    // pattern tiles without a seam.
                    c.Set((i + S) % S, y, Jitter(Shade(stone, edge), 4, i, y, 52));
                }
            }
        }
    }
}

void Plaza(Canvas& c)
{
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            // Slabs are 16 pixels square, 2 x 2 per 32-pixel frame. Each slab's tone is hashed
            // from its slab coordinates and ranges from -10 to +10.
            const int tx = x / 16;
            const int ty = y / 16;
            const Rgb slab = Shade(Rgb{190, 178, 156}, HashRange(21, tx, ty, 60) - 10);
            const int lx = x % 16;
            const int ly = y % 16;
            Rgb colour = slab;
            // Mortar is tested first, so a pixel in row 0 and column 15 of a slab is mortar, not
            // shadow.
            if (lx == 0 || ly == 0)
                colour = Rgb{132, 122, 104};
            else if (lx == 1 || ly == 1)
                colour = Shade(slab, 14);
            else if (lx == 15 || ly == 15)
                colour = Shade(slab, -16);
            c.Set(x, y, Jitter(colour, 4, x, y, 61));
        }
    }
}

void Field(Canvas& c)
{
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            const int phase = y % 8;
            // Furrows repeat every 8 rows: rows 0 and 1 dark, rows 2 and 3 light, rows 4 to 7
            // plain soil.
            const Rgb colour = phase < 2 ? Shade(kSoil, -26) : phase < 4 ? Shade(kSoil, 14) : kSoil;
            c.Set(x, y, Jitter(colour, 6, x, y, 70));
        }
    }
}

void Planks(Canvas& c)
{
    for (int y = 0; y < S; ++y) {
        const int board = y / 8;
        // Boards are 8 rows tall. Each board's tone is hashed from its index and ranges from -12
        // to +12.
        const Rgb base = Shade(kWood, HashRange(25, board, 80) - 12);
        for (int x = 0; x < S; ++x) {
            Rgb colour = base;
            if (y % 8 == 7)
                colour = kWoodDark;
            else if (y % 8 == 0)
                colour = Shade(base, 20);
            else if (HashRange(9, y, 81) == 0)
                colour = Shade(base, -14);  // grain runs along the board
            // board ends, staggered
            if ((x + board * 11) % 32 == 0 && y % 8 != 7)
                colour = kWoodDark;
            c.Set(x, y, Jitter(colour, 4, x, y, 82));
        }
        if (y % 8 == 3) {
            // Two nails on row 3 of each board. Their columns move 11 pixels per board, wrapped by
            // S.
            c.Set((board * 11 + 2) % S, y, kStoneDark);
            c.Set((board * 11 + 29) % S, y, kStoneDark);
        }
    }
}

void Meadow(Canvas& c)
{
    // Starts from Grass variant 0, so the meadow has the grass grain and blades under its flowers.
    Grass(c, 0);
    const Rgb colours[] = {kRed, kYellow, kWhite, kPink, Rgb{160, 120, 220}};
    for (int i = 0; i < 12; ++i) {
        const int x = 2 + HashRange(S - 4, i, 90);
        const int y = 2 + HashRange(S - 4, i, 91);
        // Each flower takes one of five petal colours, the fifth a purple.
        const Rgb petal = colours[HashRange(5, i, 92)];
        c.Set(x, y, Shade(petal, -20));
        c.Set(x - 1, y, petal);
        c.Set(x + 1, y, petal);
        c.Set(x, y - 1, petal);
        // A grass-coloured pixel under the flower stands in for its stem.
        c.Set(x, y + 1, kGrassDark);
    }
}

// ---- Shores -------------------------------------------------------------

enum class ShoreShape { North, West, Outer, Inner };

// Signed distance into the water, in pixels, at a pixel centre. The line
// meets every frame edge 12 pixels from the land side, so any two shore
// frames (mirrored or not) join where the map puts them side by side.
float ShoreDepth(ShoreShape shape, float x, float y)
{
    // North: at x = 0 and x = S the sine is 0, so water starts at y = 12, with the line waving 1.5
    // pixels either way between. Outer: water lies within 20 of the corner (S, S); on the edge x =
    // S that means y above S - 20, which is 12. Inner: land lies within 12 of (0, 0).
    const float pi = std::numbers::pi_v<float>;
    switch (shape) {
    case ShoreShape::North:
        return y - 12 - 1.5f * std::sin(2 * pi * x / S);
    case ShoreShape::West:
        return x - 12 - 1.5f * std::sin(2 * pi * y / S);
    case ShoreShape::Outer:
        return 20 - std::hypot(S - x, S - y);
    case ShoreShape::Inner:
        return std::hypot(x, y) - 12;
    }
    // Reached only for a value outside the four shapes, since each case returns.
    return 0;
}

void Shore(Canvas& c, ShoreShape shape, bool beach)
{
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            // Depth is taken at the pixel centre, so the curves fall symmetrically across pixels.
            const float d = ShoreDepth(shape, x + 0.5f, y + 0.5f);
            Rgb colour;
            if (d >= 0) {
                colour = WaterPixel(x, y, 0);
                // The water's first 1.5 pixels are a rim: foam on a beach, light water on a bank.
                // The next 3.5 pixels blend toward plain water, with the Mix factor going from 0
                // at d = 1.5 to 1 at d = 5.
                if (d < 1.5f)
                    colour = beach ? kFoam : kWaterLight;
                else if (d < 5)
                    colour = Mix(kWaterLight, colour, (d - 1.5f) / 3.5f);
            } else if (d >= -4) {
                // A 4-pixel strip of wet sand or bank lies just inland of the water line.
                colour = Jitter(beach ? kWetSand : kBank, 6, x, y, 100);
            } else if (beach) {
                // Same amount and seed as Sand, so beach land matches the sand frame pixel for
                // pixel, apart from its grains.
                colour = Jitter(kSand, 6, x, y, 30);
            } else {
                colour = Jitter(kGrass, 8, x, y, 10);
                // From 4 to 6 pixels inland the grass is darkened, a 2-pixel lip along the bank.
                if (d > -6)
                    colour = Shade(colour, -10);  // the bank's lip
            }
            c.Set(x, y, colour);
        }
    }
}

// ---- Decorations (on transparent black) ----------------------------------

void Flower(Canvas& c, int x, int y, Rgb petal)
{
    c.Set(x, y + 1, kLeafDark);
    c.Set(x, y + 2, kLeafDark);
    c.Set(x + 1, y + 2, kLeaf);
    c.Set(x - 1, y, petal);
    c.Set(x + 1, y, petal);
    c.Set(x, y - 1, petal);
    c.Set(x, y + 1, petal);
    // Compares only the red channel. A petal with kYellow's red value gets an orange centre, so
    // yellow flowers still show a centre.
    c.Set(x, y, kYellow.R == petal.R ? Rgb{200, 110, 30} : kYellow);
}

void Flowers(Canvas& c, Rgb petal, int seed)
{
    // Centres run from 4 to S - 5 across and from 4 to S - 6 down, so petals and stem pixels stay
    // inside the frame.
    for (int i = 0; i < 6; ++i)
        Flower(c, 4 + HashRange(S - 8, i, seed), 4 + HashRange(S - 9, i, seed + 1), petal);
}

void Rock(Canvas& c)
{
    // Shapes are painted largest first and each covers part of the last. The outline shows only
    // where the stone body, one pixel smaller and half a pixel higher, leaves it.
    c.FillEllipse(16, 19, 11, 8, kOutline);
    c.FillEllipse(16, 18.5f, 10, 7, kStone);
    c.FillEllipse(14, 16, 6, 4, kStoneLight);
    c.FillEllipse(19, 22, 6, 3, kStoneDark);
    c.Line(18, 13, 21, 18, kStoneDark);
}

void Bush(Canvas& c)
{
    // Every blob's dark outline goes down before any leaf fill. Otherwise a later blob's outline
    // would cut across an earlier blob's leaves.
    const float blobs[][3] = {{10, 18, 7}, {22, 18, 7}, {16, 13, 8}, {16, 20, 8}};
    for (auto& b : blobs)
        c.FillEllipse(b[0], b[1], b[2] + 1, b[2] + 1, kLeafDark);
    for (auto& b : blobs)
        c.FillEllipse(b[0], b[1] - 0.5f, b[2], b[2] - 0.5f, kLeaf);
    c.FillEllipse(13, 11, 4, 3, kLeafLight);
    c.FillEllipse(22, 15, 2.5f, 2, kLeafLight);
    // Five berries scattered over x 8 to 23 and y 12 to 23.
    for (int i = 0; i < 5; ++i)
        c.Set(8 + HashRange(16, i, 110), 12 + HashRange(12, i, 111), kRed);
}

void Mushrooms(Canvas& c)
{
    const int spots[][2] = {{11, 20}, {21, 23}, {17, 14}};
    for (auto& s : spots) {
        // Stem first, then the caps over its top: a dark cap, then a slightly smaller red one half
        // a pixel higher, then three white spots.
        c.FillRect(s[0] - 1, s[1], 3, 5, kWhite);
        c.FillEllipse(s[0] + 0.5f, s[1], 5, 3.5f, Shade(kRed, -30));
        c.FillEllipse(s[0] + 0.5f, s[1] - 0.5f, 4.5f, 3, kRed);
        c.Set(s[0] - 2, s[1] - 1, kWhite);
        c.Set(s[0] + 2, s[1] - 2, kWhite);
        c.Set(s[0] + 1, s[1] + 1, kWhite);
    }
}

void LilyPad(Canvas& c)
{
    c.FillEllipse(12, 13, 8, 6, Shade(kLeaf, -10));
    c.FillEllipse(12, 12.5f, 7, 5, kLeaf);
    for (int i = 0; i < 5; ++i)
        c.Clear(12 + i, 13 - i / 2);  // the notch
    c.FillEllipse(23, 23, 5, 4, kLeaf);
    c.FillEllipse(12, 12, 2, 2, kPink);
    c.Set(12, 12, kWhite);
}

void Reeds(Canvas& c)
{
    for (int i = 0; i < 7; ++i) {
        // Stems are about 4 pixels apart with 0 to 2 pixels of jitter. Tops range from y 6 to 15,
        // and the lean alternates right and left.
        const int x = 4 + i * 4 + HashRange(3, i, 120);
        const int top = 6 + HashRange(10, i, 121);
        c.Line(x, 31, x + (i % 2 ? 1 : -1), top, Shade(kLeaf, 10));
        // Even stems get a 2 x 5 cattail head just left of their top.
        if (i % 2 == 0)
            c.FillRect(x - 2, top + 1, 2, 5, kWoodDark);
    }
}

void Fence(Canvas& c)
{
    // Rails span the full 32-pixel width, so fence frames placed side by side join into one fence.
    c.FillRect(0, 12, 32, 3, kWood);
    c.FillRect(0, 12, 32, 1, kWoodLight);
    c.FillRect(0, 21, 32, 3, kWood);
    c.FillRect(0, 23, 32, 1, kWoodDark);
    for (int post : {4, 24}) {
        c.FillRect(post, 8, 4, 20, kWoodDark);
        c.FillRect(post + 1, 8, 2, 19, kWood);
        c.Set(post + 1, 8, kWoodLight);
    }
}

void TallGrass(Canvas& c)
{
    for (int i = 0; i < 12; ++i) {
        const int x = 3 + HashRange(26, i, 130);
        const int height = 8 + HashRange(10, i, 131);
        // Each blade rises 8 to 17 pixels from y = 28 and leans from -2 to +2.
        const int lean = HashRange(5, i, 132) - 2;
        c.Line(x, 28, x + lean, 28 - height, i % 3 ? kGrassLight : kLeaf);
    }
}

void Pebbles(Canvas& c)
{
    for (int i = 0; i < 7; ++i) {
        const float x = 5 + HashRange(22, i, 140);
        const float y = 5 + HashRange(22, i, 141);
        // Radius is 1.5, 2 or 2.5. A smaller light ellipse, offset up and to the left, highlights
        // each pebble.
        const float r = 1.5f + HashRange(3, i, 142) * 0.5f;
        c.FillEllipse(x, y, r + 0.5f, r, kStoneDark);
        c.FillEllipse(x - 0.5f, y - 0.5f, r - 0.5f, r - 0.5f, kStoneLight);
    }
}

void Stump(Canvas& c)
{
    // The trunk, then rings on the cut top from dark to light to plain wood, then two roots at the
    // foot.
    c.FillRect(9, 16, 14, 10, kWoodDark);
    c.FillRect(10, 16, 12, 9, kWood);
    c.FillEllipse(16, 16, 7, 4, kWoodDark);
    c.FillEllipse(16, 16, 6, 3, kWoodLight);
    c.FillEllipse(16, 16, 3, 1.5f, kWood);
    c.FillRect(6, 25, 5, 2, kWoodDark);
    c.FillRect(21, 25, 5, 2, kWoodDark);
}

void Shell(Canvas& c)
{
    // A starfish and a shell for the beach.
    const Rgb star{236, 130, 70};
    for (int i = 0; i < 5; ++i) {
        // Arms start at -pi/2, straight up since y grows downward, and step 72 degrees. For i = 0
        // the arm ends at (10, 6).
        const float angle = -std::numbers::pi_v<float> / 2 + i * 2 * std::numbers::pi_v<float> / 5;
        c.Line(10, 12, 10 + static_cast<int>(std::lround(6 * std::cos(angle))),
               12 + static_cast<int>(std::lround(6 * std::sin(angle))), star);
    }
    c.FillEllipse(10.5f, 12.5f, 2, 2, star);
    c.FillEllipse(22, 22, 5, 4, Rgb{240, 224, 214});
    // Five ribs fan from (22, 26) to x 18 to 26 at y 19.
    for (int i = -2; i <= 2; ++i)
        c.Line(22, 26, 22 + 2 * i, 19, Rgb{210, 180, 170});
}

// ---- Objects ---------------------------------------------------------------

void Well(Canvas& c)
{
    c.FillEllipse(16, 22, 12, 8, kStoneDark);
    c.FillEllipse(16, 21, 11, 7, kStone);
    c.FillEllipse(16, 20, 7, 4, Rgb{30, 52, 90});
    // Six short marks along the rim, at x 5, 9, 13, 17, 21 and 25.
    for (int i = 0; i < 6; ++i)
        c.Line(5 + i * 4, 25, 5 + i * 4, 27, kStoneDark);
    c.FillRect(4, 4, 2, 18, kWoodDark);
    c.FillRect(26, 4, 2, 18, kWoodDark);
    c.FillRect(2, 2, 28, 4, kRed);
    // A darker strip along the roof's lower edge.
    c.FillRect(2, 5, 28, 1, Shade(kRed, -50));
    c.Line(16, 6, 16, 17, Rgb{200, 190, 160});
    c.FillRect(14, 15, 4, 3, kWood);
}

void Barrels(Canvas& c)
{
    for (int bx : {7, 18}) {
        c.FillRect(bx, 12, 11, 16, kWoodDark);
        c.FillRect(bx + 1, 12, 9, 15, kWood);
        c.FillRect(bx + 1, 15, 9, 1, kStoneDark);
        c.FillRect(bx + 1, 23, 9, 1, kStoneDark);
        c.FillEllipse(bx + 5.5f, 12, 5.5f, 2, kWoodLight);
        c.FillRect(bx + 2, 13, 1, 13, kWoodLight);
    }
}

void SignPost(Canvas& c)
{
    c.FillRect(15, 12, 3, 18, kWoodDark);
    c.FillRect(5, 5, 22, 10, kWoodDark);
    c.FillRect(6, 6, 20, 8, kWoodLight);
    c.FillRect(9, 8, 10, 1, kWoodDark);
    c.FillRect(9, 11, 14, 1, kWoodDark);
}

void Lamp(Canvas& c)
{
    c.FillRect(15, 10, 3, 20, kOutline);
    c.FillRect(12, 28, 9, 3, kOutline);
    c.FillRect(11, 2, 11, 10, kOutline);
    c.FillRect(13, 4, 7, 6, Rgb{255, 226, 120});
    c.FillRect(15, 5, 3, 3, Rgb{255, 250, 210});
    c.FillRect(10, 1, 13, 2, Rgb{70, 64, 60});
}

void Boat(Canvas& c)
{
    // A rowing boat seen from above, bow to the right.
    for (int x = 2; x < 30; ++x) {
        // t runs from 0 at x = 2 to 1 at x = 29. The fourth power gives a flat-sided oval, and
        // past t = 0.7 the width tapers to 0.4 of its size at the bow. At x = 16, t is about 0.52,
        // half is about 7.5, and the column fills rows 9 to 23.
        const float t = (x - 2) / 27.0f;
        const float half = 7.5f * std::sqrt(std::max(0.0f, 1 - std::pow(2 * t - 1, 4.0f))) *
                           (t > 0.7f ? (1 - t) / 0.3f * 0.6f + 0.4f : 1);
        const int top = 16 - static_cast<int>(half);
        const int bottom = 16 + static_cast<int>(half);
        for (int y = top; y <= bottom; ++y) {
            // At x = 2, t is 0 and half is 0, so the stern is a single rim pixel at y = 16.
            const bool rim = y == top || y == bottom || x == 2;
            c.Set(x, y, rim ? kWoodDark : (y == top + 1 || y == bottom - 1) ? kWood : kWoodLight);
        }
    }
    c.FillRect(10, 10, 2, 13, kWood);
    c.FillRect(19, 10, 2, 13, kWood);
    c.Line(13, 4, 17, 28, kWoodDark);
}

void Haystack(Canvas& c)
{
    c.FillEllipse(16, 20, 13, 10, Rgb{176, 140, 46});
    c.FillEllipse(16, 19, 12, 9, Rgb{226, 190, 80});
    for (int i = 0; i < 14; ++i) {
        // Fourteen short straws laid across the stack's face.
        const int x = 6 + HashRange(20, i, 150);
        const int y = 12 + HashRange(12, i, 151);
        c.Line(x, y, x + 2, y + 1, Rgb{246, 220, 120});
    }
}

void Bench(Canvas& c)
{
    c.FillRect(3, 12, 26, 4, kWood);
    c.FillRect(3, 12, 26, 1, kWoodLight);
    c.FillRect(3, 18, 26, 4, kWood);
    c.FillRect(3, 21, 26, 1, kWoodDark);
    // Legs at x 5 and 25 run from under the back rail down past the seat.
    for (int x : {5, 25}) {
        c.FillRect(x, 16, 2, 12, kWoodDark);
    }
}

void Crops(Canvas& c)
{
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // A 4 x 4 grid of plants 8 pixels apart, starting at (4, 5).
            const int x = 4 + col * 8;
            const int y = 5 + row * 8;
            c.FillEllipse(x, y, 3, 2.5f, kLeaf);
            c.Set(x - 1, y - 1, kLeafLight);
            // Roughly one plant in five, chosen by hash, gets an orange fruit.
            if (HashRange(5, row, col, 160) == 0)
                c.FillEllipse(x + 1, y + 1, 2, 1.5f, Rgb{236, 132, 40});
        }
    }
}

// ---- Trees ---------------------------------------------------------------

void Crown(Canvas& c, Rgb leaf, Rgb dark, Rgb light, int seed)
{
    // Three passes over the same blobs: an outer dark ring, the dark body, then leaves shifted up
    // and to the left. The dark shows below and to the right of each blob as shade.
    const float blobs[][3] = {{16, 12, 10}, {9, 15, 6}, {23, 15, 6}, {16, 18, 8}, {12, 8, 5}, {20, 8, 5}};
    for (auto& b : blobs)
        c.FillEllipse(b[0], b[1], b[2] + 1, b[2] + 1, Shade(dark, -20));
    for (auto& b : blobs)
        c.FillEllipse(b[0], b[1], b[2], b[2], dark);
    for (auto& b : blobs)
        c.FillEllipse(b[0] - 1, b[1] - 1.5f, b[2] - 1.5f, b[2] - 2, leaf);
    c.FillEllipse(12, 8, 3, 2.5f, light);
    c.FillEllipse(20, 11, 2.5f, 2, light);
    // Ten light specks over x 6 to 25 and y 4 to 21. The seed makes them differ between trees.
    for (int i = 0; i < 10; ++i)
        c.Set(6 + HashRange(20, i, seed), 4 + HashRange(18, i, seed + 1), light);
}

void Oak(Canvas& c)
{
    c.FillRect(13, 20, 6, 11, kWoodDark);
    c.FillRect(14, 20, 3, 10, kWood);
    // Seed 170 against Blossom's 180, so the two trees' specks fall differently.
    Crown(c, kLeaf, kLeafDark, kLeafLight, 170);
}

void Blossom(Canvas& c)
{
    c.FillRect(13, 20, 6, 11, kWoodDark);
    c.FillRect(14, 20, 3, 10, kWood);
    Crown(c, kPink, Rgb{200, 110, 150}, Rgb{255, 214, 232}, 180);
}

void Birch(Canvas& c)
{
    c.FillRect(14, 12, 4, 19, Rgb{230, 228, 220});
    // The mark's x is 14 + y % 3: 14 at y = 15, and 16 at y = 20 and y = 26.
    for (int y : {15, 20, 26})
        c.FillRect(14 + y % 3, y, 2, 1, kOutline);
    c.FillEllipse(16, 10, 9, 9, Rgb{90, 150, 60});
    c.FillEllipse(15, 9, 7.5f, 7.5f, Rgb{140, 196, 84});
    for (int i = 0; i < 8; ++i)
        c.Set(9 + HashRange(14, i, 190), 3 + HashRange(12, i, 191), Rgb{186, 222, 120});
}

void Pine(Canvas& c)
{
    c.FillRect(14, 25, 4, 6, kWoodDark);
    const Rgb dark{30, 82, 52};
    const Rgb light{58, 124, 72};
    // Three tiers, each 11 rows tall, start at y 2, 9 and 16 and overlap. With integer division
    // the widest half-width is 6 in tier 0, 8 in tier 1 and 10 in tier 2.
    for (int tier = 0; tier < 3; ++tier) {
        const int top = 2 + tier * 7;
        const int height = 11;
        for (int j = 0; j < height; ++j) {
            const int half = 2 + j * (5 + tier * 2) / height;
            c.FillRect(16 - half, top + j, 2 * half, 1, dark);
            // The light strip covers only the left half, lighting the tree from the left.
            c.FillRect(16 - half + 1, top + j, half - 1, 1, light);
        }
    }
}

// ---- Buildings: 64 x 64 pictures, cut into four frames -------------------

void House(Canvas& c, Rgb roof, Rgb wall, bool timber)
{
    // Roof: shingled rows, darker towards the eaves, a ridge along the top.
    for (int y = 4; y < 34; ++y) {
        // Rows 4 to 7 are inset 4 down to 1 pixels, cutting the roof's top corners.
        const int inset = std::max(0, 8 - y);
        for (int x = 2 + inset; x < 62 - inset; ++x) {
            // Each row is 2 darker than the one above, reaching -58 at row 33. Every fifth row is
            // a shingle line, and the other joints step 3 pixels per course.
            Rgb colour = Shade(roof, -(y - 4) * 2);
            if (y % 5 == 0)
                colour = Shade(colour, -30);
            else if ((x + (y / 5) * 3) % 6 == 0)
                colour = Shade(colour, -18);
            c.Set(x, y, colour);
        }
    }
    c.FillRect(6, 4, 52, 2, Shade(roof, 40));
    c.FillRect(2, 33, 60, 2, Shade(roof, -70));
    // The chimney is painted after the roof, so it stands over the shingles.
    c.FillRect(44, 0, 7, 10, kStoneDark);  // chimney
    c.FillRect(45, 0, 5, 9, kStone);
    // Walls
    c.FillRect(6, 35, 52, 27, wall);
    c.FillRect(6, 35, 52, 2, Shade(wall, -40));
    c.FillRect(6, 61, 52, 2, kStoneDark);
    if (timber) {
        // Timber frame: uprights at x 6, 23, 40 and 56 and a rail at mid height. Otherwise brick
        // joints every 4 rows, alternate courses shifted 4 pixels.
        for (int x : {6, 23, 40, 56})
            c.FillRect(x, 35, 2, 27, kWoodDark);
        c.FillRect(6, 47, 52, 2, kWoodDark);
    } else {
        for (int y = 38; y < 61; y += 4)
            for (int x = 6 + (y / 4 % 2) * 4; x < 58; x += 8)
                c.Line(x, y, x, y + 3, Shade(wall, -24));
    }
    // Door and windows
    c.FillRect(27, 45, 11, 17, kWoodDark);
    c.FillRect(28, 46, 9, 16, kWood);
    c.FillRect(34, 54, 2, 2, kYellow);
    for (int x : {11, 44}) {
        c.FillRect(x, 41, 10, 10, kWoodDark);
        c.FillRect(x + 1, 42, 8, 8, Rgb{150, 200, 236});
        c.FillRect(x + 5, 42, 1, 8, kWoodDark);
        c.FillRect(x + 1, 46, 8, 1, kWoodDark);
        c.FillRect(x + 1, 42, 3, 2, kWhite);
        c.FillRect(x, 51, 10, 2, Rgb{180, 80, 60});  // flower box
        c.Set(x + 2, 50, kRed);
        c.Set(x + 6, 50, kYellow);
    }
}

// A stone tower, 32 x 96: top, middle and base frames.
void Tower(Canvas& c)
{
    for (int y = 8; y < 96; ++y) {
        for (int x = 4; x < 28; ++x) {
            // Courses are 6 rows tall. Vertical joints fall every 10 pixels, shifted 5 on
            // alternate courses.
            const int row = y / 6;
            const bool joint = y % 6 == 0 || (x + (row % 2) * 5) % 10 == 0;
            // Jitter is keyed on the course, not the row, so each column within a course keeps one
            // shade.
            Rgb colour = joint ? kStoneDark : Jitter(kStone, 8, x, row, 200);
            // Columns 4 to 6 are lit and columns 25 to 27 shaded, giving the tower a rounded face.
            if (x < 7)
                colour = Shade(colour, 24);
            else if (x > 24)
                colour = Shade(colour, -26);
            c.Set(x, y, colour);
        }
    }
    // Battlements
    for (int x = 2; x < 30; x += 7) {
        // Merlons start at x 2, 9, 16 and 23.
        c.FillRect(x, 0, 5, 9, kStoneDark);
        c.FillRect(x + 1, 1, 3, 7, kStoneLight);
    }
    c.FillRect(2, 8, 28, 3, kStoneDark);
    // Flag
    c.FillRect(15, 0, 1, 1, kWoodDark);
    // Windows
    c.FillRect(13, 22, 6, 9, kOutline);
    // The lit window falls in the top cell, the dark one (rows 50 to 58) in the middle cell, and
    // the door in the base cell.
    c.FillRect(14, 23, 4, 8, Rgb{255, 214, 110});
    c.FillRect(13, 50, 6, 9, kOutline);
    c.FillRect(14, 51, 4, 8, Rgb{40, 44, 70});
    // Door
    c.FillEllipse(16, 80, 6, 6, kWoodDark);
    c.FillRect(10, 80, 12, 16, kWoodDark);
    c.FillRect(11, 80, 10, 16, kWood);
    c.FillRect(16, 78, 1, 18, kWoodDark);
}

void Ruin(Canvas& c)
{
    const int heights[] = {14, 20, 18, 9, 12, 6};
    for (int i = 0; i < 6; ++i) {
        // Six 5-pixel columns of uneven height, all standing on y = 30.
        const int top = 30 - heights[i];
        for (int y = top; y < 30; ++y)
            for (int x = i * 5 + 1; x < i * 5 + 6; ++x)
                c.Set(x, y, (y - top) % 5 == 0 || x == i * 5 + 1 ? kStoneDark : Jitter(kStone, 8, x, y, 210));
    }
    c.FillRect(2, 20, 4, 3, kLeaf);
    c.FillRect(13, 11, 3, 2, kLeafLight);
}

void Campfire(Canvas& c)
{
    for (int i = 0; i < 8; ++i) {
        const float angle = i * std::numbers::pi_v<float> / 4;
        // Eight stones, 45 degrees apart, on an ellipse 9 wide and 5 high around (16, 22).
        c.FillEllipse(16 + 9 * std::cos(angle), 22 + 5 * std::sin(angle), 2.5f, 2, kStone);
    }
    c.Line(9, 25, 23, 20, kWoodDark);
    c.Line(9, 20, 23, 25, kWood);
    // Three nested flames, each smaller and lower, so the brightest core sits at the base.
    c.FillEllipse(16, 17, 5, 8, Rgb{232, 90, 30});
    c.FillEllipse(16, 19, 3.5f, 5, Rgb{252, 180, 50});
    c.FillEllipse(16, 21, 2, 2.5f, Rgb{255, 244, 170});
}

void Duck(Canvas& c)
{
    c.FillEllipse(15, 20, 8, 5, kWhite);
    c.FillEllipse(21, 13, 4, 4, kWhite);
    c.FillRect(25, 13, 4, 2, Rgb{246, 160, 40});
    c.Set(22, 12, kOutline);
    c.FillEllipse(13, 19, 4, 2, Rgb{214, 214, 206});
    // A light line under the body for the waterline.
    c.Line(6, 24, 25, 24, kWaterLight);
}

void Cart(Canvas& c)
{
    c.FillRect(3, 10, 24, 10, kWoodDark);
    c.FillRect(4, 11, 22, 8, kWood);
    c.FillRect(4, 14, 22, 1, kWoodDark);
    c.Line(26, 18, 31, 22, kWoodDark);
    // Each wheel is a rim, a lighter spoke area and a dark hub.
    for (float wx : {9.0f, 21.0f}) {
        c.FillEllipse(wx, 22, 5, 5, kWoodDark);
        c.FillEllipse(wx, 22, 3.5f, 3.5f, kWoodLight);
        c.FillEllipse(wx, 22, 1.2f, 1.2f, kWoodDark);
    }
    c.FillEllipse(10, 9, 4, 3, Rgb{236, 132, 40});
    c.FillEllipse(18, 9, 4, 3, Rgb{226, 190, 80});
}

void Ripple(Canvas& c)
{
    // Rings of radius 4, 8 and 12 are flattened to 0.55 vertically. The blend factor r / 12 is
    // 1/3, 2/3 and 1.
    for (float r : {4.0f, 8.0f, 12.0f}) {
        // 64 steps of pi/32 make a full circle. Positions are truncated, so nearby samples can
        // land on one pixel.
        for (int i = 0; i < 64; ++i) {
            const float angle = i * std::numbers::pi_v<float> / 32;
            c.Set(static_cast<int>(16 + r * std::cos(angle)), static_cast<int>(16 + r * 0.55f * std::sin(angle)),
                  Mix(kWaterLight, kFoam, r / 12));
        }
    }
}

void Crate(Canvas& c)
{
    c.FillRect(6, 8, 20, 20, kWoodDark);
    c.FillRect(7, 9, 18, 18, kWood);
    // Two diagonals form the X brace. The lighter strip drawn after them covers their upper ends.
    c.Line(7, 9, 24, 26, kWoodDark);
    c.Line(24, 9, 7, 26, kWoodDark);
    c.FillRect(7, 9, 18, 2, kWoodLight);
}

void FlowerPot(Canvas& c)
{
    c.FillRect(10, 20, 12, 10, Rgb{176, 86, 54});
    c.FillRect(9, 19, 14, 3, Rgb{204, 108, 70});
    c.FillEllipse(16, 14, 8, 6, kLeaf);
    Flower(c, 12, 12, kRed);
    // A yellow flower, so its centre comes out orange.
    Flower(c, 19, 11, kYellow);
    Flower(c, 16, 16, kPink);
}

void SignArrow(Canvas& c)
{
    c.FillRect(14, 12, 3, 18, kWoodDark);
    for (int y = 4; y < 14; ++y) {
        // The point sits at x = 28 on row 9. Rows 4 and 13 end at x 23 and 24.
        const int tip = 28 - std::abs(y - 9);
        c.FillRect(4, y, tip - 4, 1, kWoodDark);
        // The light fill covers rows 5 to 12 and stops two pixels short, leaving a dark outline.
        if (y > 4 && y < 13)
            c.FillRect(5, y, tip - 6, 1, kWoodLight);
    }
}

void Fish(Canvas& c)
{
    c.FillEllipse(16, 14, 7, 3.5f, Rgb{236, 150, 60});
    // Five tail rays fan from (23, 14) to y 10 to 18 at x = 28.
    for (int i = 0; i < 5; ++i)
        c.Line(23, 14, 28, 10 + 2 * i, Rgb{236, 150, 60});
    c.Set(11, 13, kOutline);
    c.FillEllipse(15, 12.5f, 4, 1.2f, Rgb{255, 200, 120});
    for (int i = 0; i < 7; ++i)
        c.Set(10 + i * 2, 22 + (i % 2), kWaterLight);
}

// How each frame that fills one cell is painted. The houses' and the
// tower's frames are pieces of larger pictures, placed by DrawSampleTileset.
struct FramePainter {
    // The frame number that the painter fills.
    int Frame;
    // A plain function pointer. Captureless lambdas convert to it, so the table below can be
    // constexpr.
    void (*Paint)(Canvas& c);
};

// Order only matters if a frame number appeared twice, since DrawFrame takes the first match.
// Frame numbers not listed are left unpainted by DrawFrame.
constexpr FramePainter kFramePainters[] = {
    {FrameGrass0, [](Canvas& c) { Grass(c, 0); }},
    {FrameGrass1, [](Canvas& c) { Grass(c, 1); }},
    {FrameGrass2, [](Canvas& c) { Grass(c, 2); }},
    {FrameForestFloor, ForestFloor},
    {FrameSand, Sand},
    {FrameWater0, [](Canvas& c) { Water(c, 0); }},
    {FrameWater1, [](Canvas& c) { Water(c, 1); }},
    {FramePath, Path},
    {FrameBankN, [](Canvas& c) { Shore(c, ShoreShape::North, false); }},
    {FrameBankW, [](Canvas& c) { Shore(c, ShoreShape::West, false); }},
    {FrameBankOuter, [](Canvas& c) { Shore(c, ShoreShape::Outer, false); }},
    {FrameBankInner, [](Canvas& c) { Shore(c, ShoreShape::Inner, false); }},
    {FrameBeachN, [](Canvas& c) { Shore(c, ShoreShape::North, true); }},
    {FrameBeachW, [](Canvas& c) { Shore(c, ShoreShape::West, true); }},
    {FrameBeachOuter, [](Canvas& c) { Shore(c, ShoreShape::Outer, true); }},
    {FrameBeachInner, [](Canvas& c) { Shore(c, ShoreShape::Inner, true); }},
    {FramePlaza, Plaza},
    {FrameField, Field},
    {FramePlanks, Planks},
    {FrameMeadow, Meadow},
    {FrameRedFlowers, [](Canvas& c) { Flowers(c, kRed, 300); }},
    {FrameYellowFlowers, [](Canvas& c) { Flowers(c, kYellow, 310); }},
    {FrameRock, Rock},
    {FrameBush, Bush},
    {FrameMushrooms, Mushrooms},
    {FrameLilyPad, LilyPad},
    {FrameReeds, Reeds},
    {FrameFence, Fence},
    {FrameTallGrass, TallGrass},
    {FramePebbles, Pebbles},
    {FrameStump, Stump},
    {FrameShell, Shell},
    {FrameWell, Well},
    {FrameBarrels, Barrels},
    {FrameSignPost, SignPost},
    {FrameLamp, Lamp},
    {FrameBoat, Boat},
    {FrameHaystack, Haystack},
    {FrameBench, Bench},
    {FrameCrops, Crops},
    {FrameOak, Oak},
    {FramePine, Pine},
    {FrameBlossom, Blossom},
    {FrameBirch, Birch},
    {FrameRuin, Ruin},
    {FrameCampfire, Campfire},
    {FrameDuck, Duck},
    {FrameCart, Cart},
    {FrameRipple, Ripple},
    {FrameCrate, Crate},
    {FrameFlowerPot, FlowerPot},
    {FrameSignArrow, SignArrow},
    {FrameFish, Fish},
};

void DrawFrame(Canvas& c, int frame)
{
    // Linear search. A frame with no painter leaves the canvas as it was.
    for (const FramePainter& painter : kFramePainters)
        if (painter.Frame == frame) {
            painter.Paint(c);
            return;
        }
}

void PlaceFrame(Canvas& tileset, const Canvas& picture, int sx, int sy, int frame)
{
    // Copies an S x S block at (sx, sy) of picture into cell column frame % kSampleTilesetColumns,
    // row frame / kSampleTilesetColumns.
    tileset.Copy(picture, sx, sy, S, S, (frame % kSampleTilesetColumns) * S, (frame / kSampleTilesetColumns) * S);
}

}  // namespace

Canvas DrawSampleTileset()
{
    Canvas tileset(kSampleTilesetColumns * S, kSampleTilesetRows * S);
    // Every frame number is visited. Frames that belong to the houses and the tower find no
    // painter, are copied blank, and are overwritten below.
    for (int frame = 0; frame < SampleFrameCount; ++frame) {
        // A fresh canvas for each frame, so decorations leave untouched pixels black rather than
        // keep another frame's paint.
        Canvas cell(S, S);
        DrawFrame(cell, frame);
        PlaceFrame(tileset, cell, 0, 0, frame);
    }

    Canvas red(2 * S, 2 * S);
    // Timber-framed walls. The four quarters of the 2 x 2 picture become the four house frames.
    House(red, Rgb{196, 64, 52}, Rgb{236, 222, 190}, true);
    PlaceFrame(tileset, red, 0, 0, FrameHouseRedTL);
    PlaceFrame(tileset, red, S, 0, FrameHouseRedTR);
    PlaceFrame(tileset, red, 0, S, FrameHouseRedBL);
    PlaceFrame(tileset, red, S, S, FrameHouseRedBR);

    Canvas blue(2 * S, 2 * S);
    // Brick walls, cut the same way.
    House(blue, Rgb{66, 100, 172}, Rgb{204, 200, 190}, false);
    PlaceFrame(tileset, blue, 0, 0, FrameHouseBlueTL);
    PlaceFrame(tileset, blue, S, 0, FrameHouseBlueTR);
    PlaceFrame(tileset, blue, 0, S, FrameHouseBlueBL);
    PlaceFrame(tileset, blue, S, S, FrameHouseBlueBR);

    // One cell wide and three tall. The top, middle and base thirds go to their frames.
    Canvas tower(S, 3 * S);
    Tower(tower);
    PlaceFrame(tileset, tower, 0, 0, FrameTowerTop);
    PlaceFrame(tileset, tower, 0, S, FrameTowerMid);
    PlaceFrame(tileset, tower, 0, 2 * S, FrameTowerBase);
    return tileset;
}

}  // namespace kzm::tool
