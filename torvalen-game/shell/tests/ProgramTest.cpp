// The main program run as a child process, headless (and windowed where it
// must not start).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

#include "ProgramRun.h"
#include "shell/ExitCode.h"
#include "testing/FakeXDisplay.h"
#include "testing/UnservedDisplay.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The game plug-in and its database, both needed by a whole run.
bool gameBuilt() {
  std::filesystem::path bin = ProgramRun::builtProgram().parent_path();
  return std::filesystem::exists(bin / "libTorvalenEnginePlugin.so") &&
         std::filesystem::exists(bin / "../data/bin/torvalen");
}

#define SKIP_WITHOUT_GAME()                                                                                  \
  if (!gameBuilt())                                                                                          \
  GTEST_SKIP() << "the game plug-in or its database is not built in this build"

// The start-up and shutdown steps of a whole run, in their order.
const std::vector<std::string> kRunSteps{"command line",
                                         "online services",
                                         "user folder",
                                         "settings file",
                                         "working directory",
                                         "data directories",
                                         "engine plug-ins",
                                         "application configuration",
                                         "desktop size",
                                         "language",
                                         "resolution",
                                         "user settings",
                                         "engine configuration",
                                         "engine console",
                                         "engine initialisation",
                                         "output directory",
                                         "mouse sensitivity",
                                         "renderer settings",
                                         "shader check",
                                         "hardware occlusion",
                                         "apply user settings",
                                         "window icons",
                                         "game manager",
                                         "frame loop",
                                         "game manager deleted",
                                         "packet listener cleared",
                                         "engine de-initialisation",
                                         "engine shutdown",
                                         "settings store deleted",
                                         "online services shut down"};

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* stdoutText;
  const char* stderrText;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ProgramCommandLine, AnswersWithoutStartingTheGame) {
  ProgramRun run;
  const CommandLineCase& c = GetParam();
  EXPECT_EQ(run.run(c.args), c.exitCode);
  EXPECT_TRUE(contains(run.output(), c.stdoutText)) << run.output();
  EXPECT_TRUE(contains(run.errors(), c.stderrText)) << run.errors();
  EXPECT_FALSE(std::filesystem::exists(run.home / "Documents"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramCommandLine,
                         ::testing::Values(CommandLineCase{"help", {"--help"}, 0, "usage: torvalen", ""},
                                           CommandLineCase{"unknown_option",
                                                           {"--fullscreen"},
                                                           ExitBadCommandLine,
                                                           "",
                                                           "torvalen: unknown option '--fullscreen'"},
                                           CommandLineCase{"bad_frames",
                                                           {"--headless", "--frames", "ten"},
                                                           ExitBadCommandLine,
                                                           "",
                                                           "--frames needs a whole number"},
                                           CommandLineCase{"log_file_cannot_be_opened",
                                                           {"--headless", "--frames", "1", "--log",
                                                            "/proc/no-such-folder/run.log"},
                                                           ExitBadCommandLine,
                                                           "",
                                                           "torvalen: --log /proc/no-such-folder/run.log: "
                                                           "cannot open it for writing: No such file or "
                                                           "directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Program, BadInputScriptIsRefusedBeforeAnythingStarts) {
  ProgramRun run;
  writeFile(run.folder / "input.txt", "0 key LAlt down\n5 key NoSuchKey down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--input", (run.folder / "input.txt").string(), "--frames", "1"});
  EXPECT_EQ(run.run(args), ExitBadCommandLine);
  EXPECT_TRUE(contains(run.errors(), "input.txt: line 2")) << run.errors();
  EXPECT_FALSE(std::filesystem::exists(run.userDir));
}

// The message says why the online services did not start (it told the
// player to launch the game through a client that does not exist here).
TEST(Program, WithoutTheOnlineServicesOnlyTheMessageIsShown) {
  const struct {
    const char* name;
    const char* variable;
    const char* value;
    const char* reason;
  } cases[] = {
      {"switched off", "TORVALEN_ONLINE_DISABLED", "1", "the online services are switched off."},
      {"an account refused", "TORVALEN_ONLINE_USER", "zero",
       "TORVALEN_ONLINE_USER=\"zero\" is no account number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.env[c.variable] = c.value;
    auto args = run.standardArgs();
    args.insert(args.end(), {"--frames", "1"});
    EXPECT_EQ(run.run(args), ExitFatal);
    EXPECT_TRUE(
        contains(run.log(), std::string("[message] Couldn't init Steam API: The online services did not "
                                        "start: ") +
                                c.reason))
        << run.log();
    EXPECT_FALSE(contains(run.log(), "Please launch")) << run.log();
    EXPECT_EQ(run.steps(), (std::vector<std::string>{"command line", "online services"}));
    EXPECT_FALSE(std::filesystem::exists(run.userDir));
  }
}

// The plug-ins that are libraries beside the program. Copying the program
// alone into a folder (its libraries still found through the library path)
// leaves them out; each missing one is a fatal error with its message.
TEST(Program, MissingPluginLibraryIsAFatalErrorNamingIt) {
  const std::filesystem::path bin = ProgramRun::builtProgram().parent_path();
  const std::vector<std::string> libraries{"TorvalenEnginePlugin", "ReplicaBridgePlugin"};
  for (std::size_t missing = 0; missing < libraries.size(); ++missing) {
    ProgramRun run;
    std::filesystem::path alone = run.folder / "alone";
    std::filesystem::create_directory(alone);
    std::filesystem::copy_file(run.program, alone / "torvalen");
    run.program = alone / "torvalen";
    run.env["LD_LIBRARY_PATH"] = bin.string();
    bool earlierBuilt = true;
    for (std::size_t i = 0; i < missing; ++i) {
      std::string lib = "lib" + libraries[i] + ".so";
      earlierBuilt = earlierBuilt && std::filesystem::exists(bin / lib);
      if (earlierBuilt)
        std::filesystem::create_symlink(bin / lib, alone / lib);
    }
    if (!earlierBuilt)
      continue; // an earlier plug-in is not built yet, so this one is never reached

    auto args = run.standardArgs();
    args.insert(args.end(), {"--frames", "1"});
    EXPECT_EQ(run.run(args), ExitFatal) << libraries[missing];
    EXPECT_TRUE(contains(run.log(), "[fatal] Could not load " + libraries[missing] + ".dArevuz(D)\n"))
        << run.log();
    std::vector<std::string> steps = run.steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "engine plug-ins");
  }
}

TEST(Program, UserFolderRedirectionKeepsTheHomeFolderUntouched) {
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "1"});
  run.run(args);
  EXPECT_TRUE(std::filesystem::is_regular_file(run.userDir / "game.cfg"));
  EXPECT_FALSE(std::filesystem::exists(run.home / "Documents"));
}

TEST(Program, DefaultUserFolderIsMyGamesTorvalenUnderTheDocuments) {
  ProgramRun run;
  run.run({"--headless", "--online-hub", (run.folder / "hub").string(), "--frames", "1"});
  EXPECT_TRUE(std::filesystem::is_regular_file(run.home / "Documents/My Games/Torvalen/game.cfg"));
}

TEST(Program, DamagedSettingsFileIsKeptAsideAndOtherFilesStay) {
  ProgramRun run;
  std::filesystem::create_directories(run.userDir);
  const std::string damaged("gamma = 3\n\0\0\xff", 13);
  writeFile(run.userDir / "game.cfg", damaged);
  writeFile(run.userDir / "notes.txt", "mine");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "1"});
  run.run(args);
  EXPECT_EQ(readFile(run.userDir / "game.cfg.damaged"), damaged);
  EXPECT_EQ(readFile(run.userDir / "notes.txt"), "mine");
  EXPECT_TRUE(std::filesystem::is_regular_file(run.userDir / "game.cfg"));
  EXPECT_NE(readFile(run.userDir / "game.cfg"), damaged);
  EXPECT_TRUE(contains(run.log(), "[warning] The settings file " + (run.userDir / "game.cfg").string() +
                                      " is unusable (it holds binary data)"))
      << run.log();
}

} // namespace

