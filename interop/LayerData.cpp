/*
 * Decodes and encodes the cell data and embedded pictures of Tiled maps, each decoding step held
 * to a byte bound. DecodeLayerData picks the path: CSV goes straight to ids, while base64 is
 * decoded under a bound taken from the cell count and then inflated by libdeflate into the id
 * array or decompressed by zstd. Raw and zstd bytes must come to exactly four bytes per cell. Both
 * decompressors start from an output guess and double it up to one byte past the bound, the extra
 * byte telling an exact fit from an overrun. Compress and EncodeBase64 go the other way.
 */
#include "interop/LayerData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include <libdeflate.h>
#include <zlib.h>
#include <zstd.h>

#include "core/ByteOrder.h"
#include "interop/TiledMap.h"

namespace kzm::interop {

namespace {

// Each byte's base64 value, -1 for what is not a base64 digit: a table, as
// the layers of a large map are megabytes of it.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
    // Built at compile time: every byte starts at -1, then the 64 digits get their values, 'A' as
    // 0 through '/' as 63.
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
    return values;
}();

int Base64Value(char c)
{
    return kBase64Values[static_cast<unsigned char>(c)];
}

// With kLayerData and 4096, the message is where followed by ": the layer data holds more than the
// 4096 bytes its layer can hold"; decompressors pass "inflates past" as the verb.
TiledError TooLarge(const std::string& where, const DataKind& kind, std::size_t maxBytes,
                    const char* verb = "holds more than")
{
    return TiledError(where + ": the " + kind.Name + " " + verb + " the " + std::to_string(maxBytes) + " bytes " +
                      kind.Bound);
}

// Where decompressed output starts: all of it when the bound is small, else
// room for a typical ratio, grown by doubling as the stream asks for more.
std::size_t FirstOutputSize(std::size_t inputBytes, std::size_t maxBytes)
{
    // With a 4 MiB bound the start is the whole bound plus one; with a 1 GiB bound and 10 MiB of
    // input it is 160 MiB plus one, the guess never being under 16 MiB.
    constexpr std::size_t kAtOnce = std::size_t{16} << 20;
    const std::size_t guess = std::max(kAtOnce, inputBytes * 16);
    return std::min(maxBytes, guess) + 1;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

TiledError WrongSize(const std::string& where, std::size_t bytes, std::size_t cells)
{
    return TiledError(where + ": layer data holds " + std::to_string(bytes) + " bytes, expected " +
                      std::to_string(cells * 4) + " (" + std::to_string(cells) + " tiles)");
}

std::vector<std::uint32_t> IdsFromBytes(const std::vector<std::uint8_t>& bytes, std::size_t cells,
                                        const std::string& where)
{
    // The size must be exactly four bytes per cell; each id is read as little-endian.
    if (bytes.size() != cells * 4)
        throw WrongSize(where, bytes.size(), cells);
    std::vector<std::uint32_t> ids(cells);
    for (std::size_t i = 0; i < cells; ++i)
        ids[i] = LoadLittle32(&bytes[i * 4]);
    return ids;
}

std::vector<std::uint32_t> ParseCsv(std::string_view text, std::size_t cells, const std::string& where)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(cells);
    std::size_t at = 0;
    // Numbers are separated by commas with optional spaces, tabs or newlines; a trailing comma is
    // accepted, since the loop then meets the end, but two commas in a row stop at the second.
    while (true) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at == text.size())
            break;
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
            // Checked after each digit, so value never passes 4294967295 x 10 + 9, which 64 bits
            // hold; leading zeros are accepted.
            if (value > std::numeric_limits<std::uint32_t>::max())
                throw TiledError(where + ": a tile id in the CSV data is larger than 32 bits");
            ++at;
            ++digits;
        }
        // A sign, letter or any other non-digit where a number should start fails here.
        if (digits == 0)
            throw TiledError(where + ": unexpected '" + std::string(1, text[at]) + "' in CSV layer data");
        // Counted before the push, so extra data fails at the first surplus number without growing
        // the vector past cells.
        if (ids.size() == cells)
            throw TiledError(where + ": CSV layer data holds more than the " + std::to_string(cells) +
                             " tiles expected");
        ids.push_back(static_cast<std::uint32_t>(value));
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at < text.size()) {
            if (text[at] != ',')
                throw TiledError(where + ": unexpected '" + std::string(1, text[at]) + "' in CSV layer data");
            ++at;
        }
    }
    // Too few numbers fail here, including empty text when cells is nonzero.
    if (ids.size() != cells)
        throw TiledError(where + ": CSV layer data holds " + std::to_string(ids.size()) + " tiles, expected " +
                         std::to_string(cells));
    return ids;
}

}  // namespace

