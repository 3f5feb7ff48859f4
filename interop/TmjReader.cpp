// TMJ maps, TSJ tilesets and TJ templates, over nlohmann-json: the JSON
// syntax alone; what each member means is decided in interop/TiledRules.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/ShortestText.h"
#include "interop/LayerData.h"
#include "interop/TiledJson.h"
#include "interop/TiledRead.h"
#include "interop/TiledRules.h"

namespace kzm::interop {

namespace {

using Json = nlohmann::json;

// What one JSON value holds, for the rules: a boolean counts as 1 or 0, as
// Tiled reads it where it wants a number; null is no value at all.
FieldValue ValueOf(const Json& value)
{
    // A boolean is tested first and becomes a number, so true reaches the rules as 1.0 and false
    // as 0.0, with empty text.
    if (value.is_boolean())
        return {FieldValue::Kind::Number, value.get<bool>() ? 1.0 : 0.0, {}};
    // is_number covers integers, unsigned and floats alike; get<double> converts each, so 7
    // arrives as 7.0, and an integer past 2^53 loses its low digits.
    if (value.is_number())
        return {FieldValue::Kind::Number, value.get<double>(), {}};
    if (value.is_string())
        return {FieldValue::Kind::Text, 0, value.get<std::string>()};
    // null gives the same empty FieldValue that Get returns for a missing member, so the rules
    // cannot tell "x": null from no "x".
    if (value.is_null())
        return {};
    // Arrays and objects land here, with neither number nor text.
    return {FieldValue::Kind::Other, 0, {}};
}

// One JSON object's members, for the rules, named in messages by Place.
class JsonFields final : public TiledFields {
public:
    // Object and File are kept as references: the parsed Json and the path string must outlive
    // these fields and every Member made from them.
    JsonFields(const std::string& path, const Json& object, std::string place)
        : Object(object), File(path), Place(std::move(place))
    {}

    std::string Where() const override { return Place; }
    const std::string& Path() const override { return File; }

    FieldValue Get(const char* name) const override
    {
        const Json* value = Find(name);
        return value ? ValueOf(*value) : FieldValue{};
    }

    // A mark counts when present and neither null nor false: "ellipse": true, "ellipse": 0 and
    // "ellipse": {} all count, "ellipse": false does not. This matches the XML reader, where a
    // mark is a child element.
    bool Has(const char* name) const override
    {
        const Json* value = Find(name);
        return value && !(value->is_boolean() && !value->get<bool>());
    }

    // Property values as text, with their types. Tiled before 1.2 wrote
    // "properties" as an object of name -> value (the types apart, in
    // "propertytypes"); since, as an array of {name, type, value}. A class
    // property's members stay behind.
    Properties Props() const override
    {
        Properties properties;
        // A number as the XML twin writes it: 3, not 3.0.
        const auto text = [](const Json* value) -> std::string {
            if (!value || value->is_object())
                return "";
            if (value->is_string())
                return value->get<std::string>();
            return value->is_number_float() ? ShortestText(value->get<double>()) : value->dump();
        };
        const Json* found = Find("properties");
        // nlohmann::json keeps object members in a std::map, so properties of this old form come
        // out sorted by name, not in file order.
        if (found && found->is_object()) {
            const Json* types = Find("propertytypes");
            for (const auto& [name, value] : found->items()) {
                // A type is looked up under the same name in "propertytypes"; a missing,
                // non-object table or a non-string type falls back to "string".
                const Json* type = types && types->is_object() && types->contains(name) ? &(*types)[name] : nullptr;
                properties.push_back(
                    {name, type && type->is_string() ? type->get<std::string>() : "string", text(&value)});
            }
            return properties;
        }
        // Array throws when "properties" is neither an object nor an array (a string, say); a
        // missing or null one leaves the list empty.
        if (const Json* list = Array("properties"))
            for (const Json& property : *list) {
                // Entries that are not objects are skipped here without a message, unlike points,
                // frames or layers, which throw.
                if (!property.is_object())
                    continue;
                // The entry reuses this object's Place, so a message about a property names its
                // owner.
                const JsonFields entry{File, property, Place};
                properties.push_back({Text(entry, "name"), Text(entry, "type", "string"), text(entry.Find("value"))});
            }
        return properties;
    }

    // "text": {"text": "words", ...}; words that are no string are none.
    std::string Words() const override
    {
        const Json* text = Find("text");
        if (!text || !text->is_object())
            return {};
        // Only the inner "text" member is read; a "text" that is a plain string, not an object,
        // yields no words.
        const auto words = text->find("text");
        return words != text->end() && words->is_string() ? words->get<std::string>() : std::string();
    }

