// Messages per second between two peers on loopback: a batch is sent and the
// iteration ends when the receiver has taken every message of it.

#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace RakNet;

// Measures reliable ordered sends over loopback. ConnectedPair starts two peers on OS-chosen
// localhost ports, connects the sender to the receiver, and sets ok only if both sides saw their
// handshake message. Each benchmark iteration sends 256 messages and spins until the receiver has
// taken all of them, timed in real time for 18, 256 and 4096 bytes.
struct ConnectedPair {
  ConnectedPair() : sender(RakPeerInterface::GetInstance()), receiver(RakPeerInterface::GetInstance()) {
    SocketDescriptor a(0, "127.0.0.1");
    SocketDescriptor b(0, "127.0.0.1");
    sender->Startup(2, &a, 1);
    receiver->Startup(2, &b, 1);
    receiver->SetMaximumIncomingConnections(1);
    // The receiver was bound to port 0, so its real port is read back from the bound address.
    sender->Connect("127.0.0.1", receiver->GetMyBoundAddress().GetPort(), nullptr, 0);
    ok = waitFor(sender, ID_CONNECTION_REQUEST_ACCEPTED) && waitFor(receiver, ID_NEW_INCOMING_CONNECTION);
  }
  ~ConnectedPair() {
    RakPeerInterface::DestroyInstance(sender);
    RakPeerInterface::DestroyInstance(receiver);
  }
  // Polls up to 10,000 rounds with 1 ms sleeps. Packets with other ids are freed and discarded
  // while waiting.
  static bool waitFor(RakPeerInterface* peer, unsigned char id) {
    for (int i = 0; i < 10000; ++i) {
      while (Packet* p = peer->Receive()) {
        const bool match = p->data[0] == id;
        peer->DeallocatePacket(p);
        if (match) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  RakPeerInterface* sender;
  RakPeerInterface* receiver;
  bool ok = false;
};

void BM_LoopbackReliableOrdered(benchmark::State& state) {
  ConnectedPair pair;
  if (!pair.ok) {
    state.SkipWithError("peers did not connect");
    return;
  }
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  constexpr int kBatch = 256;
  std::vector<char> message(size, 'm');
  // The leading byte is the message id, which is how the receiver tells these messages from
  // connection traffic.
  message[0] = static_cast<char>(ID_USER_PACKET_ENUM);
  const RakNetGUID target = pair.receiver->GetMyGUID();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      pair.sender->Send(message.data(), static_cast<int>(size),
                        i + 1 == kBatch ? IMMEDIATE_PRIORITY : HIGH_PRIORITY, RELIABLE_ORDERED, 0, target,
                        false);
    }
    int received = 0;
    while (received < kBatch) {
      if (Packet* p = pair.receiver->Receive()) {
        // Adds one only for user packets, so other packets arriving mid-batch do not end the wait
        // early.
        received += p->data[0] == ID_USER_PACKET_ENUM;
        pair.receiver->DeallocatePacket(p);
      } else {
        std::this_thread::yield();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  // With 10 iterations at 4096 bytes this gives 10 × 256 × 4096 = 10,485,760 bytes.
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_LoopbackReliableOrdered)->Arg(18)->Arg(256)->Arg(4096)->UseRealTime();

} // namespace
