/*
 * Keeps proxy objects at bones of an entity's model. Each proxy adds itself to a process-wide list
 * when constructed and removes itself when destroyed. UpdateAll walks that list. UpdateFromBone
 * reads the bone's model-space matrix from the entity's animation state, or from the model's own
 * node transforms when there is none, and writes it without scale as the proxy's local position
 * and Euler orientation. Attaching makes the proxy a child of the entity, and updates do nothing
 * once that parent link is gone.
 */
#include "engine/scene/VSkeletalBoneProxyObject.h"

#include <algorithm>
#include <vector>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/world/VisBaseEntity_cl.h"

VTYPE_IMPLEMENT(VSkeletalBoneProxyObject, VisObject3D_cl, &gEngineModule)

namespace {
std::vector<VSkeletalBoneProxyObject*>& allProxies() {
  static std::vector<VSkeletalBoneProxyObject*> proxies;
  return proxies;
}
} // namespace

VSkeletalBoneProxyObject::VSkeletalBoneProxyObject() {
  allProxies().push_back(this);
}

VSkeletalBoneProxyObject::~VSkeletalBoneProxyObject() {
  auto& all = allProxies();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool VSkeletalBoneProxyObject::AttachToEntityBone(VisBaseEntity_cl* entity, const char* boneName) {
  // A missing entity or model gives -1, so the warning below names whichever was missing.
  int bone = entity && entity->GetMesh() ? entity->GetMesh()->FindNode(boneName) : -1;
  if (bone < 0) {
    Vision::Error.Warning(
        "Bone proxy: %s has no bone '%s'",
        entity ? (entity->GetMesh() ? entity->GetMesh()->GetFilename() : "an entity without a model")
               : "no entity",
        boneName ? boneName : "");
    return false;
  }
  return AttachToEntityBone(entity, bone);
}

bool VSkeletalBoneProxyObject::AttachToEntityBone(VisBaseEntity_cl* entity, int boneIndex) {
  if (!entity || !entity->GetMesh() || boneIndex < 0 || boneIndex >= entity->GetMesh()->GetNodeCount()) {
    Vision::Error.Warning("Bone proxy: bone %d does not exist", boneIndex);
    return false;
  }
  // Entity and bone are stored only after AttachToParent succeeds, so a refused attach keeps the
  // old entity and bone.
  if (!AttachToParent(entity))
    return false;
  m_pEntity = entity;
  m_iBone = boneIndex;
  UpdateFromBone();
  return true;
}

void VSkeletalBoneProxyObject::DetachFromEntity() {
  // The parent is cut only while it is still this entity, so a proxy moved under another parent
  // stays there.
  if (m_pEntity && GetParent() == m_pEntity)
    DetachFromParent();
  m_pEntity = nullptr;
  m_iBone = -1;
}

void VSkeletalBoneProxyObject::ModSysNotifyFunctionOnDisconnect() {
  m_pEntity = nullptr;
  m_iBone = -1;
  VisObject3D_cl::ModSysNotifyFunctionOnDisconnect();
}

void VSkeletalBoneProxyObject::UpdateFromBone() {
  if (!m_pEntity || GetParent() != m_pEntity || !m_pEntity->GetMesh() ||
      m_iBone >= m_pEntity->GetMesh()->GetNodeCount())
    return;
  hkvMat4 bone;
  if (VisAnimConfig_cl* config = m_pEntity->GetAnimConfig()) {
    const std::vector<hkvMat4>& nodes = config->GetNodeTransforms();
    if (std::size_t(m_iBone) < nodes.size())
      bone = nodes[std::size_t(m_iBone)];
  } else {
    std::vector<hkvMat4> nodes;
    m_pEntity->GetMesh()->ComputeNodeTransforms(nullptr, nodes);
    // Without an animation state the rest-pose transforms are computed on every call. The index is
    // in range because of the node-count check above.
    bone = nodes[std::size_t(m_iBone)];
  }
  hkvMat3 r = bone.getRotationalPart();
  // Normalizing each column removes scale: a column (2,0,0) becomes (1,0,0). A column whose
  // normalize reports failure is kept as it is.
  for (int k = 0; k < 3; ++k) {
    hkvVec3 col = r.getColumn(k);
    if (col.normalize())
      r.setColumn(k, col);
  }
  hkvVec3 local = bone.getTranslation();
  hkvVec3 euler = r.getEulerAngles();
  // Values are set only when they differ, so a still bone leaves the proxy untouched.
  if (!(local == GetLocalPosition()))
    SetLocalPosition(local);
  if (!(euler == GetLocalOrientation()))
    SetLocalOrientation(euler);
}

void VSkeletalBoneProxyObject::UpdateAll() {
  // Only proxies that already have references are taken, and the smart pointers keep each one
  // alive through its update. Working on a copy also keeps the loop off the shared list, which
  // constructors and destructors change.
  std::vector<VSmartPtr<VSkeletalBoneProxyObject>> proxies;
  for (VSkeletalBoneProxyObject* p : allProxies()) {
    if (p->GetRefCount() > 0)
      proxies.emplace_back(p);
  }
  for (auto& p : proxies)
    p->UpdateFromBone();
}
