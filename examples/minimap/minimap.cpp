// minimap: a picture of a whole map, drawn offscreen; no window system needed.
//
//   minimap MAP TILESET.png OUT.png [--at MS]
//
// The picture covers the map's grid (Columns x TileWidth by Rows x TileHeight
// pixels), the map's (0, 0) at its top-left corner, each tile where the engine
// draws it at scroll (0, 0). Where no tile covers it, it is transparent. With
// --at, the map's tile animations are shown MS milliseconds after they start;
// without it, every tile shows its still frame.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <kzm/mapdata/KzmAdditions.h>
#include <kzm/mapdata/TKZMReader.h>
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
    const bool moment = argc == 6 && std::string(argv[4]) == "--at";
    if (argc != 4 && !moment) {
        std::fprintf(stderr, "usage: minimap MAP TILESET.png OUT.png [--at MS]\n");
        return 2;
    }
    Ref<TRespReadKZM> result = TKZMReader::Read(FromUtf8(argv[1]));
    if (result->GetErrored()) {
        std::fprintf(stderr, "minimap: cannot read %s: %s\n", argv[1], ToUtf8(result->FailureText).c_str());
        return 1;
    }
    Ref<TRKLevel> level = result->GetLevel();
    level->GetTilesets()->ForEach([&](const Ref<Object>& element) {
        if (TRKTileset* tileset = As<TRKTileset>(element); tileset && tileset->Id == 0)
            tileset->SetImage(FromUtf8(argv[2]));
    });

    // Drawn in bands, so a large map needs little memory; a map too large
    // (or with nothing to draw) is refused with the reason, which the library
    // gives as a value for the program to put in its own words.
    WholeMapOptions options;
    if (moment) {
        // The animations travel after the map's last section, where the
        // reader never looks: read them on their own.
        const std::optional<AdditionsRead> additions = ReadKzmAdditions(FromUtf8(argv[1]));
        if (additions && !additions->Failure.empty()) {
            std::fprintf(stderr, "minimap: %s: %s\n", argv[1], additions->Failure.c_str());
            return 1;
        }
        if (additions)
            options.Animations = additions->Additions.Animations;
        options.AnimationTime = std::strtoll(argv[5], nullptr, 10);
    }
    WholeMapPicture picture(*level, options);
    if (const PictureProblem problem = picture.SavePng(argv[3])) {
        std::fprintf(stderr, "minimap: %s\n", Describe(problem).c_str());
        return 1;
    }
    return 0;
}
