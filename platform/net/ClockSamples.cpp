/*
 * Keeps a ring of up to kKept round-trip samples, and add and addFromHandshake both store through
 * store. The handshake flag marks a ring that holds only handshake samples. The first ping sample
 * to come through add clears those samples before it is stored. After that, addFromHandshake
 * refuses further handshake samples.
 */
#include "net/ClockSamples.h"

#include <algorithm>

namespace RakNet {

void ClockSamples::add(Time sentAt, Time remoteTime, Time now) {
  if (now < sentAt) {
    return;
  }
  if (onlyHandshake_) {
    count_ = 0;
    next_ = 0;
    onlyHandshake_ = false;
  }
  store(sentAt, remoteTime, now);
}

void ClockSamples::addFromHandshake(Time sentAt, Time remoteTime, Time now) {
  if (now < sentAt || (count_ > 0 && !onlyHandshake_)) {
    return;
  }
  onlyHandshake_ = true;
  store(sentAt, remoteTime, now);
}

void ClockSamples::store(Time sentAt, Time remoteTime, Time now) {
  // This unsigned subtraction cannot wrap, because both callers return early when now < sentAt.
  // Example: with sentAt 1000, now 1080 and remoteTime 5040, ping is 80 and the differential is
  // 5040 - 1040 = 4000.
  const Time ping = now - sentAt;
  // The remote read its clock half a round trip after we sent.
  const std::int64_t differential =
      static_cast<std::int64_t>(remoteTime) - static_cast<std::int64_t>(sentAt + ping / 2);
  samples_[next_] = Sample{sentAt, ping, differential};
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) {
    ++count_;
  }
}

int ClockSamples::averagePing() const {
  if (count_ == 0) {
    return -1;
  }
  Time sum = 0;
  std::size_t latest = 0;
  // Slots 0 to count_-1 are filled while count_ < kKept, because next_ starts at 0 and is reset to
  // 0 together with count_.
  for (std::size_t i = 0; i < count_; ++i) {
    sum += samples_[i].ping;
    if (samples_[i].sentAt > samples_[latest].sentAt) {
      latest = i;
    }
  }
  // Example: pings 20, 20, 20, 20 and a latest 200 give a mean of 56, so the result is 56; a
  // latest 10 would give 10.
  return static_cast<int>(std::min(sum / count_, samples_[latest].ping));
}

std::int64_t ClockSamples::bestDifferential() const {
  if (count_ == 0) {
    return 0;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < count_; ++i) {
    if (samples_[i].ping < samples_[best].ping) {
      best = i;
    }
  }
  return samples_[best].differential;
}

Time ClockSamples::toLocal(Time remoteTime) const {
  if (count_ == 0) {
    return remoteTime;
  }
  return static_cast<Time>(static_cast<std::int64_t>(remoteTime) - bestDifferential());
}

} // namespace RakNet
