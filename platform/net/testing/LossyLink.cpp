/*
 * Relays UDP datagrams on loopback between any number of peers and one target. Each datagram
 * passes through admit, which draws its fate and queues it, and then through release, which sends
 * whatever is due. One thread runs State::run: it polls a wake pipe, the front socket and one back
 * socket per sending peer, drains what is readable through receive, then releases both directions.
 * The rules, counts and both queues sit behind one mutex, so setImpairment and the count getters
 * may be called from other threads; the sender list is touched only by that thread and by the
 * destructor after it has joined.
 */
#include "net/testing/LossyLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace RakNet::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A datagram held back by the reorder rule goes out at the latest this long
// after its time, also when nothing follows it.
constexpr auto kLongestHold = std::chrono::milliseconds(200);
// Larger than any IPv4 UDP payload, so one recvfrom never truncates a datagram.
constexpr std::size_t kMaxDatagram = 65536;
// Cap on distinct peers given a back socket; once it is reached, datagrams from further new peers
// are read and discarded in receive.
constexpr std::size_t kMaxSenders = 64;

int openSocket(unsigned short* port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  if (port)
    *port = ntohs(address.sin_port);
  return fd;
}

// Compares only address and port, so other fields filled in by recvfrom cannot make one peer look
// like two.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Draws that do not depend on the standard library's distributions, so that
// a seed means the same decisions everywhere.
class Dice {
public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // Divides by 2^32, so the result lies in [0, 1): a `draw < share` test never passes for a share
  // of 0 and always passes for 1.
  double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  // For n == 0 this returns 0 without consuming a draw; otherwise the result lies in [0, n).
  std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(engine_() % n); }

private:
  // The C++ standard fixes mt19937's output for a given seed, which is what lets a seed give the
  // same decisions everywhere.
  std::mt19937 engine_;
};

struct Pending {
  // Arrival time plus delayMs plus the drawn jitter; nothing goes out before it.
  Clock::time_point due;
  // Taken from the State-wide counter that both directions share, so within one direction a larger
  // number always means a later arrival.
  std::uint64_t order = 0;
  int fromFd = -1; // the socket it leaves by
  sockaddr_in to{};
  std::vector<unsigned char> bytes;
  bool held = false; // reordered: waits for a later datagram of its direction
};

struct Direction {
  explicit Direction(std::uint32_t seed) : dice(seed) {}
  Impairment impairment;
  Dice dice;
  LinkCounts counts;
  std::deque<Pending> queue;  // in arrival order
  // Only datagrams that were not held raise this; a held datagram may go once this exceeds its own
  // order.
  std::uint64_t lastSent = 0; // the latest datagram (by arrival) that has gone
};

} // namespace

