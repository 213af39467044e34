/*
 * Three animators add offsets to offset-policy objects each frame. VantelGUIOffsetBlender
 * interpolates from a start offset to a target offset on Vantel::VantelCallback3.
 * VantelGUIOffsetAnimationTimeline plays keyframes with per-object delays, and
 * VantelGUIOffsetWithStates blends between per-local-state offsets, both on
 * Vantel::VantelCallback2. All of them write through addTo and depend on the policy clearing its
 * offsets on Vantel::VantelCallback1. Object lists hold raw pointers, and the optional owners stay
 * in smart pointers until the lists are cleared.
 */
#include "presentation/gui/VantelGUIOffsetAnimators.h"

#include "framework/VantelEvents.h"
#include "presentation/gui/GUITime.h"

namespace {
// Adds instead of setting, so several animators on one object sum their contributions.
void addTo(VantelGUIObjectOffsetPolicy* p, float alpha, float x, float y, float scale) {
  p->alphaOffset += alpha;
  p->xOffset += x;
  p->yOffset += y;
  p->scaleOffset += scale;
}
} // namespace

// --- VantelGUIOffsetBlender ---

VantelGUIOffsetBlender::VantelGUIOffsetBlender() {
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelGUIOffsetBlender::~VantelGUIOffsetBlender() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

// Owner and object are stored independently, so a null object still keeps its owner alive.
void VantelGUIOffsetBlender::addOffsetObject(VantelGUIObjectOffsetPolicy* object, VRefCounter* owner) {
  if (owner)
    owners.emplace_back(owner);
  if (object)
    objects.push_back(object);
}

void VantelGUIOffsetBlender::clearOffsetObjects() {
  objects.clear();
  owners.clear();
}

// Example: with start 0, target 10 and factor 0.25, the result is 2.5 when no smoothing applies.
float VantelGUIOffsetBlender::getCurrentOffset(int channel) const {
  float f = fade.getFactor();
  if (smooth)
    f = VantelFactorBlenderOverTime::smoothstep(f);
  return startOffset[channel] + (targetOffset[channel] - startOffset[channel]) * f;
}

void VantelGUIOffsetBlender::fadeToOffset(float time, bool smoothBlend, float alpha, float x, float y,
                                          float scale) {
  smooth = smoothBlend;
  // The start is read from the offset shown now, before the fade is reset. A fade interrupted
  // halfway therefore continues from where it was instead of jumping.
  for (int c = 0; c < 4; ++c)
    startOffset[c] = getCurrentOffset(c);
  fade.setTime(time);
  fade.factor = 0.0f;
  fade.blendToOne();
  // The channel order is alpha, x, y, scale, the same as in getCurrentOffset.
  targetOffset[0] = alpha;
  targetOffset[1] = x;
  targetOffset[2] = y;
  targetOffset[3] = scale;
}

void VantelGUIOffsetBlender::setOffset(float alpha, float x, float y, float scale) {
  startOffset[0] = targetOffset[0] = alpha;
  startOffset[1] = targetOffset[1] = x;
  startOffset[2] = targetOffset[2] = y;
  startOffset[3] = targetOffset[3] = scale;
  // Factor 1 with direction 0 makes getCurrentOffset return the new values from now on. The direct
  // addTo below also puts them on the objects in this frame.
  fade.factor = 1.0f;
  fade.target = 1.0f;
  fade.direction = 0.0f;
  for (VantelGUIObjectOffsetPolicy* p : objects)
    addTo(p, alpha, x, y, scale);
}

void VantelGUIOffsetBlender::apply(float dt) {
  fade.update(dt);
  const float a = getCurrentOffset(0), x = getCurrentOffset(1), y = getCurrentOffset(2),
              s = getCurrentOffset(3);
  for (VantelGUIObjectOffsetPolicy* p : objects)
    addTo(p, a, x, y, s);
}

void VantelGUIOffsetBlender::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    apply(menuTimeDifference());
}

// --- VantelGUIOffsetAnimationTimeline ---

VantelGUIOffsetAnimationTimeline::VantelGUIOffsetAnimationTimeline() {
  Vantel::VantelCallback2.RegisterCallback(this);
}

VantelGUIOffsetAnimationTimeline::~VantelGUIOffsetAnimationTimeline() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelGUIOffsetAnimationTimeline::addOffsetAnimationObject(VantelGUIObjectOffsetPolicy* object, float delay,
                                                                VRefCounter* owner) {
  if (owner)
    owners.emplace_back(owner);
  if (!object)
    return;
  // Each object starts at key 0. maxDelay tracks the latest start and lengthens the total run.
  animated.push_back({object, delay, 0});
  if (delay > maxDelay)
    maxDelay = delay;
}

void VantelGUIOffsetAnimationTimeline::addKey(float time, float x, float y, float scale, float alpha,
                                              bool smoothKey) {
  keys.push_back({time, x, y, scale, alpha, smoothKey});
  // lastKeyTime takes the time of the last key added, and advance treats it as the end of the key
  // track.
  lastKeyTime = time;
  for (Animated& a : animated)
    a.currentKey = 0;
}

void VantelGUIOffsetAnimationTimeline::playAnimation(bool loop) {
  for (Animated& a : animated)
    a.currentKey = 0;
  playTime = 0.0f;
  looping = loop;
  playing = true;
}

void VantelGUIOffsetAnimationTimeline::clearOffsetAnimationObjects() {
  animated.clear();
  maxDelay = 0.0f;
}

void VantelGUIOffsetAnimationTimeline::clearKeys() {
  keys.clear();
  lastKeyTime = 0.0f;
  for (Animated& a : animated)
    a.currentKey = 0;
}

