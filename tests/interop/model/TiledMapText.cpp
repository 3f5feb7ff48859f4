/*
 * Turns a TiledMap into text so two reads can be compared by one string equality. DescribeTiledMap
 * builds a Printer around the map's file. Printer::Map then writes the map's own line, its
 * properties, every tileset and template tileset, and each layer in turn, all into one string
 * stream. Layers recurse into their children, and each depth level adds two spaces of indent.
 * Properties, gids, objects and pictures go one level below the element that holds them. Pictures
 * are printed relative to the map's folder and tileset or template files by stem only, so a TMX
 * map and a JSON twin beside it print alike.
 */
#include "tests/interop/model/TiledMapText.h"

#include <filesystem>
#include <iomanip>
#include <sstream>

namespace kzm::test {

namespace {

using namespace interop;

class Printer {
public:
    // Folder is the map file's parent path, e.g. "/tmp/x/m.tmx" gives "/tmp/x". Twins written into
    // one folder therefore share it.
    explicit Printer(const std::string& mapFile)
        : MapFile(mapFile), Folder(std::filesystem::path(mapFile).parent_path())
    {}

    std::string Map(const TiledMap& map)
    {
        // Precision 17 makes doubles that differ also print differently, while 0.5 still prints as
        // "0.5". Without boolalpha, bools print as 1 or 0, e.g. "infinite=1".
        Out << std::setprecision(17) << "map " << map.Orientation << " renderorder=" << map.RenderOrder
            << " stagger=" << map.StaggerAxis << "/" << map.StaggerIndex << " hexside=" << map.HexSideLength
            << " size=" << map.Width << "x" << map.Height << " tile=" << map.TileWidth << "x" << map.TileHeight
            << " infinite=" << map.Infinite << " background=" << map.HasBackground << "\n";
        Props(map.Props, 1);
        for (const TiledTileset& tileset : map.Tilesets)
            Tileset("tileset", tileset);
        for (const TiledTileset& tileset : map.TemplateTilesets)
            Tileset("template tileset", tileset);
        for (const TiledLayer& layer : map.Layers)
            Layer(layer, 0);
        return Out.str();
    }

private:
    // Two spaces per level, so depth 2 gives four spaces.
    void Indent(int depth) { Out << std::string(static_cast<std::size_t>(depth) * 2, ' '); }

    std::string Relative(const std::string& path) const
    {
        // lexically_relative works on the path text alone, without touching the disk, e.g.
        // "/tmp/x/tiles.png" against "/tmp/x" gives "tiles.png". generic_string uses '/' on every
        // platform.
        return std::filesystem::path(path).lexically_relative(Folder).generic_string();
    }

    // A file another names, without the extension that says its syntax.
    static std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

    void Props(const Properties& properties, int depth)
    {
        for (const MapProperty& property : properties) {
            Indent(depth);
            Out << "property " << property.Name << "=\"" << property.Value << "\"";
            // "string" is left unprinted, so only other types show, e.g. property a="1" int.
            if (property.Type != "string")
                Out << " " << property.Type;
            Out << "\n";
        }
    }

    void Image(const char* what, const std::optional<TiledImage>& image, int depth)
    {
        if (!image)
            return;
        Indent(depth);
        Out << what << " ";
        // An embedded image shows by its byte count, not its contents.
        if (image->Embedded)
            Out << "embedded " << image->Embedded->size() << " bytes";
        else
            Out << Relative(image->Path);
        if (image->Trans)
            Out << " trans=" << std::hex << *image->Trans << std::dec;
        Out << "\n";
    }

