/*
 * Test doubles for the replication tests. ReplicaTestEntity records every message it receives and
 * names the synchronisation groups the manager serialises for it. ValueGroup sends the entity's
 * value only when it differs from the value last sent, tracked through per-instance data that the
 * engine creates and deletes. ScriptedGroup lets a test choose whether there is something to send
 * and counts each call. RawPeer is a bare loopback peer that logs raw packets. waitUntil, runFrame
 * and appendBE drive frames and build wire bytes.
 */
#include "ReplicationTestSupport.h"

#include <algorithm>
#include <thread>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/net/VMessageSettings.h"
#include "engine/world/VisGame_cl.h"
#include "net/MessageIdentifiers.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
// Module that owns the ReplicaTestEntity type.
VModule g_replicationTestModule(0x0100, "ReplicationTests", "", "replication tests", nullptr);
// One shared group instance, used by every entity whose own group list is empty.
repltest::ValueGroup g_valueGroup;

// Per-instance state of ValueGroup: whether the value was ever written and what was written last.
struct ValueState {
  bool sent = false;
  std::int32_t last = 0;
};
} // namespace

VTYPE_IMPLEMENT(ReplicaTestEntity, VisBaseEntity_cl, &g_replicationTestModule)

void ReplicaTestEntity::MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB) {
  repltest::Received r;
  r.id = iID;
  r.paramA = iParamA;
  r.paramB = iParamB;
  // For data blocks, iParamA carries a pointer to a DataBlockInfo. The bytes are copied because
  // that info is described as valid only during the call. r.data keeps the raw pointer, so a test
  // can check that local delivery passed the caller's own buffer.
  if (iID == VRAKNET_MSG_DATABLOCK) {
    const auto* info = reinterpret_cast<const DataBlockInfo*>(iParamA);
    r.sender = info->m_iSenderGUID;
    r.blockID = info->m_iBlockID;
    r.size = info->m_iSize;
    r.data = info->m_pData;
    const auto* bytes = static_cast<const unsigned char*>(info->m_pData);
    r.bytes.assign(bytes, bytes + info->m_iSize);
  }
  received.push_back(std::move(r));
  VisBaseEntity_cl::MessageFunction(iID, iParamA, iParamB);
}

int ReplicaTestEntity::GetSynchronizationGroupList(const VNetworkViewContext&,
                                                   VNetworkSynchronizationGroupInstanceInfo_t* destList,
                                                   int maxCount) {
  // With no groups set, the entity reports the value group alone.
  if (groups.empty()) {
    destList[0].m_pGroup = &g_valueGroup;
    return 1;
  }
  // Clamped to the caller's capacity: three groups with maxCount 2 fill two entries, and the third
  // is left out.
  const int count = std::min(maxCount, static_cast<int>(groups.size()));
  for (int i = 0; i < count; ++i)
    destList[i].m_pGroup = groups[static_cast<std::size_t>(i)];
  return count;
}

namespace repltest {

void* ValueGroup::CreatePerInstanceData() {
  return new ValueState();
}
void ValueGroup::DeletePerInstanceData(void* data) {
  delete static_cast<ValueState*>(data);
}

// The per-instance state arrives in m_pCustomData, allocated by CreatePerInstanceData.
bool ValueGroup::QuerySynchronize(const VNetworkViewContext&,
                                  VNetworkSynchronizationGroupInstanceInfo_t& info,
                                  VMessageSettings& settings) {
  auto* state = static_cast<ValueState*>(info.m_pCustomData);
  auto* entity = static_cast<ReplicaTestEntity*>(info.m_pInstance);
  settings.SetPriority(VMessageSettings::PRIORITY_HIGH);
  settings.SetReliability(VMessageSettings::RELIABLE_ORDERED);
  // True on the first query, then only after a change. For example, after 5 was sent, a value of
  // 42 answers true; once Synchronize writes 42, the answer is false again.
  return !state->sent || state->last != entity->value;
}

void ValueGroup::Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t& info,
                             VArchive& ar) {
  auto* entity = static_cast<ReplicaTestEntity*>(info.m_pInstance);
  // When saving, the group records exactly what it wrote, so QuerySynchronize can compare against
  // it next time.
  if (ar.IsSaving()) {
    ar << entity->value;
    auto* state = static_cast<ValueState*>(info.m_pCustomData);
    state->sent = true;
    state->last = entity->value;
    return;
  }
  std::int32_t value = 0;
  ar >> value;
  // A failed read leaves the entity's previous value in place.
  if (!ar.hasError())
    entity->value = value;
}

