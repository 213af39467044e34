#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "multiplayer/RefusalLog.h"
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"

class VantelHavokRigidBody;
class hkpRigidBody;
class VisVariableList_cl;

namespace RakNet {
class BitStream;
}

// Keeps an entity's rigid body in step across the two machines: the driving
// side (sending) sends the body's position, rotation and velocities at the
// replication interval as data block PhysicsState; the other side
// (receiving) pulls its body towards each received state once, either
// directly ("Interpolated") or after predicting it forward by the ping
// ("Extrapolated"), and gives it the received velocities.
//
// Bodies the host drives by itself (enemies and other spawned prefabs) go
// at the reduced rate: a quantised state (PhysicsStateReduced, 32 bytes) at
// most every REDUCED_INTERVAL_MS, and only every REST_INTERVAL_MS while the
// body rests. The receiving side then follows the last state every step,
// moved forward by its age, so the body glides between the records.
// Players' buggies keep the full rate.
class VantelNetworkPhysics : public IVObjectComponent,
                             public VantelBaseComponent,
                             public IVisCallbackHandler_cl,
                             public VantelOnDieInterface {
  VTYPE_DECLARE(VantelNetworkPhysics)
public:
  enum Mode : int { Sending = 0, Receiving = 1 };
  enum InterpolationMode : int { Extrapolated = 0, Interpolated = 1 };
  enum Rate : int { Full = 0, Reduced = 1 };
  static constexpr std::int64_t REDUCED_INTERVAL_MS = 100;
  static constexpr std::int64_t REST_INTERVAL_MS = 500;
  // A state older than this is no longer moved forward on the receiving
  // side (lost records: the body keeps its own motion).
  static constexpr float MAX_FOLLOW_SECONDS = 0.3f;
  // A receiving body that got no state for longer than this (send-clock
  // milliseconds; more than the reduced rate's pause at rest) holds where it
  // was last seen, still, until the next state comes: left to its own
  // physics and the last controls it would drive off the road and fall
  // through the world while the other machine's records are lost.
  static constexpr std::int64_t HOLD_AFTER_MS = 1000;

  // The 13 values of a physics state (52 bytes on the wire).
  struct State {
    hkVector4 position;
    hkQuaternion rotation;
    hkVector4 linearVelocity;
    hkVector4 angularVelocity;
  };
  static void writeState(RakNet::BitStream& stream, const State& state);
  static bool readState(RakNet::BitStream& stream, State& state);
  // The reduced record (256 bits): the position as three floats, the
  // rotation as four 16-bit fractions of 1, the linear velocity in 16-bit
  // steps of 1/100 and the angular velocity in steps of 1/1000 (each
  // clamped to what 16 bits hold).
  static void writeReducedState(RakNet::BitStream& stream, const State& state);
  static bool readReducedState(RakNet::BitStream& stream, State& state);
  // A state as the reduced record carries it.
  static State quantised(const State& state);
  // Ping (ms) to the prediction time (s): clamped to 16..120 ms; an unknown
  // ping (below 0) counts as 16.
  static float predictionSeconds(int pingMS);
  // The received state moved forward by t seconds: position along the
  // linear velocity, rotation by the angular velocity.
  static State extrapolate(const State& received, float t);
  // A received state is used only when every value is a number within the
  // world's bounds and the rotation is about a unit quaternion (which is
  // then normalised).
  static bool isPlausible(State& state);
  // A receiving body farther than this (physics units) from the received
  // state is set onto it rather than pulled towards it.
  static constexpr float SNAP_DISTANCE = 20.0f;

  VantelNetworkPhysics() = default;
  ~VantelNetworkPhysics() override;

  static void VantelNetworkPhysics_BuildVarList(VisVariableList_cl* vars);

  // IVObjectComponent.
  void Serialize(VArchive& ar) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void onDie(int dieType, int source) override;

  // The creator's set-up: the mode, the rate, and active.
  void configure(Mode mode, Rate rate = Full);
  // One physics step of dt seconds.
  void step(float dt);
  // The receiving side's pull for one step (public for tests).
  void receiveStep(float dt);

  // Editor variable.
  int mInterpolationMode = Extrapolated;

  int mode = Sending;
  int rate = Full;
  bool active = false;
  bool stateReceived = false;
  std::uint64_t targetGUID = 0;
  std::int64_t lastSendTime = 0;
  bool seenAsServer = false;
  bool seenAsClient = false;
  float smoothingFactor = 2.0f;
  float rotationBlend = 0.75f;
  State state;
  // The receiving side of the reduced rate: a state is held and followed
  // (received at this send-clock time).
  bool following = false;
  std::int64_t receivedTime = 0;

private:
  bool isNetworked();
  void send();
  void sendReduced(std::int64_t now);
  void followStep(float dt);
  // Whether the receiving side has gone without a state for HOLD_AFTER_MS.
  bool isStale() const;
  void holdStep();
  int currentPing() const;
  void readBody(State& out) const;

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelHavokRigidBody* m_rigidBody = nullptr;
  hkpRigidBody* m_body = nullptr;
  RefusalLog m_refusals;
  // The last received state as it came (where the body was last seen), and
  // whether one came.
  State m_lastSeen;
  bool m_seen = false;
  // The reduced rate's last state sent (as quantised) and whether one was.
  State m_lastSent;
  bool m_sentAny = false;
};
