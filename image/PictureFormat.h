// Picture formats, known by their first bytes, and the ones this build reads.
//
// A file is recognised by what it starts with, never by its name. Formats
// that no decoder here reads are recognised too, so that a message can say
// what a file is ("a TIFF picture") rather than that it is nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kzm {

enum class PictureFormat {
    Unknown,
    // Those a desktop build reads.
    Png,
    Jpeg,
    Gif,
    Bmp,
    WebP,
    // Those a map's picture may be in that no decoder here reads.
    Tiff,
    Jpeg2000,
    JpegXl,
    Avif,
    Heif,
    Psd,
    Qoi,
    Dds,
    Icns,
    Ico,
    Pnm,
    Xpm,
    Svg,
};

// The name messages use ("PNG", "JPEG 2000", "WebP"); empty for Unknown.
std::string_view PictureFormatName(PictureFormat format);
PictureFormat PictureFormatOf(std::span<const std::uint8_t> bytes);

// The formats DecodeImage reads in this build, in the order messages list
// them: PNG through libpng, JPEG through libjpeg-turbo, GIF (its first
// frame) through giflib, BMP through stb_image, WebP (still pictures)
// through libwebp. The browser's build has libpng alone and reads PNG only.
// Every one is held to the same bounds: the size is checked from the header
// before the pixels are allocated.
std::span<const PictureFormat> ReadableFormats();
bool IsReadableFormat(PictureFormat format);
// Why bytes that gave no picture gave none, named by their format: none
// recognised, one no decoder here reads, or a damaged or oversized file.
std::string WhyUndecodable(std::span<const std::uint8_t> bytes);

}  // namespace kzm