bool ScriptedGroup::QuerySynchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                                     VMessageSettings& settings) {
  // Every query is counted, whether or not the group has something to send.
  ++queries;
  // The test's settings are applied only when the group reports a change.
  if (changed) {
    settings.SetPriority(priority);
    settings.SetReliability(reliability);
    settings.SetOrderingChannel(channel);
  }
  return changed;
}

void ScriptedGroup::Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                                VArchive& ar) {
  // Writes its single tag byte. On reading, it logs the byte it got, so a test can see which
  // groups arrived and in what order.
  if (ar.IsSaving()) {
    ++writes;
    ar << tag;
    return;
  }
  ++reads;
  std::uint8_t read = 0;
  ar >> read;
  readTags.push_back(read);
}

RawPeer::RawPeer(std::function<RakNet::Time()> clock) : peer_(RakNet::RakPeerInterface::GetInstance()) {
  if (clock)
    peer_->setClock(std::move(clock));
  peer_->setTimeoutTime(5000);
  peer_->setPingInterval(20);
  peer_->SetMaximumIncomingConnections(4);
  RakNet::SocketDescriptor socket(0, "127.0.0.1");
  peer_->Startup(4, &socket, 1);
}

RawPeer::~RawPeer() {
  RakNet::RakPeerInterface::DestroyInstance(peer_);
}

// Each packet's bytes are copied before the packet is handed back to the peer for deallocation.
void RawPeer::pump() {
  while (RakNet::Packet* packet = peer_->Receive()) {
    log.emplace_back(packet->data, packet->data + packet->length);
    peer_->DeallocatePacket(packet);
  }
}

namespace {
int idOf(const std::vector<unsigned char>& bytes) {
  if (bytes.empty())
    return -1;
  // A time-stamped packet holds one id byte and 8 time bytes before the real id, which is
  // therefore at index 9. A packet too short to reach index 9 gives -1, as an empty one does.
  if (bytes[0] == RakNet::ID_TIMESTAMP)
    return bytes.size() > 9 ? bytes[9] : -1;
  return bytes[0];
}
} // namespace

std::size_t RawPeer::count(unsigned char id) const {
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [id](const auto& bytes) { return idOf(bytes) == id; }));
}

std::vector<std::vector<unsigned char>> RawPeer::withId(unsigned char id) const {
  std::vector<std::vector<unsigned char>> result;
  for (const auto& bytes : log) {
    if (idOf(bytes) == id)
      result.push_back(bytes);
  }
  return result;
}

void RawPeer::send(const std::vector<unsigned char>& bytes, char channel, PacketReliability reliability) {
  // An empty AddressOrGUID with broadcast set sends to all connected systems, at high priority.
  peer_->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), HIGH_PRIORITY,
              reliability, channel, RakNet::AddressOrGUID(), true);
}

bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& step,
               std::chrono::milliseconds limit) {
  // Each round steps first and checks afterwards. With the default 15 s limit, there are at most
  // 15001 steps, with a 1 ms sleep between them.
  for (long long round = 0;; ++round) {
    step();
    if (condition())
      return true;
    if (round >= limit.count())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Packets are processed before the game's message queue, so a message queued by an incoming packet
// is delivered within the same frame.
void runFrame() {
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  VRakNetManager::GlobalManager().ProcessPackages();
  Vision::Game.ProcessMessageQueue();
}

void appendBE(std::vector<unsigned char>& bytes, std::uint64_t value, int size) {
  // Most significant byte first: the value 401 with a size of 4 appends 0, 0, 0x01, 0x91.
  for (int i = size - 1; i >= 0; --i)
    bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

} // namespace repltest
