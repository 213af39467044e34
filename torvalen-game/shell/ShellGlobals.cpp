/*
 * Storage for the shell's process-wide values, starting empty or null.
 */
#include "shell/ShellGlobals.h"

VString gCommandLine;
VString gUserFolder;
VString gSaveFolderPrefix;
DemoGameManager* gGameManager = nullptr;
