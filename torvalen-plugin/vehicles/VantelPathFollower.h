#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelHavokTargetAction;
class VisVariableList_cl;

// Moves an entity along a path (found by its object key) at a speed in
// metres per second that speed keys can vary along the way, optionally
// turning it along the path, looping at the end or going on along a next
// path. A physical entity is moved through its body's shared target action
// as a hard key frame; one without a body is placed directly. The position
// on the path is a fraction: 0 the start, 1 the end.
//
// Speed keys are kept in metres, so they keep their place whatever path is
// set later. A path of length 0 is refused.
class VantelPathFollower : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelPathFollower)
public:
  VantelPathFollower() = default;
  ~VantelPathFollower() override;

  static void VantelPathFollower_BuildVarList(VisVariableList_cl* vars);

  void setPathPosition(float position);
  void setPathObject(VisPath_cl* path);
  void setNextPathObject(VisPath_cl* path);
  // A key at `metres` along the path with the speed in m/s; keys must come
  // in increasing order (warning otherwise).
  void addKey(float metres, float metresPerSecond);
  void clearKeys();
  float getPathPosition() const { return m_position; }
  float getMeterToPathFactor() const { return m_inverseLength; }

  // One step of dt seconds (the after-physics event calls it).
  void step(float dt);
  bool isMoving() const { return m_registered; }
  VisPath_cl* getPath() const { return m_path; }
  float getSpeed() const { return m_speed; } // fraction per second
  VantelHavokTargetAction* getTargetAction() const { return m_action; }
  int getKeyCount() const { return static_cast<int>(m_keys.size()); }

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VString mPathToFollowKey;
  BOOL mUpdateDirection = TRUE;
  BOOL mLoop = TRUE;
  BOOL mDebug = FALSE;
  float mSpeedInMeterPerSecond = 10.0f;

private:
  struct SpeedKey {
    float metres;
    float metresPerSecond;
  };
  // The path's length, or 0 (with a warning) for a path that has none.
  static float usableLength(VisPath_cl* path);
  void takePath(VisPath_cl* path);
  void placeAt(float u, float dt);
  void releaseAction();
  void deregister();

  VantelBaseEntity* m_owner = nullptr;
  VSmartPtr<VisPath_cl> m_path;
  VSmartPtr<VisPath_cl> m_nextPath;
  float m_position = 0.0f;
  float m_speed = 0.01f;
  float m_inverseLength = -1.0f;
  VantelHavokTargetAction* m_action = nullptr; // one reference held
  std::vector<SpeedKey> m_keys;
  std::size_t m_currentKey = 0;
  std::size_t m_nextKey = 0;
  bool m_registered = false;
};
