/*
 * Turns the fields of each Tiled element, already lifted out of TMX or JSON, into TiledMap
 * structures, so both syntaxes share one set of defaults and bounds. Values come through Text,
 * Int, Number, Flag and Colour, each given a default, with lower and upper bounds for whole
 * numbers. Cell counts are charged to the shared ReadContext by StartFiniteLayer and
 * ReadChunkFields, so the per-layer and per-map limits hold across the whole read. ReadObject
 * starts from the template's object through ObjectFromTemplate, lets each field present in the
 * element override it, and decides the object's kind last, from the merged result.
 */
#include "interop/TiledRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "mapdata/KzmAdditions.h"

namespace kzm::interop {

void ReadMapFields(const TiledFields& fields, TiledMap& map)
{
    // Orientation and stagger are only read here, with Tiled's defaults. Values the projection
    // cannot draw are refused by TiledProjection's constructor.
    map.Orientation = Text(fields, "orientation", "orthogonal");
    map.RenderOrder = Text(fields, "renderorder", "right-down");
    map.StaggerAxis = Text(fields, "staggeraxis", "y");
    map.StaggerIndex = Text(fields, "staggerindex", "odd");
    map.HexSideLength = Int(fields, "hexsidelength", 0, 0, kMaxTileSide);
    map.Infinite = Flag(fields, "infinite", false);
    // An infinite map's size is only what the file says; its layers' chunks
    // say where its cells are.
    map.Width = Int(fields, "width", 0, map.Infinite ? 0 : 1, kMaxMapSide);
    map.Height = Int(fields, "height", 0, map.Infinite ? 0 : 1, kMaxMapSide);
    map.TileWidth = Int(fields, "tilewidth", 0, 1, kMaxTileSide);
    map.TileHeight = Int(fields, "tileheight", 0, 1, kMaxTileSide);
    // The import leaves the colour out and only says so.
    map.HasBackground = !Text(fields, "backgroundcolor").empty();
    map.Props = fields.Props();
    // Only finite maps are checked here, since PlaceChunks sizes an infinite map's layers. The
    // product is taken in 64 bits so it cannot overflow.
    if (!map.Infinite && std::int64_t{map.Width} * map.Height > kMaxLayerCells)
        throw TiledError(fields.Where() + ": a map of " + std::to_string(map.Width) + " x " +
                         std::to_string(map.Height) + " cells is larger than " + std::to_string(kMaxLayerCells) +
                         " cells");
}

std::uint32_t ReadFirstGid(const TiledFields& fields)
{
    return static_cast<std::uint32_t>(Int(fields, "firstgid", 1, 1, static_cast<int>(kGidMask)));
}

bool ReadTilesetSource(const TiledFields& fields, TiledTileset& tileset, ReadContext& context)
{
    const std::string source = Text(fields, "source");
    if (source.empty())
        return false;
    // The source is resolved against the file that names it, not the map, so a template's tileset
    // resolves from the template's folder.
    ReadTilesetFile(ResolvePath(fields.Path(), source), tileset, context);
    return true;
}

void ReadTilesetFields(const TiledFields& fields, TiledTileset& tileset)
{
    tileset.Name = Text(fields, "name");
    tileset.TileWidth = Int(fields, "tilewidth", 0, 1, kMaxTileSide);
    tileset.TileHeight = Int(fields, "tileheight", 0, 1, kMaxTileSide);
    tileset.Spacing = Int(fields, "spacing", 0, 0, kMaxTileSide);
    tileset.Margin = Int(fields, "margin", 0, 0, kMaxTileSide);
    // "unspecified" makes ObjectTopLeft use each orientation's default anchor.
    tileset.ObjectAlignment = Text(fields, "objectalignment", "unspecified");
    tileset.Props = fields.Props();
}

void ReadTileOffset(const TiledFields& offset, TiledTileset& tileset)
{
    // The tile offset may reach up to 16 tile sides in either direction.
    tileset.OffsetX = Int(offset, "x", 0, -kMaxTileSide * 16, kMaxTileSide * 16);
    tileset.OffsetY = Int(offset, "y", 0, -kMaxTileSide * 16, kMaxTileSide * 16);
}

int ReadTileId(const TiledFields& tile)
{
    return Int(tile, "id", -1, 0, kMaxTilesetTiles - 1);
}

void AddFrame(TiledTile& tile, const TiledFields& frame)
{
    // This is checked before pushing, so an animation holds at most kMaxAnimationFrames frames.
    if (tile.Animation.size() >= static_cast<std::size_t>(kMaxAnimationFrames))
        throw TiledError(frame.Where() + ": more than " + std::to_string(kMaxAnimationFrames) +
                         " frames in one animation");
    TiledFrame read;
    read.TileId = Int(frame, "tileid", 0, 0, kMaxTilesetTiles - 1);
    // A missing duration reads as 0, and there is no upper bound beyond int's range.
    read.DurationMs = Int(frame, "duration", 0, 0, std::numeric_limits<int>::max());
    tile.Animation.push_back(read);
}

void AddTile(TiledTileset& tileset, TiledTile tile, const TiledFields& fields)
{
    // As with frames, the count is checked before adding, capping a tileset at kMaxTilesetTiles
    // tiles.
    if (static_cast<std::int64_t>(tileset.Tiles.size()) >= kMaxTilesetTiles)
        throw TiledError(fields.Where() + ": more than " + std::to_string(kMaxTilesetTiles) + " tiles in one tileset");
    tileset.Tiles.push_back(std::move(tile));
}

void FinishTileset(TiledTileset& tileset)
{
    // A stable sort keeps the file order of tiles that share an id.
    std::stable_sort(tileset.Tiles.begin(), tileset.Tiles.end(),
                     [](const TiledTile& a, const TiledTile& b) { return a.Id < b.Id; });
}

std::optional<std::uint32_t> ReadTrans(const TiledFields& fields, const char* trans)
{
    // The top byte is masked off, leaving 0xRRGGBB: 0xFF336699 becomes 0x336699.
    if (const std::optional<std::uint32_t> colour = Colour(fields, trans))
        return *colour & 0xFFFFFFu;
    return std::nullopt;
}

std::optional<TiledImage> ReadImageFile(const TiledFields& fields, const char* source, const char* trans)
{
    const std::string file = Text(fields, source);
    // An empty source counts as no picture, the same as an absent one.
    if (file.empty())
        return std::nullopt;
    TiledImage image;
    image.Path = ResolvePath(fields.Path(), file);
    image.Trans = ReadTrans(fields, trans);
    return image;
}

void ReadLayerFields(const TiledFields& fields, TiledLayer& layer)
{
    layer.Name = Text(fields, "name");
    layer.Visible = Flag(fields, "visible", true);
    // Opacity is clamped rather than refused, so 1.5 reads as 1 and -0.2 as 0.
    layer.Opacity = std::clamp(Number(fields, "opacity", 1.0), 0.0, 1.0);
    layer.Tint = Colour(fields, "tintcolor");
    layer.OffsetX = Number(fields, "offsetx", 0);
    layer.OffsetY = Number(fields, "offsety", 0);
    layer.ParallaxX = Number(fields, "parallaxx", 1);
    layer.ParallaxY = Number(fields, "parallaxy", 1);
    layer.Props = fields.Props();
    // Top-down unless told otherwise, as Tiled reads it.
    if (layer.Type == TiledLayer::Kind::Objects)
        layer.TopDown = Text(fields, "draworder") != "index";
    if (layer.Type == TiledLayer::Kind::Image) {
        layer.RepeatX = Flag(fields, "repeatx", false);
        layer.RepeatY = Flag(fields, "repeaty", false);
    }
}

void CheckGroupDepth(const TiledFields& group, int depth)
{
    if (depth > kMaxLayerDepth)
        throw TiledError(group.Where() + ": groups nested more than " + std::to_string(kMaxLayerDepth) + " deep");
}

std::size_t StartFiniteLayer(const TiledFields& fields, TiledLayer& layer, const TiledMap& map, ReadContext& context)
{
    // A finite layer always covers the whole map, whatever size its own fields give.
    layer.Columns = map.Width;
    layer.Rows = map.Height;
    const std::int64_t cells = std::int64_t{map.Width} * map.Height;
    context.ChargeCells(cells, fields.Where());
    return static_cast<std::size_t>(cells);
}

std::size_t ReadChunkFields(const TiledFields& fields, TiledChunk& chunk, ReadContext& context)
{
    // Chunk origins may be negative, since infinite maps extend in every direction. Each chunk is
    // at least 1 x 1.
    chunk.X = Int(fields, "x", 0, -kMaxMapSide, kMaxMapSide);
    chunk.Y = Int(fields, "y", 0, -kMaxMapSide, kMaxMapSide);
    chunk.Width = Int(fields, "width", 0, 1, kMaxMapSide);
    chunk.Height = Int(fields, "height", 0, 1, kMaxMapSide);
    // The product is taken in 64 bits before charging. The returned count is what the reader must
    // find in the chunk's data.
    const std::int64_t cells = std::int64_t{chunk.Width} * chunk.Height;
    context.ChargeCells(cells, fields.Where());
    return static_cast<std::size_t>(cells);
}

std::uint32_t ReadGid(const FieldValue& entry, const TiledFields& holder)
{
    const double gid = Number(entry, holder, "gid");
    // The gid must be a whole number from 0 to 4294967295. A check in double refuses 3.5, -1 and
    // 4294967296, so the cast below is exact.
    if (gid < 0 || gid > 4294967295.0 || gid != std::floor(gid))
        throw TiledError(holder.Where() + ": gid must be a whole number from 0 to 4294967295");
    return static_cast<std::uint32_t>(gid);
}

std::uint32_t ReadGid(const TiledFields& fields, const char* name)
{
    const FieldValue value = fields.Get(name);
    // An absent field reads as 0, which no tile has, so an object without a gid is not a tile.
    return value.Type == FieldValue::Kind::Absent ? 0 : ReadGid(value, fields);
}

namespace {

// What an object is, from what it carries; a tile by its gid.
TiledObject::Kind ObjectKind(const TiledFields& fields, const TiledObject& object)
{
    // The checks run in a fixed order. A missing template wins, then any gid, then the markers in
    // the order written. With none of them, the template's kind or the default stands.
    if (object.Type == TiledObject::Kind::Template)
        return object.Type;  // its template is missing: left out whatever it says
    if (object.Gid != 0)
        return TiledObject::Kind::Tile;
    if (fields.Has("point"))
        return TiledObject::Kind::Point;
    if (fields.Has("text"))
        return TiledObject::Kind::Text;
    if (fields.Has("ellipse"))
        return TiledObject::Kind::Ellipse;
    if (fields.Has("polygon"))
        return TiledObject::Kind::Polygon;
    if (fields.Has("polyline"))
        return TiledObject::Kind::Polyline;
    return object.Type;
}

}  // namespace

TiledObject ReadObject(const TiledFields& fields, ReadContext& context, int ownTileset)
{
    TiledObject object;
    // The template is applied first, so every field below defaults to the template's value and
    // only fields present in the element change it.
    if (const std::string name = Text(fields, "template"); !name.empty())
        object = ObjectFromTemplate(ResolvePath(fields.Path(), name), context);
    if (const FieldValue gid = fields.Get("gid"); gid.Type != FieldValue::Kind::Absent) {
        object.Gid = ReadGid(gid, fields);
        // Only a gid given here counts from ownTileset. A gid inherited from the template keeps
        // the template's TemplateTileset.
        object.TemplateTileset = ownTileset;
    }
    object.X = Number(fields, "x", object.X);
    object.Y = Number(fields, "y", object.Y);
    object.Width = Number(fields, "width", object.Width);
    object.Height = Number(fields, "height", object.Height);
    object.Rotation = Number(fields, "rotation", object.Rotation);
    object.Visible = Flag(fields, "visible", object.Visible);
    object.Id = Int(fields, "id", object.Id, 0, std::numeric_limits<int>::max());
    object.Name = Text(fields, "name", object.Name);
    // Tiled 1.9 renamed an object's type its class.
    object.Class = Text(fields, "class", Text(fields, "type", object.Class));
    OverrideProperties(object.Props, fields.Props());
    // The kind is decided after the gid is merged, so a template with a gid makes a tile object
    // even when the element has none.
    object.Type = ObjectKind(fields, object);
    // The points come from polygon, then polyline, replacing any the template gave. Text is read
    // only when the element itself has a text field.
    for (const char* mark : {"polygon", "polyline"})
        if (fields.Has(mark))
            object.Points = fields.Points(mark);
    if (fields.Has("text"))
        object.Text = fields.Words();
    return object;
}

void OverrideProperties(Properties& properties, const Properties& own)
{
    // The search is linear for each own property. A property with a matching name is replaced
    // where it stands, and new ones are appended in their own order.
    for (const MapProperty& property : own) {
        const auto same = std::find_if(properties.begin(), properties.end(),
                                       [&](const MapProperty& given) { return given.Name == property.Name; });
        if (same != properties.end())
            *same = property;
        else
            properties.push_back(property);
    }
}

}  // namespace kzm::interop
