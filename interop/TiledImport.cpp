#include "interop/TiledImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>

#include "image/Image.h"
#include "interop/ImportAtlas.h"
#include "interop/ImportPictures.h"
#include "interop/TiledFrame.h"
#include "interop/TiledProjection.h"
#include "interop/TiledRead.h"
#include "mapdata/KzmAdditions.h"

namespace kzm::interop {

namespace {

// The most tiles an import makes: a .kzm file of 512 MiB.
constexpr std::int64_t kMaxImportTiles = std::int64_t{1} << 23;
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

struct Counts {
    std::int64_t Shapes = 0, Points = 0, Texts = 0, Templates = 0, Rotated = 0, Parallax = 0;
};

class Importer {
public:
    Importer(const TiledMap& map, const ImportOptions& options) : Map(map), Options(options), Projection(map) {}

    ImportResult Run();

private:
    const TiledMap& Map;
    const ImportOptions& Options;
    const TiledProjection Projection;
    ImageCache Images;
    std::map<PictureKey, int> PictureIndex;
    std::vector<PictureKey> Pictures;
    ImportedTiles Tiles;
    std::map<std::pair<double, double>, std::int32_t> PlainLooks;  // looks without extra values, by scale
    Counts Dropped;
    std::set<std::string> MissingTemplates;
    std::vector<std::string> MissingPictures;  // one line each, for Dropped
    // An animated tile's still picture, and the pictures its frames show
    // with their durations in milliseconds.
    struct AnimatedPicture {
        int Still = 0;
        std::vector<std::pair<int, std::int32_t>> Frames;
    };
    std::vector<AnimatedPicture> Animated;
    std::map<std::pair<const TiledTileset*, int>, int> AnimatedTiles;  // each animated tile drawn, numbered
    std::set<std::pair<const TiledTileset*, int>> Uneven;              // animated tiles shown as their first frame
    std::int64_t OriginX = 0, OriginY = 0;
    std::int32_t NextLayer = 0;
    std::int64_t Cells = 0;  // the drawn cells of every tile layer
    std::int32_t Columns = 0, Rows = 0;
    std::int32_t GridWidth = 0, GridHeight = 0;  // the .kzm's cell, in pixels
    TiledProjection::Box Frame;                  // Tiled's picture, which the grid covers

    void FindOrigin();
    void ReserveCells();
    void Walk(const std::vector<TiledLayer>& layers, const Inherited& above);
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
    // The picture's index, and whether it is new.
    std::pair<int, bool> AddPicture(const PictureKey& key);
    TiledError Beyond(std::uint32_t id) const;
    static std::string UserOf(const TiledTileset& tileset);
    // The look of a tile of this scale, with a tile object's properties.
    std::int32_t LookOf(double scaleX, double scaleY, const Properties* props);
    // A tile of the picture and look whose top-left corner is at (x, y),
    // before the origin is added; throws for one a .kzm map cannot hold.
    void Place(int picture, double x, double y, std::int32_t look, std::int32_t layer);
    // The size part of that check, which a layer's cells make once a gid.
    void CheckDrawnSize(int picture, std::int32_t look) const;
    void PlaceChecked(int picture, double x, double y, std::int32_t look, std::int32_t layer);
    // The frame size, the pictures cut into it and the atlas they make.
    void MakeAtlas(ImportResult& result);
    // The animations of the stills' frames, once the pictures are cut.
    Ref<TileAnimations> MakeAnimations() const;
    // The dimensions and the atlas's tileset; the tiles stay in Tiles.
    Ref<TRKLevel> MakeLevel() const;
    // What was left out, one line each.
    std::vector<std::string> DroppedLines() const;
    TiledError TooManyTiles() const
    {
        return TiledError(Map.File + ": more than " + std::to_string(kMaxImportTiles) + " tiles to import");
    }
};

void Importer::FindOrigin()
{
    // The grid covers Tiled's picture exactly: its cell the largest that
    // divides both the picture and the tile, the tile itself where it can.
    Frame = TiledPictureFrame(Map, Projection);
    OriginX = -Frame.Left;
    OriginY = -Frame.Top;
    GridWidth = static_cast<std::int32_t>(std::gcd(Frame.Width, std::int64_t{Map.TileWidth}));
    GridHeight = static_cast<std::int32_t>(std::gcd(Frame.Height, std::int64_t{Map.TileHeight}));
    Columns = static_cast<std::int32_t>(Frame.Width / GridWidth);
    Rows = static_cast<std::int32_t>(Frame.Height / GridHeight);
}

std::pair<int, bool> Importer::AddPicture(const PictureKey& key)
{
    const auto [found, added] = PictureIndex.emplace(key, static_cast<int>(Pictures.size()));
    if (added)
        Pictures.push_back(key);
    return {found->second, added};
}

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
        const Pixels& image = Images.Get(*tileset.Image, UserOf(tileset));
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
        const Pixels& image = Images.Get(*tile->Image, UserOf(tileset));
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
        const Pixels& image = Images.Get(*tile->Image, UserOf(*tileset));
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
    return AddPicture(*key).first;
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
            return AddPicture(first).first;
        }
    PictureKey still = first;
    still.Animation =
        AnimatedTiles.emplace(std::make_pair(&tileset, tile.Id), static_cast<int>(AnimatedTiles.size())).first->second;
    const auto [index, added] = AddPicture(still);
    if (!added)
        return index;
    AnimatedPicture animated{index, {}};
    for (std::size_t k = 0; k < frames.size(); ++k)
        animated.Frames.emplace_back(AddPicture(frames[k]).first, tile.Animation[k].DurationMs);
    Animated.push_back(std::move(animated));
    return index;
}

