// The frame of a PNG file, as both PNG writers put it out (EncodePngBytes and
// PngRowWriter): the signature, the IHDR chunk, chunks of length, type, data
// and the CRC of type and data, and IEND. What goes into the IDAT chunks is
// each writer's own.
//
// Internal to image/.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

namespace kzm {

class PngChunkWriter {
public:
    // Takes the file's bytes in order; false when they could not all be
    // written (the writer then reports false too).
    using Sink = std::function<bool(std::span<const std::uint8_t> bytes)>;

    explicit PngChunkWriter(Sink sink) : Out(std::move(sink)) {}

    // The signature and the header of a picture of width x height pixels, 8
    // bits a sample, RGBA with alpha and RGB without, not interlaced.
    [[nodiscard]] bool Begin(std::uint32_t width, std::uint32_t height, bool alpha);
    // type is four letters.
    [[nodiscard]] bool Chunk(std::string_view type, std::span<const std::uint8_t> data);
    [[nodiscard]] bool End() { return Chunk("IEND", {}); }

private:
    Sink Out;
};

}  // namespace kzm
