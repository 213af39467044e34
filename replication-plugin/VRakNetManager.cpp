/*
 * Runs the engine's networking over the peer. ProcessPackages drains the peer's receive queue each
 * frame and splits each packet into time stamp, id and payload. Each packet is offered to the
 * search taker and the listener, then goes to the handler for object messages, data blocks,
 * callback queues or server times. SendMessageA and SendDataBlockMessage go the other way: they
 * find the object's view and write its network id and arguments into a bit stream for
 * sendToTarget. The shared clock is a signed offset from the peer's time to the server's engine
 * time, set by BroadcastServerTime on the server and by handleServerTime or SyncToServerTime on a
 * client, and applied by refreshServerTime. OneTimeInit must come first; until then the paths that
 * need the peer do nothing.
 */
#include "replication-plugin/VRakNetManager.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/net/VMessageSettings.h"
#include "engine/profiling/VProfilingScope.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "net/BitStream.h"
#include "net/GetTime.h"
#include "net/MessageIdentifiers.h"
#include "net/NetworkIDManager.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetArchiveUse.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"
#include "replication-plugin/VRakNetProfiling.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The instance GlobalManager returns. As a namespace-scope object it is destroyed at exit, where
// its destructor runs OneTimeDeInit if a peer still exists.
VRakNetManager g_manager;

// Server times this process has taken, by SyncToServerTime or by
// ProcessPackages: the first synchronisation of the process needs two.
std::uint64_t g_serverTimesTaken = 0;
// Compared with g_serverTimesTaken: the first time taken leaves isSyncedToServerTime false, the
// second makes it true, and it stays true because the count only grows.
constexpr std::uint64_t kServerTimesForFirstSync = 2;

// Without message settings object messages and data blocks travel high,
// reliable ordered, on ordering channel 2.
const VMessageSettings kDefaultMessageSettings(VMessageSettings::PRIORITY_HIGH,
                                               VMessageSettings::RELIABLE_ORDERED, 2);

// A time-stamped packet must also hold its id byte after these nine bytes, so it needs at least
// ten bytes.
constexpr unsigned kTimeStampPrefix = 9; // ID_TIMESTAMP and the 64-bit time

// The most bytes of queued callbacks one message carries (4096 firings);
// more go in further messages, and a received message above it is refused.
constexpr std::size_t kMaxCallbackQueueBytes = 4096 * VCallbackSenderQueue::kEntrySize;

// Reads the eight bytes most significant first: bytes 00 00 00 00 00 00 01 02 give 258.
std::uint64_t readBigEndian64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

// A received packet split into time stamp, id and payload.
struct PacketParts {
  // Stays false for a null or empty packet and for a time-stamped one too short to hold an id; the
  // other fields then mean nothing.
  bool valid = false;
  std::uint64_t timeStamp = 0;
  unsigned char id = 0;
  unsigned char* payload = nullptr;
  std::uint32_t length = 0;
};

// Example: a 12-byte packet starting with ID_TIMESTAMP gives the time from bytes 1 to 8, the id
// from byte 9 and a two-byte payload from byte 10. Without the prefix, the id is byte 0 and the
// payload is everything after it, possibly zero bytes.
PacketParts splitPacket(unsigned char* data, unsigned int length) {
  PacketParts parts;
  if (data == nullptr || length == 0)
    return parts;
  unsigned int start = 0;
  if (data[0] == RakNet::ID_TIMESTAMP) {
    if (length < kTimeStampPrefix + 1)
      return parts;
    parts.timeStamp = readBigEndian64(data + 1);
    start = kTimeStampPrefix;
  }
  parts.valid = true;
  parts.id = data[start];
  parts.payload = data + start + 1;
  parts.length = length - start - 1;
  return parts;
}

} // namespace

VRakNetManager& VRakNetManager::GlobalManager() {
  return g_manager;
}

VRakNetManager::VRakNetManager() = default;

