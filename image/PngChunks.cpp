/*
 * Writes PNG framing through Out: Begin emits the signature and then the IHDR chunk, and Chunk
 * frames any payload with its length, type and CRC.
 */
#include "image/internal/PngChunks.h"

#include <zlib.h>

#include "core/ByteOrder.h"

namespace kzm {

bool PngChunkWriter::Begin(std::uint32_t width, std::uint32_t height, bool alpha)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    StoreBig32(header, width);
    StoreBig32(header + 4, height);
    header[8] = 8;              // bits a sample
    header[9] = alpha ? 6 : 2;  // colour type: RGBA or RGB
    // header[10..12]: deflate, the five adaptive filters, no interlace.
    return Out(kSignature) && Chunk("IHDR", header);
}

bool PngChunkWriter::Chunk(std::string_view type, std::span<const std::uint8_t> data)
{
    std::uint8_t head[8];
    StoreBig32(head, static_cast<std::uint32_t>(data.size()));
    for (int i = 0; i < 4; ++i)
        head[4 + i] = static_cast<std::uint8_t>(type[static_cast<std::size_t>(i)]);
    // The CRC covers the four type bytes and the data but not the length, and type must hold at
    // least four characters. Writing stops at the first failing Out, and empty data writes no
    // middle part.
    uLong crc = crc32(0, head + 4, 4);
    if (!data.empty())
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    std::uint8_t tail[4];
    StoreBig32(tail, static_cast<std::uint32_t>(crc));
    return Out(head) && (data.empty() || Out(data)) && Out(tail);
}

}  // namespace kzm