// The relay thread keeps a reference to this object, which stays valid because it lives on the
// heap and its destructor joins that thread first.
struct LossyLink::State {
  State(unsigned short target, Impairment to, Impairment from, std::uint32_t seed)
      : toTarget(seed), fromTarget(seed ^ 0x9E3779B9u) {
    toTarget.impairment = to;
    fromTarget.impairment = from;
    targetAddress.sin_family = AF_INET;
    targetAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    targetAddress.sin_port = htons(target);
  }
  // The steps run in order: set the flag, write a byte so a pending poll returns at once, join,
  // and only then close the sockets, so the thread never uses a closed descriptor.
  ~State() {
    stop = true;
    if (wake[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }
    if (thread.joinable())
      thread.join();
    for (const Sender& s : senders)
      ::close(s.fd);
    for (int fd : {front, wake[0], wake[1]})
      if (fd >= 0)
        ::close(fd);
  }

  struct Sender {
    sockaddr_in peer{}; // the peer that sends to the front socket
    int fd = -1;        // the socket the target sees it as
  };

  void run();
  void receive(int fd, bool fromFront);
  void admit(Direction& d, int fromFd, const sockaddr_in& to, const unsigned char* data, std::size_t size);
  void release(Direction& d, Clock::time_point now);
  Clock::time_point nextDue() const;

  // Also guards both queues, lastSent and order; run holds it while calling nextDue.
  std::mutex mutex; // impairments and counts
  Direction toTarget;
  Direction fromTarget;
  sockaddr_in targetAddress{};
  // Answers to peers also leave from here, so each peer hears back from the port it contacted.
  int front = -1;
  unsigned short frontPort = 0;
  int wake[2] = {-1, -1};
  std::vector<Sender> senders;
  // Incremented only in admit, under the mutex.
  std::uint64_t order = 0;
  std::atomic<bool> stop{false};
  std::thread thread;
};

void LossyLink::State::admit(Direction& d, int fromFd, const sockaddr_in& to, const unsigned char* data,
                             std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  Impairment& rule = d.impairment;
  // Every datagram takes the same number of draws, whatever its fate.
  const double dropDraw = d.dice.unit();
  const double corruptDraw = d.dice.unit();
  const std::uint32_t corruptAt = d.dice.below(static_cast<std::uint32_t>(size));
  // Adding 1 keeps the XOR mask in 1..255, so the chosen byte always changes.
  const auto corruptWith = static_cast<unsigned char>(1 + d.dice.below(255));
  const double reorderDraw = d.dice.unit();
  // Inclusive range: with delayMs 50 and jitterMs 10, a datagram is due 50 to 60 ms after it
  // arrives.
  const std::uint32_t jitter = d.dice.below(rule.jitterMs + 1);
  const auto* marker = reinterpret_cast<const unsigned char*>(rule.dropHolding.data());
  const bool marked = rule.dropHoldingCount > 0 && !rule.dropHolding.empty() &&
                      std::search(data, data + size, marker, marker + rule.dropHolding.size()) != data + size;
  // A marked datagram is dropped and uses up one of the count even when the drop draw would have
  // let it through; at zero the marker stops mattering.
  if (marked)
    --rule.dropHoldingCount;
  if (marked || dropDraw < rule.drop) {
    ++d.counts.dropped;
    return;
  }
  Pending p;
  p.due = Clock::now() + std::chrono::milliseconds(rule.delayMs + jitter);
  p.order = ++order;
  p.fromFd = fromFd;
  p.to = to;
  p.bytes.assign(data, data + size);
  // The size check keeps an empty datagram from writing to byte 0.
  if (corruptDraw < rule.corrupt && size > 0) {
    p.bytes[corruptAt] ^= corruptWith;
    ++d.counts.corrupted;
  }
  // A held datagram still has its delay and corruption; being held only changes when release lets
  // it go.
  if (reorderDraw < rule.reorder) {
    p.held = true;
    ++d.counts.reordered;
  }
  d.queue.push_back(std::move(p));
}

// Picks what may go while holding the lock and sends after unlocking, so sendto never blocks the
// public methods. While hold is set it returns before touching the queue.
void LossyLink::State::release(Direction& d, Clock::time_point now) {
  std::vector<Pending> out;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (d.impairment.hold)
      return;
    std::deque<Pending> kept;
    // What is due goes, in order of arrival; a held datagram goes once one
    // that came after it has gone (or when it waited too long).
    for (Pending& p : d.queue) {
      if (p.due <= now && !p.held) {
        d.lastSent = std::max(d.lastSent, p.order);
        out.push_back(std::move(p));
      } else {
        kept.push_back(std::move(p));
      }
    }
    d.queue.clear();
    for (Pending& p : kept) {
      // For example, if A (order 5, held) and B (order 6) are both due, the first pass sends B and
      // sets lastSent to 6, and A goes here after it, so the pair arrives as B, A. If nothing
      // later goes, A leaves 200 ms after its due time.
      if (p.due <= now && p.held && (d.lastSent > p.order || p.due + kLongestHold <= now))
        out.push_back(std::move(p));
      else
        d.queue.push_back(std::move(p));
    }
    d.counts.passed += out.size();
  }
  for (const Pending& p : out)
    ::sendto(p.fromFd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&p.to),
             sizeof(p.to));
}

// Starts at the 50 ms poll ceiling and lowers it to the earliest time any datagram can go; for a
// held datagram that is its latest departure time.
Clock::time_point LossyLink::State::nextDue() const {
  Clock::time_point next = Clock::now() + std::chrono::milliseconds(50);
  for (const Direction* d : {&toTarget, &fromTarget}) {
    if (d->impairment.hold)
      continue; // nothing goes until it is lifted
    for (const Pending& p : d->queue)
      next = std::min(next, p.held ? p.due + kLongestHold : p.due);
  }
  return next;
}

