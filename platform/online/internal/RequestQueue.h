#pragma once
#include "online/SteamTypes.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace online {

// Asynchronous requests waiting for their pump. A request asked before pump
// n (or while pump n-1 runs) is answered in pump n + delay; its answer is
// produced only then, so it reflects the hub at that moment.
class RequestQueue {
public:
  struct Answer {
    std::shared_ptr<void> event;
    bool ioFailure = false;
  };
  using Producer = std::function<Answer()>;
  struct Due {
    SteamAPICall_t call;
    int callbackId;
    Producer producer;
  };

  SteamAPICall_t add(int callbackId, int delay, Producer producer);
  // Starts the next pump: the requests due in it, in the order they were asked.
  std::vector<Due> beginPump();
  void clear() { m_pending.clear(); }

private:
  struct Pending {
    Due due;
    std::uint64_t pump;
  };
  std::uint64_t m_pump = 0; // pumps started so far
  SteamAPICall_t m_nextCall = 1;
  std::deque<Pending> m_pending;
};

} // namespace online