// The engine's pointer is cleared only while it still points here, so a manager set later is left
// alone; this also runs after a manual OneTimeDeInit.
VRakNetManager::~VRakNetManager() {
  if (m_pRakPeer)
    OneTimeDeInit();
  if (Vision::GetNetworkManager() == this)
    Vision::SetNetworkManager(nullptr);
}

// The three role setters only store the role and always answer true.
bool VRakNetManager::SetTypeServer() {
  SetNetType(VNT_Server);
  return true;
}

bool VRakNetManager::SetTypeClient() {
  SetNetType(VNT_Client);
  return true;
}

bool VRakNetManager::SetTypePeer() {
  SetNetType(VNT_Peer);
  return true;
}

// Guarded by the peer pointer, so a second call does nothing. The replica manager is attached to
// the peer before it is given the network-id manager. Its auto-serialize interval is the context's
// update interval as it is at this moment.
void VRakNetManager::OneTimeInit() {
  if (m_pRakPeer)
    return;
  VRakNetProfiling::createElements();
  m_pRakPeer = RakNet::RakPeerInterface::GetInstance();
  m_pReplicaManager = new VRM3ReplicaManager();
  m_pReplicaManager->SetAutoSerializeInterval(m_Context.m_iUpdateIntervalMS);
  m_pNetworkIDManager = RakNet::NetworkIDManager::GetInstance();
  m_pRakPeer->AttachPlugin(m_pReplicaManager);
  m_pReplicaManager->SetNetworkIDManager(m_pNetworkIDManager, 0);
  Vision::SetNetworkManager(this);
  // Read once here; local data blocks name this GUID as their sender.
  m_Context.m_iOwnGUID = m_pRakPeer->GetMyGUID().g;
  // The frame fires its scene-update callbacks without data, so the manager
  // listens to the one it acts on only.
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
}

// Can run without a peer: the shared archive is dropped and the scene callback deregistered either
// way. The peer is shut down, with 100 ms given and the configured ordering channel, before the
// plugin is detached; the replica manager is deleted only after the peer is destroyed.
void VRakNetManager::OneTimeDeInit() {
  m_pSharedArchive.reset();
  m_spSharedStream.reset();
  if (m_pRakPeer) {
    m_pRakPeer->Shutdown(100, m_iShutdownOrderingChannel, LOW_PRIORITY);
    m_pRakPeer->DetachPlugin(m_pReplicaManager);
    RakNet::RakPeerInterface::DestroyInstance(m_pRakPeer);
    RakNet::NetworkIDManager::DestroyInstance(m_pNetworkIDManager);
    delete m_pReplicaManager;
    m_pRakPeer = nullptr;
    m_pNetworkIDManager = nullptr;
    m_pReplicaManager = nullptr;
  }
  if (Vision::GetNetworkManager() == this)
    Vision::SetNetworkManager(nullptr);
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
}

// Whole seconds and the remainder are converted separately so that ticks * 1000 is never formed.
// Example: 2,500,000 ticks at a resolution of 1,000,000 give 2 * 1000 + 500,000 * 1000 / 1,000,000
// = 2500 ms.
std::int64_t VRakNetManager::engineTimeMS() {
  const std::uint64_t ticks = VClock::GetHighResTicks();
  const std::uint64_t resolution = VClock::GetHighResResolution();
  if (resolution == 0)
    return 0;
  return static_cast<std::int64_t>((ticks / resolution) * 1000 + (ticks % resolution) * 1000 / resolution);
}

// Before OneTimeInit there is no peer, so the library's own clock stands in.
std::uint64_t VRakNetManager::rakNetTime() const {
  return m_pRakPeer ? m_pRakPeer->now() : RakNet::GetTime();
}

// Clock offsets and the times made from them are taken modulo 2^64, as the
// two machines' clocks run: a time stamp at the end of its range from the
// server gives a strange clock, never an overflow.
namespace {

// Example: later 1000 and earlier 1500 give -500; the subtraction wraps in unsigned arithmetic
// instead of overflowing.
std::int64_t clockDifference(std::int64_t later, std::uint64_t earlier) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(later) - earlier);
}

