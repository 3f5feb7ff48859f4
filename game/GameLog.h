// Where the engine's own lines go while the game kit works for a game.
//
// The engine announces what it does in single lines: "Initialized KZM
// header", "It errored", "Threw an error in TRKTileset.SetImage()". The test
// bed prints them on standard output, each ended by CR LF, and always will. A
// game wants them in its own log, or not at all: while a kit call runs
// (LoadGameMap, game/GameMap.h), the lines it causes on its thread go to the
// game's log callback instead, with their level and without a line end.
//
// With no callback set (the default) the kit is quiet: those lines go
// nowhere, and nothing reaches standard output or standard error. Lines that
// other threads print meanwhile stay where they were going.
#pragma once

#include <functional>
#include <string_view>

#include "core/Print.h"

namespace kzm {

// Called with each line on the thread that made it; a callback that throws
// loses that line and nothing else.
using LogCallback = std::function<void(LineLevel level, std::string_view text)>;

// Sets the game's callback (an empty one makes the kit quiet again) and
// returns the one it replaces. A kit call uses the callback set when it
// began.
LogCallback SetLogCallback(LogCallback callback);

// While it lives, the lines its thread prints go to the callback set when it
// was made, or nowhere. Every kit call holds one while it works; a game may
// hold one around its own calls into the engine (a TKZMReader::Read, a
// SetImage) to have their lines too.
class GameLogScope {
public:
    GameLogScope();

private:
    PrintLineDivert Divert;
};

}  // namespace kzm
