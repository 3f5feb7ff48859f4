#include "interop/TiledImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "image/Image.h"
#include "interop/ImportCollection.h"
#include "interop/TiledFrame.h"
#include "interop/TiledProjection.h"
#include "interop/TiledRead.h"

namespace kzm::interop {

namespace {

// A repeated image layer's copies go into blocks at least this many pixels a
// side (fewer where the picture needs fewer), so that a small picture
// repeated over a large map makes few tiles, too few to choose the atlas's
// frame size.
constexpr int kRepeatBlock = 256;

// Every tile layer of the tree, groups' children included, hidden or not.
template <class Visit>
void ForEachTileLayer(const std::vector<TiledLayer>& layers, const Visit& visit)
{
    for (const TiledLayer& layer : layers) {
        if (layer.Type == TiledLayer::Kind::Group)
            ForEachTileLayer(layer.Children, visit);
        else if (layer.Type == TiledLayer::Kind::Tiles)
            visit(layer);
    }
}

// What is inherited down the layer tree.
struct Inherited {
    double OffsetX = 0, OffsetY = 0;
    double Opacity = 1;
    std::uint32_t Tint = 0xFFFFFFFFu;
};

// One map's tiles added to an import: the walk of its layers, the pictures
// of its gids and where Tiled draws them.
class Importer {
public:
    Importer(const TiledMap& map, ImportCollection& into, std::int64_t originX, std::int64_t originY,
             const std::string& prefix)
        : Map(map),
          Into(into),
          Options(into.Options),
          Projection(map),
          Frame(TiledPictureFrame(map, Projection)),
          OriginX(originX),
          OriginY(originY),
          Prefix(prefix)
    {}

    // The layers the map numbers: at least 1, at least its "LayerCount".
    std::int32_t Run();

private:
    const TiledMap& Map;
    ImportCollection& Into;
    const ImportOptions& Options;
    const TiledProjection Projection;
    const TiledProjection::Box Frame;  // Tiled's picture of the map alone, which repeated image layers fill
    // This map's animated tiles, by its tilesets: each numbered across the
    // import, so that no other map's tile shares its still.
    std::map<std::pair<const TiledTileset*, int>, int> AnimatedTiles;
    std::set<std::pair<const TiledTileset*, int>> Uneven;  // animated tiles shown as their first frame
    const std::int64_t OriginX, OriginY;                   // where the map's pixel (0, 0) goes
    const std::string& Prefix;                             // before the names in the game data
    std::int32_t NextLayer = 0;
    std::int64_t Cells = 0;  // the drawn cells of every tile layer

    void ReserveCells();
    // drawn: whether the layers above let these be drawn; visible: whether
    // they are shown in Tiled; path: the groups' names, each with a '/'.
    void Walk(const std::vector<TiledLayer>& layers, const Inherited& above, bool drawn, bool visible,
              const std::string& path);
    // An object as the game data holds it: at the map pixels where its
    // tiles lie, or its picture's top-left corner for a tile object.
    MapObject GameObject(const TiledObject& object, const Inherited& state) const;
    void AddGameData();
    void AddTileLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number);
    void AddObjectLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number);
    void AddImageLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number);
    // The picture of a gid (flip bits included), its tileset (found by gid
    // unless one given holds it), and the size
    // Tiled draws it at unless told otherwise: the tile's own, even when an
    // animation shows another tile's picture in its place.
    int PictureOf(std::uint32_t gid, const Inherited& state, const TiledTileset*& tileset, double& width,
                  double& height);
    // The picture of tile local of the tileset as a cell of gid's flips
    // shows it in a layer of that state; none when the tileset has no such tile.
    std::optional<PictureKey> KeyOf(const TiledTileset& tileset, int local, std::uint32_t gid, const Inherited& state);
    // An animated tile's still: the first frame's picture, with the frames'
    // pictures added for its animation the first time it is met.
    int AnimatedPictureOf(const TiledTileset& tileset, const TiledTile& tile, std::uint32_t gid,
                          const Inherited& state);
    TiledError Beyond(std::uint32_t id) const;
    static std::string UserOf(const TiledTileset& tileset);
    // A tile of the picture and look whose top-left corner is at (x, y),
    // before the origin is added; throws for one a .kzm map cannot hold.
    void Place(int picture, double x, double y, std::int32_t look, std::int32_t layer);
    // The size part of that check, which a layer's cells make once a gid.
    void CheckDrawnSize(int picture, std::int32_t look) const;
    void PlaceChecked(int picture, double x, double y, std::int32_t look, std::int32_t layer);
};