void VantelGUIOffsetAnimationTimeline::advance(float dt) {
  // timeFactor scales the play speed. Once stopped, playTime stays put, but the objects keep
  // receiving the offsets for that time.
  if (playing)
    playTime += dt * timeFactor;
  if (!keys.empty()) {
    for (Animated& a : animated) {
      const float t = playTime - a.delay;
      // Before its delay runs out, an object holds the first key's offset.
      if (a.delay > playTime) {
        const VantelGUIOffsetKey& k = keys.front();
        addTo(a.policy, k.alpha, k.x, k.y, k.scale);
        continue;
      }
      // Keeps the index inside the key list if keys were cleared and fewer were added since.
      if (a.currentKey >= keys.size())
        a.currentKey = keys.size() - 1;
      std::size_t next = a.currentKey + 1;
      // The key index moves forward at most one key per call.
      if (next < keys.size() && t > keys[next].time) {
        a.currentKey = next;
        ++next;
      }
      const VantelGUIOffsetKey& cur = keys[a.currentKey];
      // After the last key, the object holds that key's offset.
      if (next >= keys.size()) {
        addTo(a.policy, cur.alpha, cur.x, cur.y, cur.scale);
        continue;
      }
      const VantelGUIOffsetKey& nk = keys[next];
      const float span = nk.time - cur.time;
      // Example: keys at 1.0 and 3.0 with t = 1.5 give f = 1 - 1.5 / 2 = 0.25. A zero span gives
      // 1.
      float f = span > 0.0f ? 1.0f - (nk.time - t) / span : 1.0f;
      f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
      if (nk.smooth)
        f = VantelFactorBlenderOverTime::smoothstep(f);
      addTo(a.policy, cur.alpha + (nk.alpha - cur.alpha) * f, cur.x + (nk.x - cur.x) * f,
            cur.y + (nk.y - cur.y) * f, cur.scale + (nk.scale - cur.scale) * f);
    }
  }
  // The run ends after the longest delay plus the key track. For example, delays 0 and 0.5 with a
  // last key at 2 end at 2.5.
  const float total = maxDelay + lastKeyTime;
  if (playing && playTime > total) {
    if (looping) {
      for (Animated& a : animated)
        a.currentKey = 0;
      playTime = total - playTime;
    } else {
      playing = false;
      // A finished run is pinned to its end, so isAnimationFinished stays true and the final
      // offsets keep being added.
      playTime = total;
    }
  }
}

void VantelGUIOffsetAnimationTimeline::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    advance(menuTimeDifference());
}

// --- VantelGUIOffsetWithStates ---

VantelGUIOffsetWithStates::VantelGUIOffsetWithStates() {
  // Local state 0 is a zero offset with blend time 1 and is the default until another one is set.
  // States added later number from 1.
  targets[0] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0};
  setDefaultLocalState(0);
  // While both iterators are at end, advance adds nothing until setLocalState picks targets.
  fromTarget = toTarget = targets.end();
  Vantel::VantelCallback2.RegisterCallback(this);
}

VantelGUIOffsetWithStates::~VantelGUIOffsetWithStates() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelGUIOffsetWithStates::addOffsetAnimationObject(VantelGUIObjectOffsetPolicy* object, VRefCounter* owner) {
  if (owner)
    owners.emplace_back(owner);
  if (object)
    objects.push_back(object);
}

void VantelGUIOffsetWithStates::clearOffsetAnimationObjects() {
  objects.clear();
  owners.clear();
}

void VantelGUIOffsetWithStates::addState(const VantelGlobalStates& states, float x, float y, float scale,
                                         float alpha, float blendTime, int smooth) {
  const int number = nextLocalState++;
  targets[number] = {x, y, scale, alpha, blendTime, smooth};
  // The default local state stays as it is (0 when none was set).
  const int keep = getDefaultLocalState() == -1 ? 0 : getDefaultLocalState();
  addStateSlot(states, number, 0);
  setDefaultLocalState(keep);
  // Resetting both iterators stops any running blend from adding offsets until the next
  // setLocalState.
  fromTarget = toTarget = targets.end();
}

void VantelGUIOffsetWithStates::setDefaultState(float x, float y, float scale, float alpha, float blendTime,
                                                int smooth) {
  const int number = nextLocalState++;
  targets[number] = {x, y, scale, alpha, blendTime, smooth};
  setDefaultLocalState(number);
  fromTarget = toTarget = targets.end();
}

void VantelGUIOffsetWithStates::setLocalState(int localState) {
  if (localState == currentLocalState)
    return;
  auto from = targets.find(currentLocalState);
  toTarget = targets.find(localState);
  // Without a target for the old state, the blend runs from the new target to itself, so the
  // objects take its offset at once.
  fromTarget = from != targets.end() ? from : toTarget;
  stateBlender.setTime(toTarget != targets.end() ? toTarget->second.blendTime : 0.0f);
  stateBlender.factor = 0.0f;
  stateBlender.blendToOne();
  currentLocalState = localState;
}

void VantelGUIOffsetWithStates::advance(float dt) {
  stateBlender.update(dt);
  // Until a blend has been started, nothing is added, and the objects show only what other
  // animators give them.
  if (fromTarget == targets.end() || toTarget == targets.end())
    return;
  float f = stateBlender.getFactor();
  if (toTarget->second.smooth)
    f = VantelFactorBlenderOverTime::smoothstep(f);
  const VantelGUIStateTarget& a = fromTarget->second;
  const VantelGUIStateTarget& b = toTarget->second;
  // The same interpolated offset goes to every object. The easing follows the smooth flag of the
  // state being entered.
  for (VantelGUIObjectOffsetPolicy* p : objects)
    addTo(p, a.alpha + (b.alpha - a.alpha) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
          a.scale + (b.scale - a.scale) * f);
}

void VantelGUIOffsetWithStates::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    advance(menuTimeDifference());
}
