#pragma once
// A second machine for two-machine tests: a forked child process that the
// test drives with command lines on one pipe and that answers on another.
// Every wait counts polls or frames, not the wall clock: a loaded machine
// runs fewer of them in the same time, and so does the other process.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace forked {

// Reads one line; empty when the writer is gone or nothing came within
// `limit` worth of empty polls of 10 ms.
inline std::string readLine(int fd, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  std::string line;
  for (long long polls = 0; polls < limit.count() / 10;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) {
      ++polls;
      continue;
    }
    char c = 0;
    if (::read(fd, &c, 1) != 1 || c == '\n')
      return line;
    line += c;
  }
  return line;
}

inline void writeLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
}

// The child's loop: a frame, then each whole command line that has come
// handed to `handle`, then 2 ms of sleep. Returns 0 once `handle` says the
// work is done (it returns false), 11 when the test's end of the pipe closed.
inline int serveCommands(int commands, const std::function<void()>& frame,
                         const std::function<bool(const std::string&)>& handle) {
  std::string pending;
  for (;;) {
    frame();
    pollfd p{commands, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
      char c = 0;
      if (::read(commands, &c, 1) != 1)
        return 11;
      if (c != '\n') {
        pending += c;
        continue;
      }
      const std::string line = pending;
      pending.clear();
      if (!handle(line))
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The server machine in the child process.
class ServerProcess {
public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { closePipes(); }

  // Forks (call it before this process has any network thread); the child
  // runs `serverMain(commands, replies)` and exits with what it returns. A
  // pipe or fork that fails is a fatal failure.
  void start(const std::function<int(int commands, int replies)>& serverMain) {
    int toServer[2];
    int fromServer[2];
    ASSERT_EQ(::pipe(toServer), 0);
    ASSERT_EQ(::pipe(fromServer), 0);
    m_pid = ::fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
      ::close(toServer[1]);
      ::close(fromServer[0]);
      ::_exit(serverMain(toServer[0], fromServer[1]));
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    m_commands = toServer[1];
    m_replies = fromServer[0];
  }

  void tell(const std::string& line) { writeLine(m_commands, line); }
  std::string reply(std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    return readLine(m_replies, limit);
  }

  // Says "quit" and waits for the child to end, running `frame` between
  // looks (lets this side answer the server's shutdown); after 7500 of them,
  // each with at least 2 ms of sleep, the child is killed. A child that had
  // to be killed or did not exit with 0 fails the test.
  void stop(const std::function<void()>& frame) {
    if (m_commands >= 0)
      tell("quit");
    if (m_pid <= 0)
      return;
    int status = -1;
    for (int looks = 0; ::waitpid(m_pid, &status, WNOHANG) == 0; ++looks) {
      if (looks >= 7500) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        ADD_FAILURE() << "the server did not stop";
        break;
      }
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server status " << status;
  }

  void closePipes() {
    if (m_commands >= 0)
      ::close(m_commands);
    if (m_replies >= 0)
      ::close(m_replies);
    m_commands = m_replies = -1;
  }

private:
  pid_t m_pid = -1;
  int m_commands = -1;
  int m_replies = -1;
};

} // namespace forked
