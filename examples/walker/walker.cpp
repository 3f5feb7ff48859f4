// walker: a small game on the KZM game kit, to copy and grow. Read it top to
// bottom.
//
//   walker MAP [--walls LAYER] [--at X,Y] [--keys SCRIPT]
//
// It loads a map (a .kzm, such as one `kzm import` made of a Tiled map, with
// its pictures beside it) and walks a player, a box one cell in size, over
// it with the arrow keys; the view follows the player and stops at the
// map's edges, and the map's tile animations play in real time. Escape or
// the window's close box ends it.
//
// What stops the player, the walls:
// - with --walls LAYER, the layer of that name (or, for a map whose layers
//   have no names, that number): an object layer's objects, a tile layer's
//   tiles;
// - otherwise the map's collision objects: those of every object layer whose
//   name says "collision" (in any case, such as "Collisions"), and every
//   object whose class does;
// - for a map with neither, the tiles of its top layer.
// The player starts at --at, else on the map's object named "player" or
// "spawn" (in any case), else mid-map. It is drawn under the first layer
// whose name says "above" (such as "Above Player"), so roofs and treetops
// hide it, and over every layer when none does.
//
// For tests and demos, a key script plays instead of the keyboard, from
// --keys or the environment variable WALKER_KEYS: "R20 UL5 .3" holds Right for
// 20 frames, Up and Left for 5, then nothing for 3, and the game ends with the
// script. The last line says where the player ended, in map pixels:
// "walker: ended at X,Y".
//
// Exit status: 0 when the walk ended, 1 when the map does not load or no
// window can be opened (the kit's sentence says why), 2 for a command line it
// cannot follow.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <kzm/game/GameMap.h>
#include <kzm/game/GameView.h>
#include <kzm/platform/GameWindow.h>
#include <kzm/platform/Keys.h>

using namespace kzm;

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kStep = 4;  // pixels per frame

struct Keys {
    bool Left = false, Right = false, Up = false, Down = false;
};

// The key script, one entry per frame: steps such as "UL5", the keys held
// (L, R, U, D, or "." for none) and for how many frames.
std::vector<Keys> ParseScript(const std::string& text)
{
    constexpr std::size_t kMostFrames = 1000000;
    std::vector<Keys> frames;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t step = at;
        Keys keys;
        for (; at < text.size() && std::string("LRUD.").find(text[at]) != std::string::npos; ++at) {
            keys.Left |= text[at] == 'L', keys.Right |= text[at] == 'R';
            keys.Up |= text[at] == 'U', keys.Down |= text[at] == 'D';
        }
        std::size_t count = 0, digits = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && count <= kMostFrames; ++at, ++digits)
            count = count * 10 + std::size_t(text[at] - '0');
        if (digits == 0 || frames.size() + count > kMostFrames)
            throw std::invalid_argument("the key script step at \"" + text.substr(step, 12) +
                                        "\" is not keys and a frame count, or runs past a million frames");
        frames.insert(frames.end(), count, keys);
    }
    return frames;
}

// Whether text says word, in any case: "Collisions" says "collision".
bool Says(std::string text, const std::string& word)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(word) != std::string::npos;
}

// What stops the player: boxes of objects, or the tiles of one layer, which
// the kit's look-up finds near the player without walking them all.
struct Walls {
    std::vector<MapBox> Boxes;
    std::optional<std::int32_t> TileLayer;

    // Whether a step from now to next enters a wall. A player may leave a
    // wall it stands in, but not enter one.
    bool Block(const GameMap& map, const MapBox& now, const MapBox& next) const
    {
        const auto enters = [&](const MapBox& wall) { return wall.Overlaps(next) && !wall.Overlaps(now); };
        if (std::any_of(Boxes.begin(), Boxes.end(), enters))
            return true;
        if (!TileLayer)
            return false;
        for (const TRKTile* tile : map.Tiles->In(*TileLayer, next))
            if (enters(map.Tiles->Shows(*tile)))
                return true;
        return false;
    }
};

