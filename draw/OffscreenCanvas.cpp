#include "draw/internal/OffscreenCanvas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "draw/internal/ImageCaches.h"

namespace kzm {

namespace {

constexpr int kWeightBits = 7;  // bilinear weights run 0 to 128

// Where one pixel of the quad samples the part along one axis: texels First
// and Second of the part, Second weighing Weight / 128.
struct Tap {
    int First = 0;
    int Second = 0;
    int Weight = 0;
};

// The taps of the quad's pixels [from, to) along an axis, counted from its
// edge, where count texels of the part cover size pixels: each pixel samples
// at its centre, in 16.16 fixed point, between the part's edges (repeated
// beyond them). A mirrored axis samples the unmirrored quad's pixel across
// from it.
std::vector<Tap> AxisTaps(int count, int size, int from, int to, bool linear, bool flip)
{
    std::vector<Tap> taps(static_cast<std::size_t>(to - from));
    const std::int64_t step = (std::int64_t{count} << 16) / size;
    const std::int64_t start = linear ? (std::int64_t{1} << 15) * count / size - (std::int64_t{1} << 15) : step / 2;
    for (int i = from; i < to; ++i) {
        const int at = flip ? size - 1 - i : i;
        const std::int64_t position = start + step * at;
        Tap& tap = taps[static_cast<std::size_t>(i - from)];
        if (count == size) {
            tap.First = tap.Second = at;
        } else if (!linear) {
            tap.First = tap.Second = static_cast<int>(std::min<std::int64_t>(position >> 16, count - 1));
        } else if (position < 0) {
            tap.First = tap.Second = 0;
        } else if ((position >> 16) > count - 2) {
            tap.First = tap.Second = count - 1;
        } else {
            tap.First = static_cast<int>(position >> 16);
            tap.Second = tap.First + 1;
            tap.Weight = static_cast<int>((position >> (16 - kWeightBits)) & ((1 << kWeightBits) - 1));
        }
    }
    return taps;
}

// Each 8-bit channel moved from a towards b by weight / 128, rounded down:
// (a x (128 - weight) + b x weight) / 128, two channels at a time.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight)
{
    if (weight == 0)
        return a;
    const auto towards = static_cast<std::uint32_t>(weight);
    const std::uint32_t away = (1u << kWeightBits) - towards;
    const std::uint32_t low = ((a & 0xff00ffu) * away + (b & 0xff00ffu) * towards) >> kWeightBits & 0xff00ffu;
    const std::uint32_t high =
        ((a >> 8 & 0xff00ffu) * away + (b >> 8 & 0xff00ffu) * towards) >> kWeightBits & 0xff00ffu;
    return low | high << 8;
}

// The source over the destination by the source's alpha. Colour channels
// move by alpha / 256 (two at a time), and alpha becomes a + d x (255 - a) /
// 256: a partly covered pixel keeps its colour multiplied by its alpha.
std::uint32_t Over(std::uint32_t destination, std::uint32_t source)
{
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return destination;
    std::uint32_t redBlue = destination & 0xff00ffu;
    redBlue = (redBlue + (((source & 0xff00ffu) - redBlue) * alpha >> 8)) & 0xff00ffu;
    std::uint32_t green = destination & 0xff00u;
    green = (green + (((source & 0xff00u) - green) * alpha >> 8)) & 0xff00u;
    const std::uint32_t coverage = alpha + ((destination >> 24) * (alpha ^ 0xffu) >> 8);
    return redBlue | green | coverage << 24;
}

// A colour as a pixel word.
std::uint32_t Word(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    return alpha << 24 | blue << 16 | green << 8 | red;
}

// An RGBA texel as a pixel word, alpha cut to 0 or 255 at one half when
// masked.
std::uint32_t Texel(const std::uint8_t* rgba, bool masked)
{
    const unsigned alpha = masked ? (rgba[3] >= 128 ? 255u : 0u) : rgba[3];
    return Word(rgba[0], rgba[1], rgba[2], alpha);
}

// Where row y of the part starts in the frame's RGBA pixels.
const std::uint8_t* PartRow(const QuadDraw& quad, int y)
{
    const Image& image = *quad.Source;
    return image.FramePixels(quad.Frame) +
           (static_cast<std::size_t>(quad.Part.Y + y) * static_cast<std::size_t>(image.FrameWidth) +
            static_cast<std::size_t>(quad.Part.X)) *
               4;
}

// count RGBA texels from in, step bytes apart, onto out in the blend mode.
template <int Blend>
void CopyRow(const std::uint8_t* in, int step, std::uint32_t* out, int count)
{
    for (int x = 0; x < count; ++x, in += step) {
        std::uint32_t texel = 0;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&texel, in, 4);  // RGBA bytes are the word already
        else
            texel = Word(in[0], in[1], in[2], in[3]);
        if constexpr (Blend == kBlendSolid)
            out[x] = texel;
        else if constexpr (Blend == kBlendMask)
            out[x] = in[3] >= 128 ? texel | 0xff000000u : out[x];
        else
            out[x] = Over(out[x], texel);
    }
}

// The part's texels as pixel words.
std::vector<std::uint32_t> PartTexels(const QuadDraw& quad)
{
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(quad.Part.Width) *
                                      static_cast<std::size_t>(quad.Part.Height));
    std::uint32_t* out = texels.data();
    for (int y = 0; y < quad.Part.Height; ++y) {
        const std::uint8_t* in = PartRow(quad, y);
        for (int x = 0; x < quad.Part.Width; ++x, in += 4)
            *out++ = Texel(in, quad.Blend == kBlendMask);
    }
    return texels;
}

