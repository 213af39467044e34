/*
 * Keeps one animation state per entity, plus a process-wide list of all of them. Starting a
 * sequence creates the state on demand, makes a control for it and makes that control current,
 * which marks the pose and the mesh dirty. UpdateAll advances the current control of every live
 * state, then places the bone proxies. The pose and the skinned copy are computed lazily, when
 * GetNodeTransforms or GetMeshToDraw is called after setCurrentControl or poseChanged flagged a
 * change.
 */
#include "engine/scene/VisAnimConfig_cl.h"

#include <algorithm>

#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VSkeletalBoneProxyObject.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
std::vector<VisAnimConfig_cl*>& allConfigs() {
  // Never destroyed: animation states may go after static destruction began.
  static auto* configs = new std::vector<VisAnimConfig_cl*>();
  return *configs;
}
} // namespace

VisAnimConfig_cl::VisAnimConfig_cl(VisBaseEntity_cl* entity) : m_pEntity(entity) {
  allConfigs().push_back(this);
}

VisAnimConfig_cl::~VisAnimConfig_cl() {
  auto& all = allConfigs();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // Controls that outlive this state lose their link to it.
  for (VisSkeletalAnimControl_cl* c : m_controls)
    c->setConfig(nullptr);
}

void VisAnimConfig_cl::detachEntity() {
  m_pEntity = nullptr;
  m_spCurrent = nullptr;
}

VisAnimConfig_cl* VisAnimConfig_cl::GetOrCreate(VisBaseEntity_cl* entity) {
  if (!entity)
    return nullptr;
  // The entity keeps the new state, so a second call returns the same one.
  if (!entity->GetAnimConfig())
    entity->SetAnimConfig(new VisAnimConfig_cl(entity));
  return entity->GetAnimConfig();
}

VisSkeletalAnimControl_cl* VisAnimConfig_cl::StartSkeletalAnimation(VisBaseEntity_cl* entity,
                                                                    const char* sequenceName, unsigned flags,
                                                                    float speed) {
  if (!entity || !entity->GetMesh())
    return nullptr;
  return StartSkeletalAnimation(entity, entity->GetMesh()->GetSequence(sequenceName), flags, speed);
}

VisSkeletalAnimControl_cl* VisAnimConfig_cl::StartSkeletalAnimation(VisBaseEntity_cl* entity,
                                                                    VisSkeletalAnimSequence_cl* sequence,
                                                                    unsigned flags, float speed) {
  if (!entity || !sequence || !entity->GetMesh())
    return nullptr;
  VisAnimConfig_cl* config = GetOrCreate(entity);
  auto* control = new VisSkeletalAnimControl_cl(sequence, flags, speed);
  control->setConfig(config);
  // m_controls holds raw pointers, and controls leave it through forgetControl.
  config->m_controls.push_back(control);
  config->setCurrentControl(control);
  return control;
}

void VisAnimConfig_cl::StopAnimation() {
  m_spCurrent = nullptr;
}

VBaseMesh* VisAnimConfig_cl::model() const {
  return m_pEntity ? m_pEntity->GetMesh() : nullptr;
}

void VisAnimConfig_cl::setCurrentControl(VisSkeletalAnimControl_cl* control) {
  m_spCurrent = control;
  m_poseDirty = m_meshDirty = true;
}

void VisAnimConfig_cl::poseChanged(VisSkeletalAnimControl_cl* control) {
  // Pose changes of controls that are not current are ignored.
  if (control == m_spCurrent.GetPtr())
    m_poseDirty = m_meshDirty = true;
}

void VisAnimConfig_cl::forgetControl(VisSkeletalAnimControl_cl* control) {
  m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void VisAnimConfig_cl::update(float dt) {
  if (m_spCurrent && m_pEntity)
    m_spCurrent->advance(dt);
}

void VisAnimConfig_cl::computePose() {
  VBaseMesh* mesh = model();
  if (!mesh) {
    m_nodeTransforms.clear();
    return;
  }
  // A new model, or a different node count, drops the deformed copy so that GetMeshToDraw builds
  // one for the current model.
  if (m_pPosedModel != mesh || m_pose.size() != std::size_t(mesh->GetNodeCount())) {
    m_pPosedModel = mesh;
    m_spDeformed = nullptr;
    m_meshDirty = true;
  }
  // Each pass starts from the rest pose, so nodes without a channel keep their rest values.
  mesh->GetRestPose(m_pose);
  if (m_spCurrent && m_spCurrent->GetSequence()) {
    float t = m_spCurrent->GetCurrentSequenceTime();
    for (const VisSkeletalAnimSequence_cl::Channel& c : m_spCurrent->GetSequence()->GetChannels()) {
      if (c.node < 0 || std::size_t(c.node) >= m_pose.size())
        continue;
      VModelNodePose& p = m_pose[std::size_t(c.node)];
      switch (c.path) {
      case VisSkeletalAnimSequence_cl::Path::Translation:
        p.translation = VisSkeletalAnimSequence_cl::sampleVec3(c, t);
        break;
      case VisSkeletalAnimSequence_cl::Path::Rotation:
        p.rotation = VisSkeletalAnimSequence_cl::sampleQuat(c, t);
        break;
      case VisSkeletalAnimSequence_cl::Path::Scale:
        p.scale = VisSkeletalAnimSequence_cl::sampleVec3(c, t);
        break;
      }
    }
  }
  mesh->ComputeNodeTransforms(&m_pose, m_nodeTransforms);
  m_poseDirty = false;
}

const std::vector<hkvMat4>& VisAnimConfig_cl::GetNodeTransforms() {
  // The pose is also recomputed when the entity's model was swapped since it was last posed.
  if (m_poseDirty || model() != m_pPosedModel)
    computePose();
  return m_nodeTransforms;
}

VBaseMesh* VisAnimConfig_cl::GetMeshToDraw() {
  VBaseMesh* mesh = model();
  if (!mesh || !mesh->IsDeformable())
    return mesh;
  // Updating the pose first may clear m_spDeformed when the model changed.
  GetNodeTransforms();
  if (!m_spDeformed) {
    m_spDeformed = mesh->CreateDeformableCopy();
    m_meshDirty = true;
  }
  // Skinning runs again only when the pose changed or the copy is new.
  if (m_meshDirty) {
    mesh->SkinInto(m_nodeTransforms, *m_spDeformed);
    m_meshDirty = false;
  }
  return m_spDeformed;
}

void VisAnimConfig_cl::UpdateAll(float dt) {
  // The snapshot's smart pointers keep each state alive while event handlers add or remove states.
  // States added during the loop wait until the next call.
  std::vector<VSmartPtr<VisAnimConfig_cl>> configs(allConfigs().begin(), allConfigs().end());
  for (auto& c : configs) {
    // A config dropped by an event handler on the way is skipped.
    if (std::find(allConfigs().begin(), allConfigs().end(), c.GetPtr()) != allConfigs().end())
      c->update(dt);
  }
  // Proxies are placed after every animation has advanced, so they read this frame's poses.
  VSkeletalBoneProxyObject::UpdateAll();
}
