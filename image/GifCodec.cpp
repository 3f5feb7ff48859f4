#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>

#include "image/internal/PictureCodecs.h"

namespace kzm {

namespace {

// LZW gives at most 4,095 pixels for a 12-bit code: a header asking for
// more pixels than that many times the file's bytes is forged or cut.
constexpr double kGifPixelsPerByte = 4096;

struct MemoryReader {
    std::span<const std::uint8_t> Bytes;
    std::size_t Pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int size)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t wanted = size < 0 ? 0 : static_cast<std::size_t>(size);
    const std::size_t count = std::min(wanted, reader->Bytes.size() - reader->Pos);
    std::memcpy(into, reader->Bytes.data() + reader->Pos, count);
    reader->Pos += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Nothing for a broken file; std::bad_alloc when giflib ran out of memory.
std::optional<DecodedPicture> Failed(int error)
{
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM)
        throw std::bad_alloc();
    return std::nullopt;
}

// The rows of an interlaced frame come in four passes.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

}  // namespace

std::optional<DecodedPicture> DecodeGifBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0)
        return std::nullopt;
    MemoryReader reader{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif)
        return Failed(error);

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return Failed(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return std::nullopt;  // no frame at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return Failed(gif->Error);
            // The graphics control block of the first frame names its
            // transparent colour; later ones belong to later frames.
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return Failed(gif->Error);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return std::nullopt;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return Failed(gif->Error);
        break;
    }

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        return std::nullopt;
    // A screen of no size is taken as the frame's extent.
    const std::int64_t width = gif->SWidth > 0 ? gif->SWidth : std::int64_t{frame.Left} + frame.Width;
    const std::int64_t height = gif->SHeight > 0 ? gif->SHeight : std::int64_t{frame.Top} + frame.Height;
    if (!PictureSizeAllowed(width, height, bytes.size(), kGifPixelsPerByte) ||
        !PictureSizeAllowed(frame.Width, frame.Height, bytes.size(), kGifPixelsPerByte))
        return std::nullopt;

    DecodedPicture picture;
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    const bool covered = frame.Left == 0 && frame.Top == 0 && frame.Width >= width && frame.Height >= height;
    picture.HasAlpha = transparent != NO_TRANSPARENT_COLOR || !covered;
    picture.Rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
            return Failed(gif->Error);
        const std::int64_t row = std::int64_t{frame.Top} + y;
        if (row >= height)
            continue;  // the part of the frame off the screen
        std::uint8_t* target = picture.Rgba.data() + static_cast<std::size_t>(row * width) * 4;
        for (int x = 0; x < frame.Width && std::int64_t{frame.Left} + x < width; ++x) {
            std::uint8_t* pixel = target + static_cast<std::size_t>(frame.Left + x) * 4;
            const int index = line[static_cast<std::size_t>(x)];
            if (index == transparent)
                continue;
            // An index past the colour map shows black.
            if (index < colours->ColorCount) {
                pixel[0] = colours->Colors[index].Red;
                pixel[1] = colours->Colors[index].Green;
                pixel[2] = colours->Colors[index].Blue;
            }
            pixel[3] = 255;
        }
    }
    return picture;
}

}  // namespace kzm
