// Animated WebP, lossless, through libwebp's animation encoder.
//
// A frame is encoded on a worker thread while the caller hands over the
// next one's rows, into a second picture: drawing and encoding, which take
// about as long as each other, overlap on two cores. One frame is encoded
// at a time, in order, as the encoder needs.
#include <array>
#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>

#include <webp/encode.h>
#include <webp/mux.h>

#include "core/WorkerPool.h"
#include "image/internal/AnimatedEncoders.h"

namespace kzm {

namespace {

// libwebp's lossless effort, 0 (fastest) to 9. A map's frame repeats the
// same tiles all over, which even the fastest setting finds; measured on
// pictures of tile maps at 1024 x 1024, the higher settings took several
// times as long for files a fifth smaller.
constexpr int kLosslessEffort = 0;

class WebpAnimationEncoder final : public AnimatedEncoder {
public:
    WebpAnimationEncoder(std::FILE* out, int width, int height) : Out(out)
    {
        for (WebPPicture& frame : Frames)
            WebPPictureInit(&frame);
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&Config) ||
            !WebPConfigLosslessPreset(&Config, kLosslessEffort)) {
            Error = "libwebp is not the version this program was built with";
            return;
        }
        options.anim_params.loop_count = 0;  // forever
        options.anim_params.bgcolor = 0;     // transparent, where a viewer heeds it
        // Every frame after the first is kept as what changed since the one
        // before: a map's animation moves a few tiles at a time, and key
        // frames would cost a whole frame each.
        options.kmax = 0;
        options.allow_mixed = 0;
        options.minimize_size = 0;
        // The colours under transparent pixels are kept, so a frame decodes
        // to exactly the pixels handed over.
        Config.exact = 1;
        Encoder = WebPAnimEncoderNew(width, height, &options);
        bool allocated = Encoder != nullptr;
        for (WebPPicture& frame : Frames) {
            frame.use_argb = 1;
            frame.width = width;
            frame.height = height;
            allocated = allocated && WebPPictureAlloc(&frame);
        }
        if (!allocated)
            Error = "libwebp cannot hold a frame of " + std::to_string(width) + " x " + std::to_string(height);
    }
    ~WebpAnimationEncoder() override
    {
        // The frame being encoded still uses the encoder and its picture.
        if (Encoding.valid())
            Encoding.wait();
        for (WebPPicture& frame : Frames)
            WebPPictureFree(&frame);
        if (Encoder)
            WebPAnimEncoderDelete(Encoder);
    }
    WebpAnimationEncoder(const WebpAnimationEncoder&) = delete;
    WebpAnimationEncoder& operator=(const WebpAnimationEncoder&) = delete;

    bool Ready() const { return Error.empty(); }

    bool BeginFrame(int, std::int64_t durationMs) override
    {
        Duration = durationMs;
        return true;
    }

    bool Row(int, int y, std::span<const std::uint8_t> rgba) override
    {
        WebPPicture& frame = Frames[Filling];
        std::uint32_t* argb = frame.argb + static_cast<std::ptrdiff_t>(y) * frame.argb_stride;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* pixel = &rgba[static_cast<std::size_t>(x) * 4];
            argb[x] =
                std::uint32_t{pixel[3]} << 24 | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
        return true;
    }

    bool EndFrame(int) override
    {
        if (!EncodedBefore())
            return false;
        WebPPicture* frame = &Frames[Filling];
        const int timestamp = Timestamp;
        Encoding = Worker.Submit(
            [this, frame, timestamp] { return WebPAnimEncoderAdd(Encoder, frame, timestamp, &Config) != 0; });
        Filling = 1 - Filling;
        // The writer bounds the frames and their durations so that the sum
        // stays within the encoder's int.
        Timestamp += static_cast<int>(Duration);
        return true;
    }

    bool Finish() override
    {
        if (!EncodedBefore())
            return false;
        WebPData data;
        WebPDataInit(&data);
        const bool assembled =
            WebPAnimEncoderAdd(Encoder, nullptr, Timestamp, nullptr) && WebPAnimEncoderAssemble(Encoder, &data);
        const bool written = assembled && std::fwrite(data.bytes, 1, data.size, Out) == data.size;
        WebPDataClear(&data);
        if (!assembled)
            return Failed();
        if (!written)
            Error = "cannot write the picture (is the disk full?)";
        return written;
    }

private:
    // Waits for the frame handed over before, if any; false when it failed.
    bool EncodedBefore()
    {
        if (!Encoding.valid())
            return true;
        Worker.WaitHelping(Encoding);
        return Encoding.get() || Failed();
    }

    bool Failed()
    {
        const char* why = WebPAnimEncoderGetError(Encoder);
        Error = std::string("libwebp: ") + (why && *why ? why : "the animation could not be encoded");
        return false;
    }

    std::FILE* Out;
    WebPAnimEncoder* Encoder = nullptr;
    WebPConfig Config{};
    // The frame being handed over, as the encoder takes it, and the one
    // before it, being encoded.
    std::array<WebPPicture, 2> Frames{};
    int Filling = 0;
    std::future<bool> Encoding;  // of the frame before; not valid when there is none
    std::int64_t Duration = 0;
    int Timestamp = 0;  // the start of the frame being handed over, in ms
    // Declared last: its thread stops before the rest goes.
    WorkerPool Worker{1};
};

}  // namespace

std::unique_ptr<AnimatedEncoder> MakeWebpAnimationEncoder(std::FILE* out, int width, int height)
{
    auto encoder = std::make_unique<WebpAnimationEncoder>(out, width, height);
    if (!encoder->Ready())
        throw std::runtime_error(encoder->Error);
    return encoder;
}

}  // namespace kzm