// Four digits at a time fill 24 bits and give three bytes; whitespace is skipped and any '=' marks
// padding, after which another digit fails, while the number of '=' signs is not checked.
std::vector<std::uint8_t> DecodeBase64(std::string_view text, std::size_t maxBytes, const std::string& where,
                                       const DataKind& kind)
{
    std::vector<std::uint8_t> out;
    // The reserve never exceeds the bound, so a huge text cannot force a large allocation before
    // any check.
    out.reserve(std::min(text.size() / 4 * 3 + 3, maxBytes));
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (IsSpace(c))
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0 || padded)
            throw TiledError(where + ": the " + kind.Name + " is not valid base64");
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            // Checked before each group, so the output never grows past maxBytes: with maxBytes 4
            // the second full group is refused, as 3 + 3 > 4.
            if (out.size() + 3 > maxBytes)
                throw TooLarge(where, kind, maxBytes);
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover digit holds only 6 bits, less than a byte.
    if (count == 1)
        throw TiledError(where + ": the " + kind.Name + " is not valid base64");
    if (count > 1) {
        if (out.size() + static_cast<std::size_t>(count - 1) > maxBytes)
            throw TooLarge(where, kind, maxBytes);
        // Two leftover digits give one byte, three give two: "QQ" makes bits 1040, shifted left 12
        // to 4259840, whose top byte is 65.
        bits <<= 6 * (4 - count);
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (count == 3)
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return out;
}

std::string EncodeBase64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes becomes four characters, so 4 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t bits = std::uint32_t{bytes[i]} << 16;
        if (n > 1)
            bits |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2)
            bits |= bytes[i + 2];
        out.push_back(kDigits[(bits >> 18) & 63]);
        out.push_back(kDigits[(bits >> 12) & 63]);
        // A short last group is padded with '=': the single byte 0x41 encodes as "QQ==".
        out.push_back(n > 1 ? kDigits[(bits >> 6) & 63] : '=');
        out.push_back(n > 2 ? kDigits[bits & 63] : '=');
    }
    return out;
}

