/*
 * Matches each tileset of a level to a picture file and words the kit's failures. PicturesInFolder
 * lists the folder once, keyed by lower-cased name, then tries each first tileset of an Id against
 * PictureNames in order and keeps the first file found. AttachImages hands such pictures to the
 * tileset's SetImage, and the text functions build the sentences the callers share. No state lasts
 * between calls.
 */
#include "game/MapFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "testbed/TestBedFiles.h"

namespace kzm {

namespace {

// Each byte goes through unsigned char, as std::tolower requires, so bytes above 0x7F in a UTF-8
// name do not reach it as negative values.
std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The regular files of folder by their names in lower case: a picture
// picked or copied on another system may differ in case from the name the
// map gives it.
std::map<std::string, std::filesystem::path> FilesByName(const std::string& folder)
{
    std::map<std::string, std::filesystem::path> files;
    // With the error_code overloads, a missing or unreadable folder throws nothing: the loop sees
    // no entries and the map comes back empty.
    std::error_code error;
    // When two names differ only in case, emplace keeps the one the directory listed first.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            files.emplace(Lowered(entry.path().filename().string()), entry.path());
    return files;
}

}  // namespace

std::vector<TilesetImage> AttachImages(TRKLevel& level, const std::vector<TilesetImage>& images)
{
    std::vector<TilesetImage> failed;
    for (const TilesetImage& image : images) {
        // FindTileset gives the first tileset of that Id, which is the one that draws.
        const Ref<TRKTileset> target = FindTileset(*level.GetTilesets(), image.Id);
        if (target)
            target->SetImage(FromUtf8(image.Path));
        // An image fails when no tileset has its Id, or when SetImage left the tileset without an
        // image.
        if (!target || !target->GetImage())
            failed.push_back(image);
    }
    return failed;
}

std::string NoImageText(const TilesetImage& image)
{
    return "no image from " + image.Path + " for tileset " + std::to_string(image.Id) +
           " (no tileset with that Id, or the file cannot be loaded and cut into frames)";
}

std::string CannotReadText(const std::string& map, const std::string& reason)
{
    return "cannot read " + map + ": " + reason;
}

std::vector<std::string> PictureNames(const TRKTileset& tileset)
{
    std::vector<std::string> names;
    // Either separator: a map written on another system keeps its own.
    std::string own = ToUtf8(tileset.ImagePath);
    // Either separator ends the folder part, so "art\\walls.png" gives "walls.png". A path that
    // ends in a separator leaves an empty name, which is skipped.
    if (const auto slash = own.find_last_of("/\\"); slash != std::string::npos)
        own.erase(0, slash + 1);
    if (!own.empty() && own != "." && own != "..")
        names.push_back(own);
    const std::string numbered = TilesetImageFile(tileset.Id);
    // The numbered name is left out when it equals the tileset's own name apart from case, so the
    // same file is not looked for twice.
    if (names.empty() || Lowered(names.front()) != Lowered(numbered))
        names.push_back(numbered);
    return names;
}

std::vector<TilesetImage> PicturesInFolder(TRKLevel& level, const std::string& folder)
{
    const std::map<std::string, std::filesystem::path> files = FilesByName(folder);
    std::vector<TilesetImage> pictures;
    std::set<std::int32_t> seen;
    for (const Ref<Object>& entry : level.GetTilesets()->Entries()) {
        const auto* tileset = As<TRKTileset>(entry);
        // A repeated Id fails to insert, so only the first tileset of each Id gets a picture.
        if (!tileset || !seen.insert(tileset->Id).second)
            continue;
        for (const std::string& name : PictureNames(*tileset))
            if (const auto file = files.find(Lowered(name)); file != files.end()) {
                pictures.push_back({tileset->Id, file->second.string()});
                break;
            }
    }
    // The fallback applies only when no tileset found a picture and the level has the test bed's
    // tileset. The size check passes over a file named just ".png". With two or more .png files no
    // picture is chosen.
    if (pictures.empty() && FindTileset(*level.GetTilesets(), kTestBedTilesetId)) {
        std::vector<std::filesystem::path> pngs;
        for (const auto& [name, path] : files)
            if (name.size() > 4 && name.ends_with(".png"))
                pngs.push_back(path);
        if (pngs.size() == 1)
            pictures.push_back({kTestBedTilesetId, pngs.front().string()});
    }
    return pictures;
}

std::string NoPictureText(const TRKTileset& tileset)
{
    std::string names;
    for (const std::string& name : PictureNames(tileset))
        names += (names.empty() ? "" : " or ") + name;
    return "no picture for tileset " + std::to_string(tileset.Id) + " (" + names + ")";
}

MapAnimations AnimationsOf(const std::string& map, const std::optional<AdditionsRead>& read)
{
    // With no additions read, the result has no table and no failure. With empty animations the
    // table stays null too, so callers only test Table.
    if (!read)
        return {};
    if (!read->Failure.empty())
        return {nullptr, CannotReadText(map, read->Failure)};
    if (read->Additions.Animations->Empty())
        return {};
    return {read->Additions.Animations, ""};
}

}  // namespace kzm
