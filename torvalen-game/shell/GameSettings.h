#pragma once
// The program's settings: the one settings store and its typed access.
#include <filesystem>

#include "engine/core/VString.h"
#include "shell/SettingsFile.h"

// The settings store of game.cfg; created during start-up before the engine
// starts, deleted at shutdown without a final save.
extern SettingsFile* gSettingsFile;

// Deletes the previous store, creates one for the file and loads it.
SettingsFile::LoadResult createSettingsFile(const std::filesystem::path& path);
// Deletes the store without writing it.
void deleteSettingsFile();

// Typed access to the store (the defaults when there is none).
VString readString(const char* key, const char* defaultValue);
int readInt(const char* key, int defaultValue);
void writeInt(const char* key, int value);
void writeString(const char* key, const char* text);

// Copies the player's current settings (user settings, the network player
// name and the language) into the store and rewrites the file.
void saveSettings();
