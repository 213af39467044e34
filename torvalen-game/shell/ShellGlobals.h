#pragma once
// The main program's process-wide values.
#include "engine/core/VString.h"

class DemoGameManager;

// The game's command line (without our own options), unparsed; the game
// manager searches it.
extern VString gCommandLine;
// The user folder with a trailing slash, or the empty string when there is
// none (game.cfg then lives in the current directory).
extern VString gUserFolder;
// Folder prefix of every save file in remote storage: "saves/".
extern VString gSaveFolderPrefix;
// The one game manager while the frame loop runs, null otherwise.
extern DemoGameManager* gGameManager;
