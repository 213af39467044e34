/*
 * Networks a rigid body's motion between the two machines, once per physics step through the
 * after-Havok callback. On the sending side (the server, from onStart or configure) send reads the
 * body and ships either a full record at the manager's update interval or a quantised reduced
 * record less often, skipping repeats of a body at rest. On the receiving side MessageFunction
 * checks each incoming record and stores it in `state`, `m_lastSeen` and `receivedTime`, setting
 * `stateReceived` and `following` (which record kind came). The next step then pulls the body
 * towards it: receiveStep for full records, followStep for reduced ones, or holdStep once records
 * stop. onStart must run first: it registers the callback and finds the body.
 */
#include "multiplayer/VantelNetworkPhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/math/hkvEulerUtil.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "multiplayer/DeathHeightStop.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/StateBlock.h"
#include "net/BitStream.h"
#include "net/RakPeerInterface.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

// Registers the component type with the plugin's module so archives and the editor can create it
// by type.
VTYPE_IMPLEMENT(VantelNetworkPhysics, IVObjectComponent, &gTorvalenModule)

void VantelNetworkPhysics::VantelNetworkPhysics_BuildVarList(VisVariableList_cl* vars) {
  // The only editor-exposed setting; receiveStep and followStep read it, and Serialize stores it.
  vars->AddEnum("mInterpolationMode", &VantelNetworkPhysics::mInterpolationMode, "Extrapolated/Interpolated",
                "Extrapolated", "Wie soll der Physikkörper interpoliert werden?");
}
V_REGISTER_VARIABLES(VantelNetworkPhysics)

namespace {
// Written first by Serialize; loading reads the interpolation mode only from archives above
// version 2.
constexpr std::uint8_t kArchiveVersion = 3;
// The angular velocity's angles are scaled by this factor before the
// rotation is predicted.
constexpr float kAngleFactor = 0.017453292f;

// Three floats, x, y and z; the w component is not sent.
void writeVector(RakNet::BitStream& s, const hkVector4& v) {
  s.Write(v.x);
  s.Write(v.y);
  s.Write(v.z);
}
// Short-circuits, so the first failed read stops the rest and returns false.
bool readVector(RakNet::BitStream& s, hkVector4& v) {
  return s.Read(v.x) && s.Read(v.y) && s.Read(v.z);
}

// d ⊗ q.
hkQuaternion multiply(const hkvQuat& d, const hkQuaternion& q) {
  hkQuaternion r;
  r.x = d.w * q.x + q.w * d.x + (d.y * q.z - d.z * q.y);
  r.y = d.w * q.y + q.w * d.y + (d.z * q.x - d.x * q.z);
  r.z = d.w * q.z + q.w * d.z + (d.x * q.y - d.y * q.x);
  r.w = d.w * q.w - (d.x * q.x + d.y * q.y + d.z * q.z);
  return r;
}
} // namespace

// A full record is 13 floats: position, rotation (x, y, z, w), linear and angular velocity, in the
// order readState expects.
void VantelNetworkPhysics::writeState(RakNet::BitStream& stream, const State& s) {
  writeVector(stream, s.position);
  stream.Write(s.rotation.x);
  stream.Write(s.rotation.y);
  stream.Write(s.rotation.z);
  stream.Write(s.rotation.w);
  writeVector(stream, s.linearVelocity);
  writeVector(stream, s.angularVelocity);
}

// Reads into a local so that `out` stays untouched when the stream is too short.
bool VantelNetworkPhysics::readState(RakNet::BitStream& stream, State& out) {
  State s;
  if (!readVector(stream, s.position) || !stream.Read(s.rotation.x) || !stream.Read(s.rotation.y) ||
      !stream.Read(s.rotation.z) || !stream.Read(s.rotation.w) || !readVector(stream, s.linearVelocity) ||
      !readVector(stream, s.angularVelocity))
    return false;
  out = s;
  return true;
}

