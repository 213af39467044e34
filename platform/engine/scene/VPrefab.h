#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"

class VPrefabInstanceInfo;

// A loaded prefab file (.vprefab): the stored objects, which every
// instantiation reads anew. Loaded and shared through VPrefabManager.
class VPrefab : public VRefCounter {
public:
  VPrefab(const char* fileName, std::vector<unsigned char> objects);

  const char* GetFilename() const { return m_sFilename.AsChar(); }
  bool IsLoaded() const { return true; }

  // Creates the prefab's objects in the world. The objects without a parent
  // are placed relative to the instance position and orientation (their
  // children follow); the entities start through their deserialisation
  // callbacks. False (with a warning, nothing created) when the stored
  // objects are damaged.
  bool Instantiate(VPrefabInstanceInfo& info);

private:
  VString m_sFilename;
  std::vector<unsigned char> m_objects;
};
