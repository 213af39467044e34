/*
 * Connects the game object to the renderer: projection goes through the main render context, and
 * lines go to the debug interface.
 */
#include "engine/render/VRenderGameHook.h"

#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"

bool VRenderGameHook::Project2D(const hkvVec3& worldPosition, float& x, float& y) {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  // Returns false when there is no main render context.
  return context && context->Project2D(worldPosition, x, y);
}

void VRenderGameHook::DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef color,
                                     const VSimpleRenderState_t* state, float) {
  // A null state is replaced by a default-made render state.
  Vision::Renderer.GetDebugRenderInterface()->DrawLine(start, end, color,
                                                       state ? *state : VSimpleRenderState_t());
}

void VRenderGameHook::HandleAllLightSources(float) {}

void VRenderGameHook::HandleNodeTransitions() {}
