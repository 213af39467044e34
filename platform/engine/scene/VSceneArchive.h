#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/scene/VChunkFile.h"

class VTypedObject;
class VisObject3D_cl;
class VisTypedEngineObject_cl;

// The objects chunk of scenes and prefabs: a count, then every object of the
// scene (parents before their children), each written through the archive's
// object references, so that every object and component serialises itself.
//
// Reading keeps every object it creates alive until finish() puts the 3D
// objects into the world (entities into the entity list, the others as scene
// objects) and runs the deserialisation callbacks. An archive that is
// dropped unfinished, or fails, frees everything it created.
class VSceneArchive {
public:
  static constexpr VChunkFile::ChunkId OBJECTS_CHUNK = VChunkFile::MakeChunkID("OBJS");
  static constexpr VChunkFile::ChunkId SCENE_KIND = VChunkFile::MakeChunkID("SCNE");
  static constexpr VChunkFile::ChunkId PREFAB_KIND = VChunkFile::MakeChunkID("PRFB");

  // Writes the objects chunk into a file being saved.
  static bool writeObjects(VChunkFile& file, const std::vector<VisObject3D_cl*>& objects);

  VSceneArchive(const unsigned char* data, std::size_t size, const char* name);
  ~VSceneArchive();
  VSceneArchive(const VSceneArchive&) = delete;
  VSceneArchive& operator=(const VSceneArchive&) = delete;

  // Reads the objects; `progress` hears the fraction read after each object.
  bool read(const std::function<void(float)>& progress = {});
  // The stored objects, in order.
  const std::vector<VisObject3D_cl*>& getObjects() const { return m_objects; }
  // Every 3D object read, in creation order (parents before children).
  std::vector<VisObject3D_cl*> getCreated3DObjects() const;
  // Registers the objects with the world and runs the deserialisation
  // callbacks; false when the archive failed.
  bool finish();
  const std::string& getError() const { return m_ar.getErrorText(); }

private:
  void discard();

  VMemoryInStream m_in;
  VArchive m_ar;
  std::vector<VisObject3D_cl*> m_objects;
  std::vector<VisTypedEngineObject_cl*> m_held;
  bool m_done = false;
};
