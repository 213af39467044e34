#pragma once
#include <string>

// Draws the world map's pictures into the data folder: the six map panels,
// the info window, the vignette, the level and boss icons with their
// selected forms, the lock, the three trophies and the story arrow. Returns
// the number of files written, or -1 (with a message) when one cannot be
// written.
int drawWorldMapTextures(const std::string& dataFolder);
