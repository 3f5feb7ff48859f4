// The decoders of a build with every picture library: PNG, JPEG, GIF, BMP and
// WebP, in the order messages name them.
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

}  // namespace kzm