void LossyLink::State::receive(int fd, bool fromFront) {
  unsigned char buffer[kMaxDatagram];
  // Each socket is non-blocking, so recvfrom fails once the socket is empty, and that ends the
  // loop.
  for (;;) {
    sockaddr_in from{};
    socklen_t size = sizeof(from);
    const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got < 0)
      return;
    if (fromFront) {
      // A peer on its way to the target: through its own socket.
      Sender* sender = nullptr;
      for (Sender& s : senders)
        if (sameAddress(s.peer, from))
          sender = &s;
      // Each new peer gets its own back socket, so the target sees each peer under its own port
      // and its answers can be matched by the socket they arrive on.
      if (!sender) {
        if (senders.size() >= kMaxSenders)
          continue;
        const int back = openSocket(nullptr);
        if (back < 0)
          continue;
        senders.push_back(Sender{from, back});
        // The pointer is used before any later push_back can move the vector's elements.
        sender = &senders.back();
      }
      admit(toTarget, sender->fd, targetAddress, buffer, static_cast<std::size_t>(got));
    } else {
      if (!sameAddress(from, targetAddress))
        continue;
      for (const Sender& s : senders)
        if (s.fd == fd)
          admit(fromTarget, front, s.peer, buffer, static_cast<std::size_t>(got));
    }
  }
}

void LossyLink::State::run() {
  while (!stop) {
    // The list is rebuilt each round because receive may have added senders. Index 0 is the wake
    // pipe, index 1 the front socket, and the back sockets follow.
    std::vector<pollfd> fds;
    fds.push_back(pollfd{wake[0], POLLIN, 0});
    fds.push_back(pollfd{front, POLLIN, 0});
    for (const Sender& s : senders)
      fds.push_back(pollfd{s.fd, POLLIN, 0});
    int timeout = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextDue() - Clock::now());
      // Adds 1 ms because duration_cast truncates, then clamps to 0..50. A datagram due in 12.7 ms
      // gives 12 + 1 = 13 ms, and an overdue one gives 0.
      timeout = static_cast<int>(std::clamp<std::int64_t>(wait.count() + 1, 0, 50));
    }
    ::poll(fds.data(), fds.size(), timeout);
    if (stop)
      break;
    if (fds[1].revents & POLLIN)
      receive(front, true);
    for (std::size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents & POLLIN)
        receive(fds[i].fd, false);
    // Release runs every round, also when poll timed out, because a due time can pass without any
    // datagram arriving.
    const auto now = Clock::now();
    release(toTarget, now);
    release(fromTarget, now);
  }
}

LossyLink::LossyLink(unsigned short targetPort, Impairment toTarget, Impairment fromTarget,
                     std::uint32_t seed)
    : state_(std::make_unique<State>(targetPort, toTarget, fromTarget, seed)) {
  State& s = *state_;
  s.front = openSocket(&s.frontPort);
  // On socket or pipe failure no thread is started, and ok() reports it; a failure to start the
  // thread is caught and reported the same way.
  if (s.front < 0 || ::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  try {
    s.thread = std::thread([&s] { s.run(); });
  } catch (const std::system_error&) {
  }
}

LossyLink::~LossyLink() = default;

bool LossyLink::ok() const {
  return state_->front >= 0 && state_->thread.joinable();
}

unsigned short LossyLink::port() const {
  return state_->frontPort;
}

// This applies to datagrams admitted afterwards: queued ones keep their due time and any
// corruption already applied, but their release follows the new hold flag. The whole rule is
// replaced, so dropHoldingCount restarts at the new value.
void LossyLink::setImpairment(Impairment toTarget, Impairment fromTarget) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->toTarget.impairment = toTarget;
  state_->fromTarget.impairment = fromTarget;
}

// Returns a copy taken under the mutex, so its four numbers belong to one moment.
LinkCounts LossyLink::countsToTarget() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->toTarget.counts;
}

LinkCounts LossyLink::countsFromTarget() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->fromTarget.counts;
}

} // namespace RakNet::testing
