/*
 * Carries one entity's player input between machines as state blocks. On every VantelCallback3
 * frame, a component configured as Sending samples the local input property and sends a full or a
 * reduced record to targetGUID, no more often than the replication update interval. The receiving
 * side decodes records in MessageFunction into the same input property, and update turns its fire
 * buttons into trigger and release shot calls. Nothing runs until configure sets active and the
 * replication manager has been a server or a client.
 */
#include "multiplayer/VantelNetworkInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/StateBlock.h"
#include "net/BitStream.h"
#include "players/VantelInputProperty.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelNetworkInput, IVObjectComponent, &gTorvalenModule)

void VantelNetworkInput::VantelNetworkInput_BuildVarList(VisVariableList_cl*) {
  // Only the variables of the engine's component base.
}
V_REGISTER_VARIABLES(VantelNetworkInput)

namespace {
constexpr std::uint8_t kArchiveVersion = 2;
} // namespace

// Field order is the wire format: readRecord must read the same fields in the same order.
void VantelNetworkInput::writeRecord(RakNet::BitStream& stream, const Record& record) {
  stream.Write(record.sequence);
  stream.Write(record.boost);
  stream.Write(record.primaryFire);
  stream.Write(record.secondaryFire);
  stream.Write(record.flag);
  stream.Write(record.steering);
  stream.Write(record.throttle);
  stream.Write(record.time);
  stream.Write(record.reserved);
}

bool VantelNetworkInput::readRecord(RakNet::BitStream& stream, Record& record) {
  // Reads into a copy, so that a short record leaves the caller's record untouched.
  Record r;
  if (!stream.Read(r.sequence) || !stream.Read(r.boost) || !stream.Read(r.primaryFire) ||
      !stream.Read(r.secondaryFire) || !stream.Read(r.flag) || !stream.Read(r.steering) ||
      !stream.Read(r.throttle) || !stream.Read(r.time) || !stream.Read(r.reserved))
    return false;
  record = r;
  return true;
}

namespace {
std::int8_t toSignedByte(float value) {
  // NaN and infinities travel as 0, and other values scale to -127..127. For example, 0.5 gives
  // round(63.5) = 64, and -1.2 gives -152.4, clamped to -127, so decoding by 127 stays within
  // -1..1.
  if (!std::isfinite(value))
    return 0;
  return static_cast<std::int8_t>(std::clamp(std::round(value * 127.0f), -127.0f, 127.0f));
}
} // namespace

void VantelNetworkInput::writeReducedRecord(RakNet::BitStream& stream, const Record& record) {
  // Three bytes: bits 0 to 3 of the first hold boost, primary fire, secondary fire and flag, and
  // steering and throttle follow as signed bytes.
  const std::uint8_t buttons = static_cast<std::uint8_t>((record.boost ? 1 : 0) | (record.primaryFire ? 2 : 0) |
                                                         (record.secondaryFire ? 4 : 0) | (record.flag ? 8 : 0));
  stream.Write(buttons);
  stream.Write(toSignedByte(record.steering));
  stream.Write(toSignedByte(record.throttle));
}

bool VantelNetworkInput::readReducedRecord(RakNet::BitStream& stream, Record& record) {
  std::uint8_t buttons = 0;
  std::int8_t steering = 0, throttle = 0;
  if (!stream.Read(buttons) || !stream.Read(steering) || !stream.Read(throttle))
    return false;
  // Sequence, time and reserved keep a default Record's values; 64 decodes to 64 / 127, about
  // 0.504, not the 0.5 that was sent.
  Record r;
  r.boost = (buttons & 1) != 0;
  r.primaryFire = (buttons & 2) != 0;
  r.secondaryFire = (buttons & 4) != 0;
  r.flag = (buttons & 8) != 0;
  r.steering = steering / 127.0f;
  r.throttle = throttle / 127.0f;
  record = r;
  return true;
}

VantelNetworkInput::~VantelNetworkInput() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelNetworkInput::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "eines", "VantelNetworkInput", "");
}

BOOL VantelNetworkInput::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelNetworkInput::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelNetworkInput::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
  // A restart forgets the target and the send timing; the target is learned again by isNetworked
  // or from the first block received.
  targetGUID = 0;
  lastSendTime = 0;
  seenAsServer = false;
  seenAsClient = false;
  m_sentAny = false;
  m_lastAnalogTime = 0;
}

void VantelNetworkInput::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelNetworkInput::attachToCompound(VantelCompoundInterface* compound) {
  m_triggerShot =
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(compound);
  m_input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
}

void VantelNetworkInput::detachFromCompound(VantelCompoundInterface*) {
  m_triggerShot = nullptr;
  m_input = nullptr;
}

void VantelNetworkInput::configure(Mode newMode, Rate newRate) {
  mode = newMode;
  rate = newRate;
  active = true;
}

bool VantelNetworkInput::isNetworked() {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  // Both flags latch: once the manager has been a server or a client, the component stays
  // networked. A client's target is the server, taken the first time it is seen.
  if (!seenAsServer && net.GetNetType() == VNT_Server)
    seenAsServer = true;
  if (!seenAsClient && net.GetNetType() == VNT_Client) {
    seenAsClient = true;
    targetGUID = net.m_iServerGUID;
  }
  return seenAsServer || seenAsClient;
}

void VantelNetworkInput::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update();
}