    void Tileset(const char* what, const TiledTileset& tileset)
    {
        Out << what << " firstgid=" << tileset.FirstGid << " \"" << tileset.Name << "\" tile=" << tileset.TileWidth
            << "x" << tileset.TileHeight << " spacing=" << tileset.Spacing << " margin=" << tileset.Margin
            << " offset=" << tileset.OffsetX << "," << tileset.OffsetY << " alignment=" << tileset.ObjectAlignment
            << (tileset.File == MapFile ? "" : " from " + Stem(tileset.File)) << "\n";
        Image("image", tileset.Image, 1);
        for (const TiledTile& tile : tileset.Tiles) {
            Out << "  tile " << tile.Id << " animation=";
            for (std::size_t k = 0; k < tile.Animation.size(); ++k)
                Out << (k > 0 ? "," : "") << tile.Animation[k].TileId << ":" << tile.Animation[k].DurationMs;
            Out << (tile.Animation.empty() ? "none\n" : "\n");
            Image("image", tile.Image, 2);
        }
    }

    void Object(const TiledObject& object, int depth)
    {
        // Indexed by the enum's integer value, so this order must match the declaration order of
        // TiledObject::Kind.
        static const char* const kKinds[] = {"tile",     "rectangle", "ellipse", "polygon",
                                             "polyline", "point",     "text",    "template"};
        Indent(depth);
        Out << "object " << kKinds[static_cast<int>(object.Type)] << " gid=" << object.Gid
            << " tileset=" << object.TemplateTileset << " template=\"" << Stem(object.Template) << "\" at " << object.X
            << "," << object.Y << " size=" << object.Width << "x" << object.Height << " rotation=" << object.Rotation
            << " visible=" << object.Visible << " id=" << object.Id << " name=\"" << object.Name << "\" class=\""
            << object.Class << "\" points=";
        // Points are joined by ';', with each point written as x,y, e.g. "0,0;1.5,-2".
        for (std::size_t k = 0; k < object.Points.size(); ++k)
            Out << (k > 0 ? ";" : "") << object.Points[k].X << "," << object.Points[k].Y;
        if (object.Type == TiledObject::Kind::Text)
            Out << " words=\"" << object.Text << "\"";
        Out << "\n";
        Props(object.Props, depth + 1);
    }

    void Layer(const TiledLayer& layer, int depth)
    {
        // Indexed by TiledLayer's type value, so the order must match that enum.
        static const char* const kKinds[] = {"tiles", "objects", "image", "group"};
        Indent(depth);
        Out << "layer " << kKinds[static_cast<int>(layer.Type)] << " \"" << layer.Name << "\" visible=" << layer.Visible
            << " opacity=" << layer.Opacity << " tint=";
        if (layer.Tint)
            Out << std::hex << *layer.Tint << std::dec;
        else
            Out << "none";
        Out << " offset=" << layer.OffsetX << "," << layer.OffsetY << " parallax=" << layer.ParallaxX << ","
            << layer.ParallaxY << " cells=" << layer.CellX << "," << layer.CellY << "+" << layer.Columns << "x"
            << layer.Rows << " topdown=" << layer.TopDown << " repeat=" << layer.RepeatX << "," << layer.RepeatY
            << "\n";
        Props(layer.Props, depth + 1);
        // The gids line is written only for a layer that holds any.
        if (!layer.Gids.empty()) {
            Indent(depth + 1);
            Out << "gids";
            for (const std::uint32_t gid : layer.Gids)
                Out << " " << gid;
            Out << "\n";
        }
        for (const TiledObject& object : layer.Objects)
            Object(object, depth + 1);
        Image("picture", layer.Picture, depth + 1);
        for (const TiledLayer& child : layer.Children)
            Layer(child, depth + 1);
    }

    // Compared with each tileset's File to tell a tileset held in the map from one read from its
    // own file.
    std::string MapFile;
    std::filesystem::path Folder;
    // Accumulates across every call and is never cleared, so one Printer serves a single Map call.
    std::ostringstream Out;
};

}  // namespace

std::string DescribeTiledMap(const TiledMap& map)
{
    // A temporary Printer per call keeps each description starting from an empty stream.
    return Printer(map.File).Map(map);
}

}  // namespace kzm::test
