#include "tools/PictureWords.h"

#include <sstream>

#include "image/AnimatedPictureWriter.h"

namespace kzm::tool {

namespace {

std::string Number(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::string Describe(const PictureProblem& problem)
{
    using Kind = PictureProblem::Kind;
    switch (problem.What) {
    case Kind::None:
        return "no problem";
    case Kind::IncompleteLevel:
        return "the level is incomplete";
    case Kind::TilesUnreadable:
        return "the map's tiles could not be read again";
    case Kind::NothingToFit:
        return "no tile of the layers drawn has an image and a frame to draw: nothing to fit";
    case Kind::TilesBeyondPositions:
        return "the tiles span more than 32-bit pixel positions can hold";
    case Kind::EmptyGrid:
        return "the map's grid is empty (" + std::to_string(problem.Columns) + " x " + std::to_string(problem.Rows) +
               " cells of " + std::to_string(problem.TileWidth) + " x " + std::to_string(problem.TileHeight) +
               " pixels): --fit-tiles pictures the tiles wherever they lie";
    case Kind::MapBeyondPositions:
        return "the map spans more than 32-bit pixel positions can hold";
    case Kind::EmptyRegion:
        return "the region pictured holds no pixel";
    case Kind::NoCellWidth:
        return "the map's grid cells are " + std::to_string(problem.TileWidth) +
               " pixels wide: --tilesize needs a width above 0";
    case Kind::ScaleOutOfRange:
        return "the picture's scale would be " + Number(problem.Scale) + ": it must be above 0 and at most " +
               Number(kMaxPictureScale);
    case Kind::TooLarge:
        return "a picture of " + Number(problem.Width) + " x " + Number(problem.Height) +
               " pixels is larger than the limit of " + std::to_string(kMaxPictureSide) +
               " a side: use --scale, --tilesize or --size";
    case Kind::TooLargeToAnimate:
        return "an animated picture of " + Number(problem.Width) + " x " + Number(problem.Height) +
               " pixels a frame, with its frames, is past the limits of " + std::to_string(kMaxAnimatedSide) +
               " pixels a side, " + std::to_string(kMaxAnimatedPixels) + " a frame and " +
               std::to_string(kMaxAnimatedTotalPixels) + " in all its frames (at most " +
               std::to_string(kMaxAnimatedFrames) + "): use --scale, --tilesize, --size or fewer --frames";
    case Kind::NoDisplay:
        return "cannot make an offscreen display " + Number(problem.Width) + " pixels wide";
    case Kind::RowRefused:
        return "the picture's rows were refused";
    case Kind::TileRefused:
        return "a tile of the pyramid was refused";
    case Kind::CannotWrite:
        return problem.FileError;
    }
    return "an unknown problem";
}

}  // namespace kzm::tool
