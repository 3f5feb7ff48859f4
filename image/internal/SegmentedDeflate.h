// One zlib stream made of segments deflated apart, so that a large picture
// compresses on every core: each segment is a raw deflate stream that ends
// byte-aligned without a final block (the last one ends the stream), and the
// joiner puts the zlib header before the first and the checksum of them all
// after the last.
//
// Each segment starts without the previous one's window, which costs well
// under one per cent on the pictures of tile maps.
//
// Internal to image/: the row writer's IDAT data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kzm {

struct DeflatedSegment {
    std::vector<std::uint8_t> Deflated;
    std::uint32_t Adler = 1;  // of the raw bytes
    std::size_t RawBytes = 0;
};

// Throws std::bad_alloc when zlib cannot have its memory, std::runtime_error
// when it fails otherwise.
DeflatedSegment DeflateSegment(std::span<const std::uint8_t> raw, bool last);

class ZlibJoin {
public:
    // The segment's bytes of the joined stream; segments come in order, and
    // last says that this one ends the stream.
    std::vector<std::uint8_t> Next(const DeflatedSegment& segment, bool last);

private:
    bool First = true;
    std::uint32_t Adler = 1;  // of every segment joined so far
};

}  // namespace kzm
