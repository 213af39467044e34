#pragma once
// Test helper: an X display of this machine (its socket under
// /tmp/.X11-unix) served by the test. Its server reads each X client's
// connection set-up and leaves the first `refusals` unserved, then hands
// every later one on to the X server of display `served`; with `served` -1
// it leaves every one unserved. An unserved client is turned away (its
// connection closed) or kept waiting for an answer that never comes; those
// after the first `refusals` may be left otherwise (`later`). A connection
// that asks nothing (a look at whether the socket answers) is closed and not
// counted. Its socket goes with it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeXDisplay {
public:
  enum class Unserved { TurnedAway, KeptWaiting };

  FakeXDisplay(int number, Unserved unserved, int refusals, int served)
      : FakeXDisplay(number, unserved, refusals, served, unserved) {}
  FakeXDisplay(int number, Unserved unserved, int refusals, int served, Unserved later)
      : m_path("/tmp/.X11-unix/X" + std::to_string(number)), m_unserved(unserved), m_later(later),
        m_refusals(refusals), m_served(served) {
    ::mkdir("/tmp/.X11-unix", 01777);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(m_path);
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::pipe(m_stop) != 0)
      return;
    m_listening = true;
    m_thread = std::thread([this] { serve(); });
  }
  ~FakeXDisplay() {
    if (m_listening) {
      const char stop = 1;
      (void)!::write(m_stop[1], &stop, 1);
      m_thread.join();
      for (std::thread& relay : m_relays)
        relay.join();
      for (int waiting : m_waiting)
        ::close(waiting);
      ::close(m_stop[0]);
      ::close(m_stop[1]);
      ::unlink(m_path.c_str());
    }
    if (m_listener >= 0)
      ::close(m_listener);
  }
  FakeXDisplay(const FakeXDisplay&) = delete;
  FakeXDisplay& operator=(const FakeXDisplay&) = delete;

  bool listening() const { return m_listening; }
  // The X clients that asked so far.
  int tries() const { return m_tries; }
  // The clients kept waiting whose connection is still open: a process
  // holds it (one that ended has closed it).
  int waitingClients() const {
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    int open = 0;
    for (int waiting : m_waiting) {
      char byte;
      const ssize_t n = ::recv(waiting, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      open += n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return open;
  }

private:
  static sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
  }
  static bool sendAll(int fd, const char* bytes, std::size_t size) {
    for (std::size_t sent = 0; sent < size;) {
      const ssize_t wrote = ::write(fd, bytes + sent, size - sent);
      if (wrote <= 0)
        return false;
      sent += std::size_t(wrote);
    }
    return true;
  }
  // Whether `fd` has something to read (or was closed) before the display
  // is told to stop.
  bool readable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    return ::poll(fds, 2, -1) > 0 && !fds[1].revents;
  }
  void serve() {
    while (readable(m_listener)) {
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      // An X client sends its connection set-up at once; a look at the
      // socket closes without a word.
      char asked[4096];
      const ssize_t n = readable(client) ? ::read(client, asked, sizeof asked) : 0;
      if (n <= 0) {
        ::close(client);
        continue;
      }
      const bool refused = m_tries < m_refusals;
      const bool unserved = m_served < 0 || refused;
      ++m_tries;
      if (unserved) {
        if ((refused ? m_unserved : m_later) == Unserved::KeptWaiting) {
          std::lock_guard<std::mutex> lock(m_waitingMutex);
          m_waiting.push_back(client);
        } else {
          ::close(client);
        }
        continue;
      }
      const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = socketAddress("/tmp/.X11-unix/X" + std::to_string(m_served));
      if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          !sendAll(server, asked, std::size_t(n))) {
        ::close(client);
        if (server >= 0)
          ::close(server);
        continue;
      }
      m_relays.emplace_back([this, client, server] { relay(client, server); });
    }
  }
  // Bytes both ways until either side closes.
  void relay(int client, int server) {
    char buffer[65536];
    for (bool open = true; open;) {
      pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0 || fds[2].revents)
        break;
      for (int side = 0; side < 2 && open; ++side) {
        if (!fds[side].revents)
          continue;
        const ssize_t n = ::read(fds[side].fd, buffer, sizeof buffer);
        open = n > 0 && sendAll(fds[1 - side].fd, buffer, std::size_t(n));
      }
    }
    ::close(client);
    ::close(server);
  }

  std::string m_path;
  Unserved m_unserved;
  Unserved m_later;
  int m_refusals;
  int m_served;
  int m_listener = -1;
  int m_stop[2] = {-1, -1};
  bool m_listening = false;
  std::atomic<int> m_tries{0};
  std::thread m_thread;
  std::vector<std::thread> m_relays; // the serving thread's
  mutable std::mutex m_waitingMutex;
  std::vector<int> m_waiting; // under m_waitingMutex
};