namespace {
// The reduced record's steps.
constexpr float kRotationStep = 1.0f / 32767.0f;
// Reduced linear velocity covers ±327.67 per axis in steps of 0.01.
constexpr float kLinearStep = 0.01f;
// Reduced angular velocity covers ±32.767 per axis in steps of 0.001.
constexpr float kAngularStep = 0.001f;

// Rounds to the nearest whole step and clamps to ±32767: 0.5 with step 0.01 gives 50, 400 gives
// 40000 and is clamped to 32767, and NaN or infinity gives 0.
std::int16_t toSteps(float value, float step) {
  if (!std::isfinite(value))
    return 0;
  const float steps = std::round(value / step);
  return static_cast<std::int16_t>(std::clamp(steps, -32767.0f, 32767.0f));
}

void writeSteps(RakNet::BitStream& s, const hkVector4& v, float step) {
  s.Write(toSteps(v.x, step));
  s.Write(toSteps(v.y, step));
  s.Write(toSteps(v.z, step));
}

// Inverse of writeSteps: each int16 times its step; reads nothing into `v` when one of the three
// reads fails.
bool readSteps(RakNet::BitStream& s, hkVector4& v, float step) {
  std::int16_t x = 0, y = 0, z = 0;
  if (!s.Read(x) || !s.Read(y) || !s.Read(z))
    return false;
  v = hkVector4(x * step, y * step, z * step);
  return true;
}
} // namespace

// The position stays full floats; rotation and velocities become int16 steps, so the record is 12
// + 20 = 32 bytes, matching the BitStream sizes used for it.
void VantelNetworkPhysics::writeReducedState(RakNet::BitStream& stream, const State& s) {
  writeVector(stream, s.position);
  stream.Write(toSteps(s.rotation.x, kRotationStep));
  stream.Write(toSteps(s.rotation.y, kRotationStep));
  stream.Write(toSteps(s.rotation.z, kRotationStep));
  stream.Write(toSteps(s.rotation.w, kRotationStep));
  writeSteps(stream, s.linearVelocity, kLinearStep);
  writeSteps(stream, s.angularVelocity, kAngularStep);
}

// Rotation components come back as multiples of 1/32767, so the quaternion is only close to unit
// length; isPlausible's tolerance accepts that and renormalises.
bool VantelNetworkPhysics::readReducedState(RakNet::BitStream& stream, State& out) {
  State s;
  std::int16_t q[4] = {};
  if (!readVector(stream, s.position) || !stream.Read(q[0]) || !stream.Read(q[1]) || !stream.Read(q[2]) ||
      !stream.Read(q[3]) || !readSteps(stream, s.linearVelocity, kLinearStep) ||
      !readSteps(stream, s.angularVelocity, kAngularStep))
    return false;
  s.rotation.x = q[0] * kRotationStep;
  s.rotation.y = q[1] * kRotationStep;
  s.rotation.z = q[2] * kRotationStep;
  s.rotation.w = q[3] * kRotationStep;
  out = s;
  return true;
}

// Round trip through the reduced format, so the sender holds exactly the values the receiver will
// decode (sendReduced compares rest and distance on these).
VantelNetworkPhysics::State VantelNetworkPhysics::quantised(const State& state) {
  RakNet::BitStream stream(32);
  writeReducedState(stream, state);
  State out;
  readReducedState(stream, out);
  return out;
}

