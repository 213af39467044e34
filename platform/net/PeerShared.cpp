/*
 * Owns the eventfd through which the caller's thread wakes the network thread, which then reads it
 * to clear the signal.
 */
#include "net/PeerShared.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace RakNet {

PeerShared::PeerShared() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PeerShared::~PeerShared() {
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
  }
}

void PeerShared::wake() {
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
  }
}

void PeerShared::drainWake() {
  std::uint64_t value = 0;
  if (wakeFd_ >= 0) {
    // One read returns and zeroes the counter, however many wakes were written; with EFD_NONBLOCK
    // it returns at once when none is pending.
    [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &value, sizeof(value));
  }
}

} // namespace RakNet