std::int32_t IntProperty(const Properties* props, const char* name)
{
    const std::string* value = props ? FindProperty(*props, name) : nullptr;
    return value ? static_cast<std::int32_t>(std::strtol(value->c_str(), nullptr, 10)) : 0;
}

float FloatProperty(const Properties* props, const char* name)
{
    const std::string* value = props ? FindProperty(*props, name) : nullptr;
    return value ? std::strtof(value->c_str(), nullptr) : 0.0f;
}

std::int32_t Importer::LookOf(double scaleX, double scaleY, const Properties* props)
{
    const auto next = static_cast<std::int32_t>(Tiles.Looks.size());
    if (!props) {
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

void Importer::CheckDrawnSize(int picture, std::int32_t look) const
{
    const ImportedTiles::Look& scale = Tiles.Looks[look];
    if (!(scale.ScaleX * Pictures[picture].DrawnWidth() <= static_cast<double>(kMaxPosition) &&
          scale.ScaleY * Pictures[picture].DrawnHeight() <= static_cast<double>(kMaxPosition)))
        throw TiledError(Map.File + ": a tile object of " +
                         std::to_string(scale.ScaleX * Pictures[picture].DrawnWidth()) + " x " +
                         std::to_string(scale.ScaleY * Pictures[picture].DrawnHeight()) +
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
    if (static_cast<std::int64_t>(Tiles.Pieces.size()) >= kMaxImportTiles)
        throw TooManyTiles();
    // Half pixels round up, as Tiled's painter rounds them.
    Tiles.Pieces.push_back({picture, static_cast<std::int32_t>(std::floor(mapX + 0.5)),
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
            const PictureKey& key = Pictures[entry.Picture];
            entry.Look = LookOf(width / key.DrawnWidth(), height / key.DrawnHeight(), nullptr);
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
        switch (object->Type) {
        case TiledObject::Kind::Tile:
            break;
        case TiledObject::Kind::Point:
            ++Dropped.Points;
            continue;
        case TiledObject::Kind::Text:
            ++Dropped.Texts;
            continue;
        case TiledObject::Kind::Template:
            ++Dropped.Templates;
            MissingTemplates.insert(object->Template);
            continue;
        default:
            ++Dropped.Shapes;
            continue;
        }
        if (!object->Visible)
            continue;
        if (object->Rotation != 0) {
            ++Dropped.Rotated;
            continue;
        }
        // A template's tile counts from the template's own tileset.
        const TiledTileset* tileset = object->TemplateTileset >= 0
                                          ? &Map.TemplateTilesets.at(static_cast<std::size_t>(object->TemplateTileset))
                                          : nullptr;
        double width = 0, height = 0;
        const int picture = PictureOf(object->Gid, state, tileset, width, height);
        const PictureKey& key = Pictures[picture];
        if (object->Width > 0)
            width = object->Width;
        if (object->Height > 0)
            height = object->Height;
        const double scaleX = width / key.DrawnWidth(), scaleY = height / key.DrawnHeight();
        const TiledProjection::Point corner =
            Projection.ObjectTopLeft(object->X, object->Y, width, height, tileset->ObjectAlignment);
        Place(picture, corner.X + state.OffsetX + tileset->OffsetX * scaleX,
              corner.Y + state.OffsetY + tileset->OffsetY * scaleY, LookOf(scaleX, scaleY, &object->Props), number);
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
        MissingPictures.push_back("image layer \"" + layer.Name + "\" left out: its picture " + layer.Picture->Path +
                                  " is missing");
        return;
    }
    const std::string user = "image layer \"" + layer.Name + "\"";
    const Pixels& image = Images.Get(*layer.Picture, user);
    // Drawn once at its offset, or copies side by side from there over the
    // whole picture each way it repeats.
    RepeatSpan across, down;
    if (layer.RepeatX)
        across = SpanOfRepeats(state.OffsetX, image.Width, Frame.Left, Frame.Width);
    if (layer.RepeatY)
        down = SpanOfRepeats(state.OffsetY, image.Height, Frame.Top, Frame.Height);
    if (across.Blocks * down.Blocks > kMaxImportTiles - static_cast<std::int64_t>(Tiles.Pieces.size()))
        throw TooManyTiles();
    PictureKey key;
    key.Source = &Images.Repeated(*layer.Picture, user, across.Copies, down.Copies);
    key.Width = key.Source->Width;
    key.Height = key.Source->Height;
    key.Tint = state.Tint;
    key.Opacity = static_cast<int>(std::lround(state.Opacity * 256));
    const int picture = AddPicture(key).first;
    const std::int32_t look = LookOf(1, 1, nullptr);
    const double left = state.OffsetX + static_cast<double>(across.First * image.Width);
    const double top = state.OffsetY + static_cast<double>(down.First * image.Height);
    for (std::int64_t row = 0; row < down.Blocks; ++row)
        for (std::int64_t column = 0; column < across.Blocks; ++column)
            Place(picture, left + static_cast<double>(column * key.Width), top + static_cast<double>(row * key.Height),
                  look, number);
}

void Importer::Walk(const std::vector<TiledLayer>& layers, const Inherited& above)
{
    for (const TiledLayer& layer : layers) {
        if (!layer.Visible && !Options.IgnoreVisibility)
            continue;
        Inherited state = above;
        state.OffsetX += layer.OffsetX;
        state.OffsetY += layer.OffsetY;
        state.Opacity *= layer.Opacity;
        if (layer.Tint)
            state.Tint = MultiplyColours(state.Tint, *layer.Tint);
        if (layer.ParallaxX != 1 || layer.ParallaxY != 1)
            ++Dropped.Parallax;
        if (layer.Type == TiledLayer::Kind::Group) {
            Walk(layer.Children, state);
            continue;
        }
        std::int32_t number = NextLayer;
        if (const std::string* given = FindProperty(layer.Props, "Layer")) {
            char* end = nullptr;
            const long value = std::strtol(given->c_str(), &end, 10);
            if (!given->empty() && *end == '\0' && value >= 0 && value < (1 << 20))
                number = static_cast<std::int32_t>(value);
        }
        NextLayer = std::max(NextLayer, number + 1);
        switch (layer.Type) {
        case TiledLayer::Kind::Tiles:
            AddTileLayer(layer, state, number);
            if (Options.Progress)
                Options.Progress(static_cast<std::int64_t>(Tiles.Pieces.size()), Cells);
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

void Importer::ReserveCells()
{
    // Room for every cell that may be drawn, made once: growing the list
    // layer by layer would copy it each time.
    std::int64_t cells = 0;
    ForEachTileLayer(Map.Layers, [&cells](const TiledLayer& layer) {
        cells += std::count_if(layer.Gids.begin(), layer.Gids.end(),
                               [](std::uint32_t gid) { return (gid & kGidMask) != 0; });
    });
    Tiles.Pieces.reserve(static_cast<std::size_t>(std::min(cells, kMaxImportTiles)));
    Cells = cells;
}

void Importer::MakeAtlas(ImportResult& result)
{
    std::vector<std::int64_t> uses(Pictures.size());
    for (const ImportedTiles::Piece& piece : Tiles.Pieces)
        ++uses[piece.Picture];
    const FrameSize frame = ChooseFrameSize(Pictures, uses, {Map.TileWidth, Map.TileHeight});
    Tiles.Count = PlanCuts(Pictures, uses, frame, kMaxImportTiles, Tiles.Cuts, TooManyTiles());
    Tiles.FrameWidth = frame.Width;
    Tiles.FrameHeight = frame.Height;
    Atlas atlas(frame.Width, frame.Height);
    CutIntoAtlas(Pictures, frame, Tiles.Cuts, atlas);
    Atlas::Layout layout;
    result.AtlasRgba = atlas.Build(layout);
    result.AtlasWidth = static_cast<int>(layout.PixelWidth);
    result.AtlasHeight = static_cast<int>(layout.PixelHeight);
}

Ref<TileAnimations> Importer::MakeAnimations() const
{
    // A still cut into several frames animates each of them: the frames'
    // pictures, the still's size, are cut the same way.
    auto animations = std::make_shared<TileAnimations>();
    for (const AnimatedPicture& animated : Animated) {
        const ImportedTiles::Cut& still = Tiles.Cuts[animated.Still];
        for (std::size_t position = 0; position < still.Frames.size(); ++position) {
            TileAnimation animation;
            animation.TilesetId = 0;
            animation.Frame = still.Frames[position];
            for (const auto& [picture, duration] : animated.Frames)
                animation.Frames.push_back({Tiles.Cuts[picture].Frames[position], duration});
            animations->Add(std::move(animation));
        }
    }
    if (static_cast<std::int64_t>(animations->All().size()) > kMaxAnimations ||
        EncodedKzmAdditionsSize({animations}) > kMaxAdditionsBytes)
        throw TiledError(Map.File + ": " + std::to_string(animations->All().size()) +
                         " animations, more than a .kzm map carries (" + std::to_string(kMaxAnimations) +
                         " animations, " + std::to_string(kMaxAdditionsBytes >> 20) + " MiB)");
    return animations;
}

Ref<TRKLevel> Importer::MakeLevel() const
{
    auto level = std::make_shared<TRKLevel>();
    TRKMapDimensions& dimensions = *level->GetDimensions();
    const std::string* name = FindProperty(Map.Props, "Name");
    dimensions.SetName(FromUtf8(name ? *name : std::filesystem::path(Map.File).stem().string()));
    dimensions.SetColumns(Columns);
    dimensions.SetRows(Rows);
    dimensions.SetTileWidth(GridWidth);
    dimensions.SetTileHeight(GridHeight);
    std::int32_t layerCount = std::max(NextLayer, 1);
    if (const std::string* given = FindProperty(Map.Props, "LayerCount"))
        layerCount = std::max(layerCount, static_cast<std::int32_t>(std::strtol(given->c_str(), nullptr, 10)));
    dimensions.SetLayerCount(layerCount);
    auto tileset = std::make_shared<TRKTileset>();
    tileset->Id = 0;
    tileset->SetImagePath(FromUtf8(kAtlasFileName));
    tileset->SetFrameWidth(Tiles.FrameWidth);
    tileset->SetFrameHeight(Tiles.FrameHeight);
    level->AddTileset(tileset);
    return level;
}

std::vector<std::string> Importer::DroppedLines() const
{
    std::vector<std::string> lines;
    const auto report = [&](std::int64_t count, const std::string& what) {
        if (count > 0)
            lines.push_back(std::to_string(count) + " " + what);
    };
    report(Dropped.Shapes, "shape objects left out: a .kzm map holds only tiles");
    report(Dropped.Points, "point objects left out: a .kzm map holds only tiles");
    report(Dropped.Texts, "text objects left out: a .kzm map holds only tiles");
    std::string missing;
    for (const std::string& file : MissingTemplates)
        missing += (missing.empty() ? "" : ", ") + file;
    report(Dropped.Templates, "template objects left out: their template is missing: " + missing);
    report(Dropped.Rotated, "rotated tile objects left out: tiles cannot be rotated");
    report(Dropped.Parallax, "layers imported without their parallax factors");
    report(static_cast<std::int64_t>(Uneven.size()),
           "animated tiles imported as their first frame: their frames' pictures differ in size");
    report(Map.HasBackground ? 1 : 0, "background colour left out: the test bed clears to black");
    lines.insert(lines.end(), MissingPictures.begin(), MissingPictures.end());
    return lines;
}

ImportResult Importer::Run()
{
    FindOrigin();
    ReserveCells();
    Walk(Map.Layers, Inherited{});
    ImportResult result;
    MakeAtlas(result);
    result.Level = MakeLevel();
    result.Animations = MakeAnimations();
    result.Tiles = std::move(Tiles);
    result.Dropped = DroppedLines();
    return result;
}

}  // namespace

ImportResult ImportTiledMap(const TiledMap& map, const ImportOptions& options)
{
    return Importer(map, options).Run();
}

void ImportedTiles::ForEach(const std::function<void(const TRKTile&)>& visit) const
{
    TRKTile tile;
    tile.TilesetId = 0;
    std::int32_t current = -1;  // the look whose values the tile holds: looks come in long runs
    for (const Piece& piece : Pieces) {
        const Cut& cut = Cuts[piece.Picture];
        const Look& look = Looks[piece.Look];
        if (piece.Look != current) {
            current = piece.Look;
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
                tile.Frame = cut.Frames[static_cast<std::size_t>(row) * cut.Columns + column];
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
