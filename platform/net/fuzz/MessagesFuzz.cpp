// Bytes from the network as the layer reads them: handshake and ping frames,
// offline datagrams and replica-manager messages. Nothing may crash, and every
// replica a message creates is accounted for.

#include "net/BitStream.h"
#include "net/NetLog.h"
#include "net/NetworkIDManager.h"
#include "net/RakString.h"
#include "net/ReplicaManager3.h"
#include "net/WireFormat.h"

#include <cstdint>
#include <set>

namespace {

using namespace RakNet;

// Points at the current run's set. Each FuzzReplica adds itself when constructed and removes
// itself when destroyed, so the set holds exactly the FuzzReplicas that are alive.
std::set<Replica3*>* liveReplicas = nullptr;

// Never asks to be constructed or serialised, so the manager creates these only from received
// messages. A received construction succeeds only when its first 32-bit value is non-zero, which
// gives the fuzzer a rejection path after allocation.
class FuzzReplica : public Replica3 {
public:
  FuzzReplica() { liveReplicas->insert(this); }
  ~FuzzReplica() override { liveReplicas->erase(this); }
  void WriteAllocationID(Connection_RM3*, BitStream*) const override {}
  RM3ConstructionState QueryConstruction(Connection_RM3*, ReplicaManager3*) override {
    return RM3CS_NEVER_CONSTRUCT;
  }
  bool QueryRemoteConstruction(Connection_RM3*) override { return true; }
  void SerializeConstruction(BitStream*, Connection_RM3*) override {}
  bool DeserializeConstruction(BitStream* s, Connection_RM3*) override {
    std::uint32_t value = 0;
    return s->Read(value) && value != 0;
  }
  RM3ActionOnPopConnection QueryActionOnPopConnection(Connection_RM3*) const override {
    return RM3AOPC_DELETE_REPLICA;
  }
  void DeallocReplica(Connection_RM3*) override { delete this; }
  RM3QuerySerializationResult QuerySerialization(Connection_RM3*) override {
    return RM3QSR_NEVER_CALL_SERIALIZE;
  }
  RM3SerializationResult Serialize(SerializeParameters*) override { return RM3SR_DO_NOT_SERIALIZE; }
  // Reads one 64-bit value from each channel marked as written, ignoring whether the read
  // succeeds.
  void Deserialize(DeserializeParameters* p) override {
    for (int i = 0; i < SerializeParameters::kChannels; ++i) {
      std::uint64_t value = 0;
      if (p->bitstreamWrittenTo[i]) {
        p->serializationBitstream[i].Read(value);
      }
    }
  }
};

class FuzzConnection : public Connection_RM3 {
public:
  using Connection_RM3::Connection_RM3;
  // Only an allocation id that reads as the RakString "ok" yields a replica; anything else returns
  // null.
  Replica3* AllocReplica(BitStream* allocationId, ReplicaManager3*) override {
    RakString kind;
    return allocationId->Read(kind) && kind == "ok" ? new FuzzReplica() : nullptr;
  }
};

class FuzzManager : public ReplicaManager3 {
public:
  Connection_RM3* AllocConnection(const SystemAddress& a, RakNetGUID g) const override {
    return new FuzzConnection(a, g);
  }
  void DeallocConnection(Connection_RM3* c) const override { delete c; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once per process and replaces the log sink, so malformed input does not flood the output.
  static const bool quiet = [] {
    setNetLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;

  wire::WireFormat::decodeHello(data, size);
  wire::WireFormat::decodeWelcome(data, size);
  wire::WireFormat::decodeConfirm(data, size);
  wire::WireFormat::decodeReject(data, size);
  wire::WireFormat::decodePing(data, size);
  wire::WireFormat::decodePong(data, size);
  wire::WireFormat::decodeOfflinePing(data, size);
  // The decoders' results are discarded; only the offline pong's response length is checked
  // against its limit.
  if (const auto pong = wire::WireFormat::decodeOfflinePong(data, size)) {
    if (pong->response.size() > wire::kMaxOfflineResponse) {
      __builtin_trap();
    }
  }

  std::set<Replica3*> live;
  liveReplicas = &live;
  {
    NetworkIDManager ids;
    FuzzManager manager;
    manager.SetNetworkIDManager(&ids);
    const RakNetGUID sender(7);
    // The only connection, with GUID 7. Every message below is attributed to it, so replicas it
    // created pass the same-sender checks on updates and destructions.
    manager.PushConnection(new FuzzConnection(SystemAddress("127.0.0.1", 1), sender));
    // The input is a series of messages, each prefixed by its length.
    std::size_t at = 0;
    while (at < size) {
      // length is always below size - at, so a message never runs past the end. With size 10, at 0
      // and data[0] = 25, length is 25 % 10 = 5, bytes 1..5 are handled, and at becomes 6.
      const std::size_t length = data[at] % (size - at);
      manager.handleMessage(data + at + 1, static_cast<unsigned>(length), sender);
      at += 1 + length;
    }
    // The number of FuzzReplicas still alive must equal the manager's replica count.
    if (live.size() != manager.GetReplicaCount()) {
      __builtin_trap(); // a replica escaped the manager or vanished from it
    }
    // Popping runs each replica's pop action, which here is deletion; the popped connection then
    // belongs to the caller, which deletes it.
    delete manager.PopConnection(sender);
    // Iterates over a copy, because each destructor erases its replica from live.
    for (Replica3* r : std::set<Replica3*>(live)) {
      delete r;
    }
  }
  liveReplicas = nullptr;
  return 0;
}