const TiledTile* FindTile(const TiledTileset& tileset, int tileId)
{
    const auto found = std::lower_bound(tileset.Tiles.begin(), tileset.Tiles.end(), tileId,
                                        [](const TiledTile& tile, int value) { return tile.Id < value; });
    return found != tileset.Tiles.end() && found->Id == tileId ? &*found : nullptr;
}

TiledError Importer::Beyond(std::uint32_t id) const
{
    return TiledError(Map.File + ": tile id " + std::to_string(id) + " is beyond every tileset");
}

std::string Importer::UserOf(const TiledTileset& tileset)
{
    return "tileset \"" + tileset.Name + "\" of " + tileset.File;
}

std::optional<PictureKey> Importer::KeyOf(const TiledTileset& tileset, int local, std::uint32_t gid,
                                          const Inherited& state)
{
    PictureKey key;
    key.Flips = gid & (kFlipHorizontal | kFlipVertical | kFlipDiagonal);
    key.Tint = state.Tint;
    key.Opacity = static_cast<int>(std::lround(state.Opacity * 256));
    if (tileset.Image) {
        const Pixels& image = Into.Images.Get(*tileset.Image, UserOf(tileset));
        const int stepX = tileset.TileWidth + tileset.Spacing, stepY = tileset.TileHeight + tileset.Spacing;
        const int columns = std::max(0, (image.Width - tileset.Margin + tileset.Spacing) / stepX);
        const int rows = std::max(0, (image.Height - tileset.Margin + tileset.Spacing) / stepY);
        if (local >= static_cast<std::int64_t>(columns) * rows)
            return std::nullopt;
        key.Source = &image;
        key.Left = tileset.Margin + (local % columns) * stepX;
        key.Top = tileset.Margin + (local / columns) * stepY;
        key.Width = std::min(tileset.TileWidth, image.Width - key.Left);
        key.Height = std::min(tileset.TileHeight, image.Height - key.Top);
    } else {
        const TiledTile* tile = FindTile(tileset, local);
        if (!tile || !tile->Image)
            return std::nullopt;
        const Pixels& image = Into.Images.Get(*tile->Image, UserOf(tileset));
        key.Source = &image;
        key.Width = image.Width;
        key.Height = image.Height;
    }
    return key;
}

int Importer::PictureOf(std::uint32_t gid, const Inherited& state, const TiledTileset*& tileset, double& width,
                        double& height)
{
    const std::uint32_t id = gid & kGidMask;
    if (!tileset)
        for (const TiledTileset& candidate : Map.Tilesets)
            if (candidate.FirstGid <= id)
                tileset = &candidate;
    if (!tileset || tileset->FirstGid > id)
        throw Beyond(id);
    const int local = static_cast<int>(id - tileset->FirstGid);
    const TiledTile* tile = FindTile(*tileset, local);
    // The tile's own size, whichever picture its animation shows.
    if (tileset->Image) {
        width = tileset->TileWidth, height = tileset->TileHeight;
    } else if (tile && tile->Image) {
        const Pixels& image = Into.Images.Get(*tile->Image, UserOf(*tileset));
        width = image.Width, height = image.Height;
    } else {
        throw Beyond(id);
    }
    if (gid & kFlipDiagonal)
        std::swap(width, height);
    if (tile && !tile->Animation.empty())
        return AnimatedPictureOf(*tileset, *tile, gid, state);
    const std::optional<PictureKey> key = KeyOf(*tileset, local, gid, state);
    if (!key)
        throw Beyond(id);
    return Into.AddPicture(*key).first;
}