void VantelNetworkInput::update() {
  if (!isNetworked() || !active)
    return;
  if (mode == Sending) {
    send();
    return;
  }
  if (!m_input)
    return;
  const bool primary = m_input->primaryFire != 0;
  const bool secondary = m_input->secondaryFire != 0;
  if (m_triggerShot) {
    // The trigger call repeats each frame while the button is held; the release comes once, on the
    // frame the button is let go.
    if (primary)
      m_triggerShot->callTriggerShot(0);
    else if (previousPrimaryFire)
      m_triggerShot->callReleaseShot(0);
    if (secondary)
      m_triggerShot->callTriggerShot(1);
    else if (previousSecondaryFire)
      m_triggerShot->callReleaseShot(1);
  }
  // Kept even without a trigger-shot caller, so that one attached later sees no stale edge.
  previousPrimaryFire = primary;
  previousSecondaryFire = secondary;
}

VantelNetworkInput::Record VantelNetworkInput::sample() const {
  Record record;
  if (m_input) {
    record.boost = m_input->boostWanted != 0;
    record.primaryFire = m_input->primaryFire != 0;
    record.secondaryFire = m_input->secondaryFire != 0;
    record.flag = m_input->shareRequest != 0;
    record.steering = m_input->steering;
    record.throttle = m_input->throttle;
  }
  return record;
}

void VantelNetworkInput::send() {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  const std::int64_t now = VRakNetManager::sendClockMS();
  // A clock before the last send means it was set back since (a new run of
  // the frame clock): send now rather than wait out the jump.
  if (now >= lastSendTime && now - lastSendTime < static_cast<std::int64_t>(net.m_Context.m_iUpdateIntervalMS))
    return;
  // Both rates pass the interval gate above first; the reduced path then decides on its own
  // whether the record is worth sending.
  if (rate == Reduced) {
    sendReduced(now);
    return;
  }
  lastSendTime = now;
  Record record = sample();
  // The full record also carries the timer's frame time difference; the reduced record has no room
  // for it.
  if (IVTimer* timer = Vision::GetTimer())
    record.time = timer->GetTimeDifference();
  RakNet::BitStream stream(21);
  writeRecord(stream, record);
  sendStateBlock(m_ownerEntity, NetworkDataBlock::InputState, stream, targetGUID);
}

void VantelNetworkInput::sendReduced(std::int64_t now) {
  // The record as it travels, to compare with the last one sent.
  Record record;
  {
    // Packs and unpacks the sample so that comparisons use the values as they arrive: a steering
    // change smaller than one step of 1/127 counts as no change.
    RakNet::BitStream packed(3);
    writeReducedRecord(packed, sample());
    readReducedRecord(packed, record);
  }
  const bool buttons = record.boost != m_lastSent.boost || record.primaryFire != m_lastSent.primaryFire ||
                       record.secondaryFire != m_lastSent.secondaryFire || record.flag != m_lastSent.flag;
  const bool analog = record.steering != m_lastSent.steering || record.throttle != m_lastSent.throttle;
  const bool clockBack = now < lastSendTime || now < m_lastAnalogTime;
  // A button change goes out at once, and an analog change waits ANALOG_INTERVAL_MS after the last
  // send. An unchanged record is repeated every REFRESH_INTERVAL_MS. The first send and a clock
  // set back always send.
  const bool due = !m_sentAny || clockBack || buttons || now - lastSendTime >= REFRESH_INTERVAL_MS ||
                   (analog && now - m_lastAnalogTime >= ANALOG_INTERVAL_MS);
  if (!due)
    return;
  lastSendTime = now;
  m_lastAnalogTime = now;
  m_lastSent = record;
  m_sentAny = true;
  RakNet::BitStream stream(3);
  writeReducedRecord(stream, record);
  sendStateBlock(m_ownerEntity, NetworkDataBlock::InputStateReduced, stream, targetGUID);
}

void VantelNetworkInput::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  if (id != VRAKNET_MSG_DATABLOCK || paramA == 0 || !isNetworked())
    return;
  const auto* info = reinterpret_cast<const DataBlockInfo*>(paramA);
  // When no target has been learned yet (as on a server), the first block's sender becomes the
  // target.
  if (targetGUID == 0)
    targetGUID = info->m_iSenderGUID;
  const bool reduced = info->m_iBlockID == NetworkDataBlock::InputStateReduced;
  if (info->m_iBlockID != NetworkDataBlock::InputState && !reduced)
    return;
  // Reads the block's bytes in place without copying; a null payload reads as zero bytes, so the
  // record is reported as too short.
  RakNet::BitStream in(static_cast<unsigned char*>(info->m_pData), info->m_pData ? info->m_iSize : 0, false);
  Record record;
  if (!(reduced ? readReducedRecord(in, record) : readRecord(in, record))) {
    Vision::Error.Warning("VantelNetworkInput: input record of %u bytes is too short; dropped",
                          info->m_iSize);
    return;
  }
  // Only a full record can hold a non-finite float; reduced records decode from bytes.
  if (!std::isfinite(record.steering) || !std::isfinite(record.throttle)) {
    m_refusals.report([&] {
      Vision::Error.Warning("VantelNetworkInput: an input record from %llu steers by no number; dropped",
                            static_cast<unsigned long long>(info->m_iSenderGUID));
    });
    return;
  }
  take(record);
}

void VantelNetworkInput::take(const Record& record) {
  if (!m_input)
    return;
  m_input->boostWanted = record.boost ? 1 : 0;
  m_input->primaryFire = record.primaryFire ? 1 : 0;
  m_input->secondaryFire = record.secondaryFire ? 1 : 0;
  m_input->shareRequest = record.flag ? 1 : 0;
  // The controls' own range: a damaged record never asks for more.
  m_input->steering = std::clamp(record.steering, -1.0f, 1.0f);
  m_input->throttle = std::clamp(record.throttle, -1.0f, 1.0f);
}
