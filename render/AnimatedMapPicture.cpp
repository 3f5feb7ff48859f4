/*
 * Plans an animated map picture from its first frame, then draws and writes every frame. The
 * constructor builds frame 0's WholeMapPicture, keeps its problem or a size too large to animate,
 * and otherwise pins the options to frame 0's map rectangle with tile fitting off, so later frames
 * match it in size. Save draws a fresh WholeMapPicture for each frame in each of the writer's
 * passes. Each is drawn band by band on one offscreen display, and the rows go straight to the
 * writer.
 */
#include "render/AnimatedMapPicture.h"

#include <algorithm>

#include "draw/Display.h"

namespace kzm {

AnimatedMapPicture::AnimatedMapPicture(TRKLevel& level, const WholeMapOptions& options, AnimationMoments moments,
                                       TileWalk tiles, const TileSurvey* survey)
    : Level(level), Options(options), Tiles(std::move(tiles)), Survey(survey), Shown(moments)
{
    Options.AnimationTime = Shown.MomentOf(0);
    First.emplace(Level, Options, Tiles, Survey);
    if (First->Problem()) {
        Planned = First->Problem();
        return;
    }
    // The size is checked together with the frame count, so a picture fine as a still can still be
    // refused here.
    if (!AnimatedSizeAllowed(First->Width(), First->Height(), Shown.Frames)) {
        Planned = {.What = PictureProblem::Kind::TooLargeToAnimate,
                   .Width = static_cast<double>(First->Width()),
                   .Height = static_cast<double>(First->Height())};
        return;
    }
    // Every frame pictures the rectangle the first one planned, so that the
    // tiles are fitted once at most and every frame has the same size.
    Options.Region = MapRegion{First->MapLeft(), First->MapTop(), First->MapRight(), First->MapBottom()};
    Options.FitTiles = false;
}

PictureProblem AnimatedMapPicture::Save(const String& path, AnimatedFormat format,
                                        const PictureProgress& progress) const
{
    if (Planned)
        return Planned;
    AnimatedPictureWriter writer(path, format, Width(), Height(), Shown.Frames);
    const auto cannotWrite = [&writer] {
        return PictureProblem{.What = PictureProblem::Kind::CannotWrite, .FileError = writer.Error()};
    };
    if (!writer.IsOpen())
        return cannotWrite();
    // One display for every band of every frame: the tilesets' textures are
    // made once.
    OffscreenDisplay display(Width(), First->BandRows());
    if (!display.IsOpen())
        return {.What = PictureProblem::Kind::NoDisplay, .Width = static_cast<double>(Width())};
    const PictureRowSink sink = [&writer](std::span<const std::uint8_t> row) { return writer.WriteRow(row); };
    int framesDone = 0;
    // Passes run outside frames, so every frame is planned and drawn again in each pass; for GIF
    // that means twice.
    for (int pass = 0; pass < writer.Passes(); ++pass)
        for (int frame = 0; frame < Shown.Frames; ++frame) {
            WholeMapOptions moment = Options;
            moment.AnimationTime = Shown.MomentOf(frame);
            const WholeMapPicture picture(Level, moment, Tiles, Survey);
            if (picture.Problem())
                return picture.Problem();
            if (!writer.BeginFrame(Shown.FrameMs))
                return cannotWrite();
            // The bands are as tall as the display, and the last is cut short: a 1000-row picture
            // on a 256-row display draws 256, 256, 256 and then 232 rows.
            for (int top = 0; top < Height(); top += display.Height()) {
                const int rows = std::min(display.Height(), Height() - top);
                // RowRefused means the sink returned false, so the writer refused a row; it is
                // reported as CannotWrite, carrying the writer's own reason.
                if (PictureProblem problem = picture.DrawBand(display, top, rows, sink))
                    return problem.What == PictureProblem::Kind::RowRefused ? cannotWrite() : problem;
            }
            // The count runs over every pass, so 10 GIF frames report 1 to 20.
            if (progress)
                progress(++framesDone);
        }
    if (!writer.Finish())
        return cannotWrite();
    return {};
}

}  // namespace kzm