namespace {

TEST(ProgramRunning, StartsRunsTheFramesAndShutsDownInOrder) {
  SKIP_WITHOUT_GAME();
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "600"});
  EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
  EXPECT_EQ(run.steps(), kRunSteps);
  EXPECT_TRUE(contains(run.log(), "Frame loop ended after 600 frames")) << run.log();
  // A first start creates game.cfg empty; nothing is saved by a run alone.
  EXPECT_EQ(readFile(run.userDir / "game.cfg"), "");
}

// A start without --headless is played in a window or not at all. Without
// a display that opens one (a display name that leads nowhere, none at all)
// the game ran with no window and no word, and without --frames for ever;
// it ends saying why, with the code of a fatal error.
TEST(ProgramRunning, AWindowedStartWithoutADisplayEndsSayingWhy) {
  SKIP_WITHOUT_GAME();
  const int display = unservedDisplay();
  ASSERT_GE(display, 0);
  const struct {
    const char* name;
    std::string display;
    std::string named;
  } cases[] = {
      {"a display that cannot be opened", ":" + std::to_string(display),
       "DISPLAY \":" + std::to_string(display) + "\""},
      {"no display", "", "DISPLAY unset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.env["DISPLAY"] = c.display;
    run.env["WAYLAND_DISPLAY"] = "";
    run.env["SDL_VIDEODRIVER"] = "";
    std::vector<std::string> args = run.standardArgs();
    std::erase(args, "--headless");
    args.insert(args.end(), {"--frames", "60"});
    EXPECT_EQ(run.run(args), ExitFatal) << run.errors();
    EXPECT_TRUE(contains(run.errors(), "Video could not start (sdl): no window can be opened (" + c.named))
        << run.errors();
    // The message names the window and why it did not open.
    EXPECT_TRUE(contains(run.errors(), "Failed to initialize the engine: the game's window could not be "
                                       "opened (no window can be opened (" +
                                           c.named))
        << run.errors();
    EXPECT_FALSE(contains(run.errors(), "DirectX")) << run.errors();
    EXPECT_FALSE(contains(run.log(), "Frame loop ended")) << run.log();
  }
}

TEST(ProgramRunning, AltF4Quits) {
  SKIP_WITHOUT_GAME();
  ProgramRun run;
  writeFile(run.folder / "quit.txt", "5 key LAlt down\n6 key F4 down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--input", (run.folder / "quit.txt").string()});
  EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
  std::string log = run.log();
  auto pos = log.find("Frame loop ended after ");
  ASSERT_NE(pos, std::string::npos) << log;
  EXPECT_LT(std::stoi(log.substr(pos + 23)), 20);
  EXPECT_FALSE(contains(log, "quit by")) << log;
  EXPECT_EQ(run.steps().back(), "online services shut down");
}

