// Animated GIF through giflib: one palette for every frame, fitted to them
// all in a first pass, then each row mapped onto it and written as it comes.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "image/internal/AnimatedEncoders.h"
#include "image/internal/PaletteFitter.h"

namespace kzm {

namespace {

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(count), out));
}

std::string GifWords(int error)
{
    const char* words = GifErrorString(error);
    return std::string("giflib: ") + (words ? words : "the picture could not be written");
}

// GIF counts delays in hundredths of a second.
int Hundredths(std::int64_t ms)
{
    return static_cast<int>(std::max<std::int64_t>(1, (ms + 5) / 10));
}

class GifAnimationEncoder final : public AnimatedEncoder {
public:
    GifAnimationEncoder(std::FILE* out, int width, int height, int frames)
        : Out(out), Width(width), Height(height), Frames(frames), Indices(static_cast<std::size_t>(width))
    {}
    ~GifAnimationEncoder() override
    {
        if (Gif) {
            int error = 0;
            EGifCloseFile(Gif, &error);
        }
    }
    GifAnimationEncoder(const GifAnimationEncoder&) = delete;
    GifAnimationEncoder& operator=(const GifAnimationEncoder&) = delete;

    bool BeginFrame(int pass, std::int64_t durationMs) override
    {
        if (pass == 0)
            return true;
        if (!Gif && !Begin())
            return false;
        GraphicsControlBlock control{};
        // Each frame covers the whole picture: the one before is cleared
        // away, so that its pixels never show through this one's
        // transparent ones.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.DelayTime = Hundredths(durationMs);
        control.TransparentColor = Palette.Transparent >= 0 ? Palette.Transparent : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        return Check(EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension)) &&
               Check(EGifPutImageDesc(Gif, 0, 0, Width, Height, false, nullptr));
    }

    bool Row(int pass, int, std::span<const std::uint8_t> rgba) override
    {
        if (pass == 0) {
            Fitter->Add(rgba);
            return true;
        }
        Mapper->Map(rgba, Indices);
        return Check(EGifPutLine(Gif, Indices.data(), Width));
    }

    bool EndFrame(int pass) override
    {
        if (pass == 0 && ++FramesFitted == Frames) {
            Palette = Fitter->Fit();
            Fitter.reset();
            Mapper = std::make_unique<PaletteMapper>(Palette);
        }
        return true;
    }

    bool Finish() override
    {
        int error = 0;
        GifFileType* gif = Gif;
        Gif = nullptr;
        if (EGifCloseFile(gif, &error) == GIF_OK)
            return true;
        Error = GifWords(error);
        return false;
    }

private:
    // The screen with the palette, and the loop forever.
    bool Begin()
    {
        int error = 0;
        Gif = EGifOpen(Out, WriteToFile, &error);
        if (!Gif) {
            Error = GifWords(error);
            return false;
        }
        // A GIF's palette has a power of two entries.
        int size = 2;
        while (size < static_cast<int>(Palette.Colours.size()))
            size *= 2;
        std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < Palette.Colours.size(); ++i)
            colours[i] = {Palette.Colours[i].R, Palette.Colours[i].G, Palette.Colours[i].B};
        const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(size, colours.data()),
                                                                             GifFreeMapObject);
        if (!map)
            throw std::bad_alloc();
        EGifSetGifVersion(Gif, true);
        static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType kLoopForever[] = {1, 0, 0};
        return Check(EGifPutScreenDesc(Gif, Width, Height, 8, 0, map.get())) &&
               Check(EGifPutExtensionLeader(Gif, APPLICATION_EXT_FUNC_CODE)) &&
               Check(EGifPutExtensionBlock(Gif, sizeof kNetscape, kNetscape)) &&
               Check(EGifPutExtensionBlock(Gif, sizeof kLoopForever, kLoopForever)) &&
               Check(EGifPutExtensionTrailer(Gif));
    }

    bool Check(int status)
    {
        if (status == GIF_OK)
            return true;
        Error = GifWords(Gif ? Gif->Error : 0);
        return false;
    }

    std::FILE* Out;
    int Width, Height, Frames;
    int FramesFitted = 0;
    std::unique_ptr<PaletteFitter> Fitter = std::make_unique<PaletteFitter>();
    PaletteFitter::Palette Palette;
    std::unique_ptr<PaletteMapper> Mapper;
    std::vector<GifPixelType> Indices;  // one row's
    GifFileType* Gif = nullptr;         // open from the second pass's first frame to Finish
};

}  // namespace

std::unique_ptr<AnimatedEncoder> MakeGifAnimationEncoder(std::FILE* out, int width, int height, int frames)
{
    return std::make_unique<GifAnimationEncoder>(out, width, height, frames);
}

}  // namespace kzm
