#pragma once
#include "engine/scene/VChunkFile.h"

// Loads a scene file (.vscene) into the world.
//
// LoadScene: a scene that is loaded (or a world that is not empty) is
// unloaded first (VisSceneManager_cl::UnloadScene). Then, in this order: the
// application hears status 256 (OnLoadSceneStatus), the before-scene-load
// callback fires with the file name, the objects are read (status 512 with
// the progress in percent after each object), put into the world and their
// deserialisation callbacks run (entities start there), each custom chunk is
// handed to the custom-chunk callback in file order, the after-scene-loaded
// callback fires, and the application hears status 1024.
//
// A missing or damaged file leaves the world empty: the objects read so far
// are freed, the application still hears 1024, and LoadScene answers false
// with the reason in GetLastError. A damaged custom chunk is reported and the
// scene stays loaded.
class VSceneLoader : public VChunkFile {
public:
  VSceneLoader() = default;

  // `flags` is reserved (0).
  bool LoadScene(const char* fileName, int flags = 0);
  // VisSceneManager_cl::UnloadScene.
  void UnloadScene();

private:
  void status(int code, float percentage, const char* message);
  bool readCustomChunks();
};
