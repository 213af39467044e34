#pragma once
#include "engine/world/VisObject3D_cl.h"

class VisBaseEntity_cl;

// An object that stands at a bone (node) of an entity's model and follows it
// as the entity moves and its animation plays. Other objects attach to the
// proxy (AttachToParent) to ride on the bone. The proxy is a child of the
// entity; its local transform is the bone's transform in model space (scale
// left out), updated every frame after the animations.
class VSkeletalBoneProxyObject : public VisObject3D_cl {
  VTYPE_DECLARE(VSkeletalBoneProxyObject)
public:
  VSkeletalBoneProxyObject();
  ~VSkeletalBoneProxyObject() override;

  // Attaches to the named bone (case ignored) of the entity's model; false
  // (with a warning) without an entity, model or such bone, and the proxy
  // stays where it was.
  bool AttachToEntityBone(VisBaseEntity_cl* entity, const char* boneName);
  bool AttachToEntityBone(VisBaseEntity_cl* entity, int boneIndex);
  // Leaves the entity.
  void DetachFromEntity();
  VisBaseEntity_cl* GetEntity() const { return m_pEntity; }
  int GetBoneIndex() const { return m_iBone; }

  // Places the proxy at its bone now (done every frame by the engine).
  void UpdateFromBone();
  // Every proxy of the process.
  static void UpdateAll();

  void ModSysNotifyFunctionOnDisconnect() override;

private:
  VisBaseEntity_cl* m_pEntity = nullptr;
  int m_iBone = -1;
};
