// The decoders of a build that has only libpng (the browser's): a picture in
// any other format decodes to nothing, and messages name PNG alone. Nor does
// it write animated pictures.
#include "image/internal/AnimatedEncoders.h"
#include "image/internal/PictureCodecs.h"
#include "image/internal/PngCodec.h"

namespace kzm {

std::span<const PictureDecoder> PictureDecoders()
{
    static constexpr PictureDecoder kDecoders[] = {{PictureFormat::Png, DecodePngBytes}};
    return kDecoders;
}

std::unique_ptr<AnimatedEncoder> MakeAnimatedEncoder(AnimatedFormat, std::FILE*, int, int, int)
{
    return nullptr;
}

}  // namespace kzm
