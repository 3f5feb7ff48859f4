// `kzm view` in a browser: the viewer page (web/view.html). The page writes a
// map into a folder of the page's file system and calls KzmViewRead, which
// reads it and names the pictures its tilesets look for; it writes the
// pictures it has beside the map and calls KzmViewShow, which attaches them
// and shows the map. From then on the browser's animation callback runs the
// viewer's frame, the same steps as the desktop's loop (viewer/MapViewer.h).
// A Tiled map or world is gathered first: the page asks KzmViewWanted for the
// files it still needs until none is missing, then KzmViewImport makes it
// into a .kzm and its pictures as `kzm import` does, and the page reads and
// shows that.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <emscripten.h>
#include <unistd.h>

#include "draw/Display.h"
#include "game/MapFiles.h"
#include "interop/ImportWrite.h"
#include "interop/TiledImport.h"
#include "interop/TiledSources.h"
#include "interop/TiledWorld.h"
#include "platform/System.h"
#include "platform/ViewerWindow.h"
#include "render/EngineSetUp.h"
#include "render/TMapEngine.h"
#include "testbed/TestBedView.h"
#include "viewer/MapViewer.h"

namespace {

using namespace kzm;

// What the page shows, and the map read but not yet shown.
struct ViewerPage {
    std::unique_ptr<TMapEngine> Engine;
    std::optional<ViewedMap> Shown;
    std::optional<ViewedMap> Read;  // between KzmViewRead and KzmViewShow
    MapViewer Viewer;
    std::string ShownTitle;
    std::string Text;  // what the last call has to say (KzmViewText)
    bool WindowOpen = false;
};

ViewerPage Page;

// The hidden layers as the page lists them: "0,2".
std::string HiddenList()
{
    std::string list;
    for (std::int32_t layer : Page.Viewer.Hidden)
        list += (list.empty() ? "" : ",") + std::to_string(layer);
    return list;
}

void Frame()
{
    SetBlendMode(kBlendAlpha);
    const int width = ViewerWidth();
    const int height = ViewerHeight();
    StepViewer(Page.Viewer, *Page.Engine, *Page.Shown, width, height);
    const std::string title = ViewTitle(*Page.Shown, Page.Viewer, *Page.Engine);
    if (title != Page.ShownTitle) {
        SetViewerTitle(FromUtf8(title));
        Page.ShownTitle = title;
        EM_ASM(
            {
                if (Module.viewChanged)
                    Module.viewChanged(UTF8ToString($0), UTF8ToString($1));
            },
            title.c_str(), HiddenList().c_str());
    }
    DrawViewerFrame(*Page.Engine, *Page.Shown, Page.Viewer, width, height);
}

// The tilesets that drew with no picture, by the names looked for: "no
// picture for tileset 1 (walls.png or resource1.png)", a line each.
std::string TilesetsWithoutPictures(TRKLevel& level)
{
    std::string text;
    for (const Ref<Object>& entry : level.GetTilesets()->Entries()) {
        const auto* tileset = As<TRKTileset>(entry);
        if (!tileset || tileset->Image || FindTileset(*level.GetTilesets(), tileset->Id).get() != tileset)
            continue;
        text += NoPictureText(*tileset) + "\n";
    }
    return text;
}

}  // namespace

// The files the Tiled map or world at source needs and does not have yet, a
// path each line in KzmViewText: 1; 0 with the reason there, when what is
// there cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE int KzmViewWanted(const char* source)
{
    Page.Text.clear();
    try {
        for (const std::string& path : interop::MissingTiledFiles(source))
            Page.Text += path + "\n";
    } catch (const interop::TiledError& error) {
        Page.Text = error.what();
        return 0;
    }
    return 1;
}

