#include "shell/ShellLog.h"

#include <gtest/gtest.h>

#include <thread>

#include "ShellTestSupport.h"
#include "net/NetLog.h"

// What the transport reports on its network thread (a refused datagram, a
// lost connection) goes into the main program's log file with the engine's
// messages.
TEST(ShellLog, TheLogFileGetsTheTransportsLines) {
  TempFolder folder;
  const std::string log = folder.file("run.log");
  ShellLog::install(log, false);
  std::thread([] { RakNet::netLog("dropped a malformed offline datagram of %d bytes", 3); }).join();
  Vision::Error.SystemMessage("after the transport's line");
  ShellLog::uninstall();
  const std::string text = readFile(log);
  EXPECT_NE(
      text.find("[net] dropped a malformed offline datagram of 3 bytes\n[info] after the transport's line\n"),
      std::string::npos)
      << text;
}