// Example: time 1500 with offset -500 gives 1000.
std::int64_t clockSum(std::uint64_t time, std::int64_t offset) {
  return static_cast<std::int64_t>(time + static_cast<std::uint64_t>(offset));
}

} // namespace

// While the offset is still 0 (never synchronised), the server time is simply the peer's time.
void VRakNetManager::refreshServerTime() {
  m_Context.m_iServerTimeMS = clockSum(rakNetTime(), m_iClockOffsetMS);
}

// A null data object still refreshes the time and ticks the views; only a callback from another
// sender is ignored. Without a timer the views are ticked with a zero step.
void VRakNetManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender != &Vision::Callbacks.OnUpdateSceneBegin)
    return;
  refreshServerTime();
  IVTimer* timer = Vision::GetTimer();
  TickViewComponents(timer ? timer->GetTimeDifference() : 0.0f);
}

// Before OneTimeInit the view is returned unreferenced, so no replica manager knows it.
IVNetworkViewComponent* VRakNetManager::CreateNetworkViewComponent() {
  auto* view = new VRakNetNetworkViewComponent();
  if (m_pReplicaManager)
    m_pReplicaManager->Reference(view, 0);
  return view;
}

VRakNetNetworkViewComponent* VRakNetManager::GetVRakNetViewComponentByNetworkID(std::uint64_t networkID) {
  return m_pReplicaManager ? m_pReplicaManager->GetVRakNetViewComponentByNetworkID(networkID) : nullptr;
}

// Null when there is no replica manager, no view with that id, or the view's owner is null.
VisTypedEngineObject_cl* VRakNetManager::GetObjectByNetworkID(std::uint64_t networkID) {
  VRakNetNetworkViewComponent* view = GetVRakNetViewComponentByNetworkID(networkID);
  return view ? view->GetOwner() : nullptr;
}

// ---------------------------------------------------------------- receiving

void VRakNetManager::ProcessPackages() {
  // Each packet is offered to the search taker first; only when the taker declines does
  // dispatchPacket see it. Either way the packet is given back to the peer afterwards.
  VProfilingScope profile(VRakNetProfiling::id(VRakNetProfiling::PROCESS_PACKAGES));
  if (!m_pRakPeer)
    return;
  while (RakNet::Packet* packet = m_pRakPeer->Receive()) {
    if (!m_searchPacketTaker || !m_searchPacketTaker(*packet))
      dispatchPacket(packet->data, packet->length, packet->guid.g);
    m_pRakPeer->DeallocatePacket(packet);
  }
  // With the 1000 ms interval and the last broadcast at 5000, nothing is sent at 6000 and a
  // broadcast goes out at 6001.
  if (GetNetType() == VNT_Server) {
    if (engineTimeMS() - m_iLastBroadcastMS > m_iServerTimeBroadcastIntervalMS)
      BroadcastServerTime();
  }
  // With L = kMaxCallbackQueueBytes, a queue of L + 10 bytes goes out as two broadcasts, of L and
  // 10 bytes, each led by the CallbackQueueMessage id; an empty queue sends nothing. These always
  // travel high priority, reliable ordered, on channel 0, whatever message settings exist.
  const std::vector<unsigned char>& queued = m_pCallbackSenderQueue->GetOutputBuffer();
  for (std::size_t at = 0; at < queued.size(); at += kMaxCallbackQueueBytes) {
    const std::size_t count = std::min(kMaxCallbackQueueBytes, queued.size() - at);
    std::vector<unsigned char> message;
    message.reserve(count + 1);
    message.push_back(CallbackQueueMessage);
    message.insert(message.end(), queued.begin() + static_cast<std::ptrdiff_t>(at),
                   queued.begin() + static_cast<std::ptrdiff_t>(at + count));
    m_pRakPeer->Send(reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()),
                     HIGH_PRIORITY, RELIABLE_ORDERED, 0, RakNet::AddressOrGUID(), true);
  }
  // Emptying the queue after sending makes each firing go out once. The server time is refreshed
  // again because a server time handled above may have changed the offset.
  m_pCallbackSenderQueue->Reset();
  refreshServerTime();
}