// The walls, as the comment at the top says; what names no layer of the map
// is refused with the reason.
Walls WallsOf(const GameMap& map, const std::string& chosen)
{
    Walls walls;
    const auto objectsOf = [&](const MapLayer& layer) {
        for (const MapObject& object : layer.Objects)
            walls.Boxes.push_back(ObjectBox(object));
    };
    if (!chosen.empty()) {
        if (const MapLayer* layer = map.Layer(chosen)) {
            if (layer->Kind == MapLayerKind::Objects)
                objectsOf(*layer);
            else
                walls.TileLayer = layer->Layer;
        } else if (!chosen.empty() && chosen.find_first_not_of("0123456789") == std::string::npos &&
                   chosen.size() < 10) {
            walls.TileLayer = std::stoi(chosen);
        } else {
            throw std::invalid_argument("the map has no layer named \"" + chosen + "\"");
        }
        return walls;
    }
    for (const MapLayer& layer : map.Data.Layers) {
        if (layer.Kind == MapLayerKind::Objects && Says(layer.Name, "collision"))
            objectsOf(layer);
        else
            for (const MapObject& object : layer.Objects)
                if (Says(object.Class, "collision"))
                    walls.Boxes.push_back(ObjectBox(object));
    }
    if (walls.Boxes.empty() && !map.Tiles->Layers().empty())
        walls.TileLayer = map.Tiles->Layers().back();
    return walls;
}

// Where the player starts: the map's object named "player" or "spawn", else
// the middle of the map.
std::pair<double, double> StartOf(const GameMap& map, double width, double height)
{
    for (const MapLayer& layer : map.Data.Layers)
        for (const MapObject& object : layer.Objects)
            if (Says(object.Name, "player") || Says(object.Name, "spawn"))
                return {object.X, object.Y};
    const MapBox grid = map.Tiles->Grid();
    return {(grid.Left + grid.Right - width) / 2, (grid.Top + grid.Bottom - height) / 2};
}

// The first layer drawn over the player: the first whose name says "above";
// none when no layer does.
std::optional<std::int32_t> LayerAbove(const GameMap& map)
{
    for (const MapLayer& layer : map.Data.Layers)
        if (Says(layer.Name, "above"))
            return layer.Layer;
    return std::nullopt;
}

// Moves the player one step as the keys say, one axis at a time, so that it
// slides along a wall; the map's edges hold it in.
void Move(const GameMap& map, const Walls& walls, MapBox& player, const Keys& keys)
{
    const double moves[2][2] = {{double((keys.Right - keys.Left) * kStep), 0},
                                {0, double((keys.Down - keys.Up) * kStep)}};
    for (const auto& move : moves) {
        const MapBox next{player.Left + move[0], player.Top + move[1], player.Right + move[0], player.Bottom + move[1]};
        const MapBox grid = map.Tiles->Grid();
        const bool inside =
            grid.Left <= next.Left && next.Right <= grid.Right && grid.Top <= next.Top && next.Bottom <= grid.Bottom;
        if ((move[0] != 0 || move[1] != 0) && inside && !walls.Block(map, player, next))
            player = next;
    }
}

struct Options {
    std::string Map, Walls;
    std::optional<std::pair<double, double>> At;
    const char* Keys = std::getenv("WALKER_KEYS");
};

