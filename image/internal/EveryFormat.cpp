// The decoders of a build with every picture library: PNG, JPEG, GIF, BMP and
// WebP, in the order messages name them; and the animated pictures' encoders,
// WebP and GIF.
#include "image/internal/AnimatedEncoders.h"
#include "image/internal/PictureCodecs.h"
#include "image/internal/PngCodec.h"

namespace kzm {

std::span<const PictureDecoder> PictureDecoders()
{
    static constexpr PictureDecoder kDecoders[] = {
        {PictureFormat::Png, DecodePngBytes},
        {PictureFormat::Jpeg, DecodeThenMarkBlack<DecodeJpegBytes>},
        {PictureFormat::Gif, DecodeThenMarkBlack<DecodeGifBytes>},
        {PictureFormat::Bmp, DecodeThenMarkBlack<DecodeBmpBytes>},
        {PictureFormat::WebP, DecodeThenMarkBlack<DecodeWebpBytes>},
    };
    return kDecoders;
}

std::unique_ptr<AnimatedEncoder> MakeAnimatedEncoder(AnimatedFormat format, std::FILE* out, int width, int height,
                                                     int frames)
{
    if (format == AnimatedFormat::WebP)
        return MakeWebpAnimationEncoder(out, width, height);
    return MakeGifAnimationEncoder(out, width, height, frames);
}

}  // namespace kzm
