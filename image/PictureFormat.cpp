/*
 * Recognises a picture's format from its leading bytes and names formats for messages.
 * PictureFormatOf feeds both DecodePictureBytes, which hands the bytes to the first decoder
 * registered for that format, and WhyUndecodable, which explains a failure by the same format.
 * ReadableFormats is built once from PictureDecoders, so the checks and messages follow whatever
 * decoders the build registers.
 */
#include "image/PictureFormat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "image/Image.h"
#include "image/internal/PictureCodecs.h"

namespace kzm {

namespace {

// The size test runs first, so a span shorter than at plus the prefix gives false without reading
// past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

bool ContainsText(std::span<const std::uint8_t> bytes, std::string_view text)
{
    // Only the first 4096 bytes are searched; a shorter span is searched whole.
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
    return head.find(text) != std::string_view::npos;
}

}  // namespace

PictureFormat PictureFormatOf(std::span<const std::uint8_t> bytes)
{
    using namespace std::string_view_literals;
    using enum PictureFormat;
    // The sv literals keep their embedded zero bytes, which several prefixes below need; tests run
    // in order and the first match wins.
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"sv))
        return Png;
    if (StartsWith(bytes, "\xff\xd8\xff"sv))
        return Jpeg;
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv))
        return Gif;
    if (StartsWith(bytes, "RIFF"sv) && StartsWith(bytes, "WEBP"sv, 8))
        return WebP;
    if (StartsWith(bytes, "BM"sv))
        return Bmp;
    if (StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv))
        return Tiff;
    if (StartsWith(bytes, "\0\0\0\x0cjP  "sv) || StartsWith(bytes, "\xff\x4f\xff\x51"sv))
        return Jpeg2000;
    if (StartsWith(bytes, "\xff\x0a"sv) || StartsWith(bytes, "\0\0\0\x0cJXL "sv))
        return JpegXl;
    if (StartsWith(bytes, "ftypavif"sv, 4) || StartsWith(bytes, "ftypavis"sv, 4))
        return Avif;
    if (StartsWith(bytes, "ftypheic"sv, 4) || StartsWith(bytes, "ftypheix"sv, 4) || StartsWith(bytes, "ftypmif1"sv, 4))
        return Heif;
    if (StartsWith(bytes, "8BPS"sv))
        return Psd;
    if (StartsWith(bytes, "qoif"sv))
        return Qoi;
    if (StartsWith(bytes, "DDS "sv))
        return Dds;
    if (StartsWith(bytes, "icns"sv))
        return Icns;
    if (StartsWith(bytes, "\0\0\1\0"sv) || StartsWith(bytes, "\0\0\2\0"sv))
        return Ico;
    // P6 followed by a newline matches; P8 followed by a space, or P6x, does not.
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' &&
        (bytes[2] == ' ' || bytes[2] == '\n' || bytes[2] == '\r' || bytes[2] == '\t'))
        return Pnm;
    // Text markers are tried only after every binary prefix has failed; a head holding both
    // markers counts as XPM.
    if (ContainsText(bytes, "/* XPM */"))
        return Xpm;
    if (ContainsText(bytes, "<svg"))
        return Svg;
    return Unknown;
}

std::string_view PictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Unknown:
        return "";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::WebP:
        return "WebP";
    case PictureFormat::Tiff:
        return "TIFF";
    case PictureFormat::Jpeg2000:
        return "JPEG 2000";
    case PictureFormat::JpegXl:
        return "JPEG XL";
    case PictureFormat::Avif:
        return "AVIF";
    case PictureFormat::Heif:
        return "HEIF";
    case PictureFormat::Psd:
        return "PSD";
    case PictureFormat::Qoi:
        return "QOI";
    case PictureFormat::Dds:
        return "DDS";
    case PictureFormat::Icns:
        return "ICNS";
    case PictureFormat::Ico:
        return "ICO";
    case PictureFormat::Pnm:
        return "PNM";
    case PictureFormat::Xpm:
        return "XPM";
    case PictureFormat::Svg:
        return "SVG";
    }
    return "";
}

std::span<const PictureFormat> ReadableFormats()
{
    // Built once, on the first call, in the order PictureDecoders gives; later calls view the same
    // vector.
    static const std::vector<PictureFormat> formats = [] {
        std::vector<PictureFormat> list;
        for (const PictureDecoder& decoder : PictureDecoders())
            list.push_back(decoder.Format);
        return list;
    }();
    return formats;
}

bool IsReadableFormat(PictureFormat format)
{
    const std::span<const PictureFormat> readable = ReadableFormats();
    return std::find(readable.begin(), readable.end(), format) != readable.end();
}

std::string WhyUndecodable(std::span<const std::uint8_t> bytes)
{
    std::string readable;
    for (PictureFormat format : ReadableFormats())
        readable += std::string(readable.empty() ? "" : ", ") + std::string(PictureFormatName(format));
    const PictureFormat format = PictureFormatOf(bytes);
    const std::string name(PictureFormatName(format));
    if (format == PictureFormat::Unknown)
        return "not a picture in a format read here (" + readable + ")";
    if (!IsReadableFormat(format))
        return "a " + name + " picture, a format no decoder here reads (they read " + readable + ")";
    // Recognised and readable, yet no picture came back: this function cannot tell damage from
    // oversize, so it names both.
    return "a damaged " + name + " file, or one larger than " + std::to_string(kMaxImageSide) + " pixels a side or " +
           std::to_string(kMaxImagePixels) + " in all";
}

bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::size_t fileBytes, double pixelsPerByte)
{
    // With fileBytes 1000 and pixelsPerByte 2 the limit is (1000 + 1024) x 2 = 4048 pixels: 63 x
    // 64 = 4032 passes, 64 x 64 = 4096 fails. A pixelsPerByte of zero or less turns that test off.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return false;
    return pixelsPerByte <= 0 ||
           static_cast<double>(width * height) <= (static_cast<double>(fileBytes) + 1024) * pixelsPerByte;
}

std::optional<DecodedPicture> DecodePictureBytes(std::span<const std::uint8_t> bytes, bool markBlack)
{
    const PictureFormat format = PictureFormatOf(bytes);
    // Returns nullopt when no decoder lists the sniffed format.
    for (const PictureDecoder& decoder : PictureDecoders())
        if (decoder.Format == format)
            return decoder.Decode(bytes, markBlack);
    return std::nullopt;
}

void MarkBlack(DecodedPicture& picture)
{
    std::uint8_t* rgba = picture.Rgba.data();
    // Overwrites any alpha: 0 where red, green and blue are all 0, else 255. The walk steps by
    // four, so Rgba's size is taken to be a multiple of four.
    for (std::size_t i = 0; i < picture.Rgba.size(); i += 4)
        rgba[i + 3] = (rgba[i] | rgba[i + 1] | rgba[i + 2]) == 0 ? 0 : 255;
}

}  // namespace kzm