// Imports the Tiled map or world at source into the folder out, as `kzm
// import` writes it: 1 with what the import left out in KzmViewText, a line
// each; 0 with the reason there.
extern "C" EMSCRIPTEN_KEEPALIVE int KzmViewImport(const char* source, const char* out)
{
    Page.Text.clear();
    try {
        const std::string path(source);
        const interop::ImportResult result = interop::HasWorldExtension(path)
                                                 ? interop::ImportTiledWorld(interop::ReadTiledWorld(path))
                                                 : interop::ImportTiledMap(interop::ReadTiledMap(path));
        interop::WriteImport(result, out);
        for (const std::string& line : result.Dropped)
            Page.Text += line + "\n";
    } catch (const interop::TiledError& error) {
        Page.Text = error.what();
        return 0;
    } catch (const std::bad_alloc&) {
        Page.Text = std::string("out of memory importing ") + source;
        return 0;
    }
    return 1;
}

// Reads folder/map: 1 with the names of the pictures its tilesets look for
// in KzmViewText, a line each; 0 with the reason there.
extern "C" EMSCRIPTEN_KEEPALIVE int KzmViewRead(const char* folder, const char* map)
{
    Page.Text.clear();
    // Read from its folder, so that what is said names the file as the user
    // picked it.
    if (chdir(folder) != 0) {
        Page.Text = std::string("no folder ") + folder;
        return 0;
    }
    Page.Read = ReadViewedMap(map, Page.Text);
    if (!Page.Read)
        return 0;
    for (const Ref<Object>& entry : Page.Read->Level->GetTilesets()->Entries())
        if (const auto* tileset = As<TRKTileset>(entry))
            for (const std::string& name : PictureNames(*tileset))
                Page.Text += name + "\n";
    return 1;
}

// Attaches the pictures in folder to the map KzmViewRead read (PicturesInFolder)
// and shows it in place of the map shown so far, at zoom 1 from its top-left
// corner: 1, with the tilesets left without a picture in KzmViewText; 0 with
// the reason there, the map shown so far staying.
extern "C" EMSCRIPTEN_KEEPALIVE int KzmViewShow(const char* folder)
{
    Page.Text.clear();
    if (!Page.Read) {
        Page.Text = "no map was read";
        return 0;
    }
    std::optional<ViewedMap> map = std::move(Page.Read);
    Page.Read.reset();
    if (!AttachViewedImages(*map, PicturesInFolder(*map->Level, folder), Page.Text))
        return 0;
    if (!Page.WindowOpen && !OpenViewerWindow(kTestBedWidth, kTestBedHeight, Page.Text)) {
        Page.Text = "cannot open the display: " + Page.Text;
        return 0;
    }
    const bool first = !Page.WindowOpen;
    Page.WindowOpen = true;
    // A fresh engine before the old map goes: the old engine drew its lists.
    Page.Engine = std::make_unique<TMapEngine>();
    Page.Shown = std::move(map);
    SetUpEngine(*Page.Engine, *Page.Shown->Level, ViewRect{});
    Page.Engine->SetAnimations(Page.Shown->Animations);
    Page.Viewer = MapViewer();
    Page.ShownTitle.clear();
    Page.Text = TilesetsWithoutPictures(*Page.Shown->Level);
    if (first)
        emscripten_set_main_loop(Frame, 0, 0);
    return 1;
}

// What the last KzmViewRead or KzmViewShow had to say; valid until the next
// call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KzmViewText()
{
    return Page.Text.c_str();
}

// The layers of the map shown that hold tiles, as "0,1,3".
extern "C" EMSCRIPTEN_KEEPALIVE const char* KzmViewLayers()
{
    static std::string list;
    list.clear();
    if (Page.Shown)
        for (std::int32_t layer : Page.Shown->Layers)
            list += (list.empty() ? "" : ",") + std::to_string(layer);
    return list.c_str();
}

// A layer's checkbox: hides the layer when shown, shows it when hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void KzmViewToggleLayer(int layer)
{
    ToggleLayer(Page.Viewer, layer);
}

int main()
{
    StartPlatform();
    // Returning keeps the runtime: the page calls in from here on.
    return 0;
}