// SIGTERM and SIGINT end a game as a quit does, and its log says which one
// did: a headless game died of them unlogged and without its shutdown, and
// in a window their quit logged as the menu's. Before the frame loop there
// is no frame to end after, and the start may be held where it never
// returns (a display that takes the connection and never answers): the
// signal only marked a quit for a loop that never came, and a second one
// was needed. It ends the start at once, saying so, and the settings file
// stays as it was, with nothing left beside it. Once the start has failed,
// its message box shows in a process the window library forks: the signal
// took the start's way out with exit code 0, and the box stayed on the
// screen. It ends the box's process and the program as a failed start
// (exit code 2, after the shutdown where the start had come that far),
// whichever failure the box tells of.
TEST(ProgramRunning, AQuitBySignalEndsTheGameAndLogsTheSignal) {
  SKIP_WITHOUT_GAME();
  enum class When { StartUp, FrameLoop, FailedStartsBox };
  // How a failed start fails before its box shows.
  enum class Failure { None, WindowRefused, OnlineServicesOff, PluginMissing };
  // The tries of a window's start at a display that turns it away.
  constexpr int windowTries = 6;
  const struct {
    int signal;
    const char* name;
    When when;
    Failure failure;
  } cases[] = {
      {SIGTERM, "SIGTERM", When::FrameLoop, Failure::None},
      {SIGINT, "SIGINT", When::FrameLoop, Failure::None},
      {SIGTERM, "SIGTERM", When::StartUp, Failure::None},
      {SIGTERM, "SIGTERM", When::FailedStartsBox, Failure::WindowRefused},
      {SIGINT, "SIGINT", When::FailedStartsBox, Failure::WindowRefused},
      {SIGTERM, "SIGTERM", When::FailedStartsBox, Failure::OnlineServicesOff},
      {SIGTERM, "SIGTERM", When::FailedStartsBox, Failure::PluginMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.when == When::StartUp     ? "during the start"
                 : c.when == When::FrameLoop ? "in the frame loop"
                 : c.failure == Failure::WindowRefused     ? "while the box of a window refused shows"
                 : c.failure == Failure::OnlineServicesOff ? "while the online services' box shows"
                                                           : "while a missing plug-in's box shows");
    ProgramRun run;
    const std::string settings = "myOwnKey = kept\nvolumeSFX = 5\n";
    std::filesystem::create_directories(run.userDir);
    writeFile(run.userDir / "game.cfg", settings);
    auto args = run.standardArgs();
    std::unique_ptr<FakeXDisplay> display;
    std::function<bool()> held;
    // The X clients the display sees, the box's the last of them.
    const int displayTries = c.failure == Failure::WindowRefused ? windowTries + 1 : 1;
    if (c.when == When::FrameLoop) {
      // The script holds the game in its frame loop until the signal comes.
      writeFile(run.folder / "wait.txt", "0 wait a message nobody logs\n");
      args.insert(args.end(), {"--input", (run.folder / "wait.txt").string()});
      held = [&] { return contains(run.log(), "step: frame loop"); };
    } else {
      const int number = unservedDisplay();
      ASSERT_GE(number, 0);
      if (c.when == When::StartUp) {
        // A window's start, held inside the connection to a display that
        // never answers, as soon as the display has the program's set-up.
        display = std::make_unique<FakeXDisplay>(number, FakeXDisplay::Unserved::KeptWaiting, 0, -1);
      } else {
        // A display that takes the connection of the failed start's box and
        // holds it (after turning the window's start away): the box's
        // process waits there as it would with the box on the screen.
        display = std::make_unique<FakeXDisplay>(number, FakeXDisplay::Unserved::TurnedAway, displayTries - 1, -1,
                                                 FakeXDisplay::Unserved::KeptWaiting);
      }
      held = [&] { return display->tries() >= displayTries; };
      ASSERT_TRUE(display->listening());
      run.env["DISPLAY"] = ":" + std::to_string(number);
      run.env["WAYLAND_DISPLAY"] = "";
      run.env["SDL_VIDEODRIVER"] = "x11";
      std::erase(args, "--headless");
    }
    if (c.failure == Failure::OnlineServicesOff)
      run.env["TORVALEN_ONLINE_DISABLED"] = "1";
    if (c.failure == Failure::PluginMissing) {
      // The program alone in a folder, its libraries found through the
      // library path, its plug-ins not at all.
      const std::filesystem::path alone = run.folder / "alone";
      std::filesystem::create_directory(alone);
      std::filesystem::copy_file(run.program, alone / "torvalen");
      run.env["LD_LIBRARY_PATH"] = run.program.parent_path().string();
      run.program = alone / "torvalen";
    }
    const pid_t pid = run.start(args);
    ASSERT_GT(pid, 0);
    bool isHeld = false;
    while (!(isHeld = held()) && ::waitpid(pid, nullptr, WNOHANG) == 0)
      ::usleep(2000);
    ASSERT_TRUE(isHeld) << run.errors();
    ::kill(pid, c.signal);
    switch (c.when) {
    case When::StartUp: {
      EXPECT_EQ(ProgramRun::finishOrKill(pid), ExitNormal) << run.errors();
      const std::string line = std::string("[info] Start-up ended: quit by ") + c.name + "\n";
      EXPECT_TRUE(contains(run.log(), line)) << run.log();
      EXPECT_TRUE(contains(run.errors(), line)) << run.errors();
      EXPECT_FALSE(contains(run.log(), "Frame loop ended")) << run.log();
      break;
    }
    case When::FrameLoop: {
      EXPECT_EQ(ProgramRun::finishOrKill(pid), ExitNormal) << run.errors();
      const std::string ended = run.log();
      const auto at = ended.find("Frame loop ended after ");
      ASSERT_NE(at, std::string::npos) << ended;
      EXPECT_TRUE(contains(ended.substr(at, ended.find('\n', at) - at), std::string(" frames: quit by ") + c.name))
          << ended;
      EXPECT_EQ(run.steps(), kRunSteps);
      break;
    }
    case When::FailedStartsBox: {
      EXPECT_EQ(ProgramRun::finishOrKill(pid), ExitFatal) << run.errors();
      // The program has ended: so has every process of it, the box's too,
      // which held the display's connection.
      EXPECT_EQ(display->waitingClients(), 0);
      EXPECT_EQ(display->tries(), displayTries);
      EXPECT_FALSE(contains(run.log(), "Start-up ended")) << run.log();
      // A fatal error's box ends the program with the error's own line.
      if (c.failure == Failure::PluginMissing)
        EXPECT_TRUE(contains(run.log(), "[fatal] Could not load TorvalenEnginePlugin.dArevuz(D)\n")) << run.log();
      else
        EXPECT_TRUE(contains(run.log(), std::string("[info] The failed start was ended by ") + c.name + "\n"))
            << run.log();
      // What the window's start tried stays on stderr and in the log.
      if (c.failure == Failure::WindowRefused) {
        const std::string asked = "(asked " + std::to_string(windowTries) + " times)";
        EXPECT_TRUE(contains(run.errors(), asked)) << run.errors();
        EXPECT_TRUE(contains(run.log(), asked)) << run.log();
      }
      break;
    }
    }
    EXPECT_EQ(readFile(run.userDir / "game.cfg"), settings);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(run.userDir))
      files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"game.cfg"});
  }
}

