/*
 * Keeps one process-wide backend pointer, which starts as null, behind static accessors.
 */
#include "engine/render/VRenderBackendRegistry.h"

#include "engine/render/IVRenderBackend.h"
#include "engine/render/VTextureObject.h"

namespace {
IVRenderBackend*& current() {
  static IVRenderBackend* backend = nullptr;
  return backend;
}
} // namespace

IVRenderBackend* VRenderBackendRegistry::get() {
  return current();
}

void VRenderBackendRegistry::set(IVRenderBackend* backend) {
  current() = backend;
}

void VRenderBackendRegistry::releaseTexture(VTextureObject* texture) {
  // The backend is called only when the texture has a GPU copy.
  if (current() && texture && texture->getGpuHandle() != 0)
    current()->releaseTexture(texture);
  // The handle is cleared even when no backend is set, so the texture no longer counts as
  // uploaded.
  if (texture)
    texture->setGpuHandle(0);
}
