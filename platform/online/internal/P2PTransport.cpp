#include "online/internal/P2PTransport.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/P2PAddress.h"
#include "online/internal/P2PDatagram.h"
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace online {
namespace {

// Fills an abstract socket address; the length to pass with it.
socklen_t makeAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::size_t n = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), n); // sun_path[0] = 0: abstract namespace
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

std::string idText(CSteamID id) {
  return std::to_string(id.ConvertToUint64());
}

} // namespace

std::unique_ptr<P2PTransport> P2PTransport::open(const std::string& hubKey, CSteamID self, std::string& error,
                                                 std::size_t readsPerDrain) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot open a local socket: ") + std::strerror(errno);
    return nullptr;
  }
  sockaddr_un address;
  socklen_t length = makeAddress(P2PAddress::name(hubKey, self.ConvertToUint64()), address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    error = errno == EADDRINUSE
                ? "user " + idText(self) + " is already online on this hub in another process"
                : std::string("cannot bind the local peer-to-peer socket: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<P2PTransport>(
      new P2PTransport(fd, hubKey, self, std::max<std::size_t>(readsPerDrain, 1)));
}

P2PTransport::P2PTransport(int fd, std::string hubKey, CSteamID self, std::size_t readsPerDrain)
    : m_fd(fd), m_hubKey(std::move(hubKey)), m_self(self),
      m_receiveBuffer(readsPerDrain * (P2PDatagram::kMaxSize + 1)), m_addresses(readsPerDrain),
      m_slices(readsPerDrain), m_headers(readsPerDrain) {
  for (std::size_t i = 0; i < readsPerDrain; ++i) {
    // A byte more than a packet holds, so that a longer one is seen as such.
    m_slices[i] = {m_receiveBuffer.data() + i * (P2PDatagram::kMaxSize + 1), P2PDatagram::kMaxSize + 1};
    m_headers[i] = {};
    m_headers[i].msg_hdr.msg_name = &m_addresses[i];
    m_headers[i].msg_hdr.msg_iov = &m_slices[i];
    m_headers[i].msg_hdr.msg_iovlen = 1;
  }
}

P2PTransport::~P2PTransport() {
  for (const auto& [user, link] : m_links)
    ::close(link.fd);
  ::close(m_fd);
}

P2PTransport::SendResult P2PTransport::sendNow(const Outgoing& packet) {
  // One try at an address; a refusal leaves its reason in `error`.
  int error = 0;
  const auto sendTo = [&](const std::string& name) {
    sockaddr_un address;
    const socklen_t length = makeAddress(name, address);
    while (true) {
      const ssize_t n = ::sendto(m_fd, packet.datagram.data(), packet.datagram.size(),
                                 MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
      if (n >= 0) {
        m_unreachable.erase(packet.to);
        return SendResult::Sent;
      }
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
        return SendResult::Busy;
      error = errno;
      return SendResult::Failed;
    }
  };
  const auto route = m_routes.find(packet.to);
  if (route != m_routes.end()) {
    const SendResult result = sendTo(route->second);
    if (result != SendResult::Failed)
      return result;
    // The user's link is gone (its session closed, its process ended): the
    // common way again.
    m_routes.erase(route);
  }
  const SendResult result = sendTo(P2PAddress::name(m_hubKey, packet.to.ConvertToUint64()));
  if (result == SendResult::Failed && m_unreachable.insert(packet.to).second)
    OnlineLog::write("peer-to-peer: user " + idText(packet.to) + " cannot be reached (" + std::strerror(error) +
                     "); is it running on this hub?");
  return result;
}

void P2PTransport::flushLocked() {
  while (!m_outgoing.empty()) {
    SendResult r = sendNow(m_outgoing.front());
    if (r == SendResult::Busy)
      return;
    if (r == SendResult::Failed) {
      CSteamID gone = m_outgoing.front().to;
      std::size_t before = m_outgoing.size();
      std::erase_if(m_outgoing, [gone](const Outgoing& o) { return o.to == gone; });
      OnlineLog::write("peer-to-peer: " + std::to_string(before - m_outgoing.size()) +
                       " queued packet(s) to user " + idText(gone) + " were dropped");
      continue;
    }
    m_outgoing.pop_front();
  }
}

void P2PTransport::queueLocked(Outgoing packet) {
  if (m_outgoing.empty() && sendNow(packet) != SendResult::Busy)
    return; // sent, or the user cannot be reached (said once)
  m_outgoing.push_back(std::move(packet));
}

bool P2PTransport::ensureLinkLocked(CSteamID user) {
  if (m_links.count(user) || m_unreachable.count(user))
    return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_un own{};
  own.sun_family = AF_UNIX;
  socklen_t ownLength = sizeof own;
  sockaddr_un peer;
  const socklen_t peerLength = makeAddress(P2PAddress::name(m_hubKey, user.ConvertToUint64()), peer);
  // Bound without a name, the socket gets one from the system; connected,
  // it takes datagrams from the user's socket only.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&peer), peerLength) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
      ownLength != offsetof(sockaddr_un, sun_path) + 1 + P2PDatagram::kLinkNameSize ||
      own.sun_path[0] != '\0') {
    ::close(fd);
    return false;
  }
  Link& link = m_links[user];
  link.fd = fd;
  link.name.assign(own.sun_path + 1, P2PDatagram::kLinkNameSize);
  announceLinkLocked(user, link);
  return true;
}