// Words sampled from the part for the quad's pixels [left, right) across and
// rows [top, bottom) down, row by row (all counted from the quad's corner):
// down first, once a row for each texel across, then across.
class Sampler {
public:
    Sampler(const QuadDraw& quad, int quadWidth, int quadHeight, int left, int right, int top, int bottom)
        : Texels(PartTexels(quad)),
          Across(AxisTaps(quad.Part.Width, quadWidth, left, right, quad.Linear, quad.FlipX)),
          Down(AxisTaps(quad.Part.Height, quadHeight, top, bottom, quad.Linear, quad.FlipY)),
          Top(top),
          Mixed(static_cast<std::size_t>(quad.Part.Width))
    {}

    // Row y of the quad, top to bottom - 1, into out.
    void Row(int y, std::uint32_t* out)
    {
        const Tap& row = Down[static_cast<std::size_t>(y - Top)];
        const std::size_t width = Mixed.size();
        const std::uint32_t* first = Texels.data() + static_cast<std::size_t>(row.First) * width;
        const std::uint32_t* second = Texels.data() + static_cast<std::size_t>(row.Second) * width;
        const std::uint32_t* line = first;
        if (row.Weight != 0) {
            for (std::size_t t = 0; t < width; ++t)
                Mixed[t] = Mix(first[t], second[t], row.Weight);
            line = Mixed.data();
        }
        for (const Tap& column : Across)
            *out++ = Mix(line[column.First], line[column.Second], column.Weight);
    }

private:
    std::vector<std::uint32_t> Texels;
    std::vector<Tap> Across;
    std::vector<Tap> Down;
    int Top;
    std::vector<std::uint32_t> Mixed;
};

// count sampled words onto out in the blend mode (a masked part's alpha is
// cut already).
void BlendRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count, int blend)
{
    if (blend == kBlendSolid) {
        std::copy_n(in, count, out);
        return;
    }
    for (std::size_t x = 0; x < count; ++x)
        out[x] = Over(out[x], in[x]);
}