int Walk(const Options& options)
{
    // 1. Load the map with its pictures and its game data. A map that does
    //    not load says why in one sentence that names the file.
    GameMapLoad load = LoadGameMap(options.Map);
    if (!load) {
        std::fprintf(stderr, "walker: %s\n", load.Error.c_str());
        return 1;
    }
    const GameMap& map = *load.Map;
    const Walls walls = WallsOf(map, options.Walls);
    const std::vector<Keys> script = options.Keys ? ParseScript(options.Keys) : std::vector<Keys>{};

    // 2. The player: a box one cell in size.
    const MapBox cell = map.Tiles->Grid().Empty() ? MapBox{0, 0, 32, 32} : map.Tiles->Grid();
    const double width = cell.Right / std::max(1, map.Level->GetDimensions()->Columns);
    const double height = cell.Bottom / std::max(1, map.Level->GetDimensions()->Rows);
    const auto [x, y] = options.At ? *options.At : StartOf(map, width, height);
    MapBox player{x, y, x + width, y + height};

    // 3. Open the window. Where none can be opened (no display, no
    //    renderer), the kit says why and the game decides what to do.
    GameWindowOpen open = OpenGameWindow("walker - " + options.Map, kScreenWidth, kScreenHeight);
    if (!open) {
        std::fprintf(stderr, "walker: %s\n", open.Error.c_str());
        return 1;
    }
    GameWindow& window = *open.Window;

    // 4. The engine, set up on the map in one call; the camera follows the
    //    player and stops at the map's edges.
    GameView view(map, window.Width(), window.Height());
    const std::optional<std::int32_t> above = LayerAbove(map);

    // 5. The frame loop: one pass per display refresh. Motion counts frames;
    //    the animations count time, which the window's frame clock measures.
    for (std::size_t frame = 0; !window.CloseRequested() && window.KeyWasHit(kKeyEscape) == 0; ++frame) {
        if (options.Keys && frame >= script.size())
            break;
        const Keys keys = options.Keys ? script[frame]
                                       : Keys{window.KeyIsDown(kKeyLeft), window.KeyIsDown(kKeyRight),
                                              window.KeyIsDown(kKeyUp), window.KeyIsDown(kKeyDown)};
        Move(map, walls, player, keys);

        view.SetSize(window.Width(), window.Height());  // the user may resize the window
        view.Follow((player.Left + player.Right) / 2, (player.Top + player.Bottom) / 2);
        view.Advance(window.FrameMs());
        window.Clear();
        // Every layer that holds tiles, lowest first, the player under the
        // first layer "above" it. After a layer is drawn, drawing is in map
        // pixels, so the player is drawn where it stands on the map.
        bool drawn = false;
        const auto drawPlayer = [&] {
            const float left = float(player.Left), top = float(player.Top);
            const float width = float(player.Right - player.Left), height = float(player.Bottom - player.Top);
            window.FillRect(left, top, width, height, Colour{230, 60, 40, 255});
            window.DrawRect(left, top, width, height, Colour{255, 255, 255, 255});
            drawn = true;
        };
        for (const std::int32_t layer : map.Tiles->Layers()) {
            if (above && layer >= *above && !drawn)
                drawPlayer();
            view.DrawLayer(layer);
        }
        if (!drawn)
            drawPlayer();
        window.Present();  // waits for the screen's refresh
    }
    std::printf("walker: ended at %g,%g\n", player.Left, player.Top);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Options options;
        std::vector<std::string> paths;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool valued = arg == "--walls" || arg == "--at" || arg == "--keys";
            if (valued && i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            double x = 0, y = 0;
            if (arg == "--walls")
                options.Walls = argv[++i];
            else if (arg == "--at" && std::sscanf(argv[++i], "%lf,%lf", &x, &y) != 2)
                throw std::invalid_argument("--at takes X,Y");
            else if (arg == "--at")
                options.At = {x, y};
            else if (arg == "--keys")
                options.Keys = argv[++i];
            else if (arg.rfind("--", 0) == 0)
                throw std::invalid_argument("unknown option " + arg);
            else
                paths.push_back(arg);
        }
        if (paths.size() != 1)
            throw std::invalid_argument("give one map");
        options.Map = paths[0];
        return Walk(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "walker: %s\nusage: walker MAP [--walls LAYER] [--at X,Y] [--keys SCRIPT]\n",
                     error.what());
        return 2;
    }
}