namespace {
// What a state from the other machine may hold: every value a number, a
// body inside the world and moving as a body can, a rotation of about unit
// length (a damaged record is none of these).
constexpr float kMaxCoordinate = 1.0e6f;
constexpr float kMaxSpeed = 1.0e4f;
constexpr float kMaxRotationError = 0.05f;

// Both finite and within ±limit on every axis; NaN fails the isfinite test before any comparison.
bool sane(const hkVector4& v, float limit) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
         std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

float distance(const hkVector4& a, const hkVector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

// Refuses records with non-finite or out-of-range values, then renormalises the rotation in place:
// a length of 1.03 passes and is divided out, a length of 1.06 is refused.
bool VantelNetworkPhysics::isPlausible(State& s) {
  if (!sane(s.position, kMaxCoordinate) || !sane(s.linearVelocity, kMaxSpeed) ||
      !sane(s.angularVelocity, kMaxSpeed))
    return false;
  const hkQuaternion& q = s.rotation;
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
    return false;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (std::fabs(length - 1.0f) > kMaxRotationError)
    return false;
  s.rotation.x /= length;
  s.rotation.y /= length;
  s.rotation.z /= length;
  s.rotation.w /= length;
  return true;
}

// The ping is clamped to 16..120 ms: a missing peer (ping -1) predicts 0.016 s, a ping of 300 ms
// predicts 0.12 s.
float VantelNetworkPhysics::predictionSeconds(int pingMS) {
  return static_cast<float>(std::clamp(pingMS, 16, 120)) * 0.001f;
}

// Moves the position linearly by velocity times t and turns the rotation by the angular velocity's
// angles over t; the angles go to the Euler conversion in z, y, x order.
VantelNetworkPhysics::State VantelNetworkPhysics::extrapolate(const State& received, float t) {
  State s = received;
  s.position.x += received.linearVelocity.x * t;
  s.position.y += received.linearVelocity.y * t;
  s.position.z += received.linearVelocity.z * t;
  const hkvQuat delta = hkvEulerUtil::ConvertEulerToQuaternion_Rad(
      received.angularVelocity.z * t * kAngleFactor, received.angularVelocity.y * t * kAngleFactor,
      received.angularVelocity.x * t * kAngleFactor);
  s.rotation = multiply(delta, received.rotation);
  return s;
}

VantelNetworkPhysics::~VantelNetworkPhysics() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

// Saving always writes the current version; loading an older archive (version 2 or below) keeps
// the mode the component already has.
void VantelNetworkPhysics::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mInterpolationMode);
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  if (version > 2) {
    std::int32_t value = 0;
    ar >> value;
    if (ar.hasError())
      return;
    // Any stored value other than the two modes falls back to Extrapolated with a warning rather
    // than failing the load.
    if (value != Extrapolated && value != Interpolated) {
      Vision::Error.Warning("VantelNetworkPhysics: interpolation mode %d is unknown; Extrapolated is used",
                            value);
      value = Extrapolated;
    }
    mInterpolationMode = value;
  }
}

BOOL VantelNetworkPhysics::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

// The owner entity is tracked before the base class takes the new owner, so `m_ownerEntity`
// follows every reattach.
void VantelNetworkPhysics::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

// Listens to the compound's die events; onDie then removes this component.
void VantelNetworkPhysics::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelNetworkPhysics::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelNetworkPhysics::onDie(int, int) {
  // A dead entity's physics is no longer networked.
  if (m_ownerEntity)
    m_ownerEntity->RemoveComponent(this);
}

// Registers for the after-Havok callback even without a body; the reset fields below make a
// restarted component begin fresh.
void VantelNetworkPhysics::onStart() {
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
  m_rigidBody =
      m_ownerEntity ? m_ownerEntity->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  if (!m_rigidBody)
    return;
  m_body = m_rigidBody->GetHkRigidBody();
  targetGUID = 0;
  seenAsServer = false;
  seenAsClient = false;
  following = false;
  m_sentAny = false;
  smoothingFactor = 2.0f;
  rotationBlend = 0.75f;
  // A machine that is neither server nor client keeps its previous mode.
  const VNetType_e type = VRakNetManager::GlobalManager().GetNetType();
  if (type == VNT_Server)
    mode = Sending;
  else if (type == VNT_Client)
    mode = Receiving;
}

void VantelNetworkPhysics::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

// Sets the role and rate directly and marks the component active, independent of the net type seen
// in onStart.
void VantelNetworkPhysics::configure(Mode newMode, Rate newRate) {
  mode = newMode;
  rate = newRate;
  active = true;
}

