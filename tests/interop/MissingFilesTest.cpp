// The files a Tiled map or world still needs, asked for round by round as a
// page that fetches them does: every file the world names is asked for once,
// each round names only what the files there can tell, and what is gathered
// imports.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interop/TiledMap.h"
#include "interop/TiledSources.h"
#include "tests/interop/InteropSupport.h"
#include "tests/support/TestFiles.h"

namespace kzm::test {
namespace {

const std::string kMapA = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="2" height="2" tilewidth="16"
     tileheight="16" infinite="0">
 <tileset firstgid="1" source="sets/t.tsx"/>
 <imagelayer name="sky"><image source="sky.png" width="16" height="16"/></imagelayer>
 <layer name="a" width="2" height="2"><data encoding="csv">1,2,3,4</data></layer>
</map>
)";

const std::string kMapB = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="2" height="2" tilewidth="16"
     tileheight="16" infinite="0">
 <tileset firstgid="1" source="sets/t.tsx"/>
 <layer name="a" width="2" height="2"><data encoding="csv">5,6,7,8</data></layer>
 <objectgroup name="o"><object id="1" template="box.tx" x="4" y="4"/></objectgroup>
</map>
)";

const std::string kTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" name="t" tilewidth="16" tileheight="16" tilecount="8" columns="4">
 <image source="../t16.png" width="64" height="32"/>
</tileset>
)";

const std::string kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<template><object width="8" height="8"/></template>
)";

TEST(MissingTiledFiles, AreAskedForRoundByRoundUntilAWorldImports)
{
    TempDir dir;
    WriteText(dir, "w.world",
              R"({"type": "world", "maps": [{"fileName": "a.tmx", "x": 0, "y": 0},
                                            {"fileName": "b.tmx", "x": 32, "y": 0},
                                            {"fileName": "a.tmx", "x": 0, "y": 32}]})");
    // What a server would hand out, by the path the import resolves.
    const std::map<std::string, std::vector<std::uint8_t>> server = {
        {"a.tmx", {kMapA.begin(), kMapA.end()}},
        {"b.tmx", {kMapB.begin(), kMapB.end()}},
        {"sets/t.tsx", {kTileset.begin(), kTileset.end()}},
        {"t16.png", TilesetPng(4, 2, 16, 16)},
        {"sky.png", MarkedPng(16, 16, 3)},
        {"box.tx", {kTemplate.begin(), kTemplate.end()}},
    };
    const std::filesystem::path root(dir.Path());
    const auto relative = [&](const std::string& path) {
        return std::filesystem::path(path).lexically_relative(root).generic_string();
    };

    std::vector<std::vector<std::string>> rounds;
    std::multiset<std::string> asked;
    for (int round = 0; round < 8; ++round) {
        const std::vector<std::string> missing = interop::MissingTiledFiles(dir.File("w.world"));
        if (missing.empty())
            break;
        rounds.emplace_back();
        for (const std::string& path : missing) {
            const std::string name = relative(path);
            rounds.back().push_back(name);
            asked.insert(name);
            ASSERT_TRUE(server.count(name)) << "asked for " << name << ", which the world does not name";
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            dir.Write(name, server.at(name));
        }
    }
    // The maps first (a.tmx once, though placed twice); their tileset once
    // it is known; then what the tileset and the maps' layers name.
    ASSERT_EQ(rounds.size(), 3U);
    EXPECT_EQ(rounds[0], (std::vector<std::string>{"a.tmx", "b.tmx"}));
    EXPECT_EQ(rounds[1], (std::vector<std::string>{"sets/t.tsx"}));
    EXPECT_EQ(std::set<std::string>(rounds[2].begin(), rounds[2].end()),
              (std::set<std::string>{"t16.png", "sky.png", "box.tx"}));
    EXPECT_EQ(asked.size(), server.size());

    const ToolRun run = Import(dir.File("w.world"), dir.File("out"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.find("no such file"), std::string::npos) << run.Err;
}

TEST(MissingTiledFiles, AFileThereButUnreadableIsAnError)
{
    TempDir dir;
    WriteText(dir, "m.tmx", "<map version=");
    EXPECT_THROW(interop::MissingTiledFiles(dir.File("m.tmx")), interop::TiledError);
    EXPECT_EQ(interop::MissingTiledFiles(dir.File("absent.tmx")), std::vector<std::string>{dir.File("absent.tmx")});
}

// A folder where a picture should be is said to be one, not missing.
TEST(MissingTiledFiles, AFolderInAFilesPlaceIsNamedForWhatItIs)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("t16.png"));
    std::filesystem::create_directories(dir.File("sets"));
    WriteText(dir, "sets/t.tsx", kTileset);
    const std::string map = WriteText(dir, "a.tmx", kMapA);
    const ToolRun run = Import(map, dir.File("out"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("t16.png (used by tileset \"t\" of " + dir.File("sets/t.tsx") + "): a folder, not a file"),
              std::string::npos)
        << run.Err;
}

}  // namespace
}  // namespace kzm::test
