// TMX maps, TSX tilesets and TX templates, over pugixml: the XML syntax
// alone; what each attribute means is decided in interop/TiledRules.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "interop/LayerData.h"
#include "interop/TiledRead.h"
#include "interop/TiledRules.h"

namespace kzm::interop {

namespace {

// A parsed XML file and where its nodes are, for messages.
struct XmlFile {
    // Text is held by reference and indexed into lines once; the caller's text must outlive the
    // XmlFile and every XmlFields built on it.
    XmlFile(std::string path, const std::string& text) : Path(std::move(path)), Text(text), Lines(text) {}

    std::string Path;
    const std::string& Text;
    LineIndex Lines;

    std::string At(const pugi::xml_node& node) const
    {
        // pugixml's offset_debug gives -1 when no offset is known; it is clamped to 0 so the line
        // lookup never sees a negative position.
        return Path + " (" + Lines.At(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, node.offset_debug()))) +
               ", <" + node.name() + ">)";
    }
};

// One element's attributes, for the rules; its marks are child elements.
class XmlFields final : public TiledFields {
public:
    XmlFields(const XmlFile& file, pugi::xml_node node) : File(file), Node(node) {}

    std::string Where() const override { return File.At(Node); }
    const std::string& Path() const override { return File.Path; }

    FieldValue Get(const char* name) const override
    {
        const pugi::xml_attribute attribute = Node.attribute(name);
        if (!attribute)
            return {};
        // XML attributes are always text: numbers are parsed from it by the rules, and a missing
        // attribute gives an empty value.
        return {FieldValue::Kind::Text, 0, attribute.value()};
    }

    // A mark is a child element, so <ellipse/> counts whatever it holds.
    bool Has(const char* name) const override { return static_cast<bool>(Node.child(name)); }

    // <properties><property name type value/></properties>; a value of
    // several lines is the property's text instead. A class property keeps
    // its type, not its members.
    Properties Props() const override
    {
        Properties properties;
        // Only the element's direct <properties> child is read; with none, the loop yields no
        // properties.
        for (const pugi::xml_node& property : Node.child("properties").children("property")) {
            const pugi::xml_attribute value = property.attribute("value");
            const pugi::xml_attribute type = property.attribute("type");
            // A missing name reads as "", a missing type as "string". A value attribute wins over
            // the element's text, so <property name="n">two\nlines</property> gives the text.
            properties.push_back({property.attribute("name").value(), type ? type.value() : "string",
                                  value ? value.value() : property.child_value()});
        }
        return properties;
    }

    // <text ...>words</text>
    std::string Words() const override { return Node.child("text").child_value(); }

    // points="x,y x,y ...", each number as any field's.
    std::vector<MapPoint> Points(const char* mark) const override
    {
        std::vector<MapPoint> points;
        // With no such child, the empty node gives an empty "points" attribute and no points.
        const XmlFields shape{File, Node.child(mark)};
        const std::string text = shape.Node.attribute("points").value();
        std::size_t at = 0;
        // Tokens are split on whitespace: "0,0 10,5" gives "0,0" and then "10,5".
        while ((at = text.find_first_not_of(" \t\r\n", at)) != std::string::npos) {
            // For the last token find_first_of gives npos, and min turns it into the text's end.
            const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
            const std::string pair = text.substr(at, end - at);
            // The split is at the first comma only: "1,2,3" gives x "1" and y "2,3", which Number
            // then judges.
            const std::size_t comma = pair.find(',');
            if (comma == std::string::npos)
                throw TiledError(shape.Where() + ": point \"" + pair + "\" is not x,y");
            AddPoint(points, Number({FieldValue::Kind::Text, 0, pair.substr(0, comma)}, shape, "x"),
                     Number({FieldValue::Kind::Text, 0, pair.substr(comma + 1)}, shape, "y"), shape);
            at = end;
        }
        return points;
    }

private:
    const XmlFile& File;
    pugi::xml_node Node;
};

pugi::xml_document Parse(const XmlFile& file, const char* root)
{
    pugi::xml_document document;
    // On a parse failure, the byte offset pugixml reports is turned into a line for the message.
    const pugi::xml_parse_result result = document.load_buffer(file.Text.data(), file.Text.size());
    if (!result)
        throw TiledError(file.Path + ": malformed XML at " +
                         file.Lines.At(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset))) + ": " +
                         result.description());
    if (!document.child(root))
        throw TiledError(file.Path + ": not a " +
                         (std::string(root) == "map"       ? "TMX map"
                          : std::string(root) == "tileset" ? "TSX tileset"
                                                           : "TX template") +
                         " (no <" + root + "> element)");
    return document;
}

