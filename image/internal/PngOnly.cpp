// The decoders of a build that has only libpng (the browser's): a picture in
// any other format decodes to nothing, and messages name PNG alone.
#include "image/internal/PictureCodecs.h"
#include "image/internal/PngCodec.h"

namespace kzm {

std::span<const PictureDecoder> PictureDecoders()
{
    static constexpr PictureDecoder kDecoders[] = {{PictureFormat::Png, DecodePngBytes}};
    return kDecoders;
}

}  // namespace kzm