void VRakNetManager::dispatchPacket(unsigned char* data, unsigned int length, std::uint64_t senderGUID) {
  const PacketParts parts = splitPacket(data, length);
  if (!parts.valid) {
    Vision::Error.Warning("VRakNetManager: packet of %u bytes from %llu has no message id; dropped", length,
                          static_cast<unsigned long long>(senderGUID));
    return;
  }
  // A listener that answers true ends the packet here, before the client filter and the handlers.
  if (m_pPacketListener &&
      m_pPacketListener->OnPacket(parts.id, parts.timeStamp, parts.payload, parts.length, senderGUID))
    return;
  // A client takes the session's messages from its server only.
  if (GetNetType() == VNT_Client && parts.id >= CallbackQueueMessage && parts.id < ServerTimeMessage &&
      !isSessionServer(senderGUID)) {
    Vision::Error.Warning("VRakNetManager: message %u from %llu, which is not this client's server; dropped",
                          static_cast<unsigned>(parts.id), static_cast<unsigned long long>(senderGUID));
    return;
  }
  // Ids other than these four, including the transport's notifications, are ignored once the
  // listener has passed on them.
  switch (parts.id) {
  case CallbackQueueMessage:
    handleCallbackQueue(parts.payload, parts.length, senderGUID);
    break;
  case ObjectMessage:
    handleObjectMessage(parts.payload, parts.length, senderGUID);
    break;
  case DataBlockMessage:
    handleDataBlock(parts.payload, parts.length, senderGUID);
    break;
  case ServerTimeMessage:
    handleServerTime(parts.payload, parts.length, parts.timeStamp, senderGUID);
    break;
  default:
    break;
  }
}

void VRakNetManager::handleCallbackQueue(unsigned char* payload, std::uint32_t length,
                                        std::uint64_t senderGUID) {
  // The size is checked before any archive opens; ProcessPackages never sends more than this in
  // one message, so only a foreign sender can exceed it.
  if (length > kMaxCallbackQueueBytes) {
    Vision::Error.Warning("VRakNetManager: callback queue message of %u bytes from %llu is larger than the "
                          "%zu a message carries; dropped",
                          length, static_cast<unsigned long long>(senderGUID), kMaxCallbackQueueBytes);
    return;
  }
  // A queue read while another archive use is open gets its own archive, so the shared one is not
  // disturbed.
  VRakNetArchiveUse use(payload, length, "callback queue message");
  m_pCallbackSenderQueue->ProcessQueue(use.archive());
}

// Null without a network-id manager or for an unknown id. A parent is taken as a view without a
// check, so whatever sets a parent must make it one; an object without a parent must itself be a
// view, which dynamic_cast checks.
VRakNetNetworkViewComponent* VRakNetManager::resolveView(std::uint64_t networkID) const {
  if (!m_pNetworkIDManager)
    return nullptr;
  RakNet::NetworkIDObject* found = m_pNetworkIDManager->findObject(networkID);
  if (!found)
    return nullptr;
  // A tracked object may name the view that stands for it as its parent.
  if (void* parent = found->GetParent())
    return static_cast<VRakNetNetworkViewComponent*>(parent);
  return dynamic_cast<VRakNetNetworkViewComponent*>(found);
}

