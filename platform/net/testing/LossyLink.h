#pragma once
// A bad network between two peers, for tests and measurements: a UDP relay
// on the loopback address that passes datagrams between the peers that send
// to it and one target peer, and on the way drops, corrupts, reorders and
// delays a share of them.
//
// A peer that connects to the link's port reaches the target through it;
// the target sees every such peer under an address of the link's own (one
// socket per sending peer), so replies come back the same way. Each
// direction draws its decisions from its own generator with a fixed seed:
// the n-th datagram of a direction meets the same fate in every run.
//
// The relay runs on a thread of its own from construction to destruction.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace RakNet::testing {

// What happens to the datagrams of one direction. Shares are 0 to 1.
struct Impairment {
  double drop = 0.0;     // share that never arrives
  double corrupt = 0.0;  // share of the rest with one byte changed
  double reorder = 0.0;  // share held back until the next datagram has gone
  unsigned delayMs = 0;  // every datagram arrives this much later
  unsigned jitterMs = 0; // plus up to this much more, drawn per datagram
  // The next `dropHoldingCount` datagrams that hold the bytes `dropHolding`
  // (one message's, say) never arrive, whatever the draws say.
  std::string dropHolding;
  unsigned dropHoldingCount = 0;
  // While set, nothing arrives: every datagram waits, and once it is lifted
  // all go at once in the order they came (a machine stopped for a while:
  // what it is sent meanwhile is answered late, not lost).
  bool hold = false;
};

struct LinkCounts {
  std::uint64_t passed = 0;
  std::uint64_t dropped = 0;
  std::uint64_t corrupted = 0;
  std::uint64_t reordered = 0;
};

class LossyLink {
public:
  // A link to the peer at 127.0.0.1:targetPort. `toTarget` applies to what
  // the peers send to the target, `fromTarget` to the answers.
  LossyLink(unsigned short targetPort, Impairment toTarget, Impairment fromTarget, std::uint32_t seed = 1);
  ~LossyLink();
  LossyLink(const LossyLink&) = delete;
  LossyLink& operator=(const LossyLink&) = delete;

  // False when the relay could not open its socket or thread.
  bool ok() const;
  // The port to connect to instead of the target's (on 127.0.0.1).
  unsigned short port() const;

  // Changes what happens from now on (thread-safe).
  void setImpairment(Impairment toTarget, Impairment fromTarget);
  LinkCounts countsToTarget() const;
  LinkCounts countsFromTarget() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace RakNet::testing