int Importer::AnimatedPictureOf(const TiledTileset& tileset, const TiledTile& tile, std::uint32_t gid,
                                const Inherited& state)
{
    // Every frame flipped, tinted and faded as the tile is.
    std::vector<PictureKey> frames;
    frames.reserve(tile.Animation.size());
    for (const TiledFrame& frame : tile.Animation) {
        const std::optional<PictureKey> key = KeyOf(tileset, frame.TileId, gid, state);
        if (!key)
            throw TiledError(Map.File + ": tile " + std::to_string(tile.Id) + " of " + UserOf(tileset) +
                             " shows tile " + std::to_string(frame.TileId) +
                             " in its animation, which the tileset does not have");
        frames.push_back(*key);
    }
    // The engine draws every frame at the still's scale; Tiled draws each
    // frame's picture at the tile's size. Frames of another size than the
    // first would be drawn at the wrong size: the first stands still.
    const PictureKey& first = frames.front();
    for (const PictureKey& frame : frames)
        if (frame.DrawnWidth() != first.DrawnWidth() || frame.DrawnHeight() != first.DrawnHeight()) {
            Uneven.emplace(&tileset, tile.Id);
            return Into.AddPicture(first).first;
        }
    PictureKey still = first;
    const auto [numbered, isNew] = AnimatedTiles.emplace(std::make_pair(&tileset, tile.Id), Into.AnimatedTiles);
    if (isNew)
        ++Into.AnimatedTiles;
    still.Animation = numbered->second;
    const auto [index, added] = Into.AddPicture(still);
    if (!added)
        return index;
    ImportCollection::AnimatedPicture animated{index, {}};
    for (std::size_t k = 0; k < frames.size(); ++k)
        animated.Frames.emplace_back(Into.AddPicture(frames[k]).first, tile.Animation[k].DurationMs);
    Into.Animated.push_back(std::move(animated));
    return index;
}

void Importer::CheckDrawnSize(int picture, std::int32_t look) const
{
    const ImportedTiles::Look& scale = Into.Tiles.Looks[look];
    if (!(scale.ScaleX * Into.Pictures[picture].DrawnWidth() <= static_cast<double>(kMaxPosition) &&
          scale.ScaleY * Into.Pictures[picture].DrawnHeight() <= static_cast<double>(kMaxPosition)))
        throw TiledError(Map.File + ": a tile object of " +
                         std::to_string(scale.ScaleX * Into.Pictures[picture].DrawnWidth()) + " x " +
                         std::to_string(scale.ScaleY * Into.Pictures[picture].DrawnHeight()) +
                         " pixels is larger than a .kzm map reaches");
}

void Importer::Place(int picture, double x, double y, std::int32_t look, std::int32_t layer)
{
    CheckDrawnSize(picture, look);
    PlaceChecked(picture, x, y, look, layer);
}

void Importer::PlaceChecked(int picture, double x, double y, std::int32_t look, std::int32_t layer)
{
    // Checked before rounding: offsets and objects may say anything.
    const double mapX = x + static_cast<double>(OriginX), mapY = y + static_cast<double>(OriginY);
    if (!(std::abs(mapX) <= static_cast<double>(kMaxPosition) && std::abs(mapY) <= static_cast<double>(kMaxPosition)))
        throw TiledError(Map.File + ": a tile lies at (" + std::to_string(mapX) + ", " + std::to_string(mapY) +
                         "), further than a .kzm map reaches");
    if (static_cast<std::int64_t>(Into.Tiles.Pieces.size()) >= kMaxImportTiles)
        throw Into.TooManyTiles();
    // Half pixels round up, as Tiled's painter rounds them.
    Into.Tiles.Pieces.push_back({picture, static_cast<std::int32_t>(std::floor(mapX + 0.5)),
                                 static_cast<std::int32_t>(std::floor(mapY + 0.5)), layer, look});
}

