#include "game/GameMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <fstream>
#include <new>
#include <numbers>
#include <system_error>
#include <utility>
#include <vector>

#include "core/String.h"
#include "core/WholeFile.h"
#include "game/GameLog.h"
#include "game/MapFiles.h"
#include "image/Image.h"
#include "image/PictureFormat.h"
#include "mapdata/KzmAdditions.h"
#include "mapdata/TKZMReader.h"
#include "mapdata/TRKTileset.h"

namespace kzm {

namespace {

// What a file without a KZM header at its start is, from its first bytes.
std::string NoHeaderWords(const std::filesystem::path& file)
{
    std::vector<std::uint8_t> start(32);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    if (start.empty())
        return "an empty file, not a KZM map";
    const PictureFormat format = PictureFormatOf(start);
    if (format != PictureFormat::Unknown)
        return "a " + std::string(PictureFormatName(format)) + " picture, not a KZM map";
    return "no KZM header at its start: not a KZM map";
}

// A version string as a sentence may quote it: its first characters, those
// that are not printable ASCII as '?'.
std::string Quoted(const String& text)
{
    constexpr std::size_t kShown = 24;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i)
        out += text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
    return out + (text.size() > kShown ? "...\"" : "\"");
}

// The first dimension beyond its bound, in words; empty when all are within.
std::string BoundsWords(const TRKMapDimensions& d)
{
    const struct {
        const char* What;
        std::int64_t Value;
        std::int64_t Bound;
    } sizes[] = {
        {"column count", d.Columns, kMaxGameMapSide},     {"row count", d.Rows, kMaxGameMapSide},
        {"tile width", d.TileWidth, kMaxGameTileSide},    {"tile height", d.TileHeight, kMaxGameTileSide},
        {"layer count", d.LayerCount, kMaxGameMapLayers},
    };
    for (const auto& size : sizes) {
        if (size.Value < 0)
            return "its " + std::string(size.What) + " is " + std::to_string(size.Value) + ", below 0";
        if (size.Value > size.Bound)
            return "its " + std::string(size.What) + " is " + std::to_string(size.Value) + ", beyond the bound of " +
                   std::to_string(size.Bound);
    }
    // Products of values within the bounds above: far inside 64 bits.
    const std::int64_t width = std::int64_t{d.Columns} * d.TileWidth;
    const std::int64_t height = std::int64_t{d.Rows} * d.TileHeight;
    if (width > kMaxGameMapPixels)
        return "its grid is " + std::to_string(width) + " pixels wide (" + std::to_string(d.Columns) + " columns of " +
               std::to_string(d.TileWidth) + "), beyond the bound of " + std::to_string(kMaxGameMapPixels);
    if (height > kMaxGameMapPixels)
        return "its grid is " + std::to_string(height) + " pixels high (" + std::to_string(d.Rows) + " rows of " +
               std::to_string(d.TileHeight) + "), beyond the bound of " + std::to_string(kMaxGameMapPixels);
    return {};
}

// What the read says is wrong with the file; empty when nothing is.
std::string ReadWords(const KzmRead& read, const std::filesystem::path& file)
{
    const KzmOutcome& outcome = read.Outcome;
    if (read.Result->GetErrored())
        return ToUtf8(read.Result->FailureText);
    if (!outcome.HeaderFound)
        return NoHeaderWords(file);
    // Before the version: a file that ends inside its version string has no
    // version to speak of.
    if (outcome.EndedEarly) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        const std::string after = error ? "" : " after " + std::to_string(size) + " bytes,";
        return "the file ends" + after + " before the records it announces do";
    }
    if (outcome.Version != u"1.0.0")
        return "a section of version " + Quoted(outcome.Version) + ", where \"1.0.0\" is read";
    return BoundsWords(*read.Result->GetLevel()->GetDimensions());
}

// Gives the tileset the picture in file, decoded as SetImage decodes (black
// masked) in any format read here, and cut into every whole frame; the
// reason when it cannot.
std::string AttachPicture(TRKTileset& tileset, const std::string& file)
{
    const std::string whose = "tileset " + std::to_string(tileset.Id) + "'s picture " + file;
    if (tileset.FrameWidth <= 0 || tileset.FrameHeight <= 0)
        return "tileset " + std::to_string(tileset.Id) + " has frames of " + std::to_string(tileset.FrameWidth) +
               " x " + std::to_string(tileset.FrameHeight) + " pixels, which cut no picture";
    const WholeFile bytes = ReadWholeFile(file, kMaxImageFileBytes);
    if (!bytes)
        return whose + ": " + FileProblemText(bytes.Problem, kMaxImageFileBytes);
    Ref<Image> image = DecodeImageFrames(bytes.Data, tileset.FrameWidth, tileset.FrameHeight, kDefaultImageFlags);
    if (!image)
        return whose + ": " + WhyUndecodable(bytes.Data);
    if (image->FrameCount == 0)
        return whose + " (" + std::to_string(image->Width) + " x " + std::to_string(image->Height) +
               " pixels) holds no whole frame of " + std::to_string(tileset.FrameWidth) + " x " +
               std::to_string(tileset.FrameHeight);
    tileset.ImagePath = FromUtf8(file);
    tileset.FrameCount = image->FrameCount;
    tileset.Image = std::move(image);
    return {};
}

