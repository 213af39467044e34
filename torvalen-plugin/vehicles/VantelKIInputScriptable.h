#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"
#include "players/PlayerNumber.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "scripting/VantelLUAEvent.h"

class VantelBaseEntity;
class VantelBoostProperty;
class VantelInputProperty;
class VantelPhysicalProperty;
class VantelTriggerShotInterfaceCaller;
class VisBaseEntity_cl;
class VisVariableList_cl;

// What an order drives to.
struct AIKeyKind {
  enum Enum : std::int32_t {
    DriveTo = 0,             // a place in track coordinates
    DriveToNearestEnemy = 1, // the nearest enemy, with an offset
    DriveToNearestPlayer = 2,
    RamNearestPlayer = 3,
  };
};

// One order of the driver's script.
struct AIScriptKey {
  float duration = 0.0f;           // seconds
  float leftRight = 0.0f;          // lateral target 0..1, or lateral offset from the target object
  float frontBack = 0.0f;          // screen units relative to the players, or offset from the target
  VSmartPtr<VantelLUAEvent> event; // runs when the order ends
  std::int32_t fireOption = 0;     // 0 leave the primary fire, 1 fire, 2 stop firing
  std::int32_t kind = AIKeyKind::DriveTo;
};

// Drives an enemy buggy by a list of orders that a level script builds (its
// keys). Every frame it turns the current target (a place in track
// coordinates relative to the players, or the nearest enemy or player) into
// steering, throttle, boost and fire in the unit's input record, rams the
// nearest player with boost, can be stunned for a while, removes its enemy
// when it falls too far ahead of or behind the players ("screen units": 50 m
// along the track), and runs each order's script event when the order ends.
class VantelKIInputScriptable : public IVObjectComponent,
                                public VantelBaseComponent,
                                public VantelImpactInterface,
                                public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelKIInputScriptable)
public:
  enum Mode : std::int32_t {
    FollowKeys = 0,
    FollowTarget = 1,
    LineUpForRam = 2,
    Ram = 3,
  };

  // Track metres per screen unit.
  static constexpr float MetresPerScreenUnit = 50.0f;
  static constexpr float NoLeftRightOverride = -1.0f;
  static constexpr float NoFrontBackOverride = -999.0f;
  // Blend time of the last key once it has ended: it holds "for ever".
  static constexpr float HoldTime = 9999999.0f;
  // Range of the nearest-player and nearest-enemy searches.
  static constexpr float SearchRange = 999.0f;

  VantelKIInputScriptable();
  ~VantelKIInputScriptable() override;

  static void VantelKIInputScriptable_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onImpact(const VantelImpactInfo* impact) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // --- orders (the script's methods) -----------------------------------------------
  // Clears the orders and starts anew at (leftRight, frontBack): the next
  // update takes this first order at once. Returns its event.
  VantelLUAEvent* startAt(float leftRight, float frontBack, int fireOption = 0);
  // Appends an order and returns its event; previous and current order go
  // back to the first one (the running blend is left alone).
  VantelLUAEvent* addScriptKey(float leftRight, float frontBack, float duration, int fireOption, int kind);
  // An order that holds the last order's place for `duration`; null (and
  // nothing added) when there is no order yet.
  VantelLUAEvent* doNothing(float duration, int fireOption = 0);
  void overrideLeftRight(float value) { m_overrideLeftRight = value; }
  void overrideFrontBack(float value) { m_overrideFrontBack = value; }
  void stopOverriding() {
    m_overrideLeftRight = NoLeftRightOverride;
    m_overrideFrontBack = NoFrontBackOverride;
  }
  // Stuns the driver: no steering, throttle, boost or fire, weapons blocked.
  void pause(float seconds) { m_stunTime = seconds; }
  // The enemy stays however far it gets from the players.
  void disableDeathByScreen() { m_removeWhenLost = false; }
  // Backs up and tries again when stuck (see StuckRecovery); the players'
  // AI driver uses it, the enemies' orders do not.
  void enableStuckRecovery() { m_recoverWhenStuck = true; }
  bool recoversWhenStuck() const { return m_recoverWhenStuck; }
  // Puts a new driver on a player's buggy in place of its human input, with
  // a player's orders: from the middle of the road, to the middle of the road
  // a screen ahead of the players within `rampSeconds`, firing, never removed
  // for being far from them. Returns the driver; null when the buggy is
  // missing, being removed or already has a driver (nothing changed), or the
  // driver could not be attached.
  static VantelKIInputScriptable* driveForPlayer(VantelBaseEntity* buggy, float rampSeconds = 1.0f);

  // One update of dt seconds (the main game tick).
  void update(float dt);

  // --- the driving law, for the update and for tests -----------------------------
  struct DriveLaw {
    float frontBackDiffMax = 0.5f;
    float frontBackDiffMin = 0.5f;
    float maxLeftRightOffset = 0.4f;
    float maxCorrectionAngle = 20.0f;         // degrees
    float maxAngleDifferenceSteering = 20.0f; // degrees
    float minSpeedKmh = 40.0f;
  };
  struct DriveState {
    float progress = 0.0f; // screen units
    float lateral = 0.5f;
    float dirX = 0.0f, dirY = 1.0f;         // the track's direction
    float forwardX = 0.0f, forwardY = 1.0f; // the unit's heading on the ground
    float speed = 0.0f;                     // m/s
  };
  struct DriveOutput {
    float throttle = 0.0f;
    float steering = 0.0f;
    float headingAngle = 0.0f;    // radians, negative when the unit points left of the track
    float correctionAngle = 0.0f; // radians
  };
  // Throttle and steering towards (targetFrontBack, targetLeftRight).
  static DriveOutput driveTo(const DriveLaw& law, const DriveState& state, float targetFrontBack,
                             float targetLeftRight);
  // Degrees to steer from `position` with heading `heading` towards `target`
  // (ground plane), times 1.7: up to about +-51; negative to the left.
  static float ramSteeringAngle(const hkvVec3& position, const hkvVec3& heading, const hkvVec3& target);
  // A driver that holds the throttle open but stays below StuckSpeed for
  // StuckTime (against a wall, hung on a ledge or a wreck) backs up for
  // ReverseTime with the wheel turned against the way it wanted to steer,
  // which brings the nose round that way, then drives on.
  struct StuckRecovery {
    static constexpr float StuckSpeed = 1.5f;  // m/s
    static constexpr float StuckTime = 1.5f;   // seconds
    static constexpr float ReverseTime = 1.2f; // seconds
    float slowTime = 0.0f;
    float reverseLeft = 0.0f;
    float reverseSteering = 0.0f;
    // Takes this frame's throttle and steering and replaces them while it
    // backs up; true while it does.
    bool update(float dt, float speed, float& throttle, float& steering);
    bool reversing() const { return reverseLeft > 0.0f; }
  };

  // Degrees between the heading and the direction to the target (ground plane).
  static float angleToTarget(const hkvVec3& position, const hkvVec3& heading, const hkvVec3& target);
  // The lateral target next to an object at lateral t with offset o, seen
  // from lateral q: on the object's side away from the unit, inside 0..1.
  static float lateralNextTo(float t, float o, float q);

  // --- state, for tests and the debug display ----------------------------------------
  int getMode() const { return m_mode; }
  int getKeyCount() const { return static_cast<int>(m_keys.size()); }
  const AIScriptKey* getKey(int index) const;
  int getPreviousKeyIndex() const { return m_previous; }
  int getCurrentKeyIndex() const { return m_current; }
  float getStunTime() const { return m_stunTime; }
  bool removesWhenLost() const { return m_removeWhenLost; }
  float getOverrideLeftRight() const { return m_overrideLeftRight; }
  float getOverrideFrontBack() const { return m_overrideFrontBack; }
  VisBaseEntity_cl* getTargetObject() const { return m_targetObject; }
  int getRamTarget() const { return m_ramTarget; }
  const VantelFactorBlenderOverTime& getKeyBlend() const { return m_blend; }

  // Editor variables (a component made in code starts with the editor's
  // defaults).
  float mFrontBackDiffMax = 0.5f;
  float mFrontBackDiffMin = 0.5f;
  float mMaxLeftRightOffset = 0.4f;
  float mMaxCorrectionAngle = 20.0f;
  float mMaxAngleDifferenceSteering = 20.0f;
  float mMinSpeedKmh = 40.0f;
  float mRemoveThresholdFront = 1.8f;
  float mRemoveThresholdBack = -0.5f;
  BOOL mDebugOn = FALSE;
  BOOL mBoostWhenRamming = TRUE;

