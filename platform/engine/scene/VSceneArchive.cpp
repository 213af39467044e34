/*
 * Serialises a list of 3D objects into the objects chunk and reads one back. While reading, it
 * takes a reference on each engine object as soon as the archive creates it. m_held is kept index
 * for index alongside the archive's created-object list, with null for other typed objects. finish
 * registers the 3D objects and drops those references. discard, called from the destructor of an
 * unfinished archive, deletes or releases everything that was created.
 */
#include "engine/scene/VSceneArchive.h"

#include "engine/io/VMemoryOutStream.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisObject3D_cl.h"

bool VSceneArchive::writeObjects(VChunkFile& file, const std::vector<VisObject3D_cl*>& objects) {
  // Objects are written to memory first, so a serialisation failure adds no partial chunk to the
  // file.
  VMemoryOutStream out;
  {
    VArchive ar(&out, file.getName());
    ar << static_cast<std::uint32_t>(objects.size());
    for (VisObject3D_cl* obj : objects)
      ar.WriteObject(obj);
    if (!ar.Close()) {
      file.SetError("objects could not be written: %s", ar.getErrorText().c_str());
      return false;
    }
  }
  if (!file.StartChunk(OBJECTS_CHUNK))
    return false;
  file.Write(out.GetData().data(), out.GetSize());
  file.EndChunk();
  return !file.HasError();
}

VSceneArchive::VSceneArchive(const unsigned char* data, std::size_t size, const char* name)
    : m_in(data, size, name), m_ar(&m_in, name) {}

VSceneArchive::~VSceneArchive() {
  if (!m_done)
    discard();
}

bool VSceneArchive::read(const std::function<void(float)>& progress) {
  std::uint32_t count = 0;
  m_ar >> count;
  // Measured after the count itself, so progress runs from 0 to 1 over the object data. For
  // example, with 1000 bytes left and 250 consumed, it reports 0.25.
  std::size_t total = m_ar.Remaining();
  // A count larger than the bytes left fails before any object is created.
  if (!m_ar.hasError() && count > total)
    m_ar.fail("%u objects do not fit into the data", count);
  for (std::uint32_t i = 0; i < count && !m_ar.hasError(); ++i) {
    VisObject3D_cl* obj = m_ar.ReadObjectT<VisObject3D_cl>();
    // Hold every engine object created so far (components included).
    const auto& created = m_ar.getCreatedObjects();
    // Starting at m_held.size() takes only the objects created since the last pass, which keeps
    // m_held as long as the created list.
    for (std::size_t k = m_held.size(); k < created.size(); ++k) {
      auto* engineObj = created[k]->IsOfType(VisTypedEngineObject_cl::GetClassTypeId())
                            ? static_cast<VisTypedEngineObject_cl*>(created[k])
                            : nullptr;
      if (engineObj)
        engineObj->AddRef();
      m_held.push_back(engineObj);
    }
    if (!obj) {
      if (!m_ar.hasError())
        m_ar.fail("object %u is missing", i);
      break;
    }
    m_objects.push_back(obj);
    if (progress && total > 0)
      progress(static_cast<float>(total - m_ar.Remaining()) / static_cast<float>(total));
  }
  return !m_ar.hasError();
}

std::vector<VisObject3D_cl*> VSceneArchive::getCreated3DObjects() const {
  std::vector<VisObject3D_cl*> out;
  for (VTypedObject* obj : m_ar.getCreatedObjects()) {
    if (obj->IsOfType(VisObject3D_cl::GetClassTypeId()))
      out.push_back(static_cast<VisObject3D_cl*>(obj));
  }
  return out;
}

bool VSceneArchive::finish() {
  // After a failure m_done stays false, so the destructor's discard still frees everything that
  // was read.
  if (m_done || m_ar.hasError())
    return false;
  for (VisObject3D_cl* obj : getCreated3DObjects())
    Vision::Game.registerSceneObject(obj);
  bool ok = m_ar.Close();
  m_done = true;
  for (VisTypedEngineObject_cl* obj : m_held) {
    if (obj)
      obj->Release();
  }
  m_held.clear();
  return ok;
}

void VSceneArchive::discard() {
  m_done = true;
  const auto& created = m_ar.getCreatedObjects();
  // Engine objects go with their last reference (owners take their
  // components along); other typed objects are deleted directly.
  for (std::size_t k = m_held.size(); k < created.size(); ++k) {
    if (created[k]->IsOfType(VisTypedEngineObject_cl::GetClassTypeId())) {
      static_cast<VisTypedEngineObject_cl*>(created[k])->AddRef();
      m_held.push_back(static_cast<VisTypedEngineObject_cl*>(created[k]));
    } else {
      m_held.push_back(nullptr);
    }
  }
  for (std::size_t k = 0; k < created.size(); ++k) {
    // A null slot marks a non-engine object, which holds no reference count and is deleted here.
    if (!m_held[k])
      delete created[k];
  }
  for (VisTypedEngineObject_cl* obj : m_held) {
    if (obj)
      obj->Release();
  }
  m_held.clear();
  m_objects.clear();
}
