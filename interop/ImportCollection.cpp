/*
 * Gathers an import's pictures, looks and tile pieces, then Finish turns them into the result.
 * Finish sorts the pieces by layer, then MakeAtlases picks the frame size, cuts the pictures,
 * places frames on pictures and builds them. MakeLevel makes one tileset per atlas picture, and
 * MakeAnimations uses the same pages so each animation's frames resolve in its still's tileset.
 * The order matters: the level needs the atlas count, the animations need the pages, and Tiles
 * moves into the result only after all of them have read it. ImportedTiles::ForEach later expands
 * each piece into engine tiles through Cuts, Looks and Homes.
 */
#include "interop/ImportCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "mapdata/KzmAdditions.h"

namespace kzm::interop {

ImportGrid GridCovering(std::int64_t width, std::int64_t height, std::int64_t tileWidth, std::int64_t tileHeight)
{
    ImportGrid grid;
    // The cell is the gcd of map size and tile size: width 100 with tile 40 gives cells 20 wide
    // and 5 columns; width 96 with tile 32 keeps the tile, 3 columns.
    grid.CellWidth = static_cast<std::int32_t>(std::gcd(width, tileWidth));
    grid.CellHeight = static_cast<std::int32_t>(std::gcd(height, tileHeight));
    grid.Columns = static_cast<std::int32_t>(width / grid.CellWidth);
    grid.Rows = static_cast<std::int32_t>(height / grid.CellHeight);
    return grid;
}

std::pair<int, bool> ImportCollection::AddPicture(const PictureKey& key)
{
    // emplace leaves an existing entry alone, so a repeated key returns its first index with
    // false, and Pictures grows only in step with PictureIndex.
    const auto [found, added] = PictureIndex.emplace(key, static_cast<int>(Pictures.size()));
    if (added)
        Pictures.push_back(key);
    return {found->second, added};
}

namespace {

std::int32_t IntProperty(const Properties* props, const char* name)
{
    const std::string* value = props ? FindProperty(*props, name) : nullptr;
    // strtol reads the leading digits; a missing property or one with no number gives 0.
    return value ? static_cast<std::int32_t>(std::strtol(value->c_str(), nullptr, 10)) : 0;
}

float FloatProperty(const Properties* props, const char* name)
{
    const std::string* value = props ? FindProperty(*props, name) : nullptr;
    return value ? std::strtof(value->c_str(), nullptr) : 0.0f;
}

}  // namespace

std::int32_t ImportCollection::LookOf(double scaleX, double scaleY, const Properties* props)
{
    const auto next = static_cast<std::int32_t>(Tiles.Looks.size());
    // Only looks without properties are shared, keyed by scale; each call with properties makes a
    // new look even when its values match one before.
    if (!props) {
        // The index stored is next, the one the look pushed below takes; when the scale is already
        // known nothing is pushed.
        const auto [found, added] = PlainLooks.emplace(std::make_pair(scaleX, scaleY), next);
        if (!added)
            return found->second;
    }
    ImportedTiles::Look look;
    look.ScaleX = scaleX;
    look.ScaleY = scaleY;
    look.PropA = IntProperty(props, "PropA");
    look.PropB = IntProperty(props, "PropB");
    look.PropC = IntProperty(props, "PropC");
    look.PropD = IntProperty(props, "PropD");
    look.PropE = IntProperty(props, "PropE");
    look.PropF = IntProperty(props, "PropF");
    look.PropG = FloatProperty(props, "PropG");
    look.PropH = FloatProperty(props, "PropH");
    Tiles.Looks.push_back(look);
    return next;
}

TiledError ImportCollection::TooManyTiles() const
{
    return TiledError(Source + ": more than " + std::to_string(kMaxImportTiles) + " tiles to import");
}

void ImportCollection::MakeAtlases(ImportResult& result, AtlasPages& pages)
{
    // Each piece is one placement of its picture; a picture no piece draws has 0 uses.
    std::vector<std::int64_t> uses(Pictures.size());
    for (const ImportedTiles::Piece& piece : Tiles.Pieces)
        ++uses[piece.Picture];
    const FrameSize frame = ChooseFrameSize(Pictures, uses, Fallback);
    // Tiles are counted and checked against kMaxImportTiles before the atlas is cut.
    Tiles.Count = PlanCuts(Pictures, uses, frame, kMaxImportTiles, Tiles.Cuts, TooManyTiles());
    Tiles.FrameWidth = frame.Width;
    Tiles.FrameHeight = frame.Height;
    Atlas atlas(frame.Width, frame.Height, Options.AtlasPixels);
    CutIntoAtlas(Pictures, frame, Tiles.Cuts, atlas);
    Atlas::Layout layout;
    if (atlas.Fits()) {
        // When everything fits one picture, capacity is the whole frame count and no groups are
        // needed: one picture, frames in atlas order.
        pages = PlaceOnPictures(atlas.FrameCount(), atlas.FrameCount(), {});
    } else {
        // An animated still's frame goes with its animation's frames.
        std::vector<std::vector<int>> groups;
        // For each animated still and each cut position, the group is the still's frame there
        // followed by the frame at the same position in each animation picture.
        for (const AnimatedPicture& animated : Animated) {
            const ImportedTiles::Cut& still = Tiles.Cuts[animated.Still];
            for (std::size_t position = 0; position < still.Frames.size(); ++position) {
                std::vector<int>& group = groups.emplace_back(1, still.Frames[position]);
                for (const auto& [picture, duration] : animated.Frames)
                    group.push_back(Tiles.Cuts[picture].Frames[position]);
            }
        }
        const int capacity = atlas.PictureCapacity();
        if (capacity < 1)
            atlas.Build(layout);  // says how large the one frame's picture would be
        const auto tooMany = [&](const std::string& pictures) {
            return TiledError(Source + ": the atlas's " + std::to_string(atlas.FrameCount()) + " frames of " +
                              std::to_string(frame.Width) + " x " + std::to_string(frame.Height) + " need " + pictures +
                              " pictures of at most " + std::to_string(capacity) + " frames, more than the " +
                              std::to_string(kMaxAtlases) + " an import writes");
        };
        // Copies only add frames, so more frames than kMaxAtlases full pictures hold cannot fit:
        // with capacity 1000, 4001 frames throw before placing.
        if (atlas.FrameCount() > std::int64_t{capacity} * kMaxAtlases)
            throw tooMany("more");
        pages = PlaceOnPictures(atlas.FrameCount(), capacity, groups);
        // Copies and pictures opened early for groups can push the count over kMaxAtlases even
        // after the check above passed.
        if (pages.Frames.size() > static_cast<std::size_t>(kMaxAtlases))
            throw tooMany(std::to_string(pages.Frames.size()));
    }
    for (const std::vector<int>& frames : pages.Frames) {
        AtlasPicture& picture = result.Atlases.emplace_back();
        // layout is filled by each Build, giving that picture's own size.
        picture.Rgba = atlas.Build(frames, layout);
        picture.Width = static_cast<int>(layout.PixelWidth);
        picture.Height = static_cast<int>(layout.PixelHeight);
    }
    // Homes is copied, not moved, since MakeAnimations reads pages afterwards.
    Tiles.Homes = pages.Homes;
}

Ref<TileAnimations> ImportCollection::MakeAnimations(const AtlasPages& pages) const
{
    // A still cut into several frames animates each of them: the frames'
    // pictures, the still's size, are cut the same way.
    auto animations = std::make_shared<TileAnimations>();
    for (const AnimatedPicture& animated : Animated) {
        const ImportedTiles::Cut& still = Tiles.Cuts[animated.Still];
        for (std::size_t position = 0; position < still.Frames.size(); ++position) {
            // The animation sits at the still's frame in the still's tileset; FrameIn finds each
            // animation frame there, at home or as a copy, which PlaceOnPictures ensured for every
            // group.
            const ImportedTiles::FrameHome& home = pages.Homes[static_cast<std::size_t>(still.Frames[position])];
            TileAnimation animation;
            animation.TilesetId = home.Tileset;
            animation.Frame = home.Frame;
            for (const auto& [picture, duration] : animated.Frames)
                animation.Frames.push_back(
                    {pages.FrameIn(home.Tileset, Tiles.Cuts[picture].Frames[position]), duration});
            animations->Add(std::move(animation));
        }
    }
    // Both the animation count and the encoded size of the additions are bounded; the message
    // gives the byte bound in MiB by shifting 20 bits.
    if (static_cast<std::int64_t>(animations->All().size()) > kMaxAnimations ||
        EncodedKzmAdditionsSize({animations}) > kMaxAdditionsBytes)
        throw TiledError(Source + ": " + std::to_string(animations->All().size()) +
                         " animations, more than a .kzm map carries (" + std::to_string(kMaxAnimations) +
                         " animations, " + std::to_string(kMaxAdditionsBytes >> 20) + " MiB)");
    return animations;
}

Ref<TRKLevel> ImportCollection::MakeLevel(const ImportGrid& grid, const std::string& name, std::int32_t layerCount,
                                          std::size_t tilesets) const
{
    auto level = std::make_shared<TRKLevel>();
    TRKMapDimensions& dimensions = *level->GetDimensions();
    dimensions.SetName(FromUtf8(name));
    dimensions.SetColumns(grid.Columns);
    dimensions.SetRows(grid.Rows);
    dimensions.SetTileWidth(grid.CellWidth);
    dimensions.SetTileHeight(grid.CellHeight);
    dimensions.SetLayerCount(layerCount);
    // Tileset ids run 0, 1, ... in atlas order, matching the tileset numbers in AtlasPages and in
    // each FrameHome.
    for (std::size_t id = 0; id < tilesets; ++id) {
        auto tileset = std::make_shared<TRKTileset>();
        tileset->Id = static_cast<std::int32_t>(id);
        tileset->SetImagePath(FromUtf8(TilesetImageFile(tileset->Id)));
        tileset->SetFrameWidth(Tiles.FrameWidth);
        tileset->SetFrameHeight(Tiles.FrameHeight);
        level->AddTileset(tileset);
    }
    return level;
}

std::vector<std::string> ImportCollection::DroppedLines() const
{
    std::vector<std::string> lines;
    // Only counts above zero make a line.
    const auto report = [&](std::int64_t count, const std::string& what) {
        if (count > 0)
            lines.push_back(std::to_string(count) + " " + what);
    };
    report(Dropped.Texts, "text objects kept with their words, without their font, colour, wrapping or alignment");
    std::string missing;
    for (const std::string& file : MissingTemplates)
        missing += (missing.empty() ? "" : ", ") + file;
    report(Dropped.Templates, "template objects left out: their template is missing: " + missing);
    report(Dropped.Rotated, "rotated tile objects not drawn (kept as game data): tiles cannot be rotated");
    report(Dropped.Parallax, "layers imported without their parallax factors");
    report(Dropped.Uneven, "animated tiles imported as their first frame: their frames' pictures differ in size");
    report(Dropped.Backgrounds, Dropped.Backgrounds == 1 ? "background colour left out: the test bed clears to black"
                                                         : "background colours left out: the test bed clears to black");
    // Lines that were already written follow the counted ones.
    lines.insert(lines.end(), Lines.begin(), Lines.end());
    return lines;
}

ImportResult ImportCollection::Finish(const ImportGrid& grid, const std::string& name, std::int32_t layerCount)
{
    // The engine draws layer by layer, each in list order: in layer order
    // the list draws the same, and a whole-map picture walks it once.
    std::stable_sort(Tiles.Pieces.begin(), Tiles.Pieces.end(),
                     [](const ImportedTiles::Piece& a, const ImportedTiles::Piece& b) { return a.Layer < b.Layer; });
    ImportResult result;
    AtlasPages pages;
    MakeAtlases(result, pages);
    result.Level = MakeLevel(grid, name, layerCount, result.Atlases.size());
    result.Animations = MakeAnimations(pages);
    // Tiles and Game are moved out here, so Finish makes one result per collection.
    result.Tiles = std::move(Tiles);
    result.Dropped = DroppedLines();
    result.Game = std::make_shared<MapGameData>(std::move(Game));
    // The animations and game data are checked together, as the .kzm carries them together.
    if (const std::string beyond = KzmAdditionsBeyondBounds({result.Animations, result.Game}); !beyond.empty())
        throw TiledError(Source + ": its game data and animations are more than a .kzm map carries: " + beyond);
    return result;
}

void ImportedTiles::ForEach(const std::function<void(const TRKTile&)>& visit) const
{
    TRKTile tile;
    // Starting at -1, the first piece always loads its look's values.
    std::int32_t current = -1;  // the look whose values the tile holds: looks come in long runs
    for (const Piece& piece : Pieces) {
        const Cut& cut = Cuts[piece.Picture];
        const Look& look = Looks[piece.Look];
        if (piece.Look != current) {
            current = piece.Look;
            // ceil rounds the scaled size up: frame 16 at scale 1.5 gives 24, at 0.3 gives 4.8, so
            // 5.
            tile.Width = static_cast<std::int32_t>(std::ceil(FrameWidth * look.ScaleX));
            tile.Height = static_cast<std::int32_t>(std::ceil(FrameHeight * look.ScaleY));
            tile.ScaleX = static_cast<float>(look.ScaleX);
            tile.ScaleY = static_cast<float>(look.ScaleY);
            tile.PropA = look.PropA;
            tile.PropB = look.PropB;
            tile.PropC = look.PropC;
            tile.PropD = look.PropD;
            tile.PropE = look.PropE;
            tile.PropF = look.PropF;
            tile.PropG = look.PropG;
            tile.PropH = look.PropH;
        }
        tile.Layer = piece.Layer;
        for (int row = 0; row < cut.Rows; ++row)
            for (int column = 0; column < cut.Columns; ++column) {
                const FrameHome& home =
                    Homes[static_cast<std::size_t>(cut.Frames[static_cast<std::size_t>(row) * cut.Columns + column])];
                tile.TilesetId = home.Tileset;
                tile.Frame = home.Frame;
                // The first frame stands on the piece's corner: no rounding
                // for the one frame most pieces have.
                tile.X = piece.X;
                tile.Y = piece.Y;
                if (column > 0)
                    tile.X += static_cast<std::int32_t>(std::llround(column * FrameWidth * look.ScaleX));
                if (row > 0)
                    tile.Y += static_cast<std::int32_t>(std::llround(row * FrameHeight * look.ScaleY));
                visit(tile);
            }
    }
}

}  // namespace kzm::interop
