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
                                                 std::size_t readsPerDrain,
                                                 std::chrono::milliseconds closedGrace) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || probe < 0) {
    error = std::string("cannot open a local socket: ") + std::strerror(errno);
    if (fd >= 0)
      ::close(fd);
    return nullptr;
  }
  sockaddr_un address;
  socklen_t length = makeAddress(P2PAddress::name(hubKey, self.ConvertToUint64()), address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    error = errno == EADDRINUSE
                ? "user " + idText(self) + " is already online on this hub in another process"
                : std::string("cannot bind the local peer-to-peer socket: ") + std::strerror(errno);
    ::close(fd);
    ::close(probe);
    return nullptr;
  }
  return std::unique_ptr<P2PTransport>(
      new P2PTransport(fd, probe, hubKey, self, std::max<std::size_t>(readsPerDrain, 1), closedGrace));
}

P2PTransport::P2PTransport(int fd, int probe, std::string hubKey, CSteamID self, std::size_t readsPerDrain,
                           std::chrono::milliseconds closedGrace)
    : m_fd(fd), m_probe(probe), m_hubKey(std::move(hubKey)), m_self(self), m_closedGrace(closedGrace),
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
  for (auto& [user, peer] : m_peers)
    closeLink(peer.link);
  ::close(m_probe);
  ::close(m_fd);
}

P2PTransport::SendResult P2PTransport::sendCommonWay(CSteamID to,
                                                     const std::vector<unsigned char>& datagram) {
  sockaddr_un address;
  const socklen_t length = makeAddress(P2PAddress::name(m_hubKey, to.ConvertToUint64()), address);
  int error = 0;
  // A socket that takes datagrams from one other socket only is no
  // transport's; if that one were this transport's socket, what is sent
  // there would count against its send buffer without bound.
  if (::connect(m_probe, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    error = errno;
  } else {
    while (::sendto(m_fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<sockaddr*>(&address), length) < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
        return SendResult::Busy;
      error = errno;
      break;
    }
  }
  if (error == 0) {
    m_unreachable.erase(to);
    return SendResult::Sent;
  }
  if (m_unreachable.insert(to).second)
    OnlineLog::write("peer-to-peer: user " + idText(to) + " cannot be reached (" +
                     (error == EPERM ? std::string("its socket takes datagrams from one other socket only")
                                     : std::string(std::strerror(error))) +
                     "); is it running on this hub?");
  return SendResult::Failed;
}

P2PTransport::SendResult P2PTransport::sendNow(CSteamID to, Peer& peer,
                                               const std::vector<unsigned char>& datagram) {
  Link& link = peer.link;
  if (link.fd >= 0 && !link.route.empty()) {
    sockaddr_un address;
    const socklen_t length = makeAddress(link.route, address);
    ssize_t n;
    do {
      n = ::sendto(link.sender, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr*>(&address), length);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
      link.carried = true;
      m_unreachable.erase(to);
      return SendResult::Sent;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
      return SendResult::Busy; // the user does not read its link: its packets wait here
    if (errno != EPERM) {
      // The named socket is gone: a link that carried packets is made anew
      // (the user made a new one); one that never did named nothing.
      if (link.carried) {
        closeLink(link);
        makeLinkLocked(to, link);
        logLink("peer-to-peer: the link of user " + idText(to) + " is gone; a new one is made");
      } else {
        link.route.clear();
      }
    }
    // Otherwise (EPERM) the named socket does not take this link's packets
    // (yet: the user has not taken this transport's word): the common way.
  }
  return sendCommonWay(to, datagram);
}

void P2PTransport::flushPeerLocked(CSteamID to, Peer& peer) {
  while (true) {
    SendResult r = SendResult::Sent;
    if (peer.link.wordDue) {
      r = sendCommonWay(to, P2PDatagram::encodeLink(peer.link.name));
      if (r != SendResult::Busy)
        peer.link.wordDue = false;
    } else if (!peer.outgoing.empty()) {
      r = sendNow(to, peer, peer.outgoing.front());
      if (r == SendResult::Sent)
        peer.outgoing.pop_front();
    } else {
      return;
    }
    if (r == SendResult::Busy)
      return;
    if (r == SendResult::Failed && !peer.outgoing.empty()) {
      OnlineLog::write("peer-to-peer: " + std::to_string(peer.outgoing.size()) +
                       " queued packet(s) to user " + idText(to) + " were dropped");
      peer.outgoing.clear();
    }
  }
}

void P2PTransport::flushLocked() {
  std::optional<std::chrono::steady_clock::time_point> now;
  for (auto it = m_peers.begin(); it != m_peers.end();) {
    Peer& peer = it->second;
    if (peer.dropAt) {
      if (!now)
        now = std::chrono::steady_clock::now();
      if (*now >= *peer.dropAt) {
        OnlineLog::write("peer-to-peer: " + std::to_string(peer.outgoing.size()) +
                         " queued packet(s) to user " + idText(it->first) +
                         " were dropped: its session was closed");
        it = m_peers.erase(it);
        continue;
      }
    }
    flushPeerLocked(it->first, peer);
    if (peer.dropAt && peer.outgoing.empty())
      it = m_peers.erase(it);
    else
      ++it;
  }
}

bool P2PTransport::makeLinkLocked(CSteamID user, Link& link) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_un own{};
  own.sun_family = AF_UNIX;
  socklen_t ownLength = sizeof own;
  sockaddr_un peer;
  const socklen_t peerLength = makeAddress(P2PAddress::name(m_hubKey, user.ConvertToUint64()), peer);
  // Bound without a name, the socket gets one from the system; connected to
  // the user's socket (which never sends there), it takes nothing until it
  // is connected to the user's sending socket.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&peer), peerLength) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
      ownLength != offsetof(sockaddr_un, sun_path) + 1 + P2PDatagram::kLinkNameSize ||
      own.sun_path[0] != '\0') {
    ::close(fd);
    return false;
  }
  const std::string name(own.sun_path + 1, P2PDatagram::kLinkNameSize);
  // The sending socket takes the name that goes with the link's, and no
  // datagram: the user connects its own link to it.
  const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un senderAddress;
  const socklen_t senderLength = makeAddress(P2PAddress::linkSender(name), senderAddress);
  if (sender < 0 || ::bind(sender, reinterpret_cast<sockaddr*>(&senderAddress), senderLength) != 0 ||
      ::shutdown(sender, SHUT_RD) != 0) {
    if (sender >= 0)
      ::close(sender);
    ::close(fd);
    return false;
  }
  link = Link();
  link.fd = fd;
  link.sender = sender;
  link.name = name;
  link.wordDue = true;
  return true;
}