private:
  struct TrackPlace {
    float progress = 0.0f;       // 0..1 along the track
    float screenProgress = 0.0f; // relative to the players
    float lateral = 0.0f;
    float dirX = 0.0f, dirY = 0.0f;
  };
  // Track coordinates of a world point; false off the map.
  static bool trackPlace(const hkvVec3& position, TrackPlace& out);

  // Turns the orders into this frame's input (not off the map).
  void steerByOrders(float dt);
  void advanceKeys(float dt);
  void beginKey(int index);
  void driveTowards(const TrackPlace& here, float targetFrontBack, float targetLeftRight);
  void followTarget(const TrackPlace& here);
  void lineUpForRam(const TrackPlace& here);
  void ram();
  void fire();
  void setTargetObject(VisBaseEntity_cl* object);
  VisBaseEntity_cl* nearestOtherEnemy() const;
  VisBaseEntity_cl* nearestPlayerBuggy() const;
  PlayerNumber::Enum nearestPlayer() const;
  void listenForDestroyedTarget(bool listen);
  bool ramsWithBoost();
  bool lost(const TrackPlace& here);
  hkvVec3 heading() const;

  VantelBaseEntity* m_owner = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelPhysicalProperty* m_physical = nullptr;
  VantelTriggerShotInterfaceCaller* m_triggerShot = nullptr;
  VantelBoostProperty* m_boost = nullptr;
  std::vector<AIScriptKey> m_keys;
  int m_previous = -1; // indices into m_keys; -1 while there is none
  int m_current = -1;
  bool m_lastKeyEventFired = false;
  VantelFactorBlenderOverTime m_blend;
  VSmartPtr<VisBaseEntity_cl> m_targetObject;
  float m_overrideLeftRight = NoLeftRightOverride;
  float m_overrideFrontBack = NoFrontBackOverride;
  bool m_primaryFireBefore = false;
  bool m_secondaryFireBefore = false;
  bool m_removeWhenLost = true;
  bool m_recoverWhenStuck = false;
  StuckRecovery m_stuck;
  bool m_listening = false;
  bool m_missingBoostWarned = false;
  float m_stunTime = 0.0f;
  std::int32_t m_mode = FollowKeys;
  PlayerNumber::Enum m_ramTarget = PlayerNumber::NoPlayer;
};
