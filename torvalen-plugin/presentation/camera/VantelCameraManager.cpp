/*
 * Builds, places and tears down the camera parent entity that carries the main camera and the
 * sound listener. The constructor subscribes to level unload, level loading finished and editor
 * mode changes. The per-frame Vantel::VantelCallback5 is subscribed only while a parent exists,
 * from createCameraParent until destroyCameraParent, and m_created tracks that period. Each frame,
 * step asks the follow-target, interpolation or fixed camera for a pose and writes that pose, plus
 * the shake offset, to the parent.
 */
#include "presentation/camera/VantelCameraManager.h"

#include "engine/Vision.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "presentation/audio/VantelFMODListenerPos.h"
#include "presentation/camera/VantelCamera.h"

VantelCameraManager* VantelCameraManager::sGlobalManager = nullptr;

namespace {
// True in an editor that is not playing in game; no camera parent is built in that case.
bool editorBlocksCamera() {
  return Vision::Editor.IsInEditor() &&
         Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}
} // namespace

VantelCameraManager::VantelCameraManager() {
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelCameraManager::~VantelCameraManager() {
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  // Only a created parent left the per-frame callback registered.
  if (m_created)
    Vantel::VantelCallback5.DeregisterCallback(this);
  m_parent = nullptr;
  m_followTarget.clear();
}

void VantelCameraManager::attachMainCamera() {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  // Does nothing without a main context, its camera, or a parent.
  if (context && context->GetCamera() && m_parent)
    context->GetCamera()->AttachToEntity(m_parent, hkvVec3(0.0f, 0.0f, 0.0f));
}

void VantelCameraManager::attachListener() {
  VisBaseEntity_cl* listener = Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(0.0f, 0.0f, 0.0f));
  if (!listener)
    return;
  listener->SetEntityKey(kListenerKey);
  listener->AttachToParent(m_parent);
  VSmartPtr<VantelFMODListenerPos> component = new VantelFMODListenerPos();
  listener->AddComponent(component);
}

void VantelCameraManager::activateCamera(CameraType::Enum type) {
  // Other types, such as None, leave the parent as it is.
  if (type == CameraType::FollowTarget || type == CameraType::Interpolation || type == CameraType::Fixed) {
    createCameraParent();
    attachMainCamera();
  }
  m_type = type;
}

void VantelCameraManager::createCameraParent() {
  if (editorBlocksCamera())
    return;
  // A world emptied without the level's unload event took the parent with
  // it: a new one takes its place.
  if (m_created &&
      (!m_parent || m_parent->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED)))
    destroyCameraParent();
  if (m_created)
    return;
  m_parent = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0.0f, 0.0f, 0.0f));
  // If creation fails, m_created stays false and the next call tries again.
  if (!m_parent)
    return;
  attachListener();
  attachMainCamera();
  // Registered only once the parent exists, so step always has an entity to place while it runs.
  Vantel::VantelCallback5.RegisterCallback(this);
  m_followTarget.createRigEntities();
  m_shakeOffset = hkvVec3(0.0f, 0.0f, 0.0f);
  m_created = true;
}

void VantelCameraManager::destroyCameraParent() {
  if (!m_created)
    return;
  // Deregistered first so that no step runs against a parent that is going away.
  Vantel::VantelCallback5.DeregisterCallback(this);
  // The main camera stays where it is instead of following an entity that
  // goes with the level.
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  if (context && context->GetCamera() && context->GetCamera()->GetParent() == m_parent.GetPtr())
    context->GetCamera()->AttachToEntity(nullptr, hkvVec3(0.0f, 0.0f, 0.0f));
  m_parent = nullptr;
  m_followTarget.reset();
  // Clearing m_created lets the next createCameraParent build a fresh parent.
  m_created = false;
}

void VantelCameraManager::handBackToFollowCamera() {
  createCameraParent();
  attachMainCamera();
  m_type = CameraType::FollowTarget;
}

void VantelCameraManager::step(float dt) {
  // Types that yield no pose, and a fixed camera without an owner, leave the parent at the origin
  // plus the shake offset.
  hkvVec3 position(0.0f, 0.0f, 0.0f);
  hkvMat3 rotation;
  switch (m_type) {
  case CameraType::FollowTarget:
    m_followTarget.getPositionAndRotation(position, rotation);
    break;
  case CameraType::Interpolation:
    m_interpolation.getPositionAndRotation(position, rotation, dt);
    break;
  case CameraType::Fixed:
    if (VantelCamera* camera = m_fixed.getCurrentCamera()) {
      if (VisObject3D_cl* owner = camera->getOwnerObject()) {
        position = owner->GetPosition();
        rotation = owner->GetRotationMatrix();
      }
    }
    break;
  default:
    break;
  }
  // Without a parent, for example before createCameraParent has succeeded, the pose is computed
  // but not applied.
  if (!m_parent)
    return;
  // For example, a pose at (10, 0, 2) with a shake of (0, 0, 0.5) puts the parent at (10, 0, 2.5).
  // The rotation gets no shake.
  m_parent->SetPosition(position + m_shakeOffset);
  m_parent->SetRotationMatrix(rotation);
}

void VantelCameraManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback5) {
    // Camera flights run on the game's timer: they stand still in a pause.
    step(Vantel::frameTime());
  } else if (data->m_pSender == &Vantel::VantelBeforeLevelUnload) {
    destroyCameraParent();
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    createCameraParent();
  } else if (data->m_pSender == &Vision::Callbacks.OnEditorModeChanged) {
    // An editor mode change rebuilds the parent when allowed and hands the camera back to the
    // follow target, as handBackToFollowCamera does.
    createCameraParent();
    attachMainCamera();
    m_type = CameraType::FollowTarget;
  }
}