void P2PTransport::closeLink(Link& link) {
  if (link.fd >= 0)
    ::close(link.fd);
  if (link.sender >= 0)
    ::close(link.sender);
  link = Link();
}

void P2PTransport::logLink(const std::string& line) {
  std::uint64_t leftOut = 0;
  if (!m_linkLog.admit(leftOut))
    return;
  if (leftOut > 0)
    OnlineLog::write("peer-to-peer: ... and " + std::to_string(leftOut) + " more line(s) about links");
  OnlineLog::write(line);
}

void P2PTransport::receiveLinkWord(const unsigned char* data, std::size_t size, CSteamID from) {
  const std::optional<std::string> name = P2PDatagram::decodeLink(data, size);
  if (!name) {
    if (admitDrop())
      OnlineLog::write("peer-to-peer: a damaged link name from user " + idText(from) + " was dropped");
    return;
  }
  // Only a user this transport sends to says where its packets go, once
  // for each link: any other word changes nothing.
  const auto peer = m_peers.find(from);
  if (peer == m_peers.end() || peer->second.link.fd < 0 || peer->second.link.taken)
    return;
  Link& link = peer->second.link;
  link.taken = true;
  // The link takes the user's packets from the socket that goes with the
  // named one only; what does not exist (or takes datagrams from another
  // socket only) is no link of the user's.
  sockaddr_un address;
  const socklen_t length = makeAddress(P2PAddress::linkSender(*name), address);
  if (::connect(link.fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    logLink("peer-to-peer: the link word of user " + idText(from) +
            " names no link of its; its packets take the common way");
    return;
  }
  link.route = *name;
  // It may not know this link yet (it told its own first): told once more.
  link.wordDue = true;
  flushPeerLocked(from, peer->second);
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
  const int got = readCommonWay();
  std::lock_guard lock(m_mutex);
  if (got > 0)
    takeReadLocked(static_cast<std::size_t>(got));
  // A user's packets come the common way until it has taken this
  // transport's link word, and on its link after that. A datagram is in its
  // receiver's socket once it is sent, so what the user sent the common way
  // before a packet read on its link is in the common socket by then: read
  // once more before the link's packets are taken, it comes first. (Taken
  // at once, the link's packets came before the user's last ones the common
  // way whenever these arrived between the two reads.)
  std::vector<OverLink> overLinks = readLinksLocked();
  if (overLinks.empty())
    return;
  if (const int more = readCommonWay(); more > 0)
    takeReadLocked(static_cast<std::size_t>(more));
  for (const OverLink& d : overLinks)
    takeOneLocked(d.data.data(), d.size, d.user, true);
}

int P2PTransport::readCommonWay() {
  for (mmsghdr& header : m_headers)
    header.msg_hdr.msg_namelen = sizeof(sockaddr_un);
  int got;
  do {
    got = ::recvmmsg(m_fd, m_headers.data(), static_cast<unsigned>(m_headers.size()),
                     MSG_DONTWAIT | MSG_TRUNC, nullptr);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
    OnlineLog::write(std::string("peer-to-peer: receiving failed: ") + std::strerror(errno));
  return got;
}

std::vector<P2PTransport::OverLink> P2PTransport::readLinksLocked() {
  // What comes on a link is the user's: only its sockets can send there.
  std::vector<OverLink> read;
  for (auto& [user, peer] : m_peers) {
    if (peer.link.fd < 0)
      continue;
    int got;
    do {
      got = ::recvmmsg(peer.link.fd, m_headers.data(), static_cast<unsigned>(m_headers.size()),
                       MSG_DONTWAIT | MSG_TRUNC, nullptr);
    } while (got < 0 && errno == EINTR);
    for (int i = 0; i < got; ++i) {
      const std::size_t size = m_headers[i].msg_len;
      const auto* data = static_cast<const unsigned char*>(m_headers[i].msg_hdr.msg_iov->iov_base);
      const std::size_t kept = std::min(size, m_headers[i].msg_hdr.msg_iov->iov_len);
      read.push_back({user, size, std::vector<unsigned char>(data, data + kept)});
    }
  }
  return read;
}

void P2PTransport::takeReadLocked(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const msghdr& header = m_headers[i].msg_hdr;
    const auto& address = *static_cast<const sockaddr_un*>(header.msg_name);
    const std::size_t pathOffset = offsetof(sockaddr_un, sun_path);
    std::optional<std::uint64_t> id;
    if (header.msg_namelen > pathOffset + 1 && address.sun_path[0] == '\0')
      id = P2PAddress::parse(m_hubKey, address.sun_path + 1, header.msg_namelen - pathOffset - 1);
    if (!id || !CSteamID(*id).IsIndividual() || !CSteamID(*id).IsValid()) {
      if (admitDrop())
        OnlineLog::write("peer-to-peer: a packet from a socket that is no user of this hub was dropped");
      continue;
    }
    takeOneLocked(static_cast<const unsigned char*>(header.msg_iov->iov_base), m_headers[i].msg_len,
                  CSteamID(*id), false);
  }
}

void P2PTransport::takeOneLocked(const unsigned char* data, std::size_t size, CSteamID sender, bool overLink) {
  if (size > P2PDatagram::kMaxSize) {
    if (admitDrop())
      OnlineLog::write("peer-to-peer: an oversized packet from user " + idText(sender) + " was dropped");
    return;
  }
  if (P2PDatagram::isLink(data, size)) {
    receiveLinkWord(data, size, sender);
    return;
  }
  if (const auto peer = m_peers.find(sender); peer != m_peers.end())
    ++(overLink ? peer->second.arrivals.overLink : peer->second.arrivals.commonWay);
  receiveOne(data, size, sender);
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
  Peer& peer = m_peers[to];
  peer.dropAt.reset();
  // The user's packets come on a link of their own once it knows it.
  if (peer.link.fd < 0 && !m_unreachable.count(to))
    makeLinkLocked(to, peer.link);
  flushLocked();
  std::vector<unsigned char> datagram = P2PDatagram::encode(channel, data, size);
  if (peer.outgoing.empty() && !peer.link.wordDue) {
    const SendResult r = sendNow(to, peer, datagram);
    if (r == SendResult::Sent)
      return true;
    if (r == SendResult::Failed) {
      if (peer.link.fd < 0)
        m_peers.erase(to);
      return false;
    }
  }
  if (peer.outgoing.size() >= kMaxOutgoing) {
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
  peer.outgoing.push_back(std::move(datagram));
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
  for (auto it = m_queues.lower_bound({user, 0}); it != m_queues.end() && it->first.first == user;) {
    unindex(it->first, it->second);
    m_queued -= it->second.size();
    it = m_queues.erase(it);
  }
  // The link goes with the session. What was sent to the user before the
  // close is on its way (a goodbye sent just before it) and goes out the
  // common way, for at most the grace.
  if (const auto peer = m_peers.find(user); peer != m_peers.end()) {
    closeLink(peer->second.link);
    peer->second.dropAt = std::chrono::steady_clock::now() + m_closedGrace;
  }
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

P2PTransport::Arrivals P2PTransport::arrivalsFrom(CSteamID user) {
  std::lock_guard lock(m_mutex);
  const auto peer = m_peers.find(user);
  return peer == m_peers.end() ? Arrivals() : peer->second.arrivals;
}

std::vector<CSteamID> P2PTransport::takeSessionRequests() {
  std::lock_guard lock(m_mutex);
  compactRequests();
  std::vector<CSteamID> out;
  out.swap(m_newRequests);
  return out;
}

} // namespace online
