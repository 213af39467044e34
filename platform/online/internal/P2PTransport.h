#pragma once
#include "online/CSteamID.h"
#include "os/LogThrottle.h"
#include <chrono>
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
// here, in one queue per receiver, and go out on a later call). Packets of a
// user without a session are held until the session is accepted; the user
// is then reported once as a session request. Every call that reads takes
// at most kMaxReadsPerDrain datagrams from the socket, whatever becomes of
// them (readable, held, dropped), so that no sender, however fast, keeps a
// call from returning; one thread at a time reads the socket, and a call
// never waits for another thread's reading. Received packets wait in one
// queue per user and channel, at most kMaxQueued of them in all: past that
// the oldest packet of the longest queue is dropped, so that packets nobody
// reads (a channel nobody uses, a session nobody accepts, a flood) never
// stop the reading of the socket nor crowd out the packets of another user
// or channel.
// The transport's socket takes what anyone on the machine sends, into one
// short queue of the kernel's that a sender in a tight loop keeps full; and
// what it sends that waits unread anywhere counts against its one send
// buffer. So the packets of a user this transport sends to take a link of
// their own once both sides know it. For such a user the transport makes a
// socket for the user's packets (its name the system's, told to the user in
// a word from the transport's socket) and one that sends to the user, named
// after the first. It takes a word only from a user it sends to, once for
// each link: the word names the user's socket for this transport's packets.
// The transport's socket for the user then takes datagrams only from the
// sending socket named after the named one, and its own sending socket
// sends to the named one, which the kernel lets through only when that
// socket takes datagrams from this sending socket alone. So a word changes
// where its own sender's packets go and come from, never another user's,
// and a receiver that does not read fills the send buffer of its own link
// only. Until both sides know each other's link, or when the link refuses
// a packet, packets take the common way (the users' sockets), but never to
// a socket that takes datagrams from one other socket only (no transport's
// does, and the kernel would not bound what waits there). A link that
// carried packets and is gone (the user made a new one) is made anew. The
// transport reads its links in every call that reads, after its socket.
// Safe to use from several threads.
class P2PTransport {
public:
  static constexpr std::size_t kMaxReadsPerDrain = 64; // datagrams one call takes from the socket
  static constexpr std::size_t kMaxQueued = 8192;      // received packets, held or readable
  static constexpr std::size_t kMaxHeldPerUser = 64;   // packets waiting for a session to be accepted
  static constexpr std::size_t kMaxOutgoing = 4096;    // packets waiting for one receiver's queue
  // How long the packets that wait for a user whose session was closed still
  // try to go out (as long as a game waits for its goodbye to go).
  static constexpr std::chrono::milliseconds kClosedGrace{2000};

  // Binds the socket of `self`; fails when another process of this hub is
  // that user. A call takes at most `readsPerDrain` datagrams from the
  // socket; what waits for a user whose session was closed goes after
  // `closedGrace`.
  static std::unique_ptr<P2PTransport> open(const std::string& hubKey, CSteamID self, std::string& error,
                                            std::size_t readsPerDrain = kMaxReadsPerDrain,
                                            std::chrono::milliseconds closedGrace = kClosedGrace);
  ~P2PTransport();
  P2PTransport(const P2PTransport&) = delete;
  P2PTransport& operator=(const P2PTransport&) = delete;

  bool send(CSteamID to, const void* data, std::uint32_t size, int channel);
  bool available(std::uint32_t* size, int channel);
  // Fails (and keeps the packet) when it does not fit into `capacity`.
  bool read(void* dest, std::uint32_t capacity, std::uint32_t* size, CSteamID* from, int channel);
  bool accept(CSteamID user);
  // Forgets the session, its link and every packet from the user; the
  // packets sent to the user before still go out, for at most the grace
  // given to open.
  bool close(CSteamID user);