void Importer::AddTileLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number)
{
    // A layer repeats few gids many times: each is looked up once, and a
    // cell finds it in a small table indexed by the gid's low bits.
    struct Known {
        std::uint32_t Gid = 0;  // 0: empty, as no cell with gid 0 is drawn
        int Picture = 0;
        std::int32_t Look = 0;
        double OffsetX = 0, OffsetY = 0;  // from the cell's bottom-left corner
    };
    std::vector<Known> recent(1024);
    std::unordered_map<std::uint32_t, Known> known;
    const auto lookUp = [&](std::uint32_t gid) -> const Known& {
        Known& slot = recent[(gid ^ (gid >> 22)) & 1023];
        if (slot.Gid == gid)
            return slot;
        auto found = known.find(gid);
        if (found == known.end()) {
            const TiledTileset* tileset = nullptr;
            double width = 0, height = 0;
            Known entry;
            entry.Gid = gid;
            entry.Picture = PictureOf(gid, state, tileset, width, height);
            const PictureKey& key = Into.Pictures[entry.Picture];
            entry.Look = Into.LookOf(width / key.DrawnWidth(), height / key.DrawnHeight(), nullptr);
            CheckDrawnSize(entry.Picture, entry.Look);
            // Standing on its cell, moved by the tileset's offset.
            entry.OffsetX = state.OffsetX + tileset->OffsetX;
            entry.OffsetY = -height + state.OffsetY + tileset->OffsetY;
            found = known.emplace(gid, entry).first;
        }
        return slot = found->second;
    };
    Projection.ForEachCell(layer, [&](int x, int y) {
        const std::uint32_t gid = layer.Gids[static_cast<std::size_t>(y) * layer.Columns + x];
        if ((gid & kGidMask) == 0)
            return;
        const Known& entry = lookUp(gid);
        const TiledProjection::Point corner = Projection.CellBottomLeft(layer.CellX + x, layer.CellY + y);
        PlaceChecked(entry.Picture, corner.X + entry.OffsetX, corner.Y + entry.OffsetY, entry.Look, number);
    });
}

void Importer::AddObjectLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number)
{
    std::vector<const TiledObject*> order;
    for (const TiledObject& object : layer.Objects)
        order.push_back(&object);
    if (layer.TopDown)
        std::stable_sort(order.begin(), order.end(),
                         [](const TiledObject* a, const TiledObject* b) { return a->Y < b->Y; });
    for (const TiledObject* object : order) {
        // Shapes, points and texts draw nothing; the game data has them.
        if (object->Type == TiledObject::Kind::Template) {
            ++Into.Dropped.Templates;
            Into.MissingTemplates.insert(object->Template);
        }
        if (object->Type != TiledObject::Kind::Tile)
            continue;
        if (!object->Visible)
            continue;
        if (object->Rotation != 0) {
            ++Into.Dropped.Rotated;
            continue;
        }
        // A template's tile counts from the template's own tileset.
        const TiledTileset* tileset = object->TemplateTileset >= 0
                                          ? &Map.TemplateTilesets.at(static_cast<std::size_t>(object->TemplateTileset))
                                          : nullptr;
        double width = 0, height = 0;
        const int picture = PictureOf(object->Gid, state, tileset, width, height);
        const PictureKey& key = Into.Pictures[picture];
        if (object->Width > 0)
            width = object->Width;
        if (object->Height > 0)
            height = object->Height;
        const double scaleX = width / key.DrawnWidth(), scaleY = height / key.DrawnHeight();
        const TiledProjection::Point corner =
            Projection.ObjectTopLeft(object->X, object->Y, width, height, tileset->ObjectAlignment);
        Place(picture, corner.X + state.OffsetX + tileset->OffsetX * scaleX,
              corner.Y + state.OffsetY + tileset->OffsetY * scaleY, Into.LookOf(scaleX, scaleY, &object->Props),
              number);
    }
}

namespace {

// Where a repeated image layer's copies go along one axis: Blocks blocks of
// Copies copies side by side, the first block starting with the copy First
// copies from the layer's offset.
struct RepeatSpan {
    std::int64_t First = 0, Blocks = 1;
    int Copies = 1;
};

// The blocks covering from to from + length, for copies of side pixels whose
// first is drawn at offset (rounded half up, as every position).
RepeatSpan SpanOfRepeats(double offset, int side, std::int64_t from, std::int64_t length)
{
    const auto start = static_cast<std::int64_t>(std::floor(offset + 0.5));
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    const std::int64_t first = floorDiv(from - start, side), last = floorDiv(from + length - 1 - start, side);
    RepeatSpan span;
    span.First = first;
    span.Copies = static_cast<int>(std::min<std::int64_t>(last - first + 1, (kRepeatBlock + side - 1) / side));
    span.Blocks = (last - first) / span.Copies + 1;
    return span;
}

}  // namespace

