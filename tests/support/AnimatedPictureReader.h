// Animated pictures read back by the libraries' own decoders, for tests of
// what the writer made: each frame whole, as a viewer shows it, and how long
// it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzm::test {

struct ReadFrame {
    std::vector<std::uint8_t> Rgba;  // the whole picture as this frame shows it
    int DurationMs = 0;
};

struct ReadAnimation {
    int Width = 0;
    int Height = 0;
    std::vector<ReadFrame> Frames;  // empty when the file could not be read
    int PaletteSize = 0;            // GIF: the global palette's entries
};

// Through libwebp's WebPAnimDecoder, each frame composed onto the canvas.
ReadAnimation ReadAnimatedWebp(const std::string& path);
// Through giflib: each frame's own pixels (every frame here covers the whole
// picture), its transparent index as (0, 0, 0, 0), and its delay.
ReadAnimation ReadAnimatedGif(const std::string& path);

}  // namespace kzm::test
