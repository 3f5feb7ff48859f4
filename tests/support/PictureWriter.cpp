#include "tests/support/PictureWriter.h"

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <map>

#include <gif_lib.h>
#include <jpeglib.h>
#include <webp/encode.h>

namespace kzm::test {

std::vector<std::uint8_t> WriteJpeg(int width, int height, std::span<const std::uint8_t> rgba, int quality,
                                    bool progressive, bool cmyk)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // fixtures are well-formed: an error exits the test program
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> cmykRow(static_cast<std::size_t>(width) * 4);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba.data() + static_cast<std::size_t>(info.next_scanline) * width * 4);
        if (cmyk) {
            for (int x = 0; x < width; ++x) {
                std::copy_n(row + x * 4, 3, cmykRow.begin() + x * 4);
                cmykRow[static_cast<std::size_t>(x) * 4 + 3] = 200;
            }
            row = cmykRow.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + size);
    return size;
}

// The frame's pixels as indices into colours (index 0 is transparent when any
// pixel is), or false past 256 colours.
bool Index(std::span<const std::uint8_t> rgba, std::size_t pixels, std::map<std::uint32_t, int>& colours,
           std::vector<GifPixelType>& indices)
{
    indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgba.data() + i * 4;
        const std::uint32_t key = p[3] == 0 ? 0xFF000000u : (p[0] << 16 | p[1] << 8 | p[2]);
        auto [found, added] = colours.emplace(key, static_cast<int>(colours.size()));
        if (found->second > 255)
            return false;
        indices[i] = static_cast<GifPixelType>(found->second);
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> WriteGif(int width, int height, std::span<const std::uint8_t> rgba,
                                   std::span<const std::uint8_t> secondFrame)
{
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::map<std::uint32_t, int> colours;
    std::vector<GifPixelType> first, second;
    if (!Index(rgba, pixels, colours, first) || (!secondFrame.empty() && !Index(secondFrame, pixels, colours, second)))
        return {};
    int bits = 1;
    while ((1 << bits) < static_cast<int>(colours.size()))
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    int transparent = NO_TRANSPARENT_COLOR;
    for (const auto& [key, index] : colours) {
        if (key == 0xFF000000u)
            transparent = index;
        map->Colors[index] = {static_cast<GifByteType>(key >> 16), static_cast<GifByteType>(key >> 8),
                              static_cast<GifByteType>(key)};
    }
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, bits, 0, map);
    for (const auto* frame : {&first, &second}) {
        if (frame->empty())
            continue;
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(frame->data()) + static_cast<std::size_t>(y) * width, width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<std::uint8_t> WriteWebp(int width, int height, std::span<const std::uint8_t> rgba, bool lossless,
                                    float quality)
{
    std::uint8_t* encoded = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded)
                                      : WebPEncodeRGBA(rgba.data(), width, height, width * 4, quality, &encoded);
    std::vector<std::uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

std::vector<std::uint8_t> WriteBmp(int width, int height, std::span<const std::uint8_t> rgba, int bits)
{
    const int bytesPerPixel = bits / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    const std::size_t dataSize = stride * height;
    std::vector<std::uint8_t> out;
    const auto put = [&out](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(static_cast<std::uint32_t>(54 + dataSize), 4);
    put(0, 4);
    put(54, 4);  // where the pixels start
    put(40, 4);  // BITMAPINFOHEADER
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);  // positive: bottom row first
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    put(0, 4);  // no compression
    put(static_cast<std::uint32_t>(dataSize), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (bits == 32)
                out.push_back(p[3]);
        }
        out.resize(start + stride, 0);
    }
    return out;
}

}  // namespace kzm::test
