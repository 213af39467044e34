// The replication plug-in's messages one at a time, as the replica manager
// and the receive loop build and read them: a replica update of an object's
// synchronisation group (BM_UpdateWrite / BM_UpdateRead, with the group's
// bytes per update as the argument), the construction data of a whole object
// (BM_ConstructionWrite / BM_ConstructionRead) and a received callback queue
// (BM_CallbackQueueRead).
//
// Reported per message besides the time: allocs/msg, the operator new calls
// the main thread makes for one message (this program counts them with its
// own operator new), and bytes/msg, the message's size. The bit streams the
// library writes into and reads from are the same ones every iteration, so
// that the figures are those of the plug-in's own part.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "../../replication-plugin/tests/ReplicationTestSupport.h"
#include "engine/Vision.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/io/VArchive.h"
#include "engine/net/IVNetworkSynchronizationGroup.h"
#include "engine/net/VCallbackSenderQueue.h"
#include "engine/world/VisGame_cl.h"
#include "net/BitStream.h"
#include "net/DeserializeParameters.h"
#include "net/SerializeParameters.h"
#include "replication-plugin/VRM3Connection.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace {
thread_local bool t_counting = false;
thread_local std::uint64_t t_allocations = 0;
} // namespace

// The library's operator delete frees with free(), as the one it replaces.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (t_counting)
    ++t_allocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}

namespace {

// Counts the main thread's allocations between start and the end of the
// scope, and reports them per message.
class AllocationCount {
public:
  explicit AllocationCount(benchmark::State& state) : m_state(state) {
    t_allocations = 0;
    t_counting = true;
  }
  ~AllocationCount() {
    t_counting = false;
    const double messages = static_cast<double>(m_state.iterations());
    m_state.counters["allocs/msg"] = messages > 0 ? static_cast<double>(t_allocations) / messages : 0.0;
  }

private:
  benchmark::State& m_state;
};

// A group that sends `size` bytes in every update and reads them into a
// buffer of its own.
class BytesGroup : public IVNetworkSynchronizationGroup {
public:
  explicit BytesGroup(std::size_t size) : m_bytes(size, 0x5a), m_read(size) {}
  const char* GetName() const override { return "Bytes"; }
  bool QuerySynchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                        VMessageSettings&) override {
    return true;
  }
  void Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                   VArchive& ar) override {
    if (ar.IsSaving())
      ar.Write(m_bytes.data(), m_bytes.size());
    else
      ar.Read(m_read.data(), m_read.size());
  }

private:
  std::vector<unsigned char> m_bytes;
  std::vector<unsigned char> m_read;
};

// This process's replication manager with its peer (not started: nothing
// goes over the wire) for the whole program.
VRakNetManager& manager() {
  static VRakNetManager& m = []() -> VRakNetManager& {
    Vision::Error.setEchoToStderr(false);
    VRakNetManager::GlobalManager().OneTimeInit();
    return VRakNetManager::GlobalManager();
  }();
  return m;
}

// An entity with a network view and the one group.
struct Replica {
  explicit Replica(IVNetworkSynchronizationGroup* group) {
    entity =
        static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3(1, 2, 3)));
    entity->SetEntityKey("replicated");
    if (group)
      entity->groups = {group};
    view = static_cast<VRakNetNetworkViewComponent*>(manager().CreateNetworkViewComponent());
    entity->AddComponent(view);
  }
  ~Replica() {
    entity->RemoveAllComponents();
    entity->DisposeObject();
    Vision::Game.ProcessMessageQueue();
  }
  ReplicaTestEntity* entity;
  VRakNetNetworkViewComponent* view;
};

