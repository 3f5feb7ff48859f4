// Writes an animated picture frame by frame, each frame a row at a time:
// WebP, lossless, through libwebp's animation encoder, or GIF through
// giflib, with one palette fitted to every frame.
//
// The two formats need their frames differently, and the writer says how:
// the WebP encoder takes whole frames, so a frame's rows are gathered (4
// bytes a pixel; a frame is encoded while the next one comes, so two are
// gathered) and the encoder keeps a few whole canvases of its own, and the
// encoded frames, until the file is assembled; a GIF's palette must be
// known before its first frame is written, so it is fitted to every frame of
// a first pass (Passes() is then 2) and the rows are mapped onto it and
// written as they come in the second. Either way memory grows with one
// frame's pixels, and for WebP with the encoded frames: kMaxAnimatedPixels
// and kMaxAnimatedTotalPixels bound both.
//
// The file appears only when complete (core/ReplacingFile.h). Failures are
// reported as false with the reason in Error(), never thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/String.h"

namespace kzm {

enum class AnimatedFormat { WebP, Gif };

// WebP's own limit of a side, which GIF is held to as well.
constexpr int kMaxAnimatedSide = 16383;
// Pixels of one frame (2048 x 2048, 16 MiB as RGBA), and of every frame
// together. Encoding a frame, the WebP writer holds about 30 bytes a pixel
// (its two pictures, the encoder's canvases and its working memory): some
// 130 MiB at most.
constexpr std::int64_t kMaxAnimatedPixels = std::int64_t{1} << 22;
constexpr std::int64_t kMaxAnimatedTotalPixels = std::int64_t{1} << 28;
constexpr int kMaxAnimatedFrames = 1000;
// The longest a frame shows: GIF's longest delay, 65,535 hundredths of a
// second. A thousand such frames still fit the WebP encoder's timestamps.
constexpr std::int64_t kMaxFrameDurationMs = 655350;

// The format a file name asks for by its extension (.webp, .gif, in any
// case); none for any other name.
std::optional<AnimatedFormat> AnimatedFormatOfName(const std::string& path);

// True when frames frames of width x height are within the bounds above.
bool AnimatedSizeAllowed(std::int64_t width, std::int64_t height, std::int64_t frames);

// How many times every frame is to be handed to a writer of the format, the
// same each time: 2 for GIF (the first pass fits the palette), 1 for WebP.
int PassesOf(AnimatedFormat format);

class AnimatedPictureWriter {
public:
    // An animated picture of frames frames of width x height pixels, shown
    // in a loop. Check IsOpen: a size or count out of range, a folder that
    // cannot be written, or a build without the format's library leaves the
    // writer failed.
    AnimatedPictureWriter(const String& path, AnimatedFormat format, int width, int height, int frames);
    ~AnimatedPictureWriter();
    AnimatedPictureWriter(const AnimatedPictureWriter&) = delete;
    AnimatedPictureWriter& operator=(const AnimatedPictureWriter&) = delete;

    // PassesOf the writer's format.
    int Passes() const;
    // True until something has failed or the file is finished.
    bool IsOpen() const;
    // The next frame, shown for durationMs (1 to kMaxFrameDurationMs; GIF
    // rounds it to hundredths of a second, at least one). After the last
    // frame of a pass the next pass begins with its first frame again.
    [[nodiscard]] bool BeginFrame(std::int64_t durationMs);
    // The frame's next row, top first: width x 4 bytes of 8-bit RGBA. False
    // when the row is short, the frame has all its rows or writing fails;
    // the writer is failed from then on.
    [[nodiscard]] bool WriteRow(std::span<const std::uint8_t> rgba);
    // After the last row of the last pass: ends the file and renames it to
    // the target. False when rows or frames are missing or anything failed;
    // no file is left behind then.
    [[nodiscard]] bool Finish();
    // Why the writer failed, in a few words; empty while it has not.
    const std::string& Error() const;

private:
    struct Session;
    std::unique_ptr<Session> State;
};

}  // namespace kzm
