#pragma once
#include "engine/math/hkvVec3.h"
#include "physics/kit/hkpVehicleInstance.h"
#include "players/PlayerNumber.h"

// The linear step: 1 when b equals a; 0 below a, 1 above b, linear between.
float clampedLinearFactor(float x, float a, float b);

// The game's vehicle: before the kit's own step it adds the game's driving
// feel, then hands the driver's input to the kit:
// 1. speed (m/s, forward) from the kit;
// 2. a yaw-rate controller turns the buggy with an angular impulse about its
//    up axis (weaker at speed, stronger while the boost charges);
// 3. the boost pushes along the buggy's forward axis, or linear damping holds
//    the speed near the top speed (more the further above it);
// 4. in a two-player game the leading player is throttled when far ahead;
// 5. and both are pulled together when they are 33 m apart along the track;
// 6. a righting impulse keeps the buggy upright (tilted forward in the air);
//    a buggy that lies tipped over (on its side, roof or nose) and nearly
//    still for a moment is rolled back onto its wheels by a push that grows
//    while it stays there, or flipped back onto them from its roof;
// 7. the driver input: the throttle as the pedal, the reverse button for a
//    negative throttle while slow or reversing.
// The chassis writes the inputs and the flags after every physics step.
class VantelhkpVehicleInstance : public hkpVehicleInstance {
public:
  explicit VantelhkpVehicleInstance(hkpRigidBody* chassis) : hkpVehicleInstance(chassis) {}

  void applyAction(const hkStepInfo& stepInfo) override;
  // Only the wheel collide follows the vehicle into and out of the world.
  void addedToWorld(hkpWorld* world) override { m_wheelCollide.addToWorld(world); }
  void removedFromWorld(hkpWorld*) override { m_wheelCollide.removeFromWorld(); }

  // The game's part of the step (applyAction runs it before the kit's).
  void stepGame(float dt);

  // The step's rules as plain functions of their inputs.
  // Angular impulse about the body's up axis (negative: clockwise).
  struct TurnInput {
    float steering, yawRate, kmh, fullSteeringKmh, topKmh, strength, chargeFactor, dt;
    bool reversing, boostCharging;
  };
  static float turnImpulse(const TurnInput& in);
  // Linear damping that holds the speed near the top speed (without boost).
  static float speedLimitDamping(float kmh, float topKmh, float maxKmh);
  // Throttle factor of a player `ahead` metres in front of the other.
  static float leaderThrottleFactor(float ahead, float range, float speed);
  // Strength 0..1 of the righting impulse at d = up . target (0: none).
  static float uprightStrength(float d);

  // Righting a tipped buggy. It counts as tipped while its up axis is more
  // than 60 degrees off the world's up; lying so, slower than 2 m/s and
  // turning slower than 2 rad/s for `RightingDelay`, it is righted. On its
  // side it is rolled back: an angular impulse of keepUprightForce x the
  // growth, per 1/60 s, about the axis that turns it up, given only while it
  // rolls back slower than `RightingRollRate`; a push that has not righted
  // it after `RightingTurnBack` seconds (a wall in the way) tries the other
  // way round, over its roof. On its roof, or when neither way worked, it is
  // flipped: set on its wheels where it lies, `RightingLift` higher, facing
  // as it did. Thrown off faster than 8 m/s, or back within 60 degrees of
  // upright, the righting stops.
  static constexpr float RightingTipped = 0.5f;     // up . world up below this
  static constexpr float RightingOnTheRoof = -0.7f; // up . world up below this
  static constexpr float RightingStillSpeed = 2.0f; // m/s
  static constexpr float RightingStillTurn = 2.0f;  // rad/s
  static constexpr float RightingDelay = 0.75f;     // s
  static constexpr float RightingRollRate = 2.0f;   // rad/s
  static constexpr float RightingThrown = 8.0f;     // m/s
  static constexpr float RightingTurnBack = 3.0f;   // s
  static constexpr float RightingLift = 0.6f;       // m
  // The push's factor on keepUprightForce after `seconds` of pushing.
  static float rightingGrowth(float seconds);

  float steeringInput = 0.0f; // -1..1
  float throttleInput = 0.0f; // -1..1
  float speed = 0.0f;         // m/s forward
  PlayerNumber::Enum playerNumber = PlayerNumber::NoPlayer;
  float boostChargeTurnFactor = 0.0f;
  float fullSteeringSpeed = 0.0f; // km/h
  float extraLinearDamping = 0.0f;
  float maxLinearVelocity = 0.0f; // km/h
  float topSpeed = 0.0f;          // km/h
  float turnStrength = 0.0f;
  float boostForce = 0.0f;
  float tetherThreshold = 0.33f;
  float tetherForce = 20000.0f;
  float leaderDamping = 100.0f;
  float keepUprightForce = 0.0f;
  float catchUpRange = 20.0f; // m
  float throttleFactor = 1.0f;
  bool boostCharging = false;
  bool boosting = false;
  bool twoPlayerCatchUp = false;
  bool airborne = false;
  // Off only to compare a run without the righting push.
  bool selfRighting = true;
  float tippedSeconds = 0.0f;   // lain tipped and nearly still
  float rightingSeconds = 0.0f; // pushed back (0: not pushing)
  float rightingSign = 1.0f;    // which way round the push turns it
  int rightings = 0;            // pushes started

private:
  void turn(float dt);
  void boostOrLimitSpeed(float dt);
  // Own and other player's progress, when both are on the track.
  bool trackProgress(float& own, float& other, hkvVec3& ownPosition, hkvVec3& otherPosition) const;
  void catchUp();
  void tether(float dt);
  void keepUpright();
  void rightWhenTipped(float dt);
  void flipUpright();
  void setDriverInput();
};
