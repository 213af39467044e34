/*
 * Moves a GUI element between per-local-state targets of position, scale and alpha.
 * setDefaultState and addState store a target under a new local state number and hand it to the
 * state holder. setLocalState picks the from and to targets and restarts the blender. While a
 * blend runs, Vantel::VantelCallback2 calls updateBlend, which interpolates into x, y, scale and
 * color.a and drops the callback when the blend ends.
 */
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"

#include "framework/VantelEvents.h"
#include "presentation/gui/GUITime.h"

VantelGUIObjectStateAnimationPolicy::VantelGUIObjectStateAnimationPolicy() {
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelGUIObjectStateAnimationPolicy::~VantelGUIObjectStateAnimationPolicy() {
  // Only a running blend is still registered, because updateBlend deregisters when it finishes.
  if (animating)
    Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

void VantelGUIObjectStateAnimationPolicy::setDefaultState(float tx, float ty, float tscale, float talpha,
                                                          float blendTime, int smooth) {
  // Local state numbers count up from 0 in call order, shared by setDefaultState and addState.
  const int number = nextLocalState++;
  targets[number] = {tx, ty, tscale, talpha, blendTime, smooth};
  setDefaultLocalState(number);
}

void VantelGUIObjectStateAnimationPolicy::addState(const VantelGlobalStates& states, float tx, float ty,
                                                   float tscale, float talpha, float blendTime, int smooth,
                                                   int defaultLocalState) {
  const int number = nextLocalState++;
  targets[number] = {tx, ty, tscale, talpha, blendTime, smooth};
  addStateSlot(states, number, defaultLocalState);
}

void VantelGUIObjectStateAnimationPolicy::setLocalState(int localState) {
  if (localState == currentLocalState)
    return;
  toTarget = targets.find(localState);
  fromTarget = targets.find(currentLocalState);
  // With no target for the old state (the first change, from -1), the blend runs from the new
  // target to itself, so the element jumps there.
  if (fromTarget == targets.end())
    fromTarget = toTarget;
  // An unknown new state gets a blend time of 0, and updateBlend then skips the interpolation.
  stateBlender.setTime(toTarget != targets.end() ? toTarget->second.blendTime : 0.0f);
  stateBlender.factor = 0.0f;
  stateBlender.blendToOne();
  if (!animating) {
    Vantel::VantelCallback2.RegisterCallback(this);
    animating = true;
  }
  currentLocalState = localState;
}

void VantelGUIObjectStateAnimationPolicy::setColor(VColorRef c) {
  color.setRGB(c.r, c.g, c.b);
  changed = true;
}

void VantelGUIObjectStateAnimationPolicy::setColor(unsigned char blue, unsigned char green, unsigned char red) {
  color.setRGB(red, green, blue);
  changed = true;
}

void VantelGUIObjectStateAnimationPolicy::updateBlend(float dt) {
  stateBlender.update(dt);
  if (fromTarget != targets.end() && toTarget != targets.end()) {
    float f = stateBlender.getFactor();
    // The smooth flag of the state being entered decides the easing, whichever way the blend goes.
    if (toTarget->second.smooth)
      f = VantelFactorBlenderOverTime::smoothstep(f);
    const VantelGUIStateTarget& a = fromTarget->second;
    const VantelGUIStateTarget& b = toTarget->second;
    float alpha = a.alpha + (b.alpha - a.alpha) * f;
    // Example: from alpha 0 to 1 at f 0.5 gives 0.5, which is stored as 127.
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    color.a = static_cast<unsigned char>(alpha * 255.0f);
    x = a.x + (b.x - a.x) * f;
    y = a.y + (b.y - a.y) * f;
    const float newScale = a.scale + (b.scale - a.scale) * f;
    // Only a change of scale flags a new layout. Position and alpha changes are picked up by the
    // draw getters directly.
    if (newScale != scale)
      changed = true;
    scale = newScale;
  }
  if (stateBlender.direction == 0.0f && animating) {
    animating = false;
    Vantel::VantelCallback2.DeregisterCallback(this);
  }
}

void VantelGUIObjectStateAnimationPolicy::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2)
    updateBlend(menuTimeDifference());
  else if (data->m_pSender == &Vantel::VantelResolutionChanged)
    changed = true;
}