// A headless run whose input script waits for a message keeps to the real
// clock meanwhile (a frame per 1/60 s at the most), and says at the end what
// it was still waiting for.
TEST(ProgramRunning, AHeadlessRunWaitingInItsInputScriptKeepsToTheRealClock) {
  SKIP_WITHOUT_GAME();
  ProgramRun run;
  writeFile(run.folder / "wait.txt", "0 wait a message nobody logs\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--input", (run.folder / "wait.txt").string(), "--frames", "120"});
  const pid_t pid = run.start(args);
  ASSERT_GT(pid, 0);
  // The frames are counted from the frame loop's start, which the log shows.
  while (!contains(run.log(), "step: frame loop") && ::waitpid(pid, nullptr, WNOHANG) == 0)
    ::usleep(2000);
  const auto loopStarted = std::chrono::steady_clock::now();
  EXPECT_EQ(ProgramRun::finish(pid), ExitNormal) << run.errors();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStarted).count();
  const std::string log = run.log();
  EXPECT_TRUE(contains(log, "Frame loop ended after 120 frames")) << log;
  EXPECT_TRUE(
      contains(log, "The input script was still waiting for a message with \"a message nobody logs\""))
      << log;
  // Two seconds at the real clock's pace; unpaced, the frames take a fraction.
  EXPECT_GE(seconds, 1.5);
}