// Words all images' kept stretches hold together at most (16 MiB). An image
// that would go past it lets its own go and keeps afresh; when that is not
// enough, the stretch is sampled where it lands instead.
constexpr std::int64_t kKeptWords = std::int64_t{1} << 22;
std::int64_t KeptEverywhere = 0;

// One image's kept stretches, released with the image.
class KeptStretches final : public Object {
public:
    ~KeptStretches() override { Forget(); }

    // Frame, blend, linear, flips, the part's x, y, w and h, the quad's
    // width and height.
    using Key = std::array<int, 11>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            std::size_t hash = 0;
            for (int value : key)
                hash = hash * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(value));
            return hash;
        }
    };

    // Lets the kept go when the image was cut or filled anew since.
    void Check(const Image& image)
    {
        const std::array<std::size_t, 4> shape{static_cast<std::size_t>(image.FrameWidth),
                                               static_cast<std::size_t>(image.FrameHeight),
                                               static_cast<std::size_t>(image.FrameCount), image.Pixels.size()};
        if (shape != Shape)
            Forget();
        Shape = shape;
    }

    const std::uint32_t* Find(const Key& key) const
    {
        const auto found = Kept.find(key);
        return found == Kept.end() ? nullptr : found->second.data();
    }

    // Room for words more, letting this image's go when needed.
    bool MakeRoom(std::int64_t words)
    {
        if (KeptEverywhere + words > kKeptWords)
            Forget();
        return KeptEverywhere + words <= kKeptWords;
    }

    const std::uint32_t* Keep(const Key& key, std::vector<std::uint32_t> words)
    {
        const auto size = static_cast<std::int64_t>(words.size());
        KeptWords += size;
        KeptEverywhere += size;
        return Kept.emplace(key, std::move(words)).first->second.data();
    }

private:
    void Forget()
    {
        Kept.clear();
        KeptEverywhere -= KeptWords;
        KeptWords = 0;
    }

    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> Kept;
    std::int64_t KeptWords = 0;
    std::array<std::size_t, 4> Shape{};  // the image's frame size, frames and pixel bytes
};

}  // namespace

OffscreenCanvas::OffscreenCanvas(int width, int height)
    : Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xff000000u)
{
    Width = width;
    Height = height;
}

OffscreenCanvas::~OffscreenCanvas()
{
    DeactivateTarget(this);
}

const std::uint32_t* OffscreenCanvas::KeptStretch(const QuadDraw& quad, int width, int height)
{
    Ref<Object>& slot = CachesOf(*quad.Source).Stretches;
    if (!slot)
        slot = std::make_shared<KeptStretches>();
    auto& stretches = static_cast<KeptStretches&>(*slot);
    stretches.Check(*quad.Source);
    const KeptStretches::Key key{quad.Frame,  quad.Blend,      quad.Linear,      quad.FlipX, quad.FlipY, quad.Part.X,
                                 quad.Part.Y, quad.Part.Width, quad.Part.Height, width,      height};
    if (const std::uint32_t* kept = stretches.Find(key))
        return kept;
    const std::int64_t words = std::int64_t{width} * height;
    if (!stretches.MakeRoom(words))
        return nullptr;
    std::vector<std::uint32_t> sampled(static_cast<std::size_t>(words));
    Sampler sampler(quad, width, height, 0, width, 0, height);
    for (int y = 0; y < height; ++y)
        sampler.Row(y, sampled.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    return stretches.Keep(key, std::move(sampled));
}

void OffscreenCanvas::Clear(Colour colour)
{
    std::fill(Pixels.begin(), Pixels.end(), Word(colour.Red, colour.Green, colour.Blue, colour.Alpha));
}

void OffscreenCanvas::FillRects(std::span<const PixelRect> rects, Colour colour)
{
    // The colour premultiplied; what is there keeps (255 - alpha) / 255.
    const auto times = [](unsigned a, unsigned b) { return a * b / 255; };
    const unsigned alpha = colour.Alpha;
    const unsigned keep = 255 - alpha;
    const unsigned red = times(colour.Red, alpha), green = times(colour.Green, alpha), blue = times(colour.Blue, alpha);
    for (const PixelRect& rect : rects) {
        const int left = std::max(rect.X, 0), right = std::min(rect.X + rect.Width, Width);
        const int top = std::max(rect.Y, 0), bottom = std::min(rect.Y + rect.Height, Height);
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row = Row(y);
            for (int x = left; x < right; ++x) {
                const std::uint32_t d = row[x];
                row[x] = Word(times(keep, d & 0xffu) + red, times(keep, d >> 8 & 0xffu) + green,
                              times(keep, d >> 16 & 0xffu) + blue, times(keep, d >> 24) + alpha);
            }
        }
    }
}

