// Inside image/ only: the encoders under AnimatedPictureWriter, one a
// format, each over its library. The writer checks the sizes, the counts,
// the order of the calls and the durations; an encoder only encodes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "image/AnimatedPictureWriter.h"

namespace kzm {

class AnimatedEncoder {
public:
    virtual ~AnimatedEncoder() = default;
    // pass counts from 0 to PassesOf the format - 1. Each returns false, with the reason in Error, when its library
    // fails.
    virtual bool BeginFrame(int pass, std::int64_t durationMs) = 0;
    virtual bool Row(int pass, int y, std::span<const std::uint8_t> rgba) = 0;
    virtual bool EndFrame(int pass) = 0;
    // After the last frame of the last pass: the rest of the file.
    virtual bool Finish() = 0;
    std::string Error;
};

// The encoders write to out, which stays open and the caller's.
std::unique_ptr<AnimatedEncoder> MakeWebpAnimationEncoder(std::FILE* out, int width, int height);
std::unique_ptr<AnimatedEncoder> MakeGifAnimationEncoder(std::FILE* out, int width, int height, int frames);

// This build's encoder for the format; none where the build has not its
// library (defined beside the decoders: internal/EveryFormat.cpp or
// internal/PngOnly.cpp).
std::unique_ptr<AnimatedEncoder> MakeAnimatedEncoder(AnimatedFormat format, std::FILE* out, int width, int height,
                                                     int frames);

}  // namespace kzm
