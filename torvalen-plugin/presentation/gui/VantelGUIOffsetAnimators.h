#pragma once
#include <map>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "framework/VantelStateHolder.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIStateTarget.h"

// The animators of offset-policy objects. They only add to the objects'
// offsets, which the policy clears at the start of every frame, so any
// number of them combine. Owners passed with an object are kept alive while
// it is attached.

// Blends its objects from one offset (alpha, x, y, scale) to another on
// Vantel::VantelCallback3, holding the reached offset afterwards.
class VantelGUIOffsetBlender : public IVisCallbackHandler_cl {
public:
  VantelGUIOffsetBlender();
  ~VantelGUIOffsetBlender() override;

  float targetOffset[4] = {0, 0, 0, 0}; // alpha, x, y, scale
  float startOffset[4] = {0, 0, 0, 0};
  bool smooth = false;
  VantelFactorBlenderOverTime fade;
  std::vector<VSmartPtr<VRefCounter>> owners;
  std::vector<VantelGUIObjectOffsetPolicy*> objects;

  void addOffsetObject(VantelGUIObjectOffsetPolicy* object, VRefCounter* owner = nullptr);
  void clearOffsetObjects();
  // Blends from the offset shown now to the given one over `time` seconds.
  void fadeToOffset(float time, bool smoothBlend, float alpha, float x, float y, float scale);
  // Jumps to the offset; the objects show it in this frame already.
  void setOffset(float alpha, float x, float y, float scale);
  float getCurrentFadePercent() const { return fade.getFactor(); }
  // The offset of one channel (0 alpha, 1 x, 2 y, 3 scale) shown now.
  float getCurrentOffset(int channel) const;
  void apply(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};

// A key of an offset timeline.
struct VantelGUIOffsetKey {
  float time = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float scale = 0.0f;
  float alpha = 0.0f;
  bool smooth = false;
};

// Keyframed offsets played on a group of objects, each with its own start
// delay (Vantel::VantelCallback2).
class VantelGUIOffsetAnimationTimeline : public IVisCallbackHandler_cl, public VRefCounter {
public:
  struct Animated {
    VantelGUIObjectOffsetPolicy* policy = nullptr;
    float delay = 0.0f;
    std::size_t currentKey = 0;
  };

  VantelGUIOffsetAnimationTimeline();
  ~VantelGUIOffsetAnimationTimeline() override;

  std::vector<VantelGUIOffsetKey> keys;
  std::vector<VSmartPtr<VRefCounter>> owners;
  std::vector<Animated> animated;
  float playTime = 0.0f;
  float lastKeyTime = 0.0f;
  float maxDelay = 0.0f;
  float timeFactor = 1.0f;
  bool playing = false;
  bool looping = false;

  void addOffsetAnimationObject(VantelGUIObjectOffsetPolicy* object, float delay, VRefCounter* owner = nullptr);
  void addKey(float time, float x, float y, float scale, float alpha, bool smoothKey);
  void playAnimation(bool loop);
  void clearOffsetAnimationObjects();
  void clearKeys();
  bool isAnimationFinished() const { return playTime >= maxDelay + lastKeyTime; }
  bool isPlaying() const { return playing; }
  void setTimeFactor(float f) { timeFactor = f; }
  void advance(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};

// Per-local-state offsets for a group of objects, blended on a change of
// the local state (Vantel::VantelCallback2).
class VantelGUIOffsetWithStates : public VantelStateHolder, public IVisCallbackHandler_cl, public VRefCounter {
public:
  VantelGUIOffsetWithStates();
  ~VantelGUIOffsetWithStates() override;

  std::map<int, VantelGUIStateTarget> targets;
  std::map<int, VantelGUIStateTarget>::iterator fromTarget = targets.end();
  std::map<int, VantelGUIStateTarget>::iterator toTarget = targets.end();
  VantelFactorBlenderOverTime stateBlender;
  std::vector<VSmartPtr<VRefCounter>> owners;
  std::vector<VantelGUIObjectOffsetPolicy*> objects;
  int currentLocalState = 0;
  int nextLocalState = 1;

  void addOffsetAnimationObject(VantelGUIObjectOffsetPolicy* object, VRefCounter* owner = nullptr);
  void clearOffsetAnimationObjects();
  void addState(const VantelGlobalStates& states, float x, float y, float scale, float alpha, float blendTime,
                int smooth);
  void setDefaultState(float x, float y, float scale, float alpha, float blendTime, int smooth);
  void setLocalState(int localState) override;
  void advance(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