void Importer::AddImageLayer(const TiledLayer& layer, const Inherited& state, std::int32_t number)
{
    if (!layer.Picture)
        return;
    // Tiled draws the map without it; a picture there but unreadable is
    // still an error.
    if (std::error_code error; !layer.Picture->Embedded && !std::filesystem::exists(layer.Picture->Path, error)) {
        Into.Lines.push_back("image layer \"" + layer.Name + "\" left out: its picture " + layer.Picture->Path +
                             " is missing");
        return;
    }
    const std::string user = "image layer \"" + layer.Name + "\"";
    const Pixels& image = Into.Images.Get(*layer.Picture, user);
    // Drawn once at its offset, or copies side by side from there over the
    // whole picture each way it repeats.
    RepeatSpan across, down;
    if (layer.RepeatX)
        across = SpanOfRepeats(state.OffsetX, image.Width, Frame.Left, Frame.Width);
    if (layer.RepeatY)
        down = SpanOfRepeats(state.OffsetY, image.Height, Frame.Top, Frame.Height);
    if (across.Blocks * down.Blocks > kMaxImportTiles - static_cast<std::int64_t>(Into.Tiles.Pieces.size()))
        throw Into.TooManyTiles();
    PictureKey key;
    key.Source = &Into.Images.Repeated(*layer.Picture, user, across.Copies, down.Copies);
    key.Width = key.Source->Width;
    key.Height = key.Source->Height;
    key.Tint = state.Tint;
    key.Opacity = static_cast<int>(std::lround(state.Opacity * 256));
    const int picture = Into.AddPicture(key).first;
    const std::int32_t look = Into.LookOf(1, 1, nullptr);
    const double left = state.OffsetX + static_cast<double>(across.First * image.Width);
    const double top = state.OffsetY + static_cast<double>(down.First * image.Height);
    for (std::int64_t row = 0; row < down.Blocks; ++row)
        for (std::int64_t column = 0; column < across.Blocks; ++column)
            Place(picture, left + static_cast<double>(column * key.Width), top + static_cast<double>(row * key.Height),
                  look, number);
}

namespace {

// What the import reads from a layer's (or the map's, or a tile object's)
// properties as its own instructions, and so leaves out of the game data.
MapProperties WithoutInstructions(const Properties& properties, std::initializer_list<const char*> instructions,
                                  const std::string& prefix = {})
{
    MapProperties kept;
    for (const MapProperty& property : properties)
        if (std::none_of(instructions.begin(), instructions.end(),
                         [&](const char* name) { return property.Name == name; })) {
            kept.push_back(property);
            kept.back().Name.insert(0, prefix);
        }
    return kept;
}

MapObjectShape ShapeOf(TiledObject::Kind kind)
{
    switch (kind) {
    case TiledObject::Kind::Tile:
        return MapObjectShape::Tile;
    case TiledObject::Kind::Ellipse:
        return MapObjectShape::Ellipse;
    case TiledObject::Kind::Polygon:
        return MapObjectShape::Polygon;
    case TiledObject::Kind::Polyline:
        return MapObjectShape::Polyline;
    case TiledObject::Kind::Point:
        return MapObjectShape::Point;
    case TiledObject::Kind::Text:
        return MapObjectShape::Text;
    default:
        return MapObjectShape::Rectangle;
    }
}

MapLayerKind GameKindOf(TiledLayer::Kind kind)
{
    return kind == TiledLayer::Kind::Objects ? MapLayerKind::Objects
           : kind == TiledLayer::Kind::Image ? MapLayerKind::Image
                                             : MapLayerKind::Tiles;
}

}  // namespace

