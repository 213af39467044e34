#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokTargetAction;
class VisVariableList_cl;

// The repeat modes of a key track.
struct EasyTransformRepeat {
  enum Enum : std::int32_t { OneTime = 0, Loop = 1, Bounce = 2 };
};

// Keys in increasing time and a play head that walks them once, in a loop
// or back and forth, passing at most one key per advance.
template <class Value> struct EasyTransformTrack {
  struct Key {
    float time;
    Value value;
  };

  float speed = 1.0f;
  float duration = 0.0f; // the last key's time
  float time = 0.0f;
  float direction = 1.0f;
  std::int32_t repeatMode = EasyTransformRepeat::OneTime;
  std::vector<Key> keys;
  int previous = 0, current = 0, next = 0, afterNext = 0;
  float u = 0.0f; // between current and next

  // A key not later than the last is ignored (false).
  bool add(float keyTime, const Value& value);
  // Back to time 0 at the first keys (the direction stays).
  void restart();
  void advance(float dt);
  bool finished() const { return time == duration; }
  const Value& at(int index) const { return keys[static_cast<std::size_t>(index)].value; }
};

// Scripted key-frame animation of an entity: position and rotation keys
// with times, played once, in a loop or back and forth, with Hermite
// interpolation (tension and bias) or linearly, relative to the entity's
// parent when it has one. A physical entity is moved through its body's
// shared target action as a hard key frame, so it pushes what it meets; an
// entity without a body is placed directly. Several easy transforms may sit
// on one entity: one plays the base motion, the additive ones add to it.
// At the end of playback the script hears "OnEasyTransformFinished", once.
class VantelEasyTransform : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelEasyTransform)
public:
  VantelEasyTransform() = default;
  ~VantelEasyTransform() override;

  static void VantelEasyTransform_BuildVarList(VisVariableList_cl* vars);

  // Hermite value of y0..y3 at u with tension and bias.
  static float hermite(float y0, float y1, float y2, float y3, float u, float tension, float bias);

  void addPositionKey(float time, const hkvVec3& position);
  void addRotationKey(float time, const hkvVec3& eulerDegrees);
  void play();
  void stop();
  // Refused while playing (warning).
  void setUseInterpolation(bool use, float tension, float bias);
  void setUseAdditiveTransformation(bool additive) { mAdditiveTransformation = additive ? TRUE : FALSE; }
  void setDisregardParentRotation(bool disregard) { mDisregardParentRotation = disregard ? TRUE : FALSE; }
  void setPlayOnInit(bool playOnInit) { m_playOnInit = playOnInit; }
  // Both tracks at once; a mode outside 0 to 2 is refused (warning).
  void setRepeatMode(int mode);

  // One step of playback (the after-physics events call it).
  void step(float dt);
  bool isPlaying() const { return m_playing; }
  bool isFinished() const { return m_finished; }
  const EasyTransformTrack<hkvVec3>& positionTrack() const { return m_positions; }
  const EasyTransformTrack<hkvQuat>& rotationTrack() const { return m_rotations; }
  VantelHavokTargetAction* getTargetAction() const { return m_action; }

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  BOOL mUseInterpolation = FALSE;
  BOOL mAdditiveTransformation = FALSE;
  BOOL mDisregardParentRotation = FALSE;
  BOOL mSetRigidbodyKeyframed = TRUE;
  float mInterpolationTension = 0.0f;
  float mInterpolationBias = 0.0f;
  std::int32_t mRepeatMode = EasyTransformRepeat::OneTime;

private:
  void releaseAction();
  hkvVec3 positionValue() const;
  hkvQuat rotationValue() const;

  VantelBaseEntity* m_owner = nullptr;
  VantelHavokTargetAction* m_action = nullptr; // one reference held
  bool m_playOnInit = false;
  bool m_playing = false;
  bool m_finished = false;
  hkvVec3 m_baseLocalPosition;
  hkvMat3 m_relativeRotation;
  EasyTransformTrack<hkvVec3> m_positions;
  EasyTransformTrack<hkvQuat> m_rotations;
};