// Inflates the zlib or gzip stream at the start of bytes into out, in one
// call (what follows the stream is ignored, as Tiled ignores it): the bytes
// made, or none when out is too small for them.
std::optional<std::size_t> InflateInto(const std::vector<std::uint8_t>& bytes, bool gzip, std::span<std::uint8_t> out,
                                       const std::string& where, const DataKind& kind)
{
    // The decompressor is freed through the unique_ptr on every exit, throws included.
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        throw TiledError(where + ": cannot start inflating the " + kind.Name);
    std::size_t used = 0;
    std::size_t made = 0;
    // The _ex forms report input used and output made; the used count is never read, which is how
    // trailing bytes are ignored.
    const auto inflate = gzip ? libdeflate_gzip_decompress_ex : libdeflate_zlib_decompress_ex;
    const libdeflate_result result =
        inflate(inflater.get(), bytes.data(), bytes.size(), out.data(), out.size(), &used, &made);
    // Output that would not fit is no error here: the caller decides whether to grow the buffer or
    // report the bound.
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        return std::nullopt;
    if (result != LIBDEFLATE_SUCCESS)
        throw TiledError(where + ": the " + std::string(gzip ? "gzip " : "zlib ") + kind.Name +
                         " is damaged or cut short");
    return made;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& bytes, bool gzip, std::size_t maxBytes,
                                  const std::string& where, const DataKind& kind)
{
    // One byte more than allowed tells an exact fit from an overrun; a
    // stream larger than the first guess starts again in twice the room.
    std::vector<std::uint8_t> out(FirstOutputSize(bytes.size(), maxBytes));
    // Each try inflates again from the start, as InflateInto works in one call: a 100 MiB bound
    // with 1 MiB of input tries 16 MiB plus one, then about 32 and 64 MiB, then 100 MiB plus one.
    for (;;) {
        if (const std::optional<std::size_t> made = InflateInto(bytes, gzip, out, where, kind)) {
            // Only possible when out is one byte past the bound and the stream fills that byte.
            if (*made > maxBytes)
                break;
            out.resize(*made);
            return out;
        }
        // A stream that does not fit even in the bound plus one is too large.
        if (out.size() > maxBytes)
            break;
        out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    throw TooLarge(where, kind, maxBytes, "inflates past");
}

// A layer's compressed data, decoded from base64: compression grows
// incompressible data by a small fraction at most, plus a few bytes of
// framing.
std::vector<std::uint8_t> PackedLayerData(std::string_view text, std::size_t expected, const std::string& where)
{
    // For a 256 x 256 layer, 262144 bytes of ids allow 262144 + 4096 + 1024 = 267264 decoded
    // bytes.
    return DecodeBase64(text, expected + expected / 64 + 1024, where);
}

// A layer's zlib or gzip data inflated straight into its ids: a large map's
// layers are megabytes each.
std::vector<std::uint32_t> InflateIds(const std::vector<std::uint8_t>& bytes, bool gzip, std::size_t cells,
                                      const std::string& where)
{
    // The id array's own bytes are the output, with no room past cells x 4, so running out of
    // space means the stream holds more than the layer.
    std::vector<std::uint32_t> ids(cells);
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(ids.data()), cells * 4);
    const std::optional<std::size_t> made = InflateInto(bytes, gzip, room, where, kLayerData);
    if (!made)
        throw TooLarge(where, kLayerData, cells * 4, "inflates past");
    // A stream that ends short of the layer is reported with its size.
    if (*made != cells * 4)
        throw WrongSize(where, *made, cells);
    // The file's ids are little-endian.
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& id : ids)
            id = (id >> 24) | ((id >> 8) & 0xff00u) | ((id << 8) & 0xff0000u) | (id << 24);
    return ids;
}

std::vector<std::uint8_t> ZstdDecompress(const std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                                         const std::string& where, const DataKind& kind)
{
    // Freed before any of the checks below, since each error path first leaves the loop.
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream)
        throw TiledError(where + ": cannot start decompressing the " + kind.Name);
    std::vector<std::uint8_t> out(FirstOutputSize(bytes.size(), maxBytes));
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    // Starts nonzero so the loop runs; ZSTD_decompressStream returns 0 once a frame is complete.
    std::size_t status = 1;
    // Ends at the end of a frame, at an error, or when no progress is made
    // (the input is used up, or the output is full at its bound).
    while (status != 0) {
        // Input consumed plus output made: if a call moves neither, no further call can finish the
        // frame.
        const std::size_t before = in.pos + output.pos;
        status = ZSTD_decompressStream(stream, &output, &in);
        if (ZSTD_isError(status) || output.pos > maxBytes)
            break;
        // A full buffer grows by doubling up to bound plus one, and dst is reset because the
        // resize may move the data.
        if (output.pos == output.size) {
            out.resize(std::min(out.size() * 2, maxBytes + 1));
            output.dst = out.data();
            output.size = out.size();
        } else if (in.pos + output.pos == before) {
            break;
        }
    }
    ZSTD_freeDStream(stream);
    // An overrun is reported first, then a damaged stream, then a frame that never ended.
    if (output.pos > maxBytes)
        throw TooLarge(where, kind, maxBytes, "inflates past");
    if (ZSTD_isError(status))
        throw TiledError(where + ": the zstd " + kind.Name + " is damaged (" + ZSTD_getErrorName(status) + ")");
    if (status != 0)
        throw TiledError(where + ": the zstd " + kind.Name + " is cut short");
    out.resize(output.pos);
    return out;
}

