/*
 * Reads animated WebP and GIF files into a ReadAnimation of canvas size and frames, each frame
 * holding RGBA bytes and a duration in milliseconds. WebP goes through libwebp's animation
 * decoder, which gives full-canvas frames. GIF is read whole by giflib, and each frame's own
 * rectangle is mapped through its palette without compositing. A file that cannot be opened or
 * decoded yields an animation with no frames.
 */
#include "tests/support/AnimatedPictureReader.h"

#include <gif_lib.h>
#include <webp/demux.h>

#include "tests/support/TestFiles.h"

namespace kzm::test {

ReadAnimation ReadAnimatedWebp(const std::string& path)
{
    ReadAnimation animation;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // The decoder reads `bytes` in place, so the vector must outlive it until
    // WebPAnimDecoderDelete.
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return animation;
    // RGBA output gives four bytes a pixel, which matches bytesPerFrame.
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return animation;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    animation.Width = static_cast<int>(info.canvas_width);
    animation.Height = static_cast<int>(info.canvas_height);
    const std::size_t bytesPerFrame = std::size_t{info.canvas_width} * info.canvas_height * 4;
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;  // the frame's end
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
            // A failed frame clears all frames, so callers never see a partial animation.
            animation.Frames.clear();
            break;
        }
        // Timestamps are cumulative end times: ends at 100 and 250 give durations of 100 and 150.
        animation.Frames.push_back({std::vector<std::uint8_t>(pixels, pixels + bytesPerFrame), timestamp - previous});
        previous = timestamp;
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

ReadAnimation ReadAnimatedGif(const std::string& path)
{
    ReadAnimation animation;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return animation;
    // Without a global colour map, nothing is read and the size stays zero.
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
        animation.Width = gif->SWidth;
        animation.Height = gif->SHeight;
        animation.PaletteSize = gif->SColorMap->ColorCount;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            ReadFrame frame;
            // GIF delays are in hundredths of a second, so a delay of 5 becomes 50 ms.
            frame.DurationMs = control.DelayTime * 10;
            const int pixels = image.ImageDesc.Width * image.ImageDesc.Height;
            for (int p = 0; p < pixels; ++p) {
                const int index = image.RasterBits[p];
                // A transparent index, or one past the palette, gives a fully clear pixel.
                if (index == control.TransparentColor || index >= map->ColorCount) {
                    frame.Rgba.insert(frame.Rgba.end(), {0, 0, 0, 0});
                    continue;
                }
                const GifColorType& colour = map->Colors[index];
                frame.Rgba.insert(frame.Rgba.end(), {colour.Red, colour.Green, colour.Blue, 255});
            }
            animation.Frames.push_back(std::move(frame));
        }
    }
    DGifCloseFile(gif, &error);
    return animation;
}

}  // namespace kzm::test