// The first call under each net type stamps `lastSendTime`, so the first send waits one interval;
// a client also takes the server's GUID as its target. Once seen, a role stays true even if the
// net type later changes.
bool VantelNetworkPhysics::isNetworked() {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  if (!seenAsServer && net.GetNetType() == VNT_Server) {
    seenAsServer = true;
    lastSendTime = VRakNetManager::sendClockMS();
  }
  if (!seenAsClient && net.GetNetType() == VNT_Client) {
    seenAsClient = true;
    targetGUID = net.m_iServerGUID;
    lastSendTime = VRakNetManager::sendClockMS();
  }
  if (seenAsServer || seenAsClient) {
    active = true;
    return true;
  }
  return false;
}

// Reacts only to the after-Havok callback; dt is the Havok manager's last step duration, or 1/60 s
// without a manager.
void VantelNetworkPhysics::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelAfterHavokUpdateCallback)
    return;
  const float dt =
      HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration : 1.0f / 60.0f;
  step(dt);
}

// Entities being removed are skipped so their body is neither read nor written.
void VantelNetworkPhysics::step(float dt) {
  if (!isNetworked() || !active)
    return;
  if (m_ownerEntity && m_ownerEntity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  if (mode == Sending)
    send();
  else if (isStale())
    holdStep();
  else if (following)
    followStep(dt);
  else
    receiveStep(dt);
}

// Records have stopped: one was seen, none arrived since the last step, and the last one is older
// than HOLD_AFTER_MS.
bool VantelNetworkPhysics::isStale() const {
  return m_seen && !stateReceived && VRakNetManager::sendClockMS() - receivedTime > HOLD_AFTER_MS;
}

// Keeps the body at the last accepted record instead of letting it drift with the physics.
void VantelNetworkPhysics::holdStep() {
  if (m_body)
    holdBodyStill(m_body, m_lastSeen.position, m_lastSeen.rotation);
}

void VantelNetworkPhysics::readBody(State& out) const {
  out.position = m_body->getPosition();
  out.rotation = m_body->getRotation();
  out.linearVelocity = m_body->getLinearVelocity();
  out.angularVelocity = m_body->getAngularVelocity();
}

// The full rate: with an interval of 50 ms and the last send at 1000, a step at 1030 returns and
// one at 1050 sends.
void VantelNetworkPhysics::send() {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  const std::int64_t now = VRakNetManager::sendClockMS();
  if (rate == Reduced) {
    sendReduced(now);
    return;
  }
  // A clock before the last send means it was set back since (a new run of
  // the frame clock): send now rather than wait out the jump.
  if (now >= lastSendTime && now - lastSendTime < static_cast<std::int64_t>(net.m_Context.m_iUpdateIntervalMS))
    return;
  // The time is stamped before the body check, so a missing body does not make every later step
  // retry at once.
  lastSendTime = now;
  if (!m_body)
    return;
  readBody(state);
  RakNet::BitStream stream(64);
  writeState(stream, state);
  sendStateBlock(m_ownerEntity, NetworkDataBlock::PhysicsState, stream, targetGUID);
}

namespace {
// Below these a reduced state shows a body at rest.
bool resting(const VantelNetworkPhysics::State& s) {
  // Exact zero works because quantised velocities are whole steps: a linear speed under 0.005
  // rounds to 0.
  auto still = [](const hkVector4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
  return still(s.linearVelocity) && still(s.angularVelocity);
}
constexpr float kRestMoved = 0.01f;
} // namespace

// Like send but at REDUCED_INTERVAL_MS, with the same rule that a clock set back sends at once.
void VantelNetworkPhysics::sendReduced(std::int64_t now) {
  const std::int64_t since = now - lastSendTime;
  if (now >= lastSendTime && since < REDUCED_INTERVAL_MS)
    return;
  if (!m_body)
    return;
  State current;
  readBody(current);
  current = quantised(current);
  // A body that rests where it rested when last sent is told again only
  // now and then (a lost record must not leave it moving on the other side).
  if (m_sentAny && now >= lastSendTime && since < REST_INTERVAL_MS && resting(current) && resting(m_lastSent) &&
      distance(current.position, m_lastSent.position) < kRestMoved)
    return;
  // Only sent records update `m_lastSent`, so the rest test always compares with what the receiver
  // last got.
  lastSendTime = now;
  state = current;
  m_lastSent = current;
  m_sentAny = true;
  RakNet::BitStream stream(32);
  writeReducedState(stream, current);
  sendStateBlock(m_ownerEntity, NetworkDataBlock::PhysicsStateReduced, stream, targetGUID);
}

// Only datablocks of the two physics kinds are taken, and only once this machine is networked and
// active.
void VantelNetworkPhysics::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  if (id != VRAKNET_MSG_DATABLOCK || paramA == 0 || !isNetworked() || !active)
    return;
  const auto* info = reinterpret_cast<const DataBlockInfo*>(paramA);
  // A receiver without a target adopts the first sender.
  if (targetGUID == 0)
    targetGUID = info->m_iSenderGUID;
  const bool reduced = info->m_iBlockID == NetworkDataBlock::PhysicsStateReduced;
  if (info->m_iBlockID != NetworkDataBlock::PhysicsState && !reduced)
    return;
  // Reads the block's bytes in place without copying; a null data pointer gives a zero-length
  // stream, so the read fails and the block is dropped.
  RakNet::BitStream in(static_cast<unsigned char*>(info->m_pData), info->m_pData ? info->m_iSize : 0, false);
  State received;
  if (!(reduced ? readReducedState(in, received) : readState(in, received))) {
    Vision::Error.Warning("VantelNetworkPhysics: physics state of %u bytes is too short; dropped",
                          info->m_iSize);
    return;
  }
  if (!isPlausible(received)) {
    // Refusals go through `m_refusals`, which decides whether this warning is printed.
    m_refusals.report([&] {
      Vision::Error.Warning("VantelNetworkPhysics: a physics state from %llu holds values no body has; dropped",
                            static_cast<unsigned long long>(info->m_iSenderGUID));
    });
    return;
  }
  // A reduced record switches the receiver to followStep, a full one back to receiveStep.
  state = received;
  m_lastSeen = received;
  m_seen = true;
  stateReceived = true;
  following = reduced;
  receivedTime = VRakNetManager::sendClockMS();
}

// A client measures against the server's GUID; otherwise the system at connection index 0. Without
// a peer it returns -1, which predictionSeconds clamps.
int VantelNetworkPhysics::currentPing() const {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  RakNet::RakPeerInterface* peer = net.m_pRakPeer;
  if (!peer)
    return -1;
  if (net.GetNetType() == VNT_Client)
    return peer->GetAveragePing(RakNet::AddressOrGUID(RakNet::RakNetGUID(net.m_iServerGUID)));
  return peer->GetAveragePing(RakNet::AddressOrGUID(peer->GetSystemAddressFromIndex(0)));
}

// Runs once per full record, since it clears `stateReceived` at its end; steps between records
// leave the body to the physics.
void VantelNetworkPhysics::receiveStep(float dt) {
  if (!m_body || !stateReceived)
    return;
  const hkVector4 bodyPosition = m_body->getPosition();
  const hkQuaternion bodyRotation = m_body->getRotation();
  hkVector4 target = state.position;
  hkQuaternion newRotation;
  // Interpolated blends only the rotation towards the record; Extrapolated moves the target ahead
  // by the ping first and keeps the predicted rotation in `state`.
  if (mInterpolationMode == Interpolated) {
    hkvQuat blended;
    blended.setSlerp(vHavokConversionUtils::HkQuatToVisQuat(bodyRotation),
                     vHavokConversionUtils::HkQuatToVisQuat(state.rotation), rotationBlend);
    newRotation = vHavokConversionUtils::VisQuatToHkQuat(blended);
  } else {
    const State predicted = extrapolate(state, predictionSeconds(currentPing()));
    target = predicted.position;
    state.rotation = predicted.rotation;
    newRotation.setSlerp(bodyRotation, predicted.rotation, rotationBlend);
  }
  // The fraction of the gap closed this step: with a smoothing factor of 2 and dt 1/60 the body
  // moves about 3.3 % of the way to the target.
  const float k = smoothingFactor * dt;
  hkVector4 newPosition(bodyPosition.x + (target.x - bodyPosition.x) * k,
                        bodyPosition.y + (target.y - bodyPosition.y) * k,
                        bodyPosition.z + (target.z - bodyPosition.z) * k, bodyPosition.w);
  // A body that went astray (lost records, a collision here that did not
  // happen there, a value gone bad) is set onto the received state instead
  // of being pulled a little towards it, so that no drift lasts.
  if (!sane(bodyPosition, kMaxCoordinate) || distance(bodyPosition, target) > SNAP_DISTANCE ||
      !std::isfinite(bodyRotation.x) || !std::isfinite(bodyRotation.y) || !std::isfinite(bodyRotation.z) ||
      !std::isfinite(bodyRotation.w)) {
    newPosition = hkVector4(target.x, target.y, target.z, bodyPosition.w);
    newRotation = state.rotation;
  }
  // Havok writes are bracketed by the module's write marks when a module exists.
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  if (physics)
    physics->MarkForWrite();
  m_body->setPosition(newPosition);
  m_body->setRotation(newRotation);
  m_body->setLinearVelocity(state.linearVelocity);
  m_body->setAngularVelocity(state.angularVelocity);
  if (physics)
    physics->UnmarkForWrite();
  stateReceived = false;
}

// Runs every step while reduced records arrive, chasing a target moved forward by the record's
// age.
void VantelNetworkPhysics::followStep(float dt) {
  if (!m_body)
    return;
  const hkVector4 bodyPosition = m_body->getPosition();
  const hkQuaternion bodyRotation = m_body->getRotation();
  // Where the body is now on the sending side: the state moved forward by
  // its age (and, extrapolated, by the ping), never farther than a few
  // records' worth.
  float ahead = std::clamp(static_cast<float>(VRakNetManager::sendClockMS() - receivedTime) * 0.001f, 0.0f,
                           MAX_FOLLOW_SECONDS);
  if (mInterpolationMode == Extrapolated)
    ahead += predictionSeconds(currentPing());
  const State predicted = extrapolate(state, ahead);
  const hkVector4& target = predicted.position;
  // Clamped to 0..1 so a long step (dt 0.6 gives 1.2) lands on the target instead of passing it.
  const float k = std::clamp(smoothingFactor * dt, 0.0f, 1.0f);
  hkVector4 newPosition(bodyPosition.x + (target.x - bodyPosition.x) * k,
                        bodyPosition.y + (target.y - bodyPosition.y) * k,
                        bodyPosition.z + (target.z - bodyPosition.z) * k, bodyPosition.w);
  hkQuaternion newRotation;
  newRotation.setSlerp(bodyRotation, predicted.rotation, rotationBlend);
  // The same snap rule as receiveStep, onto the predicted position and rotation.
  if (!sane(bodyPosition, kMaxCoordinate) || distance(bodyPosition, target) > SNAP_DISTANCE ||
      !std::isfinite(bodyRotation.x) || !std::isfinite(bodyRotation.y) || !std::isfinite(bodyRotation.z) ||
      !std::isfinite(bodyRotation.w)) {
    newPosition = hkVector4(target.x, target.y, target.z, bodyPosition.w);
    newRotation = predicted.rotation;
  }
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  if (physics)
    physics->MarkForWrite();
  m_body->setPosition(newPosition);
  m_body->setRotation(newRotation);
  // The velocities once per record: in between the body moves on its own.
  if (stateReceived) {
    m_body->setLinearVelocity(state.linearVelocity);
    m_body->setAngularVelocity(state.angularVelocity);
  }
  if (physics)
    physics->UnmarkForWrite();
  // Cleared so the velocities are set only once per record.
  stateReceived = false;
}
