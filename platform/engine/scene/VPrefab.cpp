/*
 * Turns the stored object bytes into world objects for each call. The bytes are read anew through
 * a VSceneArchive, root objects are moved and turned to the instance's place, and finish is called
 * last; if finish fails, the created list is emptied.
 */
#include "engine/scene/VPrefab.h"

#include "engine/Vision.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/world/VisObject3D_cl.h"

VPrefab::VPrefab(const char* fileName, std::vector<unsigned char> objects)
    : m_sFilename(fileName), m_objects(std::move(objects)) {}

bool VPrefab::Instantiate(VPrefabInstanceInfo& info) {
  info.m_Instances.clear();
  VSceneArchive archive(m_objects.data(), m_objects.size(), GetFilename());
  if (!archive.read())
    return false;
  hkvMat3 turn;
  turn.setFromEulerAngles(info.m_vInstanceEuler.x, info.m_vInstanceEuler.y, info.m_vInstanceEuler.z);
  // A zero Euler angle skips the rotation, and root objects are only shifted by the instance
  // position.
  bool turned = !info.m_vInstanceEuler.isZero(0.0f);
  for (VisObject3D_cl* obj : archive.getCreated3DObjects()) {
    if (obj->GetParent())
      continue;
    if (turned) {
      // Both the rotation and the position are turned about the instance origin before the shift,
      // so the layout keeps its shape.
      obj->SetRotationMatrix(turn * obj->GetRotationMatrix());
      obj->SetPosition(turn * obj->GetPosition() + info.m_vInstancePos);
    } else {
      obj->SetPosition(obj->GetPosition() + info.m_vInstancePos);
    }
  }
  if (info.m_bOutputInstances)
    info.m_Instances = archive.getCreated3DObjects();
  // The created objects are listed before finish, so a failure must take the list back.
  if (!archive.finish()) {
    info.m_Instances.clear();
    return false;
  }
  return true;
}