void VRakNetManager::handleObjectMessage(unsigned char* payload, std::uint32_t length,
                                         std::uint64_t senderGUID) {
  // The stream reads the packet's bytes in place (last argument false), so it must not outlive the
  // packet.
  RakNet::BitStream in(payload, length, false);
  std::int32_t message = 0;
  std::uint64_t networkID = 0;
  std::int64_t paramA = 0;
  std::int64_t paramB = 0;
  // Every field must be present. The parameters travel as 64 bits but are cut to 32 on delivery,
  // matching the int parameters SendMessageA takes.
  if (!in.Read(message) || !in.Read(networkID) || !in.Read(paramA) || !in.Read(paramB)) {
    Vision::Error.Warning("VRakNetManager: object message of %u bytes from %llu is incomplete; dropped",
                          length, static_cast<unsigned long long>(senderGUID));
    return;
  }
  // Only a data block may carry that message: its first parameter is an
  // address, which a number from another machine must never become.
  if (message == VRAKNET_MSG_DATABLOCK) {
    Vision::Error.Warning(
        "VRakNetManager: object message from %llu carries the data-block message %d; dropped",
        static_cast<unsigned long long>(senderGUID), message);
    return;
  }
  // An unknown id or an ownerless view drops the message without a warning, unlike a malformed
  // one.
  VRakNetNetworkViewComponent* view = resolveView(networkID);
  if (!view || !view->GetOwner())
    return;
  view->GetOwner()->MessageFunction(message, static_cast<std::int32_t>(paramA),
                                    static_cast<std::int32_t>(paramB));
}

void VRakNetManager::handleDataBlock(unsigned char* payload, std::uint32_t length, std::uint64_t senderGUID) {
  RakNet::BitStream in(payload, length, false);
  std::uint64_t networkID = 0;
  std::uint32_t blockID = 0;
  std::uint32_t size = 0;
  if (!in.Read(networkID) || !in.Read(blockID) || !in.Read(size)) {
    Vision::Error.Warning("VRakNetManager: data block message of %u bytes from %llu is incomplete; dropped",
                          length, static_cast<unsigned long long>(senderGUID));
    return;
  }
  // The header is 16 bytes (8 + 4 + 4). Example: a 26-byte payload carries 10 bytes, so size 10 is
  // delivered and size 11 is refused. Bytes beyond the declared size are ignored.
  const std::uint32_t carried = length - in.GetReadOffset() / 8;
  if (size > carried) {
    Vision::Error.Warning("VRakNetManager: data block %u from %llu declares %u bytes but carries %u; dropped",
                          blockID, static_cast<unsigned long long>(senderGUID), size, carried);
    return;
  }
  VRakNetNetworkViewComponent* view = resolveView(networkID);
  if (!view || !view->GetOwner())
    return;
  DataBlockInfo info;
  info.m_iSenderGUID = senderGUID;
  // Points into the packet rather than at a copy, which is why DataBlockInfo is valid only during
  // the call.
  info.m_pData = payload + in.GetReadOffset() / 8;
  info.m_iSize = size;
  info.m_iBlockID = blockID;
  view->GetOwner()->MessageFunction(VRAKNET_MSG_DATABLOCK, reinterpret_cast<intptr_t>(&info), 0);
}

// Always false unless this machine is a client, so a server or peer ignores every server time it
// receives. Once m_iServerGUID is set, only that GUID counts; before then, a client with exactly
// one connection treats it as the server, and with none or several there is no server.
bool VRakNetManager::isSessionServer(std::uint64_t senderGUID) const {
  if (GetNetType() != VNT_Client)
    return false;
  if (m_iServerGUID != 0)
    return senderGUID == m_iServerGUID;
  // The server is not named yet: a client's one connection is the server.
  if (!m_pRakPeer)
    return false;
  std::vector<RakNet::SystemAddress> addresses;
  std::vector<RakNet::RakNetGUID> guids;
  m_pRakPeer->GetSystemList(addresses, guids);
  return guids.size() == 1 && guids.front().g == senderGUID;
}

void VRakNetManager::handleServerTime(unsigned char* payload, std::uint32_t length, std::uint64_t timeStamp,
                                      std::uint64_t senderGUID) {
  RakNet::BitStream in(payload, length, false);
  std::int64_t serverTime = 0;
  if (!in.Read(serverTime)) {
    Vision::Error.Warning("VRakNetManager: server time message of %u bytes from %llu is incomplete; dropped",
                          length, static_cast<unsigned long long>(senderGUID));
    return;
  }
  if (!isSessionServer(senderGUID)) {
    Vision::Error.Warning("VRakNetManager: server time from %llu, which is not this client's server; ignored",
                          static_cast<unsigned long long>(senderGUID));
    return;
  }
  // The time stamp is already in this machine's peer clock, so adding the offset to this machine's
  // peer time gives the server's engine time.
  m_iClockOffsetMS = clockDifference(serverTime, timeStamp);
  m_bClockSynchronized = true;
  // Counts toward the first synchronisation just as SyncToServerTime does.
  ++g_serverTimesTaken;
}

