// What the subcommands share: option parsing, the pictures beside a map, and
// reporting a failed read or a failed image (attaching them is
// game/MapFiles.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "game/MapFiles.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/KzmParser.h"
#include "mapdata/TRKLevel.h"
#include "mapdata/TRespReadKZM.h"

namespace kzm::tool {

// After a failed read, says why on standard error, under the system's own
// "It errored".
void ReportFailure(const std::string& command, const std::string& map, TRespReadKZM& result);
void ReportFailure(const std::string& command, const std::string& map, const KzmOutcome& outcome);

// --image ID=PNG, shared by the commands that attach tileset images.
using ImageOption = TilesetImage;

void AddImageOption(CLI::App& command, std::vector<ImageOption>& images);

// -q, --quiet: no progress line on a terminal, for the commands of long work.
void AddQuietFlag(CLI::App& command, bool& quiet);

// The pictures the map's tilesets get beside it: the test bed attaches its
// picture (testbed/TestBedFiles.h) from its own folder, where the map lies,
// so a tool takes the one in the map's folder, and with it the pictures an
// import numbers on when one cannot hold its atlas (resource1.png...; up to
// the first missing one). Those that do not exist are left out, and so are
// the tilesets images (the --image options) already name.
std::vector<ImageOption> ImagesBesideMap(const std::string& map, const std::vector<ImageOption>& images);

// Exactly count integers separated by commas, nothing else; a usage error
// naming the option and the shape ("X,Y") otherwise.
std::vector<std::int32_t> ParseIntegers(const std::string& option, const std::string& text, std::size_t count,
                                        const std::string& shape);

// An option of exactly values.size() integers separated by commas (shape
// names them in the help, "X,Y"); values holds the defaults until given.
void AddIntegersOption(CLI::App& command, const std::string& name, std::vector<std::int32_t>& values,
                       const std::string& shape, const std::string& help);

// Says on standard error, behind "<command>: ", why each failed image is not
// on a tileset. True when there was any: the command then fails.
[[nodiscard]] bool ReportFailedImages(const std::string& command, const std::vector<ImageOption>& failed);

// The pictures beside the map (ImagesBesideMap) attached as the test bed
// attaches its one: quietly, a picture that cannot be attached leaving the
// tileset without one.
void AttachImagesBesideMap(TRKLevel& level, const std::string& map, const std::vector<ImageOption>& images);

}  // namespace kzm::tool