void OffscreenCanvas::DrawQuad(const QuadDraw& quad)
{
    // Whole pixels, truncated from the quad's position and size.
    const auto whole = [](double value) { return static_cast<std::int64_t>(value); };
    const std::int64_t quadX = whole(quad.X), quadY = whole(quad.Y);
    const std::int64_t quadWidth = whole(quad.Width), quadHeight = whole(quad.Height);
    if (quadWidth < 1 || quadHeight < 1 || quad.Part.Width < 1 || quad.Part.Height < 1)
        return;
    const int left = static_cast<int>(std::max<std::int64_t>(quadX, 0));
    const int right = static_cast<int>(std::min<std::int64_t>(quadX + quadWidth, Width));
    const int top = static_cast<int>(std::max<std::int64_t>(quadY, 0));
    const int bottom = static_cast<int>(std::min<std::int64_t>(quadY + quadHeight, Height));
    if (left >= right || top >= bottom)
        return;

    if (quadWidth == quad.Part.Width && quadHeight == quad.Part.Height) {
        // Texel for pixel, as most tiles are drawn: no sampling to work out.
        const auto skipped = static_cast<int>(left - quadX);
        const int first = quad.FlipX ? quad.Part.Width - 1 - skipped : skipped;
        for (int y = top; y < bottom; ++y) {
            const auto row = static_cast<int>(y - quadY);
            const std::uint8_t* in = PartRow(quad, quad.FlipY ? quad.Part.Height - 1 - row : row) + first * 4;
            std::uint32_t* out = Row(y) + left;
            const int step = quad.FlipX ? -4 : 4;
            if (quad.Blend == kBlendSolid)
                CopyRow<kBlendSolid>(in, step, out, right - left);
            else if (quad.Blend == kBlendMask)
                CopyRow<kBlendMask>(in, step, out, right - left);
            else
                CopyRow<kBlendAlpha>(in, step, out, right - left);
        }
        return;
    }
    // A stretch wholly on the canvas is made once and kept: a picture of a
    // whole map draws the same few stretches again and again.
    const bool inside = quadX >= 0 && quadY >= 0 && quadX + quadWidth <= Width && quadY + quadHeight <= Height;
    const std::size_t width = static_cast<std::size_t>(right - left);
    if (const std::uint32_t* kept =
            inside ? KeptStretch(quad, static_cast<int>(quadWidth), static_cast<int>(quadHeight)) : nullptr) {
        for (int y = top; y < bottom; ++y)
            BlendRow(kept + static_cast<std::size_t>(y - top) * width, Row(y) + left, width, quad.Blend);
        return;
    }
    Sampler sampler(quad, static_cast<int>(quadWidth), static_cast<int>(quadHeight), static_cast<int>(left - quadX),
                    static_cast<int>(right - quadX), static_cast<int>(top - quadY), static_cast<int>(bottom - quadY));
    std::vector<std::uint32_t> row(width);
    for (int y = top; y < bottom; ++y) {
        sampler.Row(static_cast<int>(y - quadY), row.data());
        BlendRow(row.data(), Row(y) + left, width, quad.Blend);
    }
}

}  // namespace kzm