    // An array of {x, y}.
    std::vector<MapPoint> Points(const char* mark) const override
    {
        // mark names the member holding the array, such as "polygon"; a missing or null one gives
        // no points.
        std::vector<MapPoint> points;
        const Json* list = Array(mark);
        if (!list)
            return points;
        for (const Json& point : *list) {
            if (!point.is_object())
                throw TiledError(Place + ": a point of \"" + mark + "\" that is not an object");
            // Each point is named by its owner and mark, and a missing "x" or "y" reads as 0; for
            // "polygon" the Place gains " polygon point".
            const JsonFields corner = Member(point, std::string(" ") + mark + " point");
            AddPoint(points, Number(corner, "x", 0), Number(corner, "y", 0), *this);
        }
        return points;
    }

    // A member object, named by Place and suffix.
    JsonFields Member(const Json& object, const std::string& suffix) const { return {File, object, Place + suffix}; }

    // Every accessor goes through here, so a member set to null is treated everywhere as absent.
    const Json* Find(const char* name) const
    {
        const auto found = Object.find(name);
        return found == Object.end() || found->is_null() ? nullptr : &*found;
    }

    // Returns nullptr for an absent or null member, the array otherwise; anything else stops the
    // read with a message.
    const Json* Array(const char* name) const
    {
        const Json* value = Find(name);
        if (value && !value->is_array())
            throw TiledError(Place + ": \"" + name + "\" is not an array");
        return value;
    }

