/*
 * Writes a TiledMap as an orthogonal Tiled 1.8 map, either as TMX XML through pugixml or as TMJ
 * JSON through nlohmann::json. Both writers take the same path: map fields and properties, then
 * tilesets, then layers depth first. Layer ids are numbered from 1 in that order, and objects
 * without a positive id are numbered after the greatest id given. The data argument picks how tile
 * layers are stored: "csv", plain "base64", or else a compression name for Base64Data. The next
 * layer and object ids are written once all layers have advanced them.
 */
#include "interop/TiledWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "core/ShortestText.h"
#include "interop/LayerData.h"

namespace kzm::interop {

namespace {

// Each row begins on a new line, and every gid but the last is followed by a comma. Gids 1,2,3,4
// in 2 columns give "\n1,2,\n3,4\n".
std::string Csv(const std::vector<std::uint32_t>& gids, int columns)
{
    std::string text;
    for (std::size_t i = 0; i < gids.size(); ++i) {
        if (i % static_cast<std::size_t>(columns) == 0)
            text += '\n';
        text += std::to_string(gids[i]);
        if (i + 1 < gids.size())
            text += ',';
    }
    return text + '\n';
}

std::string Base64Data(const std::vector<std::uint32_t>& gids, const std::string& data)
{
    // Each gid becomes four bytes, lowest first: 0x01020304 gives 04 03 02 01.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(gids.size() * 4);
    for (std::uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(gid >> shift));
    // Only plain "base64" skips compression; any other name goes to ParseCompression.
    return EncodeBase64(data == "base64" ? bytes : Compress(bytes, ParseCompression(data, "export")));
}

std::string Hex(std::uint32_t rgb)
{
    // Six hex digits and the terminator fit the buffer; 0xFF00FF gives "ff00ff". Bits above the
    // low 24 are dropped.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06x", rgb & 0xFFFFFFu);
    return buffer;
}

void XmlProperties(pugi::xml_node node, const Properties& properties)
{
    if (properties.empty())
        return;
    pugi::xml_node list = node.append_child("properties");
    for (const MapProperty& given : properties) {
        pugi::xml_node property = list.append_child("property");
        property.append_attribute("name") = given.Name.c_str();
        // "string" is Tiled's default type, so it is left out.
        if (given.Type != "string")
            property.append_attribute("type") = given.Type.c_str();
        property.append_attribute("value") = given.Value.c_str();
    }
}

nlohmann::json JsonProperties(const Properties& properties)
{
    nlohmann::json list = nlohmann::json::array();
    for (const MapProperty& given : properties) {
        // The value starts as text and is replaced only when it reads whole. Under "int", "12"
        // becomes 12 and "12a" stays "12a"; under "float", "inf" stays text.
        nlohmann::json property{{"name", given.Name}, {"type", given.Type}, {"value", given.Value}};
        // JSON holds numbers and flags as themselves; text that is no
        // number stays text, as Tiled would read it back.
        char* end = nullptr;
        if (given.Type == "int") {
            const long long number = std::strtoll(given.Value.c_str(), &end, 10);
            // strtoll on "" sets end at the terminator, so emptiness is checked apart.
            if (!given.Value.empty() && *end == '\0')
                property["value"] = number;
        } else if (given.Type == "float") {
            const double number = std::strtod(given.Value.c_str(), &end);
            if (!given.Value.empty() && *end == '\0' && std::isfinite(number))
                property["value"] = number;
        } else if (given.Type == "bool") {
            // Any bool text other than "true", "1" included, is written as false.
            property["value"] = given.Value == "true";
        }
        list.push_back(property);
    }
    return list;
}

void XmlTileset(pugi::xml_node root, const TiledTileset& tileset)
{
    pugi::xml_node node = root.append_child("tileset");
    node.append_attribute("firstgid") = tileset.FirstGid;
    node.append_attribute("name") = tileset.Name.c_str();
    node.append_attribute("tilewidth") = tileset.TileWidth;
    node.append_attribute("tileheight") = tileset.TileHeight;
    node.append_attribute("tilecount") = tileset.TileCount;
    node.append_attribute("columns") = tileset.Columns;
    XmlProperties(node, tileset.Props);
    if (tileset.Image) {
        pugi::xml_node image = node.append_child("image");
        image.append_attribute("source") = tileset.Image->Path.c_str();
        if (tileset.Image->Trans)
            image.append_attribute("trans") = Hex(*tileset.Image->Trans).c_str();
        image.append_attribute("width") = tileset.Image->Width;
        image.append_attribute("height") = tileset.Image->Height;
    }
    // Only animated tiles are written; any other data a tile holds is not.
    for (const TiledTile& tile : tileset.Tiles) {
        if (tile.Animation.empty())
            continue;
        pugi::xml_node tileNode = node.append_child("tile");
        tileNode.append_attribute("id") = tile.Id;
        pugi::xml_node animation = tileNode.append_child("animation");
        for (const TiledFrame& frame : tile.Animation) {
            pugi::xml_node frameNode = animation.append_child("frame");
            frameNode.append_attribute("tileid") = frame.TileId;
            frameNode.append_attribute("duration") = frame.DurationMs;
        }
    }
}

// "x,y x,y ..." of a polygon or polyline.
std::string PointsText(const std::vector<MapPoint>& points)
{
    std::string text;
    for (const MapPoint& point : points) {
        if (!text.empty())
            text += ' ';
        text.append(ShortestText(point.X)).append(",").append(ShortestText(point.Y));
    }
    return text;
}

void XmlObject(pugi::xml_node layerNode, const TiledObject& object, int& objectId)
{
    pugi::xml_node node = layerNode.append_child("object");
    // A positive id is kept. Any other id takes the next free one and advances the counter that
    // WriteTmx and WriteTmj share across layers.
    node.append_attribute("id") = object.Id > 0 ? object.Id : objectId++;
    if (!object.Name.empty())
        node.append_attribute("name") = object.Name.c_str();
    // The class goes in "type", as a 1.8 map names it.
    if (!object.Class.empty())
        node.append_attribute("type") = object.Class.c_str();  // the class, in a 1.8 map
    if (object.Type == TiledObject::Kind::Tile)
        node.append_attribute("gid") = object.Gid;
    node.append_attribute("x") = ShortestText(object.X).c_str();
    node.append_attribute("y") = ShortestText(object.Y).c_str();
    // A point is written without a size.
    if (object.Type != TiledObject::Kind::Point) {
        node.append_attribute("width") = ShortestText(object.Width).c_str();
        node.append_attribute("height") = ShortestText(object.Height).c_str();
    }
    if (object.Rotation != 0)
        node.append_attribute("rotation") = ShortestText(object.Rotation).c_str();
    // Visibility is written only when false, the attribute's default being visible.
    if (!object.Visible)
        node.append_attribute("visible") = 0;
    XmlProperties(node, object.Props);
    // Rectangles and tile objects need no child element.
    switch (object.Type) {
    case TiledObject::Kind::Ellipse:
        node.append_child("ellipse");
        break;
    case TiledObject::Kind::Point:
        node.append_child("point");
        break;
    case TiledObject::Kind::Polygon:
    case TiledObject::Kind::Polyline:
        node.append_child(object.Type == TiledObject::Kind::Polygon ? "polygon" : "polyline")
            .append_attribute("points") = PointsText(object.Points).c_str();
        break;
    case TiledObject::Kind::Text:
        node.append_child("text").text().set(object.Text.c_str());
        break;
    default:
        break;
    }
}

// A layer with the next ids of layers and objects, which it advances.
void XmlLayer(pugi::xml_node root, const TiledLayer& layer, const std::string& data, int& id, int& objectId)
{
    const bool tiles = layer.Type == TiledLayer::Kind::Tiles;
    const bool group = layer.Type == TiledLayer::Kind::Group;
    // Any kind other than tiles or a group is written as an object group.
    pugi::xml_node node = root.append_child(tiles ? "layer" : group ? "group" : "objectgroup");
    node.append_attribute("id") = id++;
    node.append_attribute("name") = layer.Name.c_str();
    if (tiles) {
        node.append_attribute("width") = layer.Columns;
        node.append_attribute("height") = layer.Rows;
    } else if (!group && !layer.TopDown) {
        node.append_attribute("draworder") = "index";
    }
    if (!layer.Visible)
        node.append_attribute("visible") = 0;
    XmlProperties(node, layer.Props);
    // A group takes its id before its children, which are numbered depth first after it.
    if (group) {
        for (const TiledLayer& child : layer.Children)
            XmlLayer(node, child, data, id, objectId);
        return;
    }
    if (tiles) {
        pugi::xml_node dataNode = node.append_child("data");
        // Any data other than "csv" is base64, with a compression attribute unless it is plain
        // "base64".
        if (data == "csv") {
            dataNode.append_attribute("encoding") = "csv";
            dataNode.text() = Csv(layer.Gids, layer.Columns).c_str();
        } else {
            dataNode.append_attribute("encoding") = "base64";
            if (data != "base64")
                dataNode.append_attribute("compression") = data.c_str();
            dataNode.text() = Base64Data(layer.Gids, data).c_str();
        }
        return;
    }
    for (const TiledObject& object : layer.Objects)
        XmlObject(node, object, objectId);
}

// The greatest object id the layers give, so that those without one get
// ids past it.
int GreatestObjectId(const std::vector<TiledLayer>& layers)
{
    int greatest = 0;
    for (const TiledLayer& layer : layers) {
        // Children are searched too, so a nested object's id is never given out again.
        greatest = std::max(greatest, GreatestObjectId(layer.Children));
        for (const TiledObject& object : layer.Objects)
            greatest = std::max(greatest, object.Id);
    }
    return greatest;
}

nlohmann::json JsonTileset(const TiledTileset& tileset)
{
    using Json = nlohmann::json;
    // Margin and spacing are always written as 0.
    Json entry{{"firstgid", tileset.FirstGid},
               {"name", tileset.Name},
               {"tilewidth", tileset.TileWidth},
               {"tileheight", tileset.TileHeight},
               {"tilecount", tileset.TileCount},
               {"columns", tileset.Columns},
               {"margin", 0},
               {"spacing", 0}};
    if (tileset.Image) {
        entry["image"] = tileset.Image->Path;
        entry["imagewidth"] = tileset.Image->Width;
        entry["imageheight"] = tileset.Image->Height;
        if (tileset.Image->Trans)
            entry["transparentcolor"] = std::string("#").append(Hex(*tileset.Image->Trans));
    }
    Json tiles = Json::array();
    for (const TiledTile& tile : tileset.Tiles) {
        if (tile.Animation.empty())
            continue;
        Json frames = Json::array();
        for (const TiledFrame& frame : tile.Animation)
            frames.push_back(Json{{"tileid", frame.TileId}, {"duration", frame.DurationMs}});
        tiles.push_back(Json{{"id", tile.Id}, {"animation", std::move(frames)}});
    }
    if (!tiles.empty())
        entry["tiles"] = std::move(tiles);
    if (!tileset.Props.empty())
        entry["properties"] = JsonProperties(tileset.Props);
    return entry;
}

nlohmann::json JsonObject(const TiledObject& object, int& objectId)
{
    using Json = nlohmann::json;
    // Unlike the XML, every field is written, empty name and class included.
    Json entry{{"id", object.Id > 0 ? object.Id : objectId++},
               {"name", object.Name},
               {"type", object.Class},
               {"x", object.X},
               {"y", object.Y},
               {"width", object.Type == TiledObject::Kind::Point ? 0.0 : object.Width},
               {"height", object.Type == TiledObject::Kind::Point ? 0.0 : object.Height},
               {"rotation", object.Rotation},
               {"visible", object.Visible}};
    const auto points = [&object] {
        Json list = Json::array();
        for (const MapPoint& point : object.Points)
            list.push_back(Json{{"x", point.X}, {"y", point.Y}});
        return list;
    };
    switch (object.Type) {
    case TiledObject::Kind::Tile:
        entry["gid"] = object.Gid;
        break;
    case TiledObject::Kind::Ellipse:
        entry["ellipse"] = true;
        break;
    case TiledObject::Kind::Point:
        entry["point"] = true;
        break;
    case TiledObject::Kind::Polygon:
        entry["polygon"] = points();
        break;
    case TiledObject::Kind::Polyline:
        entry["polyline"] = points();
        break;
    case TiledObject::Kind::Text:
        // Text is written unwrapped.
        entry["text"] = Json{{"text", object.Text}, {"wrap", false}};
        break;
    default:
        break;
    }
    if (!object.Props.empty())
        entry["properties"] = JsonProperties(object.Props);
    return entry;
}

// A layer with the next ids of layers and objects, which it advances.
nlohmann::json JsonLayer(const TiledLayer& layer, const std::string& data, int& id, int& objectId)
{
    using Json = nlohmann::json;
    // Every layer is written fully opaque and without an offset.
    Json entry{{"id", id++}, {"name", layer.Name}, {"visible", layer.Visible}, {"opacity", 1}, {"x", 0}, {"y", 0}};
    if (!layer.Props.empty())
        entry["properties"] = JsonProperties(layer.Props);
    if (layer.Type == TiledLayer::Kind::Group) {
        entry["type"] = "group";
        entry["layers"] = Json::array();
        for (const TiledLayer& child : layer.Children)
            entry["layers"].push_back(JsonLayer(child, data, id, objectId));
    } else if (layer.Type == TiledLayer::Kind::Tiles) {
        entry["type"] = "tilelayer";
        entry["width"] = layer.Columns;
        entry["height"] = layer.Rows;
        if (data == "csv") {
            // In JSON, CSV data is a plain array of numbers, not text.
            entry["data"] = layer.Gids;
        } else {
            entry["encoding"] = "base64";
            if (data != "base64")
                entry["compression"] = data;
            entry["data"] = Base64Data(layer.Gids, data);
        }
    } else {
        entry["type"] = "objectgroup";
        // JSON names both orders, top-down included.
        entry["draworder"] = layer.TopDown ? "topdown" : "index";
        entry["objects"] = Json::array();
        for (const TiledObject& object : layer.Objects)
            entry["objects"].push_back(JsonObject(object, objectId));
    }
    return entry;
}

}  // namespace

std::string WriteTmx(const TiledMap& map, const std::string& data)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("map");
    // The version is fixed at 1.8, whatever the map was read from.
    root.append_attribute("version") = "1.8";
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = map.RenderOrder.c_str();
    root.append_attribute("width") = map.Width;
    root.append_attribute("height") = map.Height;
    root.append_attribute("tilewidth") = map.TileWidth;
    root.append_attribute("tileheight") = map.TileHeight;
    root.append_attribute("infinite") = 0;
    XmlProperties(root, map.Props);
    for (const TiledTileset& tileset : map.Tilesets)
        XmlTileset(root, tileset);
    // Objects numbered 3, 7 and 0 keep 3 and 7, the last takes 8, and nextobjectid becomes 9.
    int id = 1, objectId = GreatestObjectId(map.Layers) + 1;
    for (const TiledLayer& layer : map.Layers)
        XmlLayer(root, layer, data, id, objectId);
    // These come after the layers because only their walk gives the final counts.
    root.append_attribute("nextlayerid") = id;
    root.append_attribute("nextobjectid") = objectId;
    std::ostringstream out;
    // Nested elements are indented one space per level.
    document.save(out, " ");
    return out.str();
}

std::string WriteTmj(const TiledMap& map, const std::string& data)
{
    using Json = nlohmann::json;
    Json root{
        {"type", "map"},      {"version", "1.8"},     {"orientation", "orthogonal"}, {"renderorder", map.RenderOrder},
        {"width", map.Width}, {"height", map.Height}, {"tilewidth", map.TileWidth},  {"tileheight", map.TileHeight},
        {"infinite", false}};
    if (!map.Props.empty())
        root["properties"] = JsonProperties(map.Props);
    root["tilesets"] = Json::array();
    for (const TiledTileset& tileset : map.Tilesets)
        root["tilesets"].push_back(JsonTileset(tileset));
    root["layers"] = Json::array();
    int id = 1, objectId = GreatestObjectId(map.Layers) + 1;
    for (const TiledLayer& layer : map.Layers)
        root["layers"].push_back(JsonLayer(layer, data, id, objectId));
    root["nextlayerid"] = id;
    root["nextobjectid"] = objectId;
    // One space per level of indent, and a closing newline.
    return root.dump(1) + "\n";
}

}  // namespace kzm::interop
