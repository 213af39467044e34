#pragma once
#include <vector>

#include "engine/scene/VChunkFile.h"

class VisObject3D_cl;

// Writes scene (.vscene) and prefab (.vprefab) files from objects that are in
// the world, through Vision::File's output directory. The objects are written
// in the given order; a parent must come before its children.
//
// ExportScene, in this order: the before-scene-export callback fires with
// the scene name and the message; every object reports its resources
// (GetDependencies); the objects chunk is written, then the given raw chunks
// as they are, then the custom-chunk callback fires once for handlers to
// write their own chunks; the file is written; the after-scene-export
// callback fires. A raw chunk is authored data and wins: a chunk of the same
// id that a handler writes is left out (the data object lists the authored
// ids, so a handler can skip them itself), so every id is in the file once.
//
// ExportPrefab writes the objects chunk and, beside the prefab, the objects'
// resources as a binary resource snapshot ("name.vres" for "name.vprefab").
class VSceneExporter : public VChunkFile {
public:
  struct RawChunk {
    ChunkId id;
    std::vector<unsigned char> data;
  };

  bool ExportScene(const char* sceneName, const std::vector<VisObject3D_cl*>& objects,
                   const std::vector<RawChunk>& chunks = {}, const char* message = "");
  bool ExportPrefab(const char* prefabName, const std::vector<VisObject3D_cl*>& objects);

  // "levels/a.vprefab" -> "levels/a.vres".
  static VString resourceSnapshotName(const char* prefabName);

private:
  bool writeFile(const char* name);
};
