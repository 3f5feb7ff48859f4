// Tile layer data as Tiled stores it: CSV, or base64 of little-endian 32-bit
// tile ids, raw or compressed with zlib, gzip or zstd.
//
// Decoding is bounded by what the layer can hold: a layer of n cells has
// exactly 4 x n bytes of data, and inflating stops as soon as the stream would
// give more, so a small stream cannot grow into a large buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzm::interop {

// What is decoded, for messages: its name and what bounds it.
struct DataKind {
    const char* Name;   // "layer data"
    const char* Bound;  // "its layer can hold"
};
inline constexpr DataKind kLayerData{"layer data", "its layer can hold"};
inline constexpr DataKind kPictureData{"embedded picture", "an embedded picture may take"};

enum class DataEncoding { Csv, Base64 };
enum class DataCompression { None, Zlib, Gzip, Zstd };
// The names files give them ("csv", "base64"; "" for none, "zlib", "gzip",
// "zstd"), read once where the file gives them: TiledError for any other
// ("unknown layer data encoding \"hex\"", where first).
DataEncoding ParseEncoding(std::string_view name, const std::string& where);
DataCompression ParseCompression(std::string_view name, const std::string& where, const DataKind& kind = kLayerData);
const char* CompressionName(DataCompression compression);

// Exactly cells tile ids, or TiledError naming what is wrong (where says
// which layer or chunk, for the message). CSV data is never compressed.
std::vector<std::uint32_t> DecodeLayerData(std::string_view text, DataEncoding encoding, DataCompression compression,
                                           std::size_t cells, const std::string& where);

// An embedded picture's file: base64, raw or compressed, at most maxBytes
// once decoded; TiledError past that, for bad base64 or a damaged stream.
std::vector<std::uint8_t> DecodeEmbeddedPicture(std::string_view text, DataCompression compression,
                                                std::size_t maxBytes, const std::string& where);

std::vector<std::uint8_t> DecodeBase64(std::string_view text, std::size_t maxBytes, const std::string& where,
                                       const DataKind& kind = kLayerData);
std::string EncodeBase64(const std::vector<std::uint8_t>& bytes);
// At most maxBytes out; more is an error, as is a stream that does not end.
// The output grows as the stream gives it, so a small stream costs little
// however large its bound.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& bytes, bool gzip, std::size_t maxBytes,
                                  const std::string& where, const DataKind& kind = kLayerData);
std::vector<std::uint8_t> ZstdDecompress(const std::vector<std::uint8_t>& bytes, std::size_t maxBytes,
                                         const std::string& where, const DataKind& kind = kLayerData);
// compression: zlib, gzip or zstd (none gives the bytes back).
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& bytes, DataCompression compression);

}  // namespace kzm::interop
