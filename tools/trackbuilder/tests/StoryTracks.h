// The game's own level descriptions, for the tests that check every level
// of an act.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TrackDescription.h"
#include "TrackGeometry.h"

// The .track files in the tree's levels folder whose names start with
// `prefix` ("riverbed_", "castle_", ...), sorted by name.
inline std::vector<std::filesystem::path> storyTracks(const std::string& prefix) {
  std::vector<std::filesystem::path> levels;
  for (const auto& entry : std::filesystem::directory_iterator(TORVALEN_TRACKS_DIR "/levels")) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".track")
      levels.push_back(entry.path());
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// Reads the description `file` and lays out its track as the build does;
// a failure names the first error.
inline ::testing::AssertionResult buildTrack(const std::filesystem::path& file, TrackDescription& description,
                                             TrackGeometry& geometry) {
  if (!description.parseFile(file.string()))
    return ::testing::AssertionFailure() << description.errors.front().text();
  if (!geometry.build(description))
    return ::testing::AssertionFailure() << geometry.errors().front().text();
  return ::testing::AssertionSuccess();
}
