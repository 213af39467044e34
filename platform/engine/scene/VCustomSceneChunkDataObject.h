#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/scene/VChunkFile.h"

#include <vector>

// Data of the custom-chunk callback (Vision::Callbacks.OnCustomChunkSerialization).
//
// Loading: one firing per chunk that is not the engine's own, with the chunk
// open in m_File (reads stop at its end). The handler that knows
// m_iChunkID reads it and sets m_bProcessed.
// Saving: one firing per export; each handler writes its chunks with
// m_File.StartChunk / EndChunk and sets m_bProcessed.
class VCustomSceneChunkDataObject : public IVisCallbackDataObject_cl {
public:
  VCustomSceneChunkDataObject(VisCallback_cl* sender, VChunkFile& file, VChunkFile::ChunkId chunkId)
      : IVisCallbackDataObject_cl(sender), m_File(file), m_iChunkID(chunkId) {}

  bool IsLoading() const { return m_File.IsLoading(); }
  bool IsSaving() const { return m_File.IsSaving(); }

  VChunkFile& m_File;
  // The open chunk's id while loading; 0 while saving.
  VChunkFile::ChunkId m_iChunkID;
  bool m_bProcessed = false;
  // Saving: ids of the chunks the scene's source brought as they are. They
  // win; what a handler writes under such an id is left out of the file.
  std::vector<VChunkFile::ChunkId> m_AuthoredChunks;
  bool IsAuthored(VChunkFile::ChunkId id) const {
    for (VChunkFile::ChunkId authored : m_AuthoredChunks) {
      if (authored == id)
        return true;
    }
    return false;
  }
};
