// The decoders of the formats other than PNG in a build that has only
// libpng (the browser's): every such picture decodes to nothing.
#include "image/internal/PictureCodecs.h"

namespace kzm {

std::optional<DecodedPicture> DecodeJpegBytes(std::span<const std::uint8_t>)
{
    return std::nullopt;
}

std::optional<DecodedPicture> DecodeGifBytes(std::span<const std::uint8_t>)
{
    return std::nullopt;
}

std::optional<DecodedPicture> DecodeWebpBytes(std::span<const std::uint8_t>)
{
    return std::nullopt;
}

std::optional<DecodedPicture> DecodeBmpBytes(std::span<const std::uint8_t>)
{
    return std::nullopt;
}

}  // namespace kzm
