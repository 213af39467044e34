/*
 * Loads a scene file in two passes over its chunks. The first pass finds the single objects chunk
 * and reads it through VSceneArchive. The second pass (readCustomChunks) rewinds and hands every
 * other chunk to the custom-chunk callback. Progress reaches the application through status: the
 * objects fill the first 90 percent and the custom chunks fill the rest.
 */
#include "engine/scene/VSceneLoader.h"

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
#include "engine/scene/VisSceneManager_cl.h"

namespace {
constexpr int kStatusStart = 256;
constexpr int kStatusProgress = 512;
constexpr int kStatusFinished = 1024;
// Share of the progress bar the objects take; the chunks the rest.
constexpr float kObjectShare = 90.0f;
} // namespace

void VSceneLoader::status(int code, float percentage, const char* message) {
  if (VisionApp_cl* app = Vision::GetApplication())
    app->OnLoadSceneStatus(code, percentage, message);
}

void VSceneLoader::UnloadScene() {
  Vision::GetSceneManager().UnloadScene();
}

bool VSceneLoader::LoadScene(const char* fileName, int) {
  ClearError();
  // A null name becomes an empty string, so the callbacks and messages always receive a string.
  const char* name = fileName ? fileName : "";
  VisSceneManager_cl& scenes = Vision::GetSceneManager();
  scenes.UnloadScene();
  VMeshManager::GlobalManager().StartScene();

  status(kStatusStart, 0.0f, name);
  VisSceneLoadedDataObject_cl before(&Vision::Callbacks.OnBeforeSceneLoaded, name);
  Vision::Callbacks.OnBeforeSceneLoaded.TriggerCallbacks(&before);

  std::vector<unsigned char> bytes;
  std::string error;
  bool ok = Vision::File.ReadFile(name, bytes, VFileLimits::Scene, error);
  if (!ok) {
    setName(name);
    if (error == VisFile_cl::NotFound)
      SetError("scene file not found");
    else
      SetError("scene file cannot be read (%s)", error.c_str());
  } else if (!openForReading(std::move(bytes), name)) {
    ok = false;
  } else if (getKind() != VSceneArchive::SCENE_KIND) {
    SetError("not a scene file");
    ok = false;
  }

  if (ok) {
    ChunkId id;
    bool haveObjects = false;
    // Other chunks are skipped in this pass. A second objects chunk is an error rather than being
    // read on top of the first.
    while (ok && OpenNextChunk(id)) {
      if (id != VSceneArchive::OBJECTS_CHUNK)
        continue;
      if (haveObjects) {
        SetError("two object chunks");
        ok = false;
        break;
      }
      haveObjects = true;
      VSceneArchive archive(GetChunkData(), GetChunkSize(), name);
      // A fraction f becomes f times 90 percent, so half the objects read reports 45.
      if (!archive.read([&](float f) { status(kStatusProgress, f * kObjectShare, name); })) {
        SetError("%s", archive.getError().c_str());
        ok = false;
        break;
      }
      // The scene name is recorded before finish registers the objects with the world.
      scenes.setLoadedScene(name);
      archive.finish();
    }
    // OpenNextChunk also stops on damaged framing, which shows only as a recorded error.
    if (ok && HasError())
      ok = false; // damaged chunk framing
    if (ok && !haveObjects) {
      SetError("no objects chunk");
      ok = false;
    }
  }

  if (ok) {
    ok = readCustomChunks();
  } else {
    // Whatever was read goes again; the world stays empty.
    Vision::GetSceneManager().UnloadScene();
  }
  if (ok) {
    VisSceneLoadedDataObject_cl after(&Vision::Callbacks.OnAfterSceneLoaded, name);
    Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks(&after);
  }
  // This status is sent on success and on failure alike.
  status(kStatusFinished, 100.0f, name);
  return ok;
}

bool VSceneLoader::readCustomChunks() {
  // Second pass over the file: every chunk that is not the engine's own.
  std::string name = getName();
  // The first pass left the position at the end, so reading restarts from the file's first chunk.
  rewindForReading();
  std::size_t total = GetFileSize();
  ChunkId id;
  while (OpenNextChunk(id)) {
    if (id == VSceneArchive::OBJECTS_CHUNK)
      continue;
    VCustomSceneChunkDataObject data(&Vision::Callbacks.OnCustomChunkSerialization, *this, id);
    Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&data);
    if (!data.m_bProcessed)
      Vision::Error.SystemMessage("Scene '%s': no handler for chunk '%s'", name.c_str(),
                                  chunkIdText(id).c_str());
    // The error is cleared so that the next chunk can still be read; a damaged custom chunk never
    // fails the load.
    if (HasError()) {
      Vision::Error.Warning("Scene '%s': chunk '%s' is damaged", name.c_str(), chunkIdText(id).c_str());
      ClearError();
    }
    // The file position is mapped onto the last 10 percent, so halfway through the file gives 90 +
    // 10 × 0.5 = 95.
    status(kStatusProgress,
           kObjectShare +
               (100.0f - kObjectShare) * static_cast<float>(GetFilePosition()) / static_cast<float>(total),
           name.c_str());
  }
  return true;
}