std::uint64_t VRakNetManager::serverTimesTaken() {
  return g_serverTimesTaken;
}

bool VRakNetManager::isSyncedToServerTime() {
  return g_serverTimesTaken >= kServerTimesForFirstSync;
}

// ---------------------------------------------------------------- clock

void VRakNetManager::BroadcastServerTime() {
  if (GetNetType() != VNT_Server || !m_pRakPeer)
    return;
  // The server applies the same offset rule to itself, so its own server time follows its engine
  // time.
  const std::int64_t serverTime = engineTimeMS();
  const std::uint64_t now = rakNetTime();
  m_iClockOffsetMS = clockDifference(serverTime, now);
  m_bClockSynchronized = true;
  // The next regular broadcast comes an interval after this one. A session
  // begins with a broadcast, so it never waits for an interval counted from
  // an earlier session's time on another engine clock (a later run of the
  // engine in this process starts a clock of its own).
  m_iLastBroadcastMS = serverTime;
  // 1 + 8 + 1 + 8 bytes: the ID_TIMESTAMP prefix with the peer time, which the receiving peer
  // turns into its own clock, then the id and the engine time that handleServerTime reads.
  RakNet::BitStream out(1 + 8 + 1 + 8);
  out.Write(static_cast<unsigned char>(RakNet::ID_TIMESTAMP));
  out.Write(now);
  out.Write(static_cast<unsigned char>(ServerTimeMessage));
  out.Write(serverTime);
  // Ordering channel 1 keeps server times apart from the callback queues on 0 and the default
  // object traffic on 2.
  m_pRakPeer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 1, RakNet::AddressOrGUID(), true);
}

bool VRakNetManager::SyncToServerTime() {
  if (!m_pRakPeer)
    return false;
  RakNet::Packet* firstPushedBack = nullptr;
  while (RakNet::Packet* packet = m_pRakPeer->Receive()) {
    // Other packets are pushed to the back of the queue. Example: with [p1, p2, p3] waiting, p1,
    // p2 and p3 each go back in turn; p1 then comes round again and is pushed to the front,
    // leaving [p1, p2, p3] and answering false.
    if (packet == firstPushedBack) {
      m_pRakPeer->PushBackPacket(packet, true);
      return false;
    }
    const PacketParts parts = splitPacket(packet->data, packet->length);
    if (parts.valid && parts.id == ServerTimeMessage) {
      RakNet::BitStream in(parts.payload, parts.length, false);
      std::int64_t serverTime = 0;
      const bool complete = in.Read(serverTime);
      const bool fromServer = isSessionServer(packet->guid.g);
      // A time packet that is too short or from another machine is consumed here, not pushed back.
      if (!complete || !fromServer) {
        Vision::Error.Warning("VRakNetManager: server time from %llu %s; dropped",
                              static_cast<unsigned long long>(packet->guid.g),
                              complete ? "does not come from this client's server" : "is incomplete");
        m_pRakPeer->DeallocatePacket(packet);
        continue;
      }
      m_iClockOffsetMS = clockDifference(serverTime, parts.timeStamp);
      refreshServerTime();
      m_pRakPeer->DeallocatePacket(packet);
      m_bClockSynchronized = true;
      // Returns after one server time even if more are waiting. The first success of the process
      // answers false because the count is then 1, below two.
      return ++g_serverTimesTaken >= kServerTimesForFirstSync;
    }
    if (!firstPushedBack)
      firstPushedBack = packet;
    m_pRakPeer->PushBackPacket(packet, false);
  }
  return false;
}

// ---------------------------------------------------------------- sending