MapObject Importer::GameObject(const TiledObject& object, const Inherited& state) const
{
    MapObject out;
    out.Id = object.Id;
    out.Name = object.Name;
    out.Class = object.Class;
    out.Shape = ShapeOf(object.Type);
    out.Width = object.Width;
    out.Height = object.Height;
    out.Rotation = object.Rotation;
    out.Visible = object.Visible;
    out.Points = object.Points;
    out.Gid = object.Gid;
    out.Text = object.Text;
    if (object.Type != TiledObject::Kind::Tile) {
        out.Properties = object.Props;
        const TiledProjection::Point corner = Projection.ObjectTopLeft(object.X, object.Y, 0, 0, "topleft");
        out.X = corner.X + state.OffsetX + static_cast<double>(OriginX);
        out.Y = corner.Y + state.OffsetY + static_cast<double>(OriginY);
        return out;
    }
    // Where its picture lies, as the tiles are placed; worked out from the
    // files alone, as the object may be one the import does not draw.
    out.Properties =
        WithoutInstructions(object.Props, {"PropA", "PropB", "PropC", "PropD", "PropE", "PropF", "PropG", "PropH"});
    const std::uint32_t id = object.Gid & kGidMask;
    const TiledTileset* tileset = nullptr;
    if (object.TemplateTileset >= 0)
        tileset = &Map.TemplateTilesets.at(static_cast<std::size_t>(object.TemplateTileset));
    else
        for (const TiledTileset& candidate : Map.Tilesets)
            if (candidate.FirstGid <= id)
                tileset = &candidate;
    double tileWidth = 0, tileHeight = 0;
    if (tileset && tileset->Image) {
        tileWidth = tileset->TileWidth, tileHeight = tileset->TileHeight;
    } else if (const TiledTile* tile = tileset ? FindTile(*tileset, static_cast<int>(id - tileset->FirstGid)) : nullptr;
               tile && tile->Image) {
        tileWidth = tile->Image->Width, tileHeight = tile->Image->Height;
    }
    if (object.Gid & kFlipDiagonal)
        std::swap(tileWidth, tileHeight);
    if (out.Width <= 0)
        out.Width = tileWidth;
    if (out.Height <= 0)
        out.Height = tileHeight;
    const TiledProjection::Point corner = Projection.ObjectTopLeft(object.X, object.Y, out.Width, out.Height,
                                                                   tileset ? tileset->ObjectAlignment : "unspecified");
    out.X = corner.X + state.OffsetX + static_cast<double>(OriginX);
    out.Y = corner.Y + state.OffsetY + static_cast<double>(OriginY);
    if (tileset && tileWidth > 0 && tileHeight > 0) {
        out.X += tileset->OffsetX * out.Width / tileWidth;
        out.Y += tileset->OffsetY * out.Height / tileHeight;
    }
    return out;
}

void Importer::Walk(const std::vector<TiledLayer>& layers, const Inherited& above, bool drawn, bool visible,
                    const std::string& path)
{
    for (const TiledLayer& layer : layers) {
        const bool drawsThis = drawn && (layer.Visible || Options.IgnoreVisibility);
        Inherited state = above;
        state.OffsetX += layer.OffsetX;
        state.OffsetY += layer.OffsetY;
        state.Opacity *= layer.Opacity;
        if (layer.Tint)
            state.Tint = MultiplyColours(state.Tint, *layer.Tint);
        if (drawsThis && (layer.ParallaxX != 1 || layer.ParallaxY != 1))
            ++Into.Dropped.Parallax;
        if (layer.Type == TiledLayer::Kind::Group) {
            Walk(layer.Children, state, drawsThis, visible && layer.Visible, path + layer.Name + "/");
            continue;
        }
        // A hidden layer draws nothing and takes no number; the game still
        // learns of it and of its objects.
        std::int32_t number = -1;
        if (drawsThis) {
            number = NextLayer;
            if (const std::string* given = FindProperty(layer.Props, "Layer")) {
                char* end = nullptr;
                const long value = std::strtol(given->c_str(), &end, 10);
                if (!given->empty() && *end == '\0' && value >= 0 && value < (1 << 20))
                    number = static_cast<std::int32_t>(value);
            }
            NextLayer = std::max(NextLayer, number + 1);
        }
        MapLayer game{number,
                      Prefix + path + layer.Name,
                      GameKindOf(layer.Type),
                      visible && layer.Visible,
                      WithoutInstructions(layer.Props, {"Layer"}),
                      {}};
        for (const TiledObject& object : layer.Objects) {
            if (object.Type == TiledObject::Kind::Template)
                continue;  // what it would be is unknown: counted when drawn
            if (object.Type == TiledObject::Kind::Text)
                ++Into.Dropped.Texts;
            game.Objects.push_back(GameObject(object, state));
        }
        Into.Game.Layers.push_back(std::move(game));
        if (!drawsThis)
            continue;
        switch (layer.Type) {
        case TiledLayer::Kind::Tiles:
            AddTileLayer(layer, state, number);
            if (Options.Progress)
                Options.Progress(static_cast<std::int64_t>(Into.Tiles.Pieces.size()), Cells);
            break;
        case TiledLayer::Kind::Objects:
            AddObjectLayer(layer, state, number);
            break;
        case TiledLayer::Kind::Image:
            AddImageLayer(layer, state, number);
            break;
        case TiledLayer::Kind::Group:
            break;
        }
    }
}

