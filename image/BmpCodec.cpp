#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <stb/stb_image.h>

#include "core/ByteOrder.h"
#include "image/internal/PictureCodecs.h"

namespace kzm {

namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<DecodedPicture> DecodeBmpBytes(std::span<const std::uint8_t> bytes)
{
    // The file header (14 bytes) and the size fields of the info header.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint32_t offset = LoadLittle32(&bytes[10]);
    const std::uint32_t headerSize = LoadLittle32(&bytes[14]);
    const bool old = headerSize == 12;  // the OS/2 header, with 16-bit sizes
    if (!old && bytes.size() < 34)
        return std::nullopt;
    const std::int64_t width = old ? LoadLittle16(&bytes[18]) : LoadLittleInt32(&bytes[18]);
    std::int64_t height = old ? LoadLittle16(&bytes[20]) : LoadLittleInt32(&bytes[22]);
    const std::uint32_t bits = LoadLittle16(&bytes[old ? 24 : 28]);
    const std::uint32_t compression = old ? 0 : LoadLittle32(&bytes[30]);
    height = height < 0 ? -height : height;  // negative: rows stored top first
    if (!PictureSizeAllowed(width, height, bytes.size(), 0) || bits == 0 || bits > 32)
        return std::nullopt;
    // stb_image reads zeros past the end of its input: a cut file would give
    // a picture with black rows. The rows must all be there.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    if (static_cast<std::int64_t>(offset) + stride * height > static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;

    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4));
    if (!pixels) {
        if (const char* reason = stbi_failure_reason(); reason && std::strcmp(reason, "outofmem") == 0)
            throw std::bad_alloc();
        return std::nullopt;
    }
    if (w != width || h != height)
        return std::nullopt;
    DecodedPicture picture;
    picture.Width = w;
    picture.Height = h;
    // The fourth byte of a plain 32-bit BMP is padding, not alpha: only bit
    // fields name an alpha channel.
    const bool plain32 = bits == 32 && compression == 0;
    picture.HasAlpha = channels == 4 && !plain32;
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    picture.Rgba.assign(pixels.get(), pixels.get() + size);
    if (!picture.HasAlpha)
        for (std::size_t i = 3; i < size; i += 4)
            picture.Rgba[i] = 255;
    return picture;
}

}  // namespace kzm