VRakNetNetworkViewComponent* VRakNetManager::viewOf(VisTypedEngineObject_cl* object) const {
  // A null object gives null; otherwise the object's first component of the view's base type.
  return object ? object->Components().GetComponentOfBaseType<VRakNetNetworkViewComponent>() : nullptr;
}

void VRakNetManager::sendToTarget(const RakNet::BitStream& stream, VMessageSettings* settings,
                                  std::uint64_t targetGUID) {
  if (!m_pRakPeer)
    return;
  const VMessageSettings& s = settings ? *settings : kDefaultMessageSettings;
  // GUID 0 selects broadcast: an empty AddressOrGUID with the broadcast flag sends to every
  // connected machine.
  const bool broadcast = targetGUID == 0;
  const RakNet::AddressOrGUID target =
      broadcast ? RakNet::AddressOrGUID() : RakNet::AddressOrGUID(RakNet::RakNetGUID(targetGUID));
  m_pRakPeer->Send(&stream, static_cast<PacketPriority>(s.GetPriority()),
                   static_cast<PacketReliability>(s.GetReliability()),
                   static_cast<char>(s.GetOrderingChannel()), target, broadcast);
}

void VRakNetManager::SendMessageA(VisTypedEngineObject_cl* object, int message, int paramA, int paramB,
                                  std::uint64_t targetGUID, bool local, VMessageSettings* settings) {
  VRakNetNetworkViewComponent* view = viewOf(object);
  if (!view)
    return;
  // Refused even for local delivery, because MessageFunction would take paramA as a DataBlockInfo
  // address.
  if (message == VRAKNET_MSG_DATABLOCK) {
    Vision::Error.Warning(
        "VRakNetManager::SendMessageA: message %d is reserved for data blocks; nothing sent", message);
    return;
  }
  if (local) {
    object->MessageFunction(message, paramA, paramB);
    return;
  }
  // 29 bytes: id 1 + message 4 + network id 8 + two parameters of 8 each, in the order
  // handleObjectMessage reads them.
  RakNet::BitStream out(29);
  out.Write(static_cast<unsigned char>(ObjectMessage));
  out.Write(static_cast<std::int32_t>(message));
  out.Write(static_cast<std::uint64_t>(view->GetNetworkID()));
  out.Write(static_cast<std::int64_t>(paramA));
  out.Write(static_cast<std::int64_t>(paramB));
  sendToTarget(out, settings, targetGUID);
}

void VRakNetManager::SendDataBlockMessage(VisTypedEngineObject_cl* object, unsigned int blockID, void* data,
                                          unsigned int size, std::uint64_t targetGUID, bool local,
                                          VMessageSettings* settings) {
  VRakNetNetworkViewComponent* view = viewOf(object);
  if (!view)
    return;
  // A block of size 0 may have null data; it then sends only the header.
  if (size > 0 && !data) {
    Vision::Error.Warning(
        "VRakNetManager::SendDataBlockMessage: block %u has %u bytes but no data; nothing sent", blockID,
        size);
    return;
  }
  // The info lives on the stack and points at the caller's bytes; this machine's GUID is named as
  // sender.
  if (local) {
    DataBlockInfo info;
    info.m_iSenderGUID = m_Context.m_iOwnGUID;
    info.m_pData = data;
    info.m_iSize = size;
    info.m_iBlockID = blockID;
    object->MessageFunction(VRAKNET_MSG_DATABLOCK, reinterpret_cast<intptr_t>(&info), 0);
    return;
  }
  // 17 + size bytes: id 1 + network id 8 + block id 4 + size 4, then the raw bytes, the layout
  // handleDataBlock checks.
  RakNet::BitStream out(17 + size);
  out.Write(static_cast<unsigned char>(DataBlockMessage));
  out.Write(static_cast<std::uint64_t>(view->GetNetworkID()));
  out.Write(static_cast<std::uint32_t>(blockID));
  out.Write(static_cast<std::uint32_t>(size));
  if (size > 0)
    out.Write(static_cast<const char*>(data), size);
  sendToTarget(out, settings, targetGUID);
}
