// kzm dump MAP [--image ID=PNG]...: the read result as one JSON document.
//
// The map streams from its file twice: once to learn how the read ends,
// which the document states before the level, then once to write the level
// tile by tile. No record per tile is held.
#include <cstdio>

#include "tools/Command.h"
#include "tools/JsonDump.h"
#include "tools/Options.h"
#include "tools/StreamedMap.h"

namespace kzm::tool {

namespace {

int Dump(const std::string& path, const std::vector<ImageOption>& images)
{
    const StreamedMap map(path);
    ReportFailure("kzm dump", path, map.Outcome());
    const KzmOutcome& outcome = map.Outcome();
    // The level as the reader builds it, with the images attached: an image
    // asked for that is not there fails the command before any output.
    if (!outcome.Errored && ReportFailedImages("kzm dump", AttachImages(map.Level(), images)))
        return 1;
    ReadResultJson out(stdout);
    out.Start(outcome.Errored, outcome.HeaderFound, outcome.VersionMatched, outcome.Version);
    bool walked = true;
    if (outcome.Errored) {
        out.NoLevel();
    } else {
        out.LevelHead(map.Level());
        walked = map.Walk([&out](const TRKTile& tile) { out.Tile(tile); });
        out.LevelEnd();
    }
    if (!out.Finish()) {
        std::fprintf(stderr, "kzm dump: cannot write the output\n");
        return 1;
    }
    if (!walked) {
        std::fprintf(stderr, "kzm dump: %s changed while it was read\n", path.c_str());
        return 1;
    }
    return outcome.Errored ? 1 : 0;
}

}  // namespace

Subcommand AddDumpCommand(CLI::App& app)
{
    auto* command = app.add_subcommand("dump", "Print a map's read result as JSON");
    auto map = std::make_shared<std::string>();
    auto images = std::make_shared<std::vector<ImageOption>>();
    command->add_option("MAP", *map, "the .kzm file")->required();
    AddImageOption(*command, *images);
    return {command, [map, images] { return Dump(*map, *images); }};
}

}  // namespace kzm::tool
