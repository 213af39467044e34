/*
 * Stamps queued wallmarks once their ground rays finish. queueWallmark claims a free slot from the
 * fixed array, fills in the ray and the stamp data, and hands the slot to the physics module,
 * which fills in the result. After each physics step, OnHandleCallback runs processFinished: it
 * frees every finished slot and stamps a wallmark where a ray hit. The destructor cancels slots
 * that are still busy.
 */
#include "presentation/VantelWallmarkManager.h"

#include "engine/Vision.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/wallmarks/VWallmarkManager.h"
#include "framework/VantelEvents.h"
#include "physics/binding/vHavokPhysicsModule.h"

// Set from outside; GlobalManager dereferences it unchecked, so it must be set before the first
// call.
VantelWallmarkManager* VantelWallmarkManager::sGlobalManager = nullptr;

VantelWallmarkManager::VantelWallmarkManager() {
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
}

// The slots are the raycast result objects the physics module writes into, so any that are still
// queued must be cancelled before the array is destroyed.
VantelWallmarkManager::~VantelWallmarkManager() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  // The physics module must not finish a request that is gone.
  if (vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance()) {
    for (Request& slot : m_slots) {
      if (slot.busy)
        physics->CancelRaycast(&slot);
    }
  }
}

void VantelWallmarkManager::queueWallmark(const hkvVec3& position, const char* texture, float size,
                                          float angle, float lifetime) {
  // The first slot that is not busy is used; with all ten slots busy, the request is dropped.
  Request* free = nullptr;
  for (Request& slot : m_slots) {
    if (!slot.busy) {
      free = &slot;
      break;
    }
  }
  if (!free) {
    Vision::Error.Warning(
        "Vantel Wallmark Queue ist zu klein! Entweder es wurden zu viele Explosionen diesen "
        "Frame erstellt oder die asynchrone Bearbeitung der Raycasts braucht zu lang.");
    return;
  }
  // Reset clears the previous ray's result before the slot is reused.
  free->Reset();
  free->vRayStart = position;
  // Straight down along z: a position at z = 5 casts a ray to z = -5.
  free->vRayEnd = position - hkvVec3(0.0f, 0.0f, kRayLength);
  free->iCollisionBitmask = kRayFilter;
  free->texture = texture ? texture : "";
  free->size = size;
  free->angle = angle;
  free->lifetime = lifetime;
  free->busy = true;
  if (vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance())
    physics->QueueRaycast(free);
  else
    free->bFinished = true; // no physics: nothing to hit, the slot frees itself
}

void VantelWallmarkManager::processFinished() {
  for (Request& slot : m_slots) {
    if (!slot.busy || !slot.bFinished)
      continue;
    // The slot is freed whether or not the ray hit; a miss stamps nothing.
    slot.busy = false;
    if (!slot.bHit)
      continue;
    VTextureObject* texture = Vision::TextureManager.Load2DTexture(slot.texture.AsChar());
    const hkvVec3 hit = slot.closestHit.vImpactPoint;
    // The projection runs from the hit point 2 units out along the surface normal, with depth
    // twice the size. A lifetime of 10 gives 4 s fully shown and 6 s of fading.
    VWallmarkManager::GlobalManager().CreateProjectedWallmark(
        hit, hit + slot.closestHit.vImpactNormal * 2.0f, slot.size, 2.0f * slot.size, texture,
        VIS_TRANSP_ALPHA, VColorRef(255, 255, 255, 255), slot.angle, 0.4f * slot.lifetime,
        0.6f * slot.lifetime);
  }
}

int VantelWallmarkManager::getBusyCount() const {
  int n = 0;
  for (const Request& slot : m_slots)
    n += slot.busy ? 1 : 0;
  return n;
}

void VantelWallmarkManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback)
    processFinished();
}
