#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "image/Image.h"
#include "image/internal/PictureCodecs.h"
#include "image/internal/PngCodec.h"

namespace kzm {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

bool ContainsText(std::span<const std::uint8_t> bytes, std::string_view text)
{
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
    return head.find(text) != std::string_view::npos;
}

}  // namespace

const char* PictureFormatOf(std::span<const std::uint8_t> bytes)
{
    using namespace std::string_view_literals;
    // Those read here.
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"sv))
        return "PNG";
    if (StartsWith(bytes, "\xff\xd8\xff"sv))
        return "JPEG";
    if (StartsWith(bytes, "GIF87a"sv) || StartsWith(bytes, "GIF89a"sv))
        return "GIF";
    if (StartsWith(bytes, "RIFF"sv) && StartsWith(bytes, "WEBP"sv, 8))
        return "WebP";
    if (StartsWith(bytes, "BM"sv))
        return "BMP";
    // Those a map's picture may be in that no decoder here reads, named so
    // that the message says what the file is.
    if (StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv))
        return "TIFF";
    if (StartsWith(bytes, "\0\0\0\x0cjP  "sv) || StartsWith(bytes, "\xff\x4f\xff\x51"sv))
        return "JPEG 2000";
    if (StartsWith(bytes, "\xff\x0a"sv) || StartsWith(bytes, "\0\0\0\x0cJXL "sv))
        return "JPEG XL";
    if (StartsWith(bytes, "ftypavif"sv, 4) || StartsWith(bytes, "ftypavis"sv, 4))
        return "AVIF";
    if (StartsWith(bytes, "ftypheic"sv, 4) || StartsWith(bytes, "ftypheix"sv, 4) || StartsWith(bytes, "ftypmif1"sv, 4))
        return "HEIF";
    if (StartsWith(bytes, "8BPS"sv))
        return "PSD";
    if (StartsWith(bytes, "qoif"sv))
        return "QOI";
    if (StartsWith(bytes, "DDS "sv))
        return "DDS";
    if (StartsWith(bytes, "icns"sv))
        return "ICNS";
    if (StartsWith(bytes, "\0\0\1\0"sv) || StartsWith(bytes, "\0\0\2\0"sv))
        return "ICO";
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' &&
        (bytes[2] == ' ' || bytes[2] == '\n' || bytes[2] == '\r' || bytes[2] == '\t'))
        return "PNM";
    if (ContainsText(bytes, "/* XPM */"))
        return "XPM";
    if (ContainsText(bytes, "<svg"))
        return "SVG";
    return "";
}

bool IsReadableFormat(const char* format)
{
    for (const char* name : kReadableFormats)
        if (std::strcmp(name, format) == 0)
            return true;
    return false;
}

std::string WhyUndecodable(std::span<const std::uint8_t> bytes)
{
    std::string readable;
    for (const char* name : kReadableFormats)
        readable += std::string(readable.empty() ? "" : ", ") + name;
    const std::string format = PictureFormatOf(bytes);
    if (format.empty())
        return "not a picture in a format read here (" + readable + ")";
    if (!IsReadableFormat(format.c_str()))
        return "a " + format + " picture, a format no decoder here reads (they read " + readable + ")";
    return "a damaged " + format + " file, or one larger than " + std::to_string(kMaxImageSide) + " pixels a side or " +
           std::to_string(kMaxImagePixels) + " in all";
}

bool PictureSizeAllowed(std::int64_t width, std::int64_t height, std::size_t fileBytes, double pixelsPerByte)
{
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return false;
    return pixelsPerByte <= 0 ||
           static_cast<double>(width * height) <= (static_cast<double>(fileBytes) + 1024) * pixelsPerByte;
}

std::optional<DecodedPicture> DecodePictureBytes(std::span<const std::uint8_t> bytes, bool markBlack)
{
    const std::string_view format = PictureFormatOf(bytes);
    if (format == "PNG")
        return DecodePngBytes(bytes, markBlack);
    std::optional<DecodedPicture> picture;
    if (format == "JPEG")
        picture = DecodeJpegBytes(bytes);
    else if (format == "GIF")
        picture = DecodeGifBytes(bytes);
    else if (format == "WebP")
        picture = DecodeWebpBytes(bytes);
    else if (format == "BMP")
        picture = DecodeBmpBytes(bytes);
    // Samples of these formats are 8 bits.
    if (picture && markBlack && !picture->HasAlpha)
        MarkBlack(*picture);
    return picture;
}

void MarkBlack(DecodedPicture& picture)
{
    std::uint8_t* rgba = picture.Rgba.data();
    for (std::size_t i = 0; i < picture.Rgba.size(); i += 4)
        rgba[i + 3] = (rgba[i] | rgba[i + 1] | rgba[i + 2]) == 0 ? 0 : 255;
}

}  // namespace kzm
