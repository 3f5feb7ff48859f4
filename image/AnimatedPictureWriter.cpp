#include "image/AnimatedPictureWriter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "core/ReplacingFile.h"
#include "image/internal/AnimatedEncoders.h"

namespace kzm {

std::optional<AnimatedFormat> AnimatedFormatOfName(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".webp")
        return AnimatedFormat::WebP;
    if (extension == ".gif")
        return AnimatedFormat::Gif;
    return std::nullopt;
}

bool AnimatedSizeAllowed(std::int64_t width, std::int64_t height, std::int64_t frames)
{
    return width >= 1 && height >= 1 && width <= kMaxAnimatedSide && height <= kMaxAnimatedSide && frames >= 1 &&
           frames <= kMaxAnimatedFrames && width * height <= kMaxAnimatedPixels &&
           width * height * frames <= kMaxAnimatedTotalPixels;
}

int PassesOf(AnimatedFormat format)
{
    return format == AnimatedFormat::Gif ? 2 : 1;
}

// Where the frames are: which pass, which frame of it, which row of that
// frame, so that rows and frames come in the order the encoders need.
struct AnimatedPictureWriter::Session {
    std::unique_ptr<ReplacingFile> Out;
    std::unique_ptr<AnimatedEncoder> Encoder;
    int Width = 0;
    int Height = 0;
    int Frames = 0;
    int Passes = 1;
    int Pass = 0;
    int Frame = 0;  // the frame being handed over, or the next one
    int Row = 0;
    bool InFrame = false;
    bool Failed = false;
    bool Done = false;
    std::string Error;

    bool Fail(const std::string& why)
    {
        if (!Failed)
            Error = why;
        Failed = true;
        Encoder.reset();
        Out.reset();
        return false;
    }
    bool FailFromEncoder() { return Fail(Encoder->Error); }
};

AnimatedPictureWriter::AnimatedPictureWriter(const String& path, AnimatedFormat format, int width, int height,
                                             int frames)
    : State(std::make_unique<Session>())
{
    Session& s = *State;
    if (!AnimatedSizeAllowed(width, height, frames)) {
        s.Fail("an animated picture of " + std::to_string(frames) + " frames of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels is out of range");
        return;
    }
    s.Width = width;
    s.Height = height;
    s.Frames = frames;
    s.Passes = PassesOf(format);
    try {
        s.Out = std::make_unique<ReplacingFile>(std::filesystem::path(ToUtf8(ForwardSlashes(path))));
        if (!s.Out->Handle()) {
            s.Fail("cannot create a file in the folder of " + s.Out->Target().string());
            return;
        }
        s.Encoder = MakeAnimatedEncoder(format, s.Out->Handle(), width, height, frames);
        if (!s.Encoder)
            s.Fail("this build writes no animated pictures");
    } catch (const std::bad_alloc&) {
        s.Fail("out of memory");
    } catch (const std::runtime_error& error) {
        s.Fail(error.what());
    }
}

AnimatedPictureWriter::~AnimatedPictureWriter() = default;

int AnimatedPictureWriter::Passes() const
{
    return State->Passes;
}

bool AnimatedPictureWriter::IsOpen() const
{
    return !State->Failed && !State->Done;
}

const std::string& AnimatedPictureWriter::Error() const
{
    return State->Error;
}

bool AnimatedPictureWriter::BeginFrame(std::int64_t durationMs)
{
    Session& s = *State;
    if (s.Failed || s.Done)
        return false;
    if (s.InFrame || s.Pass >= s.Passes)
        return s.Fail(s.InFrame ? "a frame began before the one before had all its rows" : "every frame is written");
    if (durationMs < 1 || durationMs > kMaxFrameDurationMs)
        return s.Fail("a frame of " + std::to_string(durationMs) + " ms is out of range");
    try {
        if (!s.Encoder->BeginFrame(s.Pass, durationMs))
            return s.FailFromEncoder();
    } catch (const std::bad_alloc&) {
        return s.Fail("out of memory");
    }
    s.InFrame = true;
    s.Row = 0;
    return true;
}

bool AnimatedPictureWriter::WriteRow(std::span<const std::uint8_t> rgba)
{
    Session& s = *State;
    if (s.Failed || s.Done)
        return false;
    if (!s.InFrame)
        return s.Fail("a row came outside a frame");
    if (rgba.size() < static_cast<std::size_t>(s.Width) * 4)
        return s.Fail("a row of " + std::to_string(rgba.size()) + " bytes is short");
    try {
        if (!s.Encoder->Row(s.Pass, s.Row, rgba))
            return s.FailFromEncoder();
        if (++s.Row < s.Height)
            return true;
        s.InFrame = false;
        if (!s.Encoder->EndFrame(s.Pass))
            return s.FailFromEncoder();
    } catch (const std::bad_alloc&) {
        return s.Fail("out of memory");
    }
    if (++s.Frame == s.Frames) {
        s.Frame = 0;
        ++s.Pass;
    }
    return true;
}

bool AnimatedPictureWriter::Finish()
{
    Session& s = *State;
    if (s.Failed || s.Done)
        return false;
    if (s.InFrame || s.Pass < s.Passes)
        return s.Fail("the picture ended before its last frame");
    try {
        if (!s.Encoder->Finish())
            return s.FailFromEncoder();
    } catch (const std::bad_alloc&) {
        return s.Fail("out of memory");
    }
    s.Encoder.reset();
    std::string error;
    if (!s.Out->Commit(error))
        return s.Fail(error);
    s.Done = true;
    return true;
}

}  // namespace kzm
