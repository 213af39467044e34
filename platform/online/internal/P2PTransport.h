#pragma once
#include "online/CSteamID.h"
#include "os/LogThrottle.h"
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <tuple>
#include <utility>
#include <vector>

namespace online {

// Peer-to-peer packets between the processes of one hub over a local
// datagram socket per user. Packets arrive whole and in order (the kernel
// never drops a local datagram; when the receiver's queue is full they wait
// here and go out on a later call). Packets of a user without a session are
// held until the session is accepted; the user is then reported once as a
// session request. Every call that reads takes at most kMaxReadsPerDrain
// datagrams from the socket, whatever becomes of them (readable, held,
// dropped), so that no sender, however fast, keeps a call from returning;
// one thread at a time reads the socket, and a call never waits for
// another thread's reading. Received packets wait in one queue per user
// and channel, at most kMaxQueued of them in all: past that the oldest
// packet of the longest queue is dropped, so that packets nobody reads (a
// channel nobody uses, a session nobody accepts, a flood) never stop the
// reading of the socket nor crowd out the packets of another user or
// channel.
// The transport's socket takes what anyone on the machine sends, into one
// short queue of the kernel's that a sender in a tight loop keeps full. So
// a session's packets come on a path of their own once both sides know it:
// for each user it sends to, a transport makes a socket that only that
// user's socket may send to (the kernel refuses everyone else) and whose
// queue has no such bound for that user (only the user's own send buffer
// bounds it), and tells the user its name; the user
// then sends there, and the transport reads those sockets in every call
// that reads, after its own. Packets sent before the user knew the name
// come the common way (read first, so that they keep their order unless
// more of them wait than a call takes).
// Safe to use from several threads.
class P2PTransport {
public:
  static constexpr std::size_t kMaxReadsPerDrain = 64; // datagrams one call takes from the socket
  static constexpr std::size_t kMaxQueued = 8192;      // received packets, held or readable
  static constexpr std::size_t kMaxHeldPerUser = 64;   // packets waiting for a session to be accepted
  static constexpr std::size_t kMaxOutgoing = 4096;    // packets waiting for the receiver's queue

  // Binds the socket of `self`; fails when another process of this hub is
  // that user. A call takes at most `readsPerDrain` datagrams from the socket.
  static std::unique_ptr<P2PTransport> open(const std::string& hubKey, CSteamID self, std::string& error,
                                            std::size_t readsPerDrain = kMaxReadsPerDrain);
  ~P2PTransport();
  P2PTransport(const P2PTransport&) = delete;
  P2PTransport& operator=(const P2PTransport&) = delete;

  bool send(CSteamID to, const void* data, std::uint32_t size, int channel);
  bool available(std::uint32_t* size, int channel);
  // Fails (and keeps the packet) when it does not fit into `capacity`.
  bool read(void* dest, std::uint32_t capacity, std::uint32_t* size, CSteamID* from, int channel);
  bool accept(CSteamID user);
  // Forgets the session and every packet from the user; the packets sent to
  // the user before still go out.
  bool close(CSteamID user);

  // Receives what is waiting and sends what is queued.
  void poll();
  // Users that sent packets without a session since the last call.
  std::vector<CSteamID> takeSessionRequests();
  // The hub's key, which the transports of the hub's other users open with.
  const std::string& hubKey() const { return m_hubKey; }

private:
  struct Packet {
    std::uint64_t order; // of arrival
    std::vector<unsigned char> data;
  };
  using QueueKey = std::pair<CSteamID, int>; // sender, channel
  struct Outgoing {
    CSteamID to;
    std::vector<unsigned char> datagram;
  };
  // A socket of this transport's for one user's packets (see above): bound
  // to a name the system gave it, connected to the user's socket.
  struct Link {
    int fd = -1;
    std::string name;
  };
  enum class SendResult { Sent, Busy, Failed };

  P2PTransport(int fd, std::string hubKey, CSteamID self, std::size_t readsPerDrain);
  SendResult sendNow(const Outgoing& packet);
  void flushLocked();
  // Sends at once when nothing waits, otherwise queues (no bound: the
  // transport's own words only).
  void queueLocked(Outgoing packet);
  // Makes the link for `user` and tells the user its name, unless it has
  // one; whether it made one now.
  bool ensureLinkLocked(CSteamID user);
  void announceLinkLocked(CSteamID user, const Link& link);
  void closeLinkLocked(CSteamID user);
  // A user's word naming its link for this transport's packets.
  void receiveLinkWord(const unsigned char* data, std::size_t size, CSteamID from);
  // Takes what waits on the links (at most the bound of a call each).
  void drainLinksLocked();
  // Handles one reading's datagrams of `count` headers; `from`: the sender
  // when they came on its link (every other datagram names its sender).
  void takeReadLocked(std::size_t count, std::optional<CSteamID> from);
  // Takes what waits in the socket (at most the bound given to open) into
  // the queues; takes m_mutex itself.
  void drain();
  void receiveOne(const unsigned char* data, std::size_t size, CSteamID from);
  // Whether a line about a dropped received packet is written now: anyone
  // on the machine can send them without end (see os::LogThrottle).
  bool admitDrop();
  // The session with `user` is open: its queued packets become readable.
  void openSessionLocked(CSteamID user);
  void push(CSteamID from, int channel, std::vector<unsigned char> data);
  void popFront(std::map<QueueKey, std::deque<Packet>>::iterator queue);
  void dropOldestOfLongestQueue();
  // A queue leaves (unindex) or enters (index) the orderings below.
  void unindex(const QueueKey& key, const std::deque<Packet>& queue);
  void index(const QueueKey& key, const std::deque<Packet>& queue);
  // The queue whose first packet is the oldest readable one on `channel`.
  std::map<QueueKey, std::deque<Packet>>::iterator findReady(int channel);
  // m_newRequests without the users that were forgotten since, each once.
  void compactRequests();

  int m_fd;
  std::string m_hubKey;
  CSteamID m_self;
  // One reading's datagrams, before they go into the queues (m_readMutex):
  // a slot of the buffer, an address and a header each.
  std::mutex m_readMutex;
  std::vector<unsigned char> m_receiveBuffer;
  std::vector<sockaddr_un> m_addresses;
  std::vector<iovec> m_slices;
  std::vector<mmsghdr> m_headers;
  std::mutex m_mutex;
  std::map<QueueKey, std::deque<Packet>> m_queues; // never empty
  std::size_t m_queued = 0;                        // packets in all queues
  std::uint64_t m_arrivals = 0;
  // The queues by length, then by the arrival of their first packet.
  std::set<std::tuple<std::size_t, std::uint64_t, QueueKey>> m_byLength;
  // The queues of users with a session: channel, first packet's arrival, user.
  std::set<std::tuple<int, std::uint64_t, CSteamID>> m_readable;
  std::map<CSteamID, std::size_t> m_held; // queued packets of users without a session
  std::set<CSteamID> m_sessions;
  std::set<CSteamID> m_requested; // users with held packets, reported
  std::vector<CSteamID> m_newRequests;
  std::deque<Outgoing> m_outgoing;
  std::map<CSteamID, Link> m_links;         // by the user whose packets come on it
  std::map<CSteamID, std::string> m_routes; // the name of a user's link for this transport's packets
  std::set<CSteamID> m_unreachable; // told once until a send succeeds again
  os::LogThrottle m_dropLog;
  os::LogThrottle m_refusedSendLog; // sends refused while too many wait
};

} // namespace online
