// minimap: a picture of a whole map, drawn offscreen; no window system needed.
//
//   minimap MAP OUT.png [--at MS]
//
// The map's pictures are found beside it as the game kit finds them.
// The picture covers the map's grid (Columns x TileWidth by Rows x TileHeight
// pixels), the map's (0, 0) at its top-left corner, each tile where the engine
// draws it at scroll (0, 0). Where no tile covers it, it is transparent. With
// --at, the map's tile animations are shown MS milliseconds after they start;
// without it, every tile shows its still frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kzm/game/GameMap.h>
#include <kzm/render/WholeMapPicture.h>

using namespace kzm;

namespace {

std::string Describe(const PictureProblem& problem)
{
    using Kind = PictureProblem::Kind;
    switch (problem.What) {
    case Kind::EmptyGrid:
        return "the map's grid is empty";
    case Kind::TooLarge:
        return "the map is too large for one picture (" + std::to_string(static_cast<long>(problem.Width)) + " x " +
               std::to_string(static_cast<long>(problem.Height)) + " pixels)";
    case Kind::CannotWrite:
        return "cannot write the picture: " + problem.FileError;
    default:
        return "the map cannot be pictured";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool moment = argc == 5 && std::string(argv[3]) == "--at";
    if (argc != 3 && !moment) {
        std::fprintf(stderr, "usage: minimap MAP OUT.png [--at MS]\n");
        return 2;
    }
    // The map with the pictures beside it and its animations, or the
    // sentence that says why not.
    const GameMapLoad load = LoadGameMap(argv[1]);
    if (!load) {
        std::fprintf(stderr, "minimap: %s\n", load.Error.c_str());
        return 1;
    }

    // Drawn in bands, so a large map needs little memory; a map too large
    // (or with nothing to draw) is refused with the reason, which the library
    // gives as a value for the program to put in its own words.
    WholeMapOptions options;
    if (moment) {
        options.Animations = load.Map->Animations;
        options.AnimationTime = std::strtoll(argv[4], nullptr, 10);
    }
    WholeMapPicture picture(*load.Map->Level, options);
    if (const PictureProblem problem = picture.SavePng(argv[2])) {
        std::fprintf(stderr, "minimap: %s\n", Describe(problem).c_str());
        return 1;
    }
    return 0;
}