TEST(ProgramRunning, HeadlessRunThatNeverQuitsTimesOutAndStillShutsDown) {
  SKIP_WITHOUT_GAME();
  ProgramRun run;
  // The full ten minutes of game time take minutes under the sanitizers; the
  // rule is the same with a shorter limit.
  run.env["TORVALEN_HEADLESS_FRAME_LIMIT"] = "900";
  EXPECT_EQ(run.run(run.standardArgs()), ExitTimedOut);
  EXPECT_TRUE(contains(run.log(), "[warning] The headless run did not end within 900 frames.")) << run.log();
  EXPECT_EQ(run.steps(), kRunSteps);
}

// What a start reads from game.cfg and the desktop reaches the file with the
// next save (here the full-screen chord). The null video lists modes up to
// 2560 x 1440; the largest acceptable one is 1920 x 1200.
TEST(ProgramRunning, ResolutionAndLanguageOfAStartReachTheNextSave) {
  SKIP_WITHOUT_GAME();
  struct Case {
    const char* settings; // null: no game.cfg
    const char* resolution;
  };
  for (const Case& c :
       {Case{nullptr, "resolutionX = 1920\nresolutionY = 1200\n"},
        Case{"resolutionX = 1280\nresolutionY = 800\n", "resolutionX = 1280\nresolutionY = 800\n"},
        Case{"resolutionX = 1366\nresolutionY = 768\n", "resolutionX = 1920\nresolutionY = 1200\n"}}) {
    ProgramRun run;
    run.env["LANG"] = "fr_FR.UTF-8";
    run.env["LANGUAGE"] = "";
    run.env["LC_ALL"] = "";
    run.env["LC_MESSAGES"] = "";
    if (c.settings) {
      std::filesystem::create_directories(run.userDir);
      writeFile(run.userDir / "game.cfg", c.settings);
    }
    writeFile(run.folder / "save.txt", "2 key LAlt down\n3 key Enter down\n4 key Enter up\n4 key LAlt up\n");
    auto args = run.standardArgs();
    args.insert(args.end(), {"--input", (run.folder / "save.txt").string(), "--frames", "10"});
    EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
    std::string cfg = readFile(run.userDir / "game.cfg");
    EXPECT_TRUE(contains(cfg, c.resolution)) << cfg;
    EXPECT_TRUE(contains(cfg, "language = fr\n")) << cfg;
  }
}