void P2PTransport::announceLinkLocked(CSteamID user, const Link& link) {
  queueLocked({user, P2PDatagram::encodeLink(link.name)});
}

void P2PTransport::closeLinkLocked(CSteamID user) {
  const auto link = m_links.find(user);
  if (link != m_links.end()) {
    ::close(link->second.fd);
    m_links.erase(link);
  }
  m_routes.erase(user);
}

void P2PTransport::receiveLinkWord(const unsigned char* data, std::size_t size, CSteamID from) {
  const std::optional<std::string> name = P2PDatagram::decodeLink(data, size);
  if (!name) {
    if (admitDrop())
      OnlineLog::write("peer-to-peer: a damaged link name from user " + idText(from) + " was dropped");
    return;
  }
  // Only a user in session says where this transport's packets go.
  if (!m_sessions.count(from))
    return;
  std::string& route = m_routes[from];
  if (route == *name)
    return;
  route = *name;
  // It may not know this transport's link yet (it told its own first, or
  // came anew).
  if (!ensureLinkLocked(from)) {
    const auto link = m_links.find(from);
    if (link != m_links.end())
      announceLinkLocked(from, link->second);
  }
}

bool P2PTransport::admitDrop() {
  std::uint64_t leftOut = 0;
  if (!m_dropLog.admit(leftOut))
    return false;
  if (leftOut > 0)
    OnlineLog::write("peer-to-peer: ... and " + std::to_string(leftOut) + " more received packet(s) dropped");
  return true;
}

void P2PTransport::unindex(const QueueKey& key, const std::deque<Packet>& queue) {
  m_byLength.erase({queue.size(), queue.front().order, key});
  m_readable.erase({key.second, queue.front().order, key.first});
}

void P2PTransport::index(const QueueKey& key, const std::deque<Packet>& queue) {
  m_byLength.insert({queue.size(), queue.front().order, key});
  if (m_sessions.count(key.first))
    m_readable.insert({key.second, queue.front().order, key.first});
}

void P2PTransport::push(CSteamID from, int channel, std::vector<unsigned char> data) {
  if (m_queued >= kMaxQueued)
    dropOldestOfLongestQueue();
  const QueueKey key{from, channel};
  std::deque<Packet>& queue = m_queues[key];
  if (!queue.empty())
    unindex(key, queue);
  queue.push_back({m_arrivals++, std::move(data)});
  index(key, queue);
  ++m_queued;
  if (!m_sessions.count(from))
    ++m_held[from];
}

void P2PTransport::popFront(std::map<QueueKey, std::deque<Packet>>::iterator queue) {
  const QueueKey key = queue->first;
  unindex(key, queue->second);
  queue->second.pop_front();
  --m_queued;
  if (queue->second.empty())
    m_queues.erase(queue);
  else
    index(key, queue->second);
  auto held = m_held.find(key.first);
  if (held != m_held.end() && --held->second == 0) {
    // Nothing of the user waits any more: a later packet asks again.
    m_held.erase(held);
    m_requested.erase(key.first);
  }
}

void P2PTransport::dropOldestOfLongestQueue() {
  // Among the longest queues, the one whose first packet came first.
  const std::size_t longest = std::get<0>(*m_byLength.rbegin());
  const QueueKey key = std::get<2>(*m_byLength.lower_bound({longest, 0, QueueKey{}}));
  popFront(m_queues.find(key));
  if (admitDrop())
    OnlineLog::write("peer-to-peer: more than " + std::to_string(kMaxQueued) +
                     " received packets wait to be read; the oldest of user " + idText(key.first) +
                     " on channel " + std::to_string(key.second) + " was dropped");
}