// A picture file named by source, or held in a <data> child as base64
// (raw, or compressed as layer data may be), at most kMaxTiledFileBytes once
// decoded, as a picture file. Tiled's JSON has no embedded pictures.
TiledImage ReadImage(const XmlFile& file, const pugi::xml_node& image)
{
    const XmlFields fields{file, image};
    // Embedded <data> is used only when "source" is empty, so a named file wins over data.
    if (const pugi::xml_node data = image.child("data"); data && Text(fields, "source").empty()) {
        TiledImage result;
        // The element's location is kept in Path, and the messages below use it.
        result.Path = file.At(image);
        // A missing encoding reads as "" and is rejected like any other non-base64 one.
        if (const std::string encoding = data.attribute("encoding").value(); encoding != "base64")
            throw TiledError(result.Path + ": embedded picture data must be base64, not \"" + encoding + "\"");
        const DataCompression compression =
            ParseCompression(data.attribute("compression").value(), result.Path, kPictureData);
        result.Embedded = DecodeEmbeddedPicture(data.child_value(), compression,
                                                static_cast<std::size_t>(kMaxTiledFileBytes), result.Path);
        result.Trans = ReadTrans(fields, "trans");
        return result;
    }
    // ReadImageFile gives nothing when there is no source, which is an error here.
    std::optional<TiledImage> named = ReadImageFile(fields, "source", "trans");
    if (!named)
        throw TiledError(file.At(image) + ": an image with neither a source file nor data");
    return std::move(*named);
}

void ReadTilesetElement(const XmlFile& file, const pugi::xml_node& node, TiledTileset& tileset, ReadContext& context)
{
    const XmlFields fields{file, node};
    if (ReadTilesetSource(fields, tileset, context))
        return;
    ReadTilesetFields(fields, tileset);
    if (const pugi::xml_node offset = node.child("tileoffset"))
        ReadTileOffset(XmlFields{file, offset}, tileset);
    // Tiles, offsets and images are read as in the JSON reader, and FinishTileset runs after the
    // last tile.
    if (const pugi::xml_node image = node.child("image"))
        tileset.Image = ReadImage(file, image);
    for (const pugi::xml_node& tileNode : node.children("tile")) {
        TiledTile tile;
        tile.Id = ReadTileId(XmlFields{file, tileNode});
        if (const pugi::xml_node image = tileNode.child("image"))
            tile.Image = ReadImage(file, image);
        // A tile without <animation> yields no frames.
        for (const pugi::xml_node& frame : tileNode.child("animation").children("frame"))
            AddFrame(tile, XmlFields{file, frame});
        AddTile(tileset, std::move(tile), fields);
    }
    FinishTileset(tileset);
}

// How a layer's <data> holds its cells, read once for all its chunks: no
// encoding means a <tile> element for each cell.
struct DataFormat {
    std::optional<DataEncoding> Encoding;
    DataCompression Compression = DataCompression::None;
};

DataFormat ReadDataFormat(const XmlFile& file, const pugi::xml_node& data)
{
    DataFormat format;
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    // An encoding is parsed once for every chunk. A compression attribute without an encoding is
    // rejected, even compression="", since only the attribute's presence is tested.
    if (!encoding.empty())
        format.Encoding = ParseEncoding(encoding, file.At(data));
    else if (data.attribute("compression"))
        throw TiledError(file.At(data) + ": XML tile data cannot be compressed");
    // The compression is parsed even when there is no encoding.
    format.Compression = ParseCompression(compression, file.At(data));
    return format;
}

// The gids of one <data> element (or chunk), holder, of cells cells.
std::vector<std::uint32_t> ReadData(const XmlFile& file, const DataFormat& format, const pugi::xml_node& holder,
                                    std::size_t cells)
{
    const std::string where = file.At(holder);
    if (format.Encoding)
        return DecodeLayerData(holder.child_value(), *format.Encoding, format.Compression, cells, where);
    std::vector<std::uint32_t> gids;
    gids.reserve(cells);
    for (const pugi::xml_node& tile : holder.children("tile")) {
        // The count is checked before each push, so surplus <tile> elements stop at the first
        // extra one: with 4 cells, the fifth throws.
        if (gids.size() == cells)
            throw TiledError(where + ": layer data holds more than the " + std::to_string(cells) + " tiles expected");
        gids.push_back(ReadGid(XmlFields{file, tile}, "gid"));
    }
    // Too few tiles are rejected as well.
    if (gids.size() != cells)
        throw TiledError(where + ": layer data holds " + std::to_string(gids.size()) + " tiles, expected " +
                         std::to_string(cells));
    return gids;
}

void ReadTileLayer(const XmlFile& file, const pugi::xml_node& node, TiledLayer& layer, const TiledMap& map,
                   ReadContext& context)
{
    const pugi::xml_node data = node.child("data");
    if (!data && !map.Infinite)
        throw TiledError(file.At(node) + ": a tile layer without data");
    // An infinite map may have a tile layer with no <data> at all.
    if (!data)
        return;  // an infinite layer with no chunks
    const DataFormat format = ReadDataFormat(file, data);
    if (!map.Infinite) {
        const std::size_t cells = StartFiniteLayer(XmlFields{file, node}, layer, map, context);
        layer.Gids = ReadData(file, format, data, cells);
        return;
    }
    std::vector<TiledChunk> chunks;
    // Only <chunk> children of <data> are read; the format read above applies to each.
    for (const pugi::xml_node& chunkNode : data.children("chunk")) {
        TiledChunk chunk;
        const std::size_t cells = ReadChunkFields(XmlFields{file, chunkNode}, chunk, context);
        chunk.Gids = ReadData(file, format, chunkNode, cells);
        chunks.push_back(std::move(chunk));
    }
    // Chunks are placed only once all of them are read.
    PlaceChunks(chunks, layer, file.At(node));
}