    const Json& Object;

private:
    const std::string& File;
    std::string Place;
};

// A tile's id as Tiled before 1.2 wrote it: the key of its object.
int OldTileId(const std::string& key, const std::string& where)
{
    char* end = nullptr;
    // strtod parses the key as Tiled wrote it, "12" giving 12; any trailing text such as "12a"
    // leaves end off the terminator and throws, and an empty key is caught by its own test because
    // strtod would give 0 for it.
    const double id = std::strtod(key.c_str(), &end);
    if (key.empty() || *end != '\0')
        throw TiledError(where + ": tile key \"" + key + "\" is not a tile id");
    // The parsed id is then held by CheckedInt to 0 through kMaxTilesetTiles - 1.
    return CheckedInt(id, 0, kMaxTilesetTiles - 1, "a tile id", where);
}

// Tiled before 1.2 wrote "tiles" as an object keyed by tile id; since, as
// an array of tiles that carry their "id".
void ReadTiles(const JsonFields& fields, TiledTileset& tileset)
{
    const Json* tiles = fields.Find("tiles");
    if (!tiles)
        return;
    const std::string where = fields.Where();
    // Anything else, a string or a number, stops the read; a null "tiles" was already dropped by
    // Find.
    if (!tiles->is_object() && !tiles->is_array())
        throw TiledError(where + ": \"tiles\" is neither an array nor an object");
    // On an object, items() walks keys in std::map order, which sorts them as strings ("10" before
    // "2"); on an array the keys are just index strings.
    for (const auto& [key, tileJson] : tiles->items()) {
        if (!tileJson.is_object())
            throw TiledError(where + ": a tile that is not an object");
        const JsonFields tileFields = fields.Member(tileJson, " tile");
        TiledTile tile;
        // Only the old object form takes the id from the key; in an array the tile carries its own
        // "id" and the index key is ignored.
        tile.Id = tiles->is_object() ? OldTileId(key, where) : ReadTileId(tileFields);
        tile.Image = ReadImageFile(tileFields, "image", "transparentcolor");
        if (const Json* frames = tileFields.Array("animation"))
            for (const Json& frame : *frames) {
                if (!frame.is_object())
                    throw TiledError(tileFields.Where() + ": an animation frame that is not an object");
                AddFrame(tile, tileFields.Member(frame, " animation frame"));
            }
        // AddTile is handed the tileset's fields, so its messages name the tileset rather than the
        // tile.
        AddTile(tileset, std::move(tile), fields);
    }
}

void ReadTilesetObject(const JsonFields& fields, TiledTileset& tileset, ReadContext& context)
{
    // When ReadTilesetSource reports that it has filled the tileset, none of the inline members
    // below are read, and FinishTileset is not called here.
    if (ReadTilesetSource(fields, tileset, context))
        return;
    ReadTilesetFields(fields, tileset);
    // A "tileoffset" that is not an object is ignored.
    if (const Json* offset = fields.Find("tileoffset"); offset && offset->is_object())
        ReadTileOffset(fields.Member(*offset, " tileoffset"), tileset);
    tileset.Image = ReadImageFile(fields, "image", "transparentcolor");
    ReadTiles(fields, tileset);
    // FinishTileset runs last, after every tile has been added.
    FinishTileset(tileset);
}

// The gids of one layer or chunk of cells cells: an array of numbers, or a
// string in the layer's encoding.
std::vector<std::uint32_t> ReadData(const JsonFields& holder, DataEncoding encoding, DataCompression compression,
                                    std::size_t cells)
{
    const Json* data = holder.Find("data");
    if (!data)
        throw TiledError(holder.Where() + ": a tile layer without data");
    // String data is decoded by the layer's encoding and compression; DecodeLayerData is given the
    // cell count to check against.
    if (data->is_string())
        return DecodeLayerData(data->get_ref<const std::string&>(), encoding, compression, cells, holder.Where());
    if (!data->is_array())
        throw TiledError(holder.Where() + ": \"data\" is neither an array nor a string");
    // An array must hold exactly one entry per cell: a 10 by 4 layer needs 40 numbers.
    if (data->size() != cells)
        throw TiledError(holder.Where() + ": layer data holds " + std::to_string(data->size()) + " tiles, expected " +
                         std::to_string(cells));
    std::vector<std::uint32_t> gids;
    gids.reserve(cells);
    for (const Json& value : *data)
        gids.push_back(ReadGid(ValueOf(value), holder));
    return gids;
}

void ReadTileLayer(const JsonFields& fields, TiledLayer& layer, const TiledMap& map, ReadContext& context)
{
    // A string of data with no encoding named is CSV.
    const std::string encodingName = Text(fields, "encoding");
    const DataEncoding encoding = ParseEncoding(encodingName.empty() ? "csv" : encodingName, fields.Where());
    const DataCompression compression = ParseCompression(Text(fields, "compression"), fields.Where());
    // A finite layer gets its cell count from StartFiniteLayer before its data is read; its data
    // is required, and ReadData throws when it is missing.
    if (!map.Infinite) {
        const std::size_t cells = StartFiniteLayer(fields, layer, map, context);
        layer.Gids = ReadData(fields, encoding, compression, cells);
        return;
    }
    const Json* chunks = fields.Array("chunks");
    // An infinite layer without "chunks" is left empty, which is not an error.
    if (!chunks)
        return;
    std::vector<TiledChunk> read;
    for (const Json& chunkJson : *chunks) {
        if (!chunkJson.is_object())
            throw TiledError(fields.Where() + ": a chunk that is not an object");
        // Chunks are named by their index in the layer, counted from 0.
        const JsonFields chunkFields = fields.Member(chunkJson, " chunk " + std::to_string(read.size()));
        TiledChunk chunk;
        const std::size_t cells = ReadChunkFields(chunkFields, chunk, context);
        chunk.Gids = ReadData(chunkFields, encoding, compression, cells);
        read.push_back(std::move(chunk));
    }
    // Chunks are placed only once all are read, so PlaceChunks sees the whole set at once.
    PlaceChunks(read, layer, fields.Where());
}

void ReadObjects(const JsonFields& fields, TiledLayer& layer, ReadContext& context)
{
    const Json* objects = fields.Array("objects");
    if (!objects)
        return;
    // The whole array is charged to the context before any object is read, so an object limit
    // fails before the objects are parsed; the XML reader charges one object at a time.
    context.ChargeObjects(static_cast<std::int64_t>(objects->size()), fields.Where());
    for (const Json& objectJson : *objects) {
        if (!objectJson.is_object())
            throw TiledError(fields.Where() + ": an object that is not an object");
        layer.Objects.push_back(
            ReadObject(fields.Member(objectJson, " object " + std::to_string(layer.Objects.size())), context, -1));
    }
}

std::optional<TiledLayer::Kind> LayerKind(const std::string& type)
{
    if (type == "tilelayer")
        return TiledLayer::Kind::Tiles;
    if (type == "objectgroup")
        return TiledLayer::Kind::Objects;
    if (type == "imagelayer")
        return TiledLayer::Kind::Image;
    if (type == "group")
        return TiledLayer::Kind::Group;
    return std::nullopt;
}

void ReadLayers(const JsonFields& parent, std::vector<TiledLayer>& layers, const TiledMap& map, ReadContext& context,
                int depth)
{
    // The depth is checked before the list is read, at the top level with 0 and one deeper for
    // each group.
    CheckGroupDepth(parent, depth);
    const Json* list = parent.Array("layers");
    if (!list)
        return;
    for (const Json& layerJson : *list) {
        if (!layerJson.is_object())
            throw TiledError(parent.Where() + ": a layer that is not an object");
        // Named by its file and its name, however deep in groups.
        const std::string name = Text(parent.Member(layerJson, ""), "name");
        const JsonFields fields{parent.Path(), layerJson, parent.Path() + ": layer \"" + name + "\""};
        const std::string type = Text(fields, "type");
        const std::optional<TiledLayer::Kind> kind = LayerKind(type);
        if (!kind)
            throw TiledError(fields.Where() + ": unknown layer type \"" + type + "\"");
        TiledLayer layer;
        layer.Type = *kind;
        // The fields shared by every layer kind are read before the kind-specific part.
        ReadLayerFields(fields, layer);
        switch (layer.Type) {
        case TiledLayer::Kind::Tiles:
            ReadTileLayer(fields, layer, map, context);
            break;
        case TiledLayer::Kind::Objects:
            ReadObjects(fields, layer, context);
            break;
        case TiledLayer::Kind::Image:
            layer.Picture = ReadImageFile(fields, "image", "transparentcolor");
            break;
        case TiledLayer::Kind::Group:
            // Children are read into the group before the group is moved into the list, so a
            // group's subtree is complete when it is added.
            ReadLayers(fields, layer.Children, map, context, depth + 1);
            break;
        }
        layers.push_back(std::move(layer));
    }
}

}  // namespace

void ReadTsj(const std::string& path, const std::string& text, TiledTileset& tileset, ReadContext& context)
{
    const Json json = ParseTiledJson(path, text);
    ReadTilesetObject(JsonFields{path, json, path}, tileset, context);
}

TiledTemplate ReadTj(const std::string& path, const std::string& text, ReadContext& context)
{
    const Json json = ParseTiledJson(path, text);
    const JsonFields fields{path, json, path};
    // A missing "type" counts as "template"; any other value is rejected.
    if (const std::string type = Text(fields, "type", "template"); type != "template")
        throw TiledError(path + ": not a Tiled template (type \"" + type + "\")");
    int ownTileset = -1;
    // A template may carry its own tileset. Its index in context.TemplateTilesets is taken before
    // the push, so with two already held it gets 2, and ReadObject receives that index.
    if (const Json* tilesetJson = fields.Find("tileset")) {
        if (!tilesetJson->is_object())
            throw TiledError(path + ": \"tileset\" is not an object");
        const JsonFields tilesetFields = fields.Member(*tilesetJson, ": tileset");
        TiledTileset tileset;
        tileset.FirstGid = ReadFirstGid(tilesetFields);
        tileset.File = path;
        ReadTilesetObject(tilesetFields, tileset, context);
        ownTileset = static_cast<int>(context.TemplateTilesets.size());
        context.TemplateTilesets.push_back(std::move(tileset));
    }
    const Json* objectJson = fields.Find("object");
    if (!objectJson || !objectJson->is_object())
        throw TiledError(path + ": a template without an \"object\"");
    TiledTemplate result;
    result.Object = ReadObject(fields.Member(*objectJson, ": object"), context, ownTileset);
    // A tile object (nonzero Gid) whose TemplateTileset is still below 0 is rejected.
    if (result.Object.Gid != 0 && result.Object.TemplateTileset < 0)
        throw TiledError(path + ": a tile template without a \"tileset\"");
    return result;
}

TiledMap ReadTmj(const std::string& path, const std::string& text, ReadContext& context)
{
    const Json json = ParseTiledJson(path, text);
    const JsonFields fields{path, json, path};
    // A missing "type" counts as "map".
    if (const std::string type = Text(fields, "type", "map"); type != "map")
        throw TiledError(path + ": not a Tiled map (type \"" + type + "\")");
    TiledMap map;
    // The map's own fields are read before any layer, because tile layers check map.Infinite and
    // the map's size.
    ReadMapFields(fields, map);
    if (const Json* tilesets = fields.Array("tilesets"))
        for (const Json& tilesetJson : *tilesets) {
            if (!tilesetJson.is_object())
                throw TiledError(path + ": a tileset that is not an object");
            const JsonFields tilesetFields =
                fields.Member(tilesetJson, ": tileset " + std::to_string(map.Tilesets.size()));
            TiledTileset tileset;
            // FirstGid is read before ReadTilesetObject, so it is set even when ReadTilesetSource
            // fills the rest.
            tileset.FirstGid = ReadFirstGid(tilesetFields);
            tileset.File = path;
            ReadTilesetObject(tilesetFields, tileset, context);
            map.Tilesets.push_back(std::move(tileset));
        }
    // Layers come after every tileset is in the map.
    ReadLayers(fields, map.Layers, map, context, 0);
    return map;
}

}  // namespace kzm::interop