void P2PTransport::receiveOne(const unsigned char* data, std::size_t size, CSteamID from) {
  std::string why;
  auto view = P2PDatagram::decode(data, size, &why);
  if (!view) {
    if (admitDrop())
      OnlineLog::write("peer-to-peer: a packet from user " + idText(from) + " was dropped: " + why);
    return;
  }
  std::vector<unsigned char> payload(view->payload, view->payload + view->size);
  if (m_sessions.count(from)) {
    push(from, view->channel, std::move(payload));
    return;
  }
  auto held = m_held.find(from);
  if (held != m_held.end() && held->second >= kMaxHeldPerUser) {
    if (admitDrop())
      OnlineLog::write("peer-to-peer: user " + idText(from) +
                       " sent more packets than are held before the session is accepted; one was dropped");
    return;
  }
  push(from, view->channel, std::move(payload));
  if (m_requested.insert(from).second) {
    if (m_newRequests.size() >= 2 * kMaxQueued)
      compactRequests();
    m_newRequests.push_back(from);
  }
}

void P2PTransport::compactRequests() {
  std::set<CSteamID> kept;
  std::erase_if(m_newRequests,
                [&](CSteamID user) { return !m_requested.count(user) || !kept.insert(user).second; });
}

void P2PTransport::drain() {
  // One thread reads the socket at a time, and outside m_mutex: a caller
  // never waits for another thread's reading, it finds what that thread
  // read in the queues once it is there. What one thread reads goes into
  // the queues before another reads, so that each sender's order holds.
  std::unique_lock reading(m_readMutex, std::try_to_lock);
  if (!reading.owns_lock())
    return;
  // One call to the system for all of them (the rest of a flood waits for
  // the next call).
  for (mmsghdr& header : m_headers)
    header.msg_hdr.msg_namelen = sizeof(sockaddr_un);
  int got;
  do {
    got = ::recvmmsg(m_fd, m_headers.data(), static_cast<unsigned>(m_headers.size()),
                     MSG_DONTWAIT | MSG_TRUNC, nullptr);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
    OnlineLog::write(std::string("peer-to-peer: receiving failed: ") + std::strerror(errno));
  std::lock_guard lock(m_mutex);
  if (got > 0)
    takeReadLocked(static_cast<std::size_t>(got), std::nullopt);
  drainLinksLocked();
}

void P2PTransport::drainLinksLocked() {
  for (auto& [user, link] : m_links) {
    for (mmsghdr& header : m_headers)
      header.msg_hdr.msg_namelen = sizeof(sockaddr_un);
    int got;
    do {
      got = ::recvmmsg(link.fd, m_headers.data(), static_cast<unsigned>(m_headers.size()),
                       MSG_DONTWAIT | MSG_TRUNC, nullptr);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
      takeReadLocked(static_cast<std::size_t>(got), user);
  }
}

void P2PTransport::takeReadLocked(std::size_t count, std::optional<CSteamID> link) {
  for (std::size_t i = 0; i < count; ++i) {
    const msghdr& header = m_headers[i].msg_hdr;
    const auto& address = *static_cast<const sockaddr_un*>(header.msg_name);
    std::optional<std::uint64_t> sender;
    const std::size_t pathOffset = offsetof(sockaddr_un, sun_path);
    if (header.msg_namelen > pathOffset + 1 && address.sun_path[0] == '\0')
      sender = P2PAddress::parse(m_hubKey, address.sun_path + 1, header.msg_namelen - pathOffset - 1);
    if (!sender || !CSteamID(*sender).IsIndividual() || !CSteamID(*sender).IsValid() ||
        (link && CSteamID(*sender) != *link)) {
      if (admitDrop())
        OnlineLog::write("peer-to-peer: a packet from a socket that is no user of this hub was dropped");
      continue;
    }
    const std::size_t size = m_headers[i].msg_len;
    const auto* data = static_cast<const unsigned char*>(header.msg_iov->iov_base);
    if (size > P2PDatagram::kMaxSize) {
      if (admitDrop())
        OnlineLog::write("peer-to-peer: an oversized packet from user " + std::to_string(*sender) +
                         " was dropped");
      continue;
    }
    if (P2PDatagram::isLink(data, size)) {
      receiveLinkWord(data, size, CSteamID(*sender));
      continue;
    }
    receiveOne(data, size, CSteamID(*sender));
  }
}

void P2PTransport::openSessionLocked(CSteamID user) {
  if (!m_sessions.insert(user).second)
    return;
  m_requested.erase(user);
  m_held.erase(user);
  for (auto it = m_queues.lower_bound({user, 0}); it != m_queues.end() && it->first.first == user; ++it)
    m_readable.insert({it->first.second, it->second.front().order, user});
}

bool P2PTransport::send(CSteamID to, const void* data, std::uint32_t size, int channel) {
  if (!to.IsValid() || !to.IsIndividual()) {
    OnlineLog::write("peer-to-peer: cannot send to " + idText(to) + ", which is no user id");
    return false;
  }
  if (size > P2PDatagram::kMaxPayload || (size > 0 && !data)) {
    OnlineLog::write("peer-to-peer: cannot send " + std::to_string(size) + " bytes to user " + idText(to) +
                     ": a packet holds at most 1200 bytes");
    return false;
  }
  if (channel < 0 || channel > P2PDatagram::kMaxChannel) {
    OnlineLog::write("peer-to-peer: channel " + std::to_string(channel) + " does not exist");
    return false;
  }
  std::lock_guard lock(m_mutex);
  // Sending opens the session; packets the user sent before are then readable.
  openSessionLocked(to);
  // The user's packets come on a path of their own once it knows it.
  ensureLinkLocked(to);
  flushLocked();
  Outgoing packet{to, P2PDatagram::encode(channel, data, size)};
  if (m_outgoing.empty()) {
    SendResult r = sendNow(packet);
    if (r == SendResult::Sent)
      return true;
    if (r == SendResult::Failed)
      return false;
  }
  if (m_outgoing.size() >= kMaxOutgoing) {
    // A receiver that stops reading would have the log grow as fast as the
    // game sends.
    std::uint64_t leftOut = 0;
    if (m_refusedSendLog.admit(leftOut)) {
      if (leftOut > 0)
        OnlineLog::write("peer-to-peer: ... and " + std::to_string(leftOut) + " more packet(s) not sent");
      OnlineLog::write("peer-to-peer: too many packets wait for user " + idText(to) +
                       "; this one was not sent");
    }
    return false;
  }
  m_outgoing.push_back(std::move(packet));
  return true;
}

std::map<P2PTransport::QueueKey, std::deque<P2PTransport::Packet>>::iterator
P2PTransport::findReady(int channel) {
  auto first = m_readable.lower_bound({channel, 0, CSteamID()});
  if (first == m_readable.end() || std::get<0>(*first) != channel)
    return m_queues.end();
  return m_queues.find({std::get<2>(*first), channel});
}

bool P2PTransport::available(std::uint32_t* size, int channel) {
  drain();
  std::lock_guard lock(m_mutex);
  flushLocked();
  auto it = findReady(channel);
  if (it == m_queues.end())
    return false;
  if (size)
    *size = static_cast<std::uint32_t>(it->second.front().data.size());
  return true;
}

bool P2PTransport::read(void* dest, std::uint32_t capacity, std::uint32_t* size, CSteamID* from,
                        int channel) {
  drain();
  std::lock_guard lock(m_mutex);
  flushLocked();
  auto it = findReady(channel);
  if (it == m_queues.end())
    return false;
  const std::vector<unsigned char>& data = it->second.front().data;
  if (data.size() > capacity || (!dest && !data.empty()))
    return false;
  if (!data.empty())
    std::memcpy(dest, data.data(), data.size());
  if (size)
    *size = static_cast<std::uint32_t>(data.size());
  if (from)
    *from = it->first.first;
  popFront(it);
  return true;
}

bool P2PTransport::accept(CSteamID user) {
  if (!user.IsValid() || !user.IsIndividual())
    return false;
  std::lock_guard lock(m_mutex);
  openSessionLocked(user);
  return true;
}

bool P2PTransport::close(CSteamID user) {
  std::lock_guard lock(m_mutex);
  bool known = m_sessions.erase(user) > 0;
  known = m_held.erase(user) > 0 || known;
  m_requested.erase(user);
  std::erase(m_newRequests, user);
  closeLinkLocked(user);
  for (auto it = m_queues.lower_bound({user, 0}); it != m_queues.end() && it->first.first == user;) {
    unindex(it->first, it->second);
    m_queued -= it->second.size();
    it = m_queues.erase(it);
  }
  // What was sent to the user before the close is on its way (a goodbye
  // sent just before it) and goes out as always.
  flushLocked();
  return known;
}

void P2PTransport::poll() {
  {
    std::lock_guard lock(m_mutex);
    flushLocked();
  }
  drain();
}

std::vector<CSteamID> P2PTransport::takeSessionRequests() {
  std::lock_guard lock(m_mutex);
  compactRequests();
  std::vector<CSteamID> out;
  out.swap(m_newRequests);
  return out;
}

} // namespace online