  // Receives what is waiting and sends what is queued.
  void poll();
  // Users that sent packets without a session since the last call.
  std::vector<CSteamID> takeSessionRequests();
  // The hub's key, which the transports of the hub's other users open with.
  const std::string& hubKey() const { return m_hubKey; }

  // The packets of a user this transport sends to, since it last closed the
  // user's session: those that came on its link and those that came the
  // common way.
  struct Arrivals {
    std::uint64_t overLink = 0;
    std::uint64_t commonWay = 0;
  };
  Arrivals arrivalsFrom(CSteamID user);

private:
  struct Packet {
    std::uint64_t order; // of arrival
    std::vector<unsigned char> data;
  };
  using QueueKey = std::pair<CSteamID, int>; // sender, channel
  // The sockets of this transport's for one user (see above).
  struct Link {
    int fd = -1;          // takes the user's packets; bound to `name`, a name the system gave it
    int sender = -1;      // sends this transport's packets to the user
    std::string name;     // told to the user
    bool wordDue = false; // the word naming `name` waits to go to the user
    bool taken = false;   // the user's word was taken (once for each link)
    std::string route;    // the user's socket for this transport's packets (empty: the common way)
    bool carried = false; // a packet went over the route
  };
  // A user this transport sends to.
  struct Peer {
    Link link;
    std::deque<std::vector<unsigned char>> outgoing; // waiting for the user's queue
    // Set once the session was closed: what waits goes then at the latest.
    std::optional<std::chrono::steady_clock::time_point> dropAt;
    Arrivals arrivals;
  };
  enum class SendResult { Sent, Busy, Failed };

  P2PTransport(int fd, int probe, std::string hubKey, CSteamID self, std::size_t readsPerDrain,
               std::chrono::milliseconds closedGrace);
  // A datagram to the user: over its link's route, or the common way.
  SendResult sendNow(CSteamID to, Peer& peer, const std::vector<unsigned char>& datagram);
  // The common way, only to a socket that takes datagrams from anyone.
  SendResult sendCommonWay(CSteamID to, const std::vector<unsigned char>& datagram);
  // Sends what waits for the user (its word first) until its queue is full.
  void flushPeerLocked(CSteamID to, Peer& peer);
  // Every user's; drops what waits for closed sessions past their grace.
  void flushLocked();
  // Makes the link for `user`, its word due; whether it could.
  bool makeLinkLocked(CSteamID user, Link& link);
  static void closeLink(Link& link);
  // A line about links (refused words, links made anew), which a user can
  // make repeat without end.
  void logLink(const std::string& line);
  // A user's word naming its link for this transport's packets.
  void receiveLinkWord(const unsigned char* data, std::size_t size, CSteamID from);
  // A datagram read on a user's link, kept until the common way has been
  // read once more; `size` as it came (more than `data` holds when cut).
  struct OverLink {
    CSteamID user;
    std::size_t size;
    std::vector<unsigned char> data;
  };
  // Reads what waits on the links (at most the bound of a call each).
  std::vector<OverLink> readLinksLocked();
  // Reads the common way (at most the bound of a call); the count read.
  int readCommonWay();
  // Handles one reading's datagrams of `count` headers from the common way
  // (each names its sender).
  void takeReadLocked(std::size_t count);
  // Handles one datagram from `sender`, `overLink` when it came on its link.
  void takeOneLocked(const unsigned char* data, std::size_t size, CSteamID sender, bool overLink);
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
  // Connected to a user's socket before the common way goes there: the
  // kernel refuses it when that socket takes datagrams from one other
  // socket only, and would keep without bound what is sent there.
  int m_probe;
  std::string m_hubKey;
  CSteamID m_self;
  std::chrono::milliseconds m_closedGrace;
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
  std::map<CSteamID, Peer> m_peers;
  std::set<CSteamID> m_unreachable; // told once until a send succeeds again
  os::LogThrottle m_dropLog;
  os::LogThrottle m_refusedSendLog; // sends refused while too many wait
  os::LogThrottle m_linkLog;        // links refused or made anew
};

} // namespace online
