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
class VantelNetworkPhysics : public IVObjectComponent,
                             public VantelBaseComponent,
                             public IVisCallbackHandler_cl,
                             public VantelOnDieInterface {
  VTYPE_DECLARE(VantelNetworkPhysics)
public:
  enum Mode : int { Sending = 0, Receiving = 1 };
  enum InterpolationMode : int { Extrapolated = 0, Interpolated = 1 };

  // The 13 values of a physics state (52 bytes on the wire).
  struct State {
    hkVector4 position;
    hkQuaternion rotation;
    hkVector4 linearVelocity;
    hkVector4 angularVelocity;
  };
  static void writeState(RakNet::BitStream& stream, const State& state);
  static bool readState(RakNet::BitStream& stream, State& state);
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

  // The creator's set-up: the mode, and active.
  void configure(Mode mode);
  // One physics step of dt seconds.
  void step(float dt);
  // The receiving side's pull for one step (public for tests).
  void receiveStep(float dt);

  // Editor variable.
  int mInterpolationMode = Extrapolated;

  int mode = Sending;
  bool active = false;
  bool stateReceived = false;
  std::uint64_t targetGUID = 0;
  std::int64_t lastSendTime = 0;
  bool seenAsServer = false;
  bool seenAsClient = false;
  float smoothingFactor = 2.0f;
  float rotationBlend = 0.75f;
  State state;

private:
  bool isNetworked();
  void send();
  int currentPing() const;

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelHavokRigidBody* m_rigidBody = nullptr;
  hkpRigidBody* m_body = nullptr;
  RefusalLog m_refusals;
};
