#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"

extern char** environ;

// One run of the main program in a child process, with its own home folder,
// online hub and log file, all inside a temporary folder.
class ProgramRun {
public:
  // The program built beside the test.
  static std::filesystem::path builtProgram() {
    return std::filesystem::path(VisPluginManager_cl::getExecutableDirectory()) / "torvalen";
  }
  // The game data the build made for it.
  static std::filesystem::path builtData() { return builtProgram().parent_path() / "../data"; }
  // The program the runs start: the one built beside the test, or the one
  // the environment variable TORVALEN_TEST_PROGRAM names (another build's,
  // for example the faster dev build's, which reads its own data).
  static std::filesystem::path programUnderTest() {
    const char* other = std::getenv("TORVALEN_TEST_PROGRAM");
    return other && *other ? std::filesystem::path(other) : builtProgram();
  }

  TempFolder folder;
  std::filesystem::path home = folder / "home";
  std::filesystem::path userDir = folder / "user";
  std::filesystem::path logFile = folder / "run.log";
  std::filesystem::path errFile = folder / "stderr.txt";
  std::filesystem::path program = programUnderTest();
  std::map<std::string, std::string> env;

  ProgramRun() {
    std::filesystem::create_directories(home);
    env["HOME"] = home.string();
    env["XDG_CONFIG_HOME"] = (home / ".config").string();
    env["XDG_DATA_HOME"] = (home / ".local/share").string();
    env["TORVALEN_ONLINE_DISABLED"] = "";
  }

  // The usual options of a test run: headless, the user folder, hub and log
  // inside the temporary folder.
  std::vector<std::string> standardArgs() const {
    return {"--headless", "--user-dir",    userDir.string(), "--online-hub", (folder / "hub").string(),
            "--log",      logFile.string()};
  }

  // Runs the program with the arguments; returns its exit code (-1 when it
  // did not exit normally).
  int run(const std::vector<std::string>& args) { return finish(start(args)); }

  // Starts the program without waiting for it; the process id, -1 when it
  // could not start.
  pid_t start(const std::vector<std::string>& args) {
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
      argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      auto eq = entry.find('=');
      if (eq != std::string::npos)
        merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (auto& [k, v] : env)
      merged[k] = v;
    std::vector<std::string> envStrings;
    for (auto& [k, v] : merged)
      if (!(k == "TORVALEN_ONLINE_DISABLED" && v.empty()))
        envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStrings)
      envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // SIGTERM and SIGINT reach the program as from a terminal, also when
    // the tests run with them ignored (a job started in the background).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // Waits for a started program; its exit code (-1 when it did not exit
  // normally or did not start).
  static int finish(pid_t pid) {
    if (pid <= 0)
      return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
      return -1;
    return WEXITSTATUS(status);
  }

  // Waits for a started program that was told to end; its exit code as
  // finish gives it, or -1 when it still runs after two minutes (it is then
  // ended): the limit only tells a program that does not end from a slow
  // one, on any machine.
  static int finishOrKill(pid_t pid) {
    if (pid <= 0)
      return -1;
    int status = 0;
    for (int round = 0; round < 12000; ++round) {
      const pid_t ended = ::waitpid(pid, &status, WNOHANG);
      if (ended != 0)
        return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    finish(pid);
    return -1;
  }

  // Whether the started program `pid` has ended (then `pid` becomes -1);
  // true when none runs.
  static bool ended(pid_t& pid) {
    if (pid <= 0)
      return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return true;
    }
    return false;
  }
  // Ends the started program `pid` at once and waits for it; `pid` becomes
  // -1.
  static void stop(pid_t& pid) {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      finish(pid);
      pid = -1;
    }
  }

  std::string log() const { return readFile(logFile); }
  // How many times the log holds `text`.
  int logCount(const std::string& text) const {
    const std::string all = log();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
      ++n;
    return n;
  }
  std::string errors() const { return readFile(errFile); }
  std::string output() const { return readFile(folder / "stdout.txt"); }

  // The start-up and shutdown steps in the order they were logged.
  std::vector<std::string> steps() const {
    std::vector<std::string> found;
    std::istringstream lines(log());
    std::string line;
    const std::string marker = "[info] step: ";
    while (std::getline(lines, line))
      if (line.rfind(marker, 0) == 0)
        found.push_back(line.substr(marker.size()));
    return found;
  }
};

// A data folder `into`/data in which every entry links to the built data,
// except the folders `own` (data-relative, for example "meshes/tracks"):
// they are folders of their own, whose entries link to the built ones, so
// that what a test writes or replaces there stays in `into`.
inline std::filesystem::path mirroredData(const std::filesystem::path& into, const std::vector<std::string>& own) {
  namespace fs = std::filesystem;
  const fs::path data = fs::canonical(ProgramRun::builtData());
  const fs::path mirror = into / "data";
  auto holdsOwn = [&](const fs::path& folder) {
    const std::string name = folder.generic_string();
    for (const std::string& o : own)
      if (o == name || o.rfind(name + "/", 0) == 0)
        return true;
    return false;
  };
  std::vector<fs::path> folders{fs::path()};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    fs::create_directories(mirror / folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(data / folder)) {
      const fs::path name = folder / entry.path().filename();
      if (holdsOwn(name))
        folders.push_back(name);
      else
        fs::create_symlink(entry.path(), mirror / name);
    }
  }
  return mirror;
}

// A data folder `into`/data in which every entry links to the built data,
// except that the scene of `level` (for example "riverbed_01") and its
// resource folder are those of the straight test road "test_progress", which
// full throttle alone drives to its finish.
inline std::filesystem::path dataWithTestRoadFor(const std::filesystem::path& into,
                                                 const std::string& level) {
  namespace fs = std::filesystem;
  const fs::path data = fs::canonical(ProgramRun::builtData());
  const fs::path mirror = mirroredData(into, {"levels"});
  for (const char* kind : {".vscene", ".vscene_data"}) {
    const fs::path scene = mirror / "levels" / (level + kind);
    if (fs::is_symlink(scene)) {
      fs::remove(scene);
      fs::create_symlink(data / "levels" / (std::string("test_progress") + kind), scene);
    }
  }
  return mirror;
}