// Alt+Enter toggles full screen once per press and saves the settings at
// once; keys given with --set keep their file values, the file's other keys
// are kept.
TEST(ProgramRunning, AltEnterTogglesFullScreenOnceAndSavesTheSettings) {
  SKIP_WITHOUT_GAME();
  ProgramRun run;
  std::filesystem::create_directories(run.userDir);
  writeFile(run.userDir / "game.cfg", "myOwnKey = kept\nvolumeSFX = 5\n");
  writeFile(run.folder / "toggle.txt",
            "10 key RAlt down\n11 key Enter down\n20 key Enter up\n21 key RAlt up\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--input", (run.folder / "toggle.txt").string(), "--set", "start=menu", "--set",
                           "gamma=3", "--frames", "60"});
  EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
  std::string cfg = readFile(run.userDir / "game.cfg");
  EXPECT_TRUE(contains(cfg, "fullscreen = 0\n")) << cfg;
  EXPECT_TRUE(contains(cfg, "myOwnKey = kept\n")) << cfg;
  EXPECT_TRUE(contains(cfg, "volumeSFX = 5\n")) << cfg;
  EXPECT_FALSE(contains(cfg, "start")) << cfg;
  EXPECT_FALSE(contains(cfg, "gamma")) << cfg;
}

// The network player name of game.cfg survives a save; without one the
// online account's name is taken and saved.
TEST(ProgramRunning, NetworkPlayerNameReachesTheNextSave) {
  SKIP_WITHOUT_GAME();
  struct Case {
    const char* settings;
    const char* expected; // null: any non-empty name
  };
  for (const Case& c :
       {Case{"multiplayername =   Ann Lee  \n", "multiplayername = Ann Lee\n"}, Case{"", nullptr}}) {
    ProgramRun run;
    std::filesystem::create_directories(run.userDir);
    writeFile(run.userDir / "game.cfg", c.settings);
    writeFile(run.folder / "save.txt", "2 key LAlt down\n3 key Enter down\n4 key Enter up\n4 key LAlt up\n");
    auto args = run.standardArgs();
    args.insert(args.end(), {"--input", (run.folder / "save.txt").string(), "--frames", "10"});
    EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string cfg = readFile(run.userDir / "game.cfg");
    if (c.expected)
      EXPECT_TRUE(contains(cfg, c.expected)) << cfg;
    else
      EXPECT_TRUE(contains(cfg, "multiplayername = ") && !contains(cfg, "multiplayername = \n")) << cfg;
  }
}

} // namespace
