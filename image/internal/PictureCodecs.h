// The decoders under the image loader, one a format, each over its library:
// bytes to 8-bit RGBA.
//
// Internal to image/: DecodeImage picks one by the picture's first bytes. They
// share one contract: a picture larger than kMaxImageSide in either direction
// or kMaxImagePixels in all, or announcing more pixels than its file could
// hold, is refused from its header, before its pixels are allocated; broken
// or cut data gives nothing, never a part of a picture; memory running out
// throws std::bad_alloc, since it says nothing about the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/PictureFormat.h"

namespace kzm {

struct DecodedPicture {
    int Width = 0;
    int Height = 0;
    // The file has transparency of its own (an alpha channel, a transparent
    // colour or palette entry). Such pictures are never black-masked.
    bool HasAlpha = false;
    // Width x Height pixels, RGBA 8 bits a channel, top row first. Pictures
    // without alpha come with alpha 255 everywhere.
    std::vector<std::uint8_t> Rgba;
};

// True when a picture of this size is within the loader's bounds, and its
// file of fileBytes could hold it at bytesPerPixel (the format's densest
// packing of one pixel, so a cut or forged header asking for more is refused).
bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::size_t fileBytes, double pixelsPerByte);

// The decoder for the format the bytes start like (see PictureFormatOf);
// nothing for a format not read here. With markBlack, a picture without alpha
// gets alpha 0 where its stored red, green and blue are all 0 (see
// DecodePngBytes for 16-bit PNG).
[[nodiscard]] std::optional<DecodedPicture> DecodePictureBytes(std::span<const std::uint8_t> bytes, bool markBlack);
// Alpha 0 where red, green and blue are all 0, 255 elsewhere: for 8-bit
// samples, whose decoded black is the stored black.
void MarkBlack(DecodedPicture& picture);

struct PictureDecoder {
    PictureFormat Format;
    std::optional<DecodedPicture> (*Decode)(std::span<const std::uint8_t> bytes, bool markBlack);
};
// This build's decoders, one for each format it reads, in the order messages
// name them: the one list that ReadableFormats and DecodePictureBytes go by.
// Each build defines it beside the decoders it compiles (internal/EveryFormat.cpp
// on the desktop, internal/PngOnly.cpp in the browser).
std::span<const PictureDecoder> PictureDecoders();

// A decoder of 8-bit samples as a PictureDecoder: its black is the stored
// black, so masking follows decoding.
template <std::optional<DecodedPicture> (*Decode)(std::span<const std::uint8_t>)>
[[nodiscard]] std::optional<DecodedPicture> DecodeThenMarkBlack(std::span<const std::uint8_t> bytes, bool markBlack)
{
    std::optional<DecodedPicture> picture = Decode(bytes);
    if (picture && markBlack && !picture->HasAlpha)
        MarkBlack(*picture);
    return picture;
}

// Baseline and progressive JPEG, grey, YCbCr or CMYK, through libjpeg-turbo
// (decoded as its defaults decode, the accurate integer transform with fancy
// upsampling). A file that libjpeg-turbo warns about (corrupt or cut data,
// which it would fill in with grey) gives nothing.
[[nodiscard]] std::optional<DecodedPicture> DecodeJpegBytes(std::span<const std::uint8_t> bytes);
// The first frame of a GIF, through giflib, on the file's logical screen:
// pixels the frame does not cover are transparent, as is its transparent
// colour. Later frames are not read.
[[nodiscard]] std::optional<DecodedPicture> DecodeGifBytes(std::span<const std::uint8_t> bytes);
// A still WebP, lossy or lossless, with or without alpha, through libwebp.
// Animated WebP gives nothing.
[[nodiscard]] std::optional<DecodedPicture> DecodeWebpBytes(std::span<const std::uint8_t> bytes);
// An uncompressed or bit-field BMP (1, 4, 8, 16, 24 or 32 bits a pixel),
// through stb_image; a 32-bit BMP whose alpha is all 0 is opaque.
[[nodiscard]] std::optional<DecodedPicture> DecodeBmpBytes(std::span<const std::uint8_t> bytes);

}  // namespace kzm
