/*
 * Builds scene and prefab files as chunk files in memory and writes the bytes out at the end. An
 * error recorded along the way through SetError stops that final write. ExportScene wraps the work
 * in the before and after export callbacks and removes handler chunks whose ids were authored.
 * ExportPrefab also writes a binary resource snapshot file next to the prefab.
 */
#include "engine/scene/VSceneExporter.h"

#include <memory>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/IVFileOutStream.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/scene/VisSceneExportDataObject_cl.h"
#include "engine/world/VisObject3D_cl.h"

VString VSceneExporter::resourceSnapshotName(const char* prefabName) {
  VString name(prefabName);
  // Eight is the length of ".vprefab", which is matched without regard to case. "a.VPREFAB" gives
  // "a.vres", while "a.bin" gives "a.bin.vres".
  if (name.EndsWithNoCase(".vprefab"))
    name = name.Left(name.GetLength() - 8);
  name += ".vres";
  return name;
}

bool VSceneExporter::writeFile(const char* name) {
  // An error recorded earlier, such as a failed objects chunk or a chunk that a handler left open,
  // prevents the file from being created.
  if (HasError())
    return false;
  std::unique_ptr<IVFileOutStream> out = Vision::File.Create(name);
  if (!out) {
    SetError("cannot create the file");
    return false;
  }
  const std::vector<unsigned char>& bytes = getBytes();
  if (out->Write(bytes.data(), bytes.size()) != bytes.size() || !out->Close()) {
    SetError("cannot write the file");
    return false;
  }
  return true;
}

bool VSceneExporter::ExportScene(const char* sceneName, const std::vector<VisObject3D_cl*>& objects,
                                 const std::vector<RawChunk>& chunks, const char* message) {
  beginSaving(VSceneArchive::SCENE_KIND, sceneName);
  VisSceneExportDataObject_cl before(&Vision::Callbacks.OnBeforeSceneExport, sceneName, message);
  Vision::Callbacks.OnBeforeSceneExport.TriggerCallbacks(&before);

  VResourceSnapshot resources;
  for (VisObject3D_cl* obj : objects)
    obj->GetDependencies(resources);

  // A failure here is recorded on this file and then stops writeFile.
  VSceneArchive::writeObjects(*this, objects);
  std::vector<ChunkId> authored;
  for (const RawChunk& chunk : chunks) {
    if (StartChunk(chunk.id)) {
      Write(chunk.data.data(), chunk.data.size());
      EndChunk();
      authored.push_back(chunk.id);
    }
  }
  // Everything written from this point on comes from handlers, and this is the range that
  // DropChunks searches.
  const std::size_t handlersFrom = GetFileSize();
  VCustomSceneChunkDataObject data(&Vision::Callbacks.OnCustomChunkSerialization, *this, 0);
  data.m_AuthoredChunks = authored;
  Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&data);
  if (IsChunkOpen()) {
    SetError("a chunk handler left chunk '%s' open", chunkIdText(GetCurrentChunkID()).c_str());
    // The chunk is closed so the framing stays intact, but the recorded error makes writeFile
    // refuse, so the scene is not written.
    EndChunk();
  }
  // Authored data wins: a handler that writes its own (default) version of
  // an authored chunk would otherwise follow it, and the loader would read
  // both, the later one last.
  DropChunks(handlersFrom, authored);
  bool ok = writeFile(sceneName);

  VisSceneExportDataObject_cl after(&Vision::Callbacks.OnAfterSceneExport, sceneName,
                                    ok ? "" : GetLastError());
  Vision::Callbacks.OnAfterSceneExport.TriggerCallbacks(&after);
  return ok;
}

bool VSceneExporter::ExportPrefab(const char* prefabName, const std::vector<VisObject3D_cl*>& objects) {
  beginSaving(VSceneArchive::PREFAB_KIND, prefabName);
  VResourceSnapshot resources;
  for (VisObject3D_cl* obj : objects)
    obj->GetDependencies(resources);
  VSceneArchive::writeObjects(*this, objects);
  if (!writeFile(prefabName))
    return false;
  // The snapshot is written only after the prefab itself has been written.
  if (!resources.SaveToFile(resourceSnapshotName(prefabName).AsChar(), true)) {
    SetError("cannot write the prefab's resource list");
    return false;
  }
  return true;
}