// Attaches its picture to each tileset that draws, from folder; the reason
// the first that cannot have one cannot.
std::string AttachPictures(TRKLevel& level, const std::string& folder)
{
    const std::vector<TilesetImage> pictures = PicturesInFolder(level, folder);
    for (const Ref<Object>& entry : level.GetTilesets()->Entries()) {
        auto* tileset = As<TRKTileset>(entry);
        if (!tileset || FindTileset(*level.GetTilesets(), tileset->Id).get() != tileset)
            continue;  // shadowed by an earlier tileset of its Id: never drawn
        const auto picture = std::find_if(pictures.begin(), pictures.end(),
                                          [&](const TilesetImage& image) { return image.Id == tileset->Id; });
        if (picture == pictures.end())
            return NoPictureText(*tileset) + " beside it";
        if (std::string why = AttachPicture(*tileset, picture->Path); !why.empty())
            return why;
    }
    return {};
}

GameMapLoad Load(const std::filesystem::path& path)
{
    const std::string name = path.string();
    const auto failed = [&](const std::string& reason) {
        return GameMapLoad{std::nullopt, CannotReadText(name, reason)};
    };
    const String file = ForwardSlashes(FromUtf8(name));
    const std::filesystem::path local(ToUtf8(file));
    if (const FileProblem problem = WhatIsThere(local); problem != FileProblem::None)
        return failed(problem == FileProblem::Folder ? "a folder, not a map file"
                                                     : FileProblemText(problem, KzmLimits::MaxFileBytes));

    const KzmRead read = ReadKzmWithOutcome(file);
    if (std::string why = ReadWords(read, local); !why.empty())
        return failed(why);
    GameMap map{read.Result->GetLevel(), nullptr, {}, nullptr};

    const std::optional<AdditionsRead> additions = ReadKzmAdditions(local, read.Outcome.SectionsEnd);
    MapAnimations animations = AnimationsOf(name, additions);
    if (!animations.Failure.empty())
        return {std::nullopt, std::move(animations.Failure)};
    map.Animations = std::move(animations.Table);
    if (additions)
        map.Data = *additions->Additions.Game;

    const std::filesystem::path folder = local.parent_path();
    if (std::string why = AttachPictures(*map.Level, folder.empty() ? "." : folder.string()); !why.empty())
        return failed(why);
    map.Tiles = std::make_shared<const MapTiles>(*map.Level);
    return {std::move(map), {}};
}

// Words for the failure being handled.
std::string FailureWords()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "memory ran out";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace

const MapLayer* GameMap::Layer(const std::string& name) const
{
    for (const MapLayer& layer : Data.Layers)
        if (layer.Name == name)
            return &layer;
    return nullptr;
}

MapBox ObjectBox(const MapObject& object)
{
    std::vector<MapPoint> corners;
    if (object.Shape == MapObjectShape::Polygon || object.Shape == MapObjectShape::Polyline)
        corners = object.Points;
    else if (object.Shape != MapObjectShape::Point)
        corners = {{0, 0}, {object.Width, 0}, {0, object.Height}, {object.Width, object.Height}};
    if (corners.empty())
        return {object.X, object.Y, object.X, object.Y};
    // A tile object turns about its bottom-left corner, every other shape
    // about its top-left one, as the editor turns them.
    const double pivotY = object.Shape == MapObjectShape::Tile ? object.Height : 0;
    const double turn = object.Rotation * std::numbers::pi / 180;
    const double cos = std::cos(turn), sin = std::sin(turn);
    MapBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const MapPoint& corner : corners) {
        const double dy = corner.Y - pivotY;
        const double x = object.X + corner.X * cos - dy * sin;
        const double y = object.Y + pivotY + corner.X * sin + dy * cos;
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), std::max(box.Bottom, y)};
    }
    return box;
}

GameMapLoad LoadGameMap(const std::filesystem::path& path)
{
    try {
        const GameLogScope log;
        return Load(path);
    } catch (...) {
        try {
            return {std::nullopt, CannotReadText(path.string(), FailureWords())};
        } catch (...) {
            // The words need memory too; these fit in the string itself.
            return {std::nullopt, "out of memory"};
        }
    }
}

}  // namespace kzm