void ReadObjects(const XmlFile& file, const pugi::xml_node& node, TiledLayer& layer, ReadContext& context)
{
    for (const pugi::xml_node& objectNode : node.children("object")) {
        // Each object is charged just before it is read, so a limit stops partway through the
        // layer.
        context.ChargeObjects(1, file.At(objectNode));
        layer.Objects.push_back(ReadObject(XmlFields{file, objectNode}, context, -1));
    }
}

// A layer's kind by its element; none for the map's other children.
std::optional<TiledLayer::Kind> LayerKind(std::string_view element)
{
    if (element == "layer")
        return TiledLayer::Kind::Tiles;
    if (element == "objectgroup")
        return TiledLayer::Kind::Objects;
    if (element == "imagelayer")
        return TiledLayer::Kind::Image;
    if (element == "group")
        return TiledLayer::Kind::Group;
    return std::nullopt;
}

void ReadLayers(const XmlFile& file, const pugi::xml_node& parent, std::vector<TiledLayer>& layers, const TiledMap& map,
                ReadContext& context, int depth)
{
    CheckGroupDepth(XmlFields{file, parent}, depth);
    // Children are walked in document order; elements that are not layers, such as <properties>,
    // are skipped here.
    for (const pugi::xml_node& node : parent.children()) {
        const std::optional<TiledLayer::Kind> kind = LayerKind(node.name());
        if (!kind)
            continue;
        TiledLayer layer;
        layer.Type = *kind;
        ReadLayerFields(XmlFields{file, node}, layer);
        switch (layer.Type) {
        case TiledLayer::Kind::Tiles:
            ReadTileLayer(file, node, layer, map, context);
            break;
        case TiledLayer::Kind::Objects:
            ReadObjects(file, node, layer, context);
            break;
        case TiledLayer::Kind::Image:
            // An image layer may name no picture yet.
            if (const pugi::xml_node image = node.child("image");
                image && (image.attribute("source").value()[0] || image.child("data")))
                layer.Picture = ReadImage(file, image);
            break;
        case TiledLayer::Kind::Group:
            // Children go into the group before it is moved into the list.
            ReadLayers(file, node, layer.Children, map, context, depth + 1);
            break;
        }
        layers.push_back(std::move(layer));
    }
}

}  // namespace

void ReadTsx(const std::string& path, const std::string& text, TiledTileset& tileset, ReadContext& context)
{
    const XmlFile file{path, text};
    const pugi::xml_document document = Parse(file, "tileset");
    ReadTilesetElement(file, document.child("tileset"), tileset, context);
}

TiledTemplate ReadTx(const std::string& path, const std::string& text, ReadContext& context)
{
    const XmlFile file{path, text};
    const pugi::xml_document document = Parse(file, "template");
    const pugi::xml_node node = document.child("template");
    int ownTileset = -1;
    if (const pugi::xml_node tilesetNode = node.child("tileset")) {
        TiledTileset tileset;
        tileset.FirstGid = ReadFirstGid(XmlFields{file, tilesetNode});
        tileset.File = path;
        ReadTilesetElement(file, tilesetNode, tileset, context);
        // The index is taken before the push, so it is the new tileset's place in
        // context.TemplateTilesets.
        ownTileset = static_cast<int>(context.TemplateTilesets.size());
        context.TemplateTilesets.push_back(std::move(tileset));
    }
    const pugi::xml_node objectNode = node.child("object");
    if (!objectNode)
        throw TiledError(file.At(node) + ": a template without an <object>");
    TiledTemplate result;
    result.Object = ReadObject(XmlFields{file, objectNode}, context, ownTileset);
    // A tile object (nonzero Gid) whose TemplateTileset is still below 0 is rejected.
    if (result.Object.Gid != 0 && result.Object.TemplateTileset < 0)
        throw TiledError(file.At(objectNode) + ": a tile template without a <tileset>");
    return result;
}

TiledMap ReadTmx(const std::string& path, const std::string& text, ReadContext& context)
{
    const XmlFile file{path, text};
    const pugi::xml_document document = Parse(file, "map");
    const pugi::xml_node node = document.child("map");
    TiledMap map;
    ReadMapFields(XmlFields{file, node}, map);
    // Only direct <tileset> children are read, in document order, and all come before any layer.
    for (const pugi::xml_node& tilesetNode : node.children("tileset")) {
        TiledTileset tileset;
        tileset.FirstGid = ReadFirstGid(XmlFields{file, tilesetNode});
        tileset.File = path;
        ReadTilesetElement(file, tilesetNode, tileset, context);
        map.Tilesets.push_back(std::move(tileset));
    }
    ReadLayers(file, node, map.Layers, map, context, 0);
    return map;
}

}  // namespace kzm::interop
