// An animated picture of a whole map, for a wiki page or a review: frame k
// shows the map at StartMs + k x FrameMs milliseconds after its animations
// start, each frame the picture WholeMapPicture makes of that moment.
//
// Every frame is drawn band by band, as the still picture is, on one
// offscreen display kept for all of them, and its rows go to the animated
// picture's writer (image/AnimatedPictureWriter.h), which takes them as its
// format needs: so the map's tiles are never held, and memory grows only
// with one frame's pixels and, for WebP, the encoded frames, which the
// writer's bounds hold in check. A GIF's frames are drawn twice: once to fit
// its palette, once to write them.
//
// Error policy: as WholeMapPicture's. What cannot be pictured, a picture
// past the animated picture's bounds among it (TooLargeToAnimate), is found
// when the picture is planned and reported by Problem(); Save reports what
// went wrong while drawing and writing.
#pragma once

#include <cstdint>
#include <optional>

#include "core/String.h"
#include "image/AnimatedPictureWriter.h"
#include "render/WholeMapPicture.h"

namespace kzm {

// The moments an animated picture shows.
struct AnimationMoments {
    int Frames = 1;            // 1 to kMaxAnimatedFrames
    std::int64_t StartMs = 0;  // the first frame's moment
    // How long each frame shows, and so the time from one frame's moment to
    // the next: 1 to kMaxFrameDurationMs.
    std::int64_t FrameMs = 100;

    std::int64_t MomentOf(int frame) const { return StartMs + frame * FrameMs; }
};

class AnimatedMapPicture {
public:
    // Plans the picture as WholeMapPicture plans its still one, with the
    // options' Animations (none draws every frame still) and each frame's
    // moment in place of their AnimationTime, then checks it against the
    // animated picture's bounds. The level, and the survey when given, must
    // outlive the picture. The tiles and the survey are WholeMapPicture's:
    // without a survey, each frame's plan walks the tiles once more.
    AnimatedMapPicture(TRKLevel& level, const WholeMapOptions& options, AnimationMoments moments, TileWalk tiles = {},
                       const TileSurvey* survey = nullptr);

    const PictureProblem& Problem() const { return Planned; }
    int Width() const { return First ? First->Width() : 0; }
    int Height() const { return First ? First->Height() : 0; }
    const AnimationMoments& Moments() const { return Shown; }

    // Draws every frame and writes the animated picture in format, which
    // appears only when complete. progress is told the frames done, counted
    // over all of the writer's passes (twice the frames for GIF). Returns
    // what went wrong, none when written: planning's problem, NoDisplay,
    // TilesUnreadable, or CannotWrite with the writer's reason.
    [[nodiscard]] PictureProblem Save(const String& path, AnimatedFormat format,
                                      const PictureProgress& progress = {}) const;

private:
    TRKLevel& Level;
    WholeMapOptions Options;  // each frame's, but for its moment
    TileWalk Tiles;
    const TileSurvey* Survey;
    AnimationMoments Shown;
    std::optional<WholeMapPicture> First;  // frame 0, which plans the rest
    PictureProblem Planned;
};

}  // namespace kzm
