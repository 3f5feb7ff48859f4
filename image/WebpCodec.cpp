#include <cstring>

#include <webp/decode.h>

#include "image/internal/PictureCodecs.h"

namespace kzm {

std::optional<DecodedPicture> DecodeWebpBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WEBP", 4) != 0)
        return std::nullopt;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.has_animation)
        return std::nullopt;
    // No ratio to the file's size: a lossless WebP of one colour packs
    // thousands of pixels into a byte, and a WebP is at most 16,383 a side.
    if (!PictureSizeAllowed(features.width, features.height, bytes.size(), 0))
        return std::nullopt;
    DecodedPicture picture;
    picture.Width = features.width;
    picture.Height = features.height;
    picture.HasAlpha = features.has_alpha != 0;
    picture.Rgba.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 4);
    // libwebp's own working memory is small next to the output (a few rows);
    // a failure here is a broken file.
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), picture.Rgba.data(), picture.Rgba.size(), picture.Width * 4))
        return std::nullopt;
    return picture;
}

}  // namespace kzm
