#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvMat4.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"

class VisBaseEntity_cl;

// The animation state of one entity: the control it shows, the pose of its
// model's nodes and, for skinned or node-animated models, the deformed copy
// of the model it is drawn with. Made on the first animation started on the
// entity and kept by it (VisBaseEntity_cl::GetAnimConfig) until its model
// changes.
//
// Animations advance once per frame with the game timer, in the world's
// update step (VisGame_cl::RunUpdateLoop): controls move, their events are
// sent, poses follow, and bone proxies (VSkeletalBoneProxyObject) are
// placed anew.
class VisAnimConfig_cl : public VRefCounter {
public:
  explicit VisAnimConfig_cl(VisBaseEntity_cl* entity);
  ~VisAnimConfig_cl() override;

  // Starts the named sequence of the entity's model (case ignored) on the
  // entity with the flags (VANIMCTRL_LOOP) and speed, replacing what the
  // entity showed. Null without an entity, without a model or when the model
  // has no such sequence (then nothing changes).
  static VisSkeletalAnimControl_cl* StartSkeletalAnimation(VisBaseEntity_cl* entity, const char* sequenceName,
                                                           unsigned flags = 0, float speed = 1.0f);
  static VisSkeletalAnimControl_cl* StartSkeletalAnimation(VisBaseEntity_cl* entity,
                                                           VisSkeletalAnimSequence_cl* sequence,
                                                           unsigned flags = 0, float speed = 1.0f);
  // The entity's animation state, made when missing (null without an entity).
  static VisAnimConfig_cl* GetOrCreate(VisBaseEntity_cl* entity);

  VisBaseEntity_cl* GetEntity() const { return m_pEntity; }
  VisSkeletalAnimControl_cl* GetCurrentControl() const { return m_spCurrent; }
  // Stops showing any control; the pose stays where it is.
  void StopAnimation();

  // Model-space transforms of the model's nodes in the current pose (the
  // rest pose before anything played).
  const std::vector<hkvMat4>& GetNodeTransforms();
  // The mesh to draw: a deformed copy of the model in the current pose, or
  // the model itself when it cannot be deformed.
  VBaseMesh* GetMeshToDraw();

  // Engine side.
  void update(float dt);
  void setCurrentControl(VisSkeletalAnimControl_cl* control);
  void poseChanged(VisSkeletalAnimControl_cl* control);
  void forgetControl(VisSkeletalAnimControl_cl* control);
  void detachEntity();
  // Advances every entity's animations and places the bone proxies.
  static void UpdateAll(float dt);

private:
  void computePose();
  VBaseMesh* model() const;

  VisBaseEntity_cl* m_pEntity;
  VSmartPtr<VisSkeletalAnimControl_cl> m_spCurrent;
  std::vector<VisSkeletalAnimControl_cl*> m_controls; // every control made for this entity
  std::vector<VModelNodePose> m_pose;
  std::vector<hkvMat4> m_nodeTransforms;
  bool m_poseDirty = true;
  bool m_meshDirty = true;
  VSmartPtr<VBaseMesh> m_spDeformed;
  VBaseMesh* m_pPosedModel = nullptr;
};
