// Which picture in a folder each tileset of a map gets: the name the map
// gives it (without its folder, in any case), else the test bed's numbered
// name, else a lone picture for tileset 0.
#include "game/MapFiles.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mapdata/TRKLevel.h"
#include "mapdata/TRKTileset.h"
#include "tests/support/TestFiles.h"

namespace kzm {
namespace {

// One case for the parameterised test: the tilesets in the order they are added, the files put in
// a fresh folder, and the (Id, file name) pairs PicturesInFolder must return, in that same order.
struct PictureCase {
    const char* Name;
    std::vector<std::pair<int, const char*>> Tilesets;  // Id and ImagePath, in list order
    std::vector<const char*> Files;                     // in the folder
    std::vector<std::pair<int, const char*>> Expected;  // Id and file name
};

// Lets gtest print a failing case by its Name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const PictureCase& c)
{
    return out << c.Name;
}

class PicturesInFolderTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PicturesInFolderTest, GivesEachTilesetItsPicture)
{
    const PictureCase& c = GetParam();
    // Every file gets the same single byte, so only its name sets it apart from the others.
    test::TempDir folder;
    for (const char* file : c.Files)
        folder.Write(file, {1});
    TRKLevel level;
    // Tilesets are added in the case's list order, so when two share an Id, as in
    // FirstTilesetOfAnIdAlone, the first one added must be the one that gets a picture.
    for (const auto& [id, path] : c.Tilesets) {
        auto tileset = std::make_shared<TRKTileset>();
        tileset->Id = id;
        tileset->ImagePath = FromUtf8(path);
        level.AddTileset(tileset);
    }
    std::vector<std::pair<int, std::string>> found;
    for (const TilesetImage& image : PicturesInFolder(level, folder.Path())) {
        // The file name is the text after the last '/'. The next check requires the whole path to
        // equal folder.File(name), so each result must sit directly in the folder.
        const std::string name = image.Path.substr(image.Path.find_last_of('/') + 1);
        EXPECT_EQ(image.Path, folder.File(name));
        found.emplace_back(image.Id, name);
    }
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& [id, name] : c.Expected)
        expected.emplace_back(id, name);
    // Whole vectors are compared, so order and count matter as well. An empty Expected means no
    // tileset may get a picture.
    EXPECT_EQ(found, expected);
}

// Case names become test names. In OwnNameWithoutFolderAnyCase, C:\maps\walls.PNG loses its
// backslash folder and matches walls.png whatever the case, while resource1.png goes unused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PicturesInFolderTest,
    ::testing::Values(
        PictureCase{"OwnNameWithoutFolderAnyCase",
                    {{0, "art/Tiles.png"}, {1, "C:\\maps\\walls.PNG"}},
                    {"tiles.png", "walls.png", "resource0.png", "resource1.png"},
                    {{0, "tiles.png"}, {1, "walls.png"}}},
        PictureCase{"NumberedNameWhenTheOwnIsMissing",
                    {{0, "gone.png"}, {4, ""}},
                    {"resource0.png", "resource4.png", "other.png"},
                    {{0, "resource0.png"}, {4, "resource4.png"}}},
        PictureCase{"FirstTilesetOfAnIdAlone", {{2, "a.png"}, {2, "b.png"}}, {"a.png", "b.png"}, {{2, "a.png"}}},
        PictureCase{
            "LonePictureGoesToTilesetZero", {{0, "tiles.png"}, {1, ""}}, {"mine.png", "map.kzm"}, {{0, "mine.png"}}},
        PictureCase{"TwoUnknownPicturesGoNowhere", {{0, "tiles.png"}}, {"one.png", "two.png"}, {}},
        PictureCase{"LonePictureNeedsTilesetZero", {{1, "tiles.png"}}, {"mine.png"}, {}},
        PictureCase{"FolderNamesAreNoPictureNames", {{0, "maps/.."}}, {"resource0.png"}, {{0, "resource0.png"}}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kzm