DataEncoding ParseEncoding(std::string_view name, const std::string& where)
{
    if (name == "csv")
        return DataEncoding::Csv;
    if (name == "base64")
        return DataEncoding::Base64;
    throw TiledError(where + ": unknown layer data encoding \"" + std::string(name) + "\"");
}

DataCompression ParseCompression(std::string_view name, const std::string& where, const DataKind& kind)
{
    // Names are matched through CompressionName, so parsing and naming agree; None matches the
    // name returned at the end of CompressionName.
    for (const DataCompression compression :
         {DataCompression::None, DataCompression::Zlib, DataCompression::Gzip, DataCompression::Zstd})
        if (name == CompressionName(compression))
            return compression;
    throw TiledError(where + ": unknown " + kind.Name + " compression \"" + std::string(name) + "\"");
}

const char* CompressionName(DataCompression compression)
{
    // None breaks out to the final return, which also serves any value outside the four
    // enumerators.
    switch (compression) {
    case DataCompression::None:
        break;
    case DataCompression::Zlib:
        return "zlib";
    case DataCompression::Gzip:
        return "gzip";
    case DataCompression::Zstd:
        return "zstd";
    }
    return "";
}

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& bytes, DataCompression compression)
{
    // Without compression the bytes come back as a copy.
    if (compression == DataCompression::None)
        return bytes;
    if (compression == DataCompression::Zstd) {
        // ZSTD_compressBound is the worst case, so a single call has room for any input; level 3
        // is zstd's default.
        std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
        const std::size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
        if (ZSTD_isError(size))
            throw TiledError("cannot compress layer data with zstd");
        out.resize(size);
        return out;
    }
    z_stream stream{};
    // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer in place of the zlib
    // ones.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                     compression == DataCompression::Gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw TiledError("cannot compress layer data");
    // deflateBound leaves room for the whole stream, so the single Z_FINISH call below can
    // complete it with Z_STREAM_END.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Trimmed to what deflate wrote, before the stream is ended.
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw TiledError("cannot compress layer data");
    return out;
}

std::vector<std::uint32_t> DecodeLayerData(std::string_view text, DataEncoding encoding, DataCompression compression,
                                           std::size_t cells, const std::string& where)
{
    // CSV carries ids as text, so a compression given with it is refused before parsing.
    if (encoding == DataEncoding::Csv) {
        if (compression != DataCompression::None)
            throw TiledError(where + ": CSV layer data cannot be compressed (compression \"" +
                             CompressionName(compression) + "\")");
        return ParseCsv(text, cells, where);
    }
    // Tile data must decode to exactly four bytes per cell.
    const std::size_t expected = cells * 4;
    switch (compression) {
    case DataCompression::None:
        break;
    case DataCompression::Zlib:
    case DataCompression::Gzip:
        return InflateIds(PackedLayerData(text, expected, where), compression == DataCompression::Gzip, cells, where);
    case DataCompression::Zstd:
        // zstd is held to expected bytes, and IdsFromBytes then rejects any shorter result.
        return IdsFromBytes(ZstdDecompress(PackedLayerData(text, expected, where), expected, where), cells, where);
    }
    // The four spare bytes let a slightly longer payload decode, so IdsFromBytes reports it by
    // byte and tile count rather than as too large.
    return IdsFromBytes(DecodeBase64(text, expected + 4, where), cells, where);
}

std::vector<std::uint8_t> DecodeEmbeddedPicture(std::string_view text, DataCompression compression,
                                                std::size_t maxBytes, const std::string& where)
{
    // The compressed payload is held to maxBytes as well as the decompressed picture.
    std::vector<std::uint8_t> bytes = DecodeBase64(text, maxBytes, where, kPictureData);
    switch (compression) {
    case DataCompression::None:
        break;
    case DataCompression::Zlib:
    case DataCompression::Gzip:
        return Inflate(bytes, compression == DataCompression::Gzip, maxBytes, where, kPictureData);
    case DataCompression::Zstd:
        return ZstdDecompress(bytes, maxBytes, where, kPictureData);
    }
    return bytes;
}

}  // namespace kzm::interop