void Importer::AddGameData()
{
    MapGameData& game = Into.Game;
    const MapProperties own = WithoutInstructions(Map.Props, {"Name", "LayerCount"}, Prefix);
    game.Properties.insert(game.Properties.end(), own.begin(), own.end());
    for (const TiledTileset& tileset : Map.Tilesets)
        game.Tilesets.push_back({Prefix + tileset.Name, tileset.FirstGid, tileset.Props});
}

void Importer::ReserveCells()
{
    // Room for every cell that may be drawn, made once for the map (and for
    // a world's maps, twice what there was when it grows): growing the list
    // layer by layer would copy it each time.
    std::int64_t cells = 0;
    ForEachTileLayer(Map.Layers, [&cells](const TiledLayer& layer) {
        cells += std::count_if(layer.Gids.begin(), layer.Gids.end(),
                               [](std::uint32_t gid) { return (gid & kGidMask) != 0; });
    });
    std::vector<ImportedTiles::Piece>& pieces = Into.Tiles.Pieces;
    const auto needed = std::min<std::int64_t>(static_cast<std::int64_t>(pieces.size()) + cells, kMaxImportTiles);
    if (needed > static_cast<std::int64_t>(pieces.capacity()))
        pieces.reserve(static_cast<std::size_t>(
            std::min(std::max(needed, 2 * static_cast<std::int64_t>(pieces.capacity())), kMaxImportTiles)));
    Cells = cells;
}

std::int32_t Importer::Run()
{
    ReserveCells();
    AddGameData();
    Walk(Map.Layers, Inherited{}, true, true, "");
    Into.Dropped.Uneven += static_cast<std::int64_t>(Uneven.size());
    Into.Dropped.Backgrounds += Map.HasBackground ? 1 : 0;
    std::int32_t layerCount = std::max(NextLayer, 1);
    if (const std::string* given = FindProperty(Map.Props, "LayerCount"))
        layerCount = std::max(layerCount, static_cast<std::int32_t>(std::strtol(given->c_str(), nullptr, 10)));
    return layerCount;
}

}  // namespace

std::int32_t AddTiledMap(const TiledMap& map, ImportCollection& into, std::int64_t originX, std::int64_t originY,
                         const std::string& prefix)
{
    return Importer(map, into, originX, originY, prefix).Run();
}

ImportResult ImportTiledMap(const TiledMap& map, const ImportOptions& options)
{
    // The grid covers Tiled's picture of the map exactly.
    const TiledProjection::Box frame = TiledPictureFrame(map, TiledProjection(map));
    ImportCollection collection(map.File, options);
    collection.Fallback = {map.TileWidth, map.TileHeight};
    const std::int32_t layers = AddTiledMap(map, collection, -frame.Left, -frame.Top);
    const std::string* name = FindProperty(map.Props, "Name");
    return collection.Finish(GridCovering(frame.Width, frame.Height, map.TileWidth, map.TileHeight),
                             name ? *name : std::filesystem::path(map.File).stem().string(), layers);
}

}  // namespace kzm::interop
