/*
 * A level component that, once activated, becomes the camera manager's fixed camera, so the main
 * camera takes its owner's pose; it can also blend the main field of view over time. Its
 * constructor subscribes to the per-frame Vantel::VantelCallback5 and to editor mode changes. On
 * each frame callback, OnHandleCallback advances a running blend through stepFOV. blendToFOV sets
 * the blend up, and stepFOV applies it frame by frame. The destructor and onStop both clear the
 * manager's fixed camera when it points to this one, so the manager is not left holding a stopped
 * or destroyed component.
 */
#include "presentation/camera/VantelCamera.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "presentation/camera/VantelCameraManager.h"

VTYPE_IMPLEMENT(VantelCamera, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCamera)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
// Used when no main render context can report the current field of view. It is also the FOV
// restored when the editor mode returns to EDITORMODE_NONE.
constexpr float kDefaultFOV = 60.0f;
} // namespace

void VantelCamera::VantelCamera_BuildVarList(VisVariableList_cl* vars) {
  vars->AddBool("mAutoActivate", &VantelCamera::mAutoActivate, "FALSE",
                "TRUE: Aktiviert diese Kamera OnInit");
}

VantelCamera::VantelCamera() {
  Vantel::VantelCallback5.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelCamera::~VantelCamera() {
  Vantel::VantelCallback5.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  if (VantelCameraManager* manager = VantelCameraManager::sGlobalManager) {
    if (manager->getFixedCamera().getCurrentCamera() == this)
      manager->getFixedCamera().setCurrentCamera(nullptr);
  }
}

BOOL VantelCamera::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelCamera::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelCamera::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mAutoActivate);
    return;
  }
  // Loading stops here when readVersion rejects the stored version, and mAutoActivate keeps its
  // value.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelCamera", ""))
    return;
  // The flag is stored as a 32-bit int. It is read into a local first, so a failed read keeps the
  // current value.
  std::int32_t autoActivate = FALSE;
  ar >> autoActivate;
  if (!ar.hasError())
    mAutoActivate = autoActivate;
}

VisObject3D_cl* VantelCamera::getOwnerObject() const {
  return m_owner;
}

void VantelCamera::onStart() {
  m_span = 0.0f;
  if (mAutoActivate)
    activate();
}

void VantelCamera::onStop() {
  if (VantelCameraManager* manager = VantelCameraManager::sGlobalManager) {
    if (manager->getFixedCamera().getCurrentCamera() == this)
      manager->getFixedCamera().setCurrentCamera(nullptr);
  }
}

void VantelCamera::activate() {
  if (VantelCameraManager* manager = VantelCameraManager::sGlobalManager)
    manager->getFixedCamera().setCurrentCamera(this);
}

void VantelCamera::blendToFOV(float fov, float time, int easing) {
  activate();
  // A zero time sets the FOV at once and cancels any blend that is still running.
  if (time == 0.0f) {
    m_blending = false;
    VantelHelper::setFOV(fov);
    return;
  }
  m_targetFOV = fov;
  m_easing = easing;
  m_blending = true;
  // The blender moves its factor from 0 to 1 over `time` and stops there. stepFOV treats a
  // direction of 0 as the end of the blend.
  m_blender.factor = 0.0f;
  m_blender.target = 1.0f;
  m_blender.direction = 1.0f;
  m_blender.mode = VantelBlenderMode::Stop;
  m_blender.setTime(time);
  float horizontal = kDefaultFOV, vertical = 0.0f;
  if (VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
    context->GetFOV(horizontal, vertical);
  // The blend starts from the horizontal FOV in use now. For example, 60 to 90 gives a span of 30
  // with m_up true, and 60 to 40 gives a span of 20 with m_up false.
  m_startFOV = horizontal;
  m_span = std::fabs(fov - m_startFOV);
  m_up = fov > m_startFOV;
}

void VantelCamera::stepFOV(float dt) {
  // A paused frame ends a running blend where it stands.
  if (dt == 0.0f)
    m_blending = false;
  if (!m_blending)
    return;
  const float f = m_blender.factor;
  float eased = f;
  if (m_easing == 1)
    eased = (3.0f - 2.0f * f) * f * f;
  else if (m_easing == 2)
    eased = (f - 1.0f) * (f - 1.0f) * (f - 1.0f) * (f - 1.0f) * (f - 1.0f) + 1.0f;
  // Example, 60 towards 90 with quintic ease-out at f = 0.5: eased = (-0.5)^5 + 1 = 0.96875, so
  // the candidate is 60 + 30 * 0.96875 = 89.06. The factor used is the one reached before this
  // frame's update.
  const float candidate = m_startFOV + (m_up ? m_span : -m_span) * eased;
  m_blender.update(dt);
  // Once the blender has stopped, the blend ends and this frame's candidate is not applied.
  if (m_blender.direction == 0.0f) {
    m_blending = false;
    return;
  }
  VantelHelper::setFOV(candidate);
}

void VantelCamera::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback5) {
    // Field-of-view blends run on the game's timer; a paused frame (time
    // step 0) ends a running blend.
    stepFOV(Vantel::frameTime());
  } else if (data->m_pSender == &Vision::Callbacks.OnEditorModeChanged) {
    // Returning to EDITORMODE_NONE resets the FOV to the default and releases the fixed camera.
    if (Vision::Editor.GetMode() == VisEditorManager_cl::EDITORMODE_NONE) {
      VantelHelper::setFOV(kDefaultFOV);
      if (VantelCameraManager* manager = VantelCameraManager::sGlobalManager)
        manager->getFixedCamera().setCurrentCamera(nullptr);
    }
  }
}
