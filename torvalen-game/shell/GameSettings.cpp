/*
 * Keeps one global settings store. createSettingsFile deletes any earlier store before it makes
 * and loads a new one. The free functions forward to the store; without one, reads give their
 * defaults and writes are dropped.
 */
#include "shell/GameSettings.h"

SettingsFile* gSettingsFile = nullptr;

SettingsFile::LoadResult createSettingsFile(const std::filesystem::path& path) {
  // Deleting first lets a second call replace the store without leaking the first.
  deleteSettingsFile();
  gSettingsFile = new SettingsFile(path);
  return gSettingsFile->load();
}

void deleteSettingsFile() {
  delete gSettingsFile;
  gSettingsFile = nullptr;
}

VString readString(const char* key, const char* defaultValue) {
  return gSettingsFile ? gSettingsFile->readString(key, defaultValue) : VString(defaultValue);
}

int readInt(const char* key, int defaultValue) {
  return gSettingsFile ? gSettingsFile->readInt(key, defaultValue) : defaultValue;
}

void writeInt(const char* key, int value) {
  if (gSettingsFile)
    gSettingsFile->writeInt(key, value);
}

void writeString(const char* key, const char* text) {
  if (gSettingsFile)
    gSettingsFile->writeString(key, text);
}
