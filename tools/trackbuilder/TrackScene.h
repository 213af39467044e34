#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

#include "LevelValues.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"

// Writes what the scene export needs for one track: the meshes (OBJ with an
// .mtl naming the texture) below the data folder and the scene's XML
// source: ground, road and walls, the left and right edge paths the sector
// map is built from ("navmesh_L", "navmesh_R"), the start entity
// "navmesh_L_START" with its sector-mapper information component at the
// start of the road, and the described entities.
namespace TrackScene {
// The key of the left edge paths; the right ones end in "R", the start
// entity is this key followed by "_START".
constexpr const char* LEFT_PATH_KEY = "navmesh_L";
constexpr const char* RIGHT_PATH_KEY = "navmesh_R";
constexpr const char* START_ENTITY_KEY = "navmesh_L_START";

// Mesh names (data-relative) for a scene name such as "levels/castle_03".
std::string meshName(const std::string& sceneName, const char* part);
// The mesh of the scene's water surface `index` (0 for the first).
std::string waterMeshName(const std::string& sceneName, std::size_t index);
// The mesh of the scene's zone `index` (0 for the first) when it is drawn.
std::string zoneMeshName(const std::string& sceneName, std::size_t index);

// The XML source (text) of the scene.
// `place` is the level's place in the level chain (see LevelValues.h);
// `hasBrink`: the shoulders' slick outer band has a mesh of its own.
std::string sceneXml(const TrackDescription& description, const TrackGeometry& geometry,
                     const std::string& sceneName, const std::string& sourceFile, bool hasWalls,
                     const LevelValues::ChainPlace& place = {}, bool hasBrink = false);

// Writes the meshes below `dataDir` and the XML source to `xmlFile`; false
// with a reason.
bool write(const TrackDescription& description, const TrackGeometry& geometry, const std::string& sceneName,
           const std::string& sourceFile, const std::string& dataDir, const std::string& xmlFile,
           std::string& error, const LevelValues::ChainPlace& place = {});
// Writes `text` as the file `path`, making its folder; false with a
// reason.
bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error);
} // namespace TrackScene