void BM_UpdateWrite(benchmark::State& state) {
  BytesGroup group(static_cast<std::size_t>(state.range(0)));
  Replica replica(&group);
  RakNet::SerializeParameters update;
  replica.view->Serialize(&update); // the library's stream grows once
  std::size_t size = 0;
  {
    AllocationCount count(state);
    for (auto _ : state) {
      update.outputBitstream[0].Reset();
      benchmark::DoNotOptimize(replica.view->Serialize(&update));
      size = update.outputBitstream[0].GetNumberOfBytesUsed();
    }
  }
  state.counters["bytes/msg"] = static_cast<double>(size);
}
BENCHMARK(BM_UpdateWrite)->Arg(16)->Arg(1024)->Arg(16384);

void BM_UpdateRead(benchmark::State& state) {
  BytesGroup group(static_cast<std::size_t>(state.range(0)));
  Replica replica(&group);
  RakNet::SerializeParameters update;
  replica.view->Serialize(&update);
  const RakNet::BitStream& written = update.outputBitstream[0];
  RakNet::DeserializeParameters received;
  received.bitstreamWrittenTo[0] = true;
  received.serializationBitstream[0].Write(reinterpret_cast<const char*>(written.GetData()),
                                           written.GetNumberOfBytesUsed());
  {
    AllocationCount count(state);
    for (auto _ : state) {
      received.serializationBitstream[0].ResetReadPointer();
      replica.view->Deserialize(&received);
    }
  }
  state.counters["bytes/msg"] = static_cast<double>(written.GetNumberOfBytesUsed());
}
BENCHMARK(BM_UpdateRead)->Arg(16)->Arg(1024)->Arg(16384);

void BM_ConstructionWrite(benchmark::State& state) {
  Replica replica(nullptr);
  RakNet::BitStream allocation;
  replica.view->WriteAllocationID(nullptr, &allocation);
  {
    AllocationCount count(state);
    for (auto _ : state) {
      allocation.Reset();
      replica.view->WriteAllocationID(nullptr, &allocation);
    }
  }
  state.counters["bytes/msg"] = static_cast<double>(allocation.GetNumberOfBytesUsed());
}
BENCHMARK(BM_ConstructionWrite);

// Rebuilding the object (and disposing of it again) is most of it: the
// engine makes an entity with its component each time.
void BM_ConstructionRead(benchmark::State& state) {
  RakNet::BitStream allocation;
  {
    Replica replica(nullptr);
    replica.view->WriteAllocationID(nullptr, &allocation);
  }
  VRM3Connection from(RakNet::SystemAddress("127.0.0.1", 1), RakNet::RakNetGUID(42));
  {
    AllocationCount count(state);
    for (auto _ : state) {
      allocation.ResetReadPointer();
      auto* copy = static_cast<VRakNetNetworkViewComponent*>(
          from.AllocReplica(&allocation, manager().m_pReplicaManager));
      if (!copy) {
        state.SkipWithError("the construction data made no object");
        break;
      }
      copy->DeallocReplica(&from);
      Vision::Game.ProcessMessageQueue();
    }
  }
  state.counters["bytes/msg"] = static_cast<double>(allocation.GetNumberOfBytesUsed());
}
BENCHMARK(BM_ConstructionRead);

void BM_CallbackQueueRead(benchmark::State& state) {
  constexpr std::uint32_t kId = 7;
  constexpr int kFirings = 16;
  VisCallback_cl callback;
  manager().GetCallbackSenderQueue().RegisterCallback(kId, &callback);
  std::vector<unsigned char> message{CallbackQueueMessage};
  for (int i = 0; i < kFirings; ++i) {
    const std::uint32_t words[2] = {kId, static_cast<std::uint32_t>(i)};
    const auto* bytes = reinterpret_cast<const unsigned char*>(words);
    message.insert(message.end(), bytes, bytes + sizeof words);
  }
  {
    AllocationCount count(state);
    for (auto _ : state)
      manager().dispatchPacket(message.data(), static_cast<unsigned>(message.size()), 42);
  }
  manager().GetCallbackSenderQueue().DeregisterCallback(kId);
  state.counters["bytes/msg"] = static_cast<double>(message.size());
}
BENCHMARK(BM_CallbackQueueRead);

} // namespace
