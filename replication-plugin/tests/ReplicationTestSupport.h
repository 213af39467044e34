#pragma once
// What the replication tests share: an entity that records its messages and
// carries a value in a synchronisation group, a bare transport peer, and
// helpers that run frames until something has happened (with a generous
// limit; no test depends on how long it takes).

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/net/IVNetworkSynchronizationGroup.h"
#include "engine/net/IVNetworkSynchronizedObject.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/IVRakNetPacketListener.h"

namespace repltest {

// One message an entity received.
struct Received {
  int id = 0;
  std::int64_t paramA = 0;
  std::int64_t paramB = 0;
  // Data blocks only: the DataBlockInfo as it was during the call.
  std::uint64_t sender = 0;
  std::uint32_t blockID = 0;
  std::uint32_t size = 0;
  const void* data = nullptr;
  std::vector<unsigned char> bytes;
};

// Carries an entity's value: sends it whenever it changed since the last send.
class ValueGroup : public IVNetworkSynchronizationGroup {
public:
  const char* GetName() const override { return "Value"; }
  void* CreatePerInstanceData() override;
  void DeletePerInstanceData(void* data) override;
  bool QuerySynchronize(const VNetworkViewContext& context, VNetworkSynchronizationGroupInstanceInfo_t& info,
                        VMessageSettings& settings) override;
  void Synchronize(const VNetworkViewContext& context, VNetworkSynchronizationGroupInstanceInfo_t& info,
                   VArchive& ar) override;
};

// A group whose answers a test sets and whose calls it counts. It writes its
// tag byte and reads one back.
class ScriptedGroup : public IVNetworkSynchronizationGroup {
public:
  explicit ScriptedGroup(std::uint8_t tag) : tag(tag) {}
  const char* GetName() const override { return "Scripted"; }
  bool QuerySynchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                        VMessageSettings& settings) override;
  void Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                   VArchive& ar) override;
  void TickFunction(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                    float dt) override {
    ++ticks;
    lastDelta = dt;
  }

  std::uint8_t tag;
  bool changed = false;
  // Applied to the settings when the group has something to send.
  std::uint8_t priority = 3, reliability = 0, channel = 0;
  int queries = 0, writes = 0, reads = 0, ticks = 0;
  float lastDelta = 0.0f;
  std::vector<std::uint8_t> readTags;
};

} // namespace repltest

// The networked test object. Its groups are the value group unless a test
// gives it others.
class ReplicaTestEntity : public VisBaseEntity_cl, public IVNetworkSynchronizedObject {
  VTYPE_DECLARE(ReplicaTestEntity)
public:
  void MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB) override;
  int GetSynchronizationGroupList(const VNetworkViewContext& context,
                                  VNetworkSynchronizationGroupInstanceInfo_t* destList,
                                  int maxCount) override;

  std::int32_t value = 0;
  std::vector<repltest::Received> received;
  std::vector<IVNetworkSynchronizationGroup*> groups;
};

namespace repltest {

// A transport peer of its own on loopback, without the plug-in: stands for
// the other machine in the single-process tests.
class RawPeer {
public:
  explicit RawPeer(std::function<RakNet::Time()> clock = {});
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  RakNet::RakPeerInterface* operator->() const { return peer_; }
  unsigned short port() const { return peer_->GetMyBoundAddress().GetPort(); }
  std::uint64_t guid() const { return peer_->GetMyGUID().g; }

  // Moves every waiting packet into the log.
  void pump();
  std::size_t count(unsigned char id) const;
  // Packets whose id (after a time-stamp prefix) is id, in arrival order.
  std::vector<std::vector<unsigned char>> withId(unsigned char id) const;
  // Sends bytes as they are to the connected system(s).
  void send(const std::vector<unsigned char>& bytes, char channel = 0,
            PacketReliability reliability = RELIABLE_ORDERED);

  std::vector<std::vector<unsigned char>> log;

private:
  RakNet::RakPeerInterface* peer_;
};

// Records every packet it is offered; consumes those whose id is listed.
class RecordingListener : public IVRakNetPacketListener {
public:
  struct Seen {
    unsigned char id;
    std::uint64_t timeStamp;
    std::vector<unsigned char> payload;
    std::uint64_t sender;
  };
  bool OnPacket(unsigned char messageId, std::uint64_t timeStamp, unsigned char* payload,
                std::uint32_t length, std::uint64_t senderGUID) override {
    seen.push_back({messageId, timeStamp, std::vector<unsigned char>(payload, payload + length), senderGUID});
    return consume.count(messageId) != 0;
  }
  const Seen* first(unsigned char id) const {
    for (const Seen& s : seen) {
      if (s.id == id)
        return &s;
    }
    return nullptr;
  }
  std::vector<unsigned char> ids() const {
    std::vector<unsigned char> result;
    for (const Seen& s : seen)
      result.push_back(s.id);
    return result;
  }

  std::vector<Seen> seen;
  std::set<unsigned char> consume;
};

// Calls step until condition holds; false after `limit` worth of steps of at
// least a millisecond each (steps, not the wall clock: a loaded machine runs
// fewer of them, and fewer of the network's, in the same time).
bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& step,
               std::chrono::milliseconds limit = std::chrono::seconds(15));

// One frame of the engine as far as the network is concerned: the start of
// the scene update, the manager's packets, the game's message queue.
void runFrame();

// Big-endian bytes of a value.
void appendBE(std::vector<unsigned char>& bytes, std::uint64_t value, int size);

} // namespace repltest
