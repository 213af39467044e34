/*
 * Hands out call ids in rising order and holds each request until its pump comes; beginPump
 * advances the pump count and returns every request now due, in the order they wait.
 */
#include "online/internal/RequestQueue.h"

namespace online {

SteamAPICall_t RequestQueue::add(int callbackId, int delay, Producer producer) {
  SteamAPICall_t call = m_nextCall++;
  // Delay 0 means the next pump: added at pump 5, due at pump 6.
  m_pending.push_back(
      {{call, callbackId, std::move(producer)}, m_pump + 1 + static_cast<std::uint64_t>(delay)});
  return call;
}

std::vector<RequestQueue::Due> RequestQueue::beginPump() {
  ++m_pump;
  std::vector<Due> due;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->pump <= m_pump) {
      due.push_back(std::move(it->due));
      it = m_pending.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

} // namespace online
