// What the chunk fuzz targets share: the input as the payload of one chunk
// of a scene file, and the file opened again at that chunk for the reader
// under test.
#pragma once

#include <cstdint>

#include "engine/scene/VChunkFile.h"

// Writes the bytes as the chunk `id` of a scene file into `out` and opens
// that chunk in `in`; false when the file does not open there.
inline bool openFuzzChunk(VChunkFile& out, VChunkFile& in, VChunkFile::ChunkId id, const std::uint8_t* data,
                          std::size_t size) {
  out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "fuzz.vscene");
  out.StartChunk(id);
  out.Write(data, size);
  out.EndChunk();
  if (!in.openForReading(out.getBytes(), "fuzz.vscene"))
    return false;
  VChunkFile::ChunkId opened = 0;
  return in.OpenNextChunk(opened);
}
