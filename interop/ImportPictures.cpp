/*
 * Turns a map's image references into RGBA pixel buffers and composites pieces of them for
 * drawing. Load reads the bytes (embedded, or from disk up to a size cap), decodes them and keys
 * out the transparent colour. ImageCache keeps each result by path, transparent colour and repeat
 * count, and builds repeated pictures from the cached single copy. Materialize copies one
 * rectangle of a cached source, applying flips, tint and opacity to each pixel, and
 * MultiplyColours combines nested tints channel by channel. A reference returned by the cache
 * stays valid while the cache lives, since std::map does not move its elements.
 */
#include "interop/ImportPictures.h"

#include "core/WholeFile.h"
#include "image/Image.h"

namespace kzm::interop {

namespace {

// The picture file's bytes, from the map or from its file.
std::vector<std::uint8_t> ReadBytes(const TiledImage& image, const std::string& user)
{
    // Embedded bytes are returned as a copy of the map's vector; otherwise the file is read whole,
    // and one past kMaxImageFileBytes is refused.
    if (image.Embedded)
        return *image.Embedded;
    WholeFile file = ReadWholeFile(image.Path, kMaxImageFileBytes);
    if (!file)
        throw TiledError("cannot read image " + image.Path + " (used by " + user +
                         "): " + FileProblemText(file.Problem, kMaxImageFileBytes));
    return std::move(file.Data);
}

Pixels Load(const TiledImage& image, const std::string& user)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(image, user);
    // Black as the transparent colour is the engine's own mask: decoded
    // as the engine decodes it, transparent pixels take their
    // neighbours' colour, so that scaled tiles filter as they do there.
    const bool engineMask = image.Trans && *image.Trans == 0;
    const Ref<Image> decoded = DecodeImage(bytes, engineMask ? kImageMasked : 0);
    if (!decoded)
        throw TiledError("cannot read image " + image.Path + " (used by " + user + "): " + WhyUndecodable(bytes));
    Pixels pixels{decoded->Width, decoded->Height, std::move(decoded->Pixels)};
    // Every pixel whose red, green and blue equal the transparent colour exactly becomes 0,0,0,0,
    // whatever its alpha; stepping by four visits only whole pixels.
    if (image.Trans) {
        const std::uint8_t r = (*image.Trans >> 16) & 0xFF, g = (*image.Trans >> 8) & 0xFF, b = *image.Trans & 0xFF;
        for (std::size_t i = 0; i + 3 < pixels.Rgba.size(); i += 4)
            if (pixels.Rgba[i] == r && pixels.Rgba[i + 1] == g && pixels.Rgba[i + 2] == b)
                pixels.Rgba[i] = pixels.Rgba[i + 1] = pixels.Rgba[i + 2] = pixels.Rgba[i + 3] = 0;
    }
    return pixels;
}

}  // namespace

const Pixels& ImageCache::Get(const TiledImage& image, const std::string& user)
{
    return Repeated(image, user, 1, 1);
}

const Pixels& ImageCache::Repeated(const TiledImage& image, const std::string& user, int across, int down)
{
    // -1 stands for no transparent colour, so one path with and without one gives two entries; 1 x
    // 1 is the plain picture that Get shares.
    const auto key = std::make_tuple(image.Path, image.Trans ? std::int64_t{*image.Trans} : -1, across, down);
    auto found = Cache.find(key);
    if (found != Cache.end())
        return found->second;
    if (across == 1 && down == 1)
        return Cache.emplace(key, Load(image, user)).first->second;
    // Built from the cached single copy; this reference stays valid through the emplace below
    // because std::map does not move its nodes.
    const Pixels& one = Get(image, user);
    Pixels copies;
    copies.Width = one.Width * across;
    copies.Height = one.Height * down;
    copies.Rgba.reserve(static_cast<std::size_t>(copies.Width) * copies.Height * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(one.Width) * 4;
    // Each output row is source row y modulo the height, copied across times: a 16 x 8 picture
    // with across 3 and down 2 gives 48 x 16, and output row 10 is source row 2 three times over.
    for (int y = 0; y < copies.Height; ++y) {
        const auto row = one.Rgba.begin() + static_cast<std::ptrdiff_t>((y % one.Height) * rowBytes);
        for (int x = 0; x < across; ++x)
            copies.Rgba.insert(copies.Rgba.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return Cache.emplace(key, std::move(copies)).first->second;
}

Pixels Materialize(const PictureKey& key)
{
    Pixels out;
    out.Width = key.DrawnWidth();
    out.Height = key.DrawnHeight();
    out.Rgba.resize(static_cast<std::size_t>(out.Width) * out.Height * 4);
    const bool diagonal = key.Flips & kFlipDiagonal;
    const bool horizontal = key.Flips & kFlipHorizontal;
    const bool vertical = key.Flips & kFlipVertical;
    // The tint's alpha plays no part: a layer's opacity fades it.
    const int tintR = (key.Tint >> 16) & 0xFF, tintG = (key.Tint >> 8) & 0xFF, tintB = key.Tint & 0xFF;
    // Only the colour bits decide: any tint whose red, green and blue are all 0xFF leaves the
    // pixels untouched.
    const bool tinted = (key.Tint & 0xFFFFFFu) != 0xFFFFFFu;
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            // The diagonal flip comes first, then the horizontal and vertical.
            int u = horizontal ? out.Width - 1 - x : x;
            int v = vertical ? out.Height - 1 - y : y;
            // Out is already DrawnWidth x DrawnHeight, so u and v are swapped into source order:
            // for a 4 x 2 rectangle flipped diagonally, out is 2 x 4, and out (1, 3) reads source
            // column Left + 3, row Top + 1.
            if (diagonal)
                std::swap(u, v);
            const std::uint8_t* source =
                key.Source->Rgba.data() +
                (static_cast<std::size_t>(key.Top + v) * key.Source->Width + static_cast<std::size_t>(key.Left + u)) *
                    4;
            std::uint8_t* target = out.Rgba.data() + (static_cast<std::size_t>(y) * out.Width + x) * 4;
            int r = source[0], g = source[1], b = source[2], a = source[3];
            if (tinted && a > 0) {
                // Multiplied by the tint where opaque; a partly transparent
                // pixel also takes the tint where it lets the backdrop through.
                const auto mix = [a](int c, int t) {
                    // Rounded to nearest: alpha 255, colour 200 and tint 128 give 100 (200 x 128 /
                    // 255 = 100.4); alpha 128, colour 0 and tint 128 give 64, the tint showing
                    // where the backdrop would.
                    return (t * (c * a + 255 * (255 - a)) + 255 * 127) / (255 * 255);
                };
                r = mix(r, tintR), g = mix(g, tintG), b = mix(b, tintB);
            }
            // Opacity 256 keeps alpha unchanged; 128 halves it, 255 becoming 127.
            a = (a * key.Opacity) >> 8;
            target[0] = static_cast<std::uint8_t>(r);
            target[1] = static_cast<std::uint8_t>(g);
            target[2] = static_cast<std::uint8_t>(b);
            target[3] = static_cast<std::uint8_t>(a);
        }
    return out;
}

std::uint32_t MultiplyColours(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) + 127) / 255) << shift;
    return out;
}

}  // namespace kzm::interop
