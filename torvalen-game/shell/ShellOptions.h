#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The main program's own command-line options. They are taken out of the
// command line before the rest (the game's command line, for example
// "+connect_lobby <id>") is stored for the game.
class ShellOptions {
public:
  // A headless run that quits neither by itself nor through --frames ends
  // after this many frames (ten minutes of game time) with ExitTimedOut.
  static constexpr int HeadlessFrameLimit = 36000;
  // The limit of this run: HeadlessFrameLimit, or a positive whole number
  // of frames from the environment variable TORVALEN_HEADLESS_FRAME_LIMIT
  // (the program's tests use a short one).
  static int headlessFrameLimit();

  bool headless = false;
  int frames = 0; // 0: no limit of ours
  std::string userDir;
  std::string dataDir;
  std::string inputFile;
  std::string logFile;
  std::string onlineHub;
  // Developer start: the scene (data-relative, ".vscene" optional) to drive
  // a buggy in at once.
  std::string driveScene;
  // With --drive: the game's own AI driver drives player 1's buggy.
  bool aiDriver = false;
  // With --drive: the difficulty of the game (0 easy, 1 normal, 2 hard);
  // -1 leaves the game's own (normal).
  int driveDifficulty = -1;
  // With --drive: the run ends once the level is complete.
  bool untilComplete = false;
  // With --drive: inventory items player 1 has equipped (each in the slot of
  // its shop category), in the order given.
  std::vector<unsigned> driveEquipment;
  // Headless: the frames are not drawn (nothing looks at them).
  bool noDrawing = false;
  std::vector<std::pair<std::string, std::string>> settings; // --set, in order
  std::optional<unsigned> seed;
  bool help = false;
  // Everything that is not one of our options, joined by single spaces.
  std::string gameCommandLine;

  // The seed of the shared random generator for this run: --seed when
  // given. Headless runs without it keep the generator's fixed start (1), so
  // that they repeat; other runs take a seed from `clockTicks` (any reading
  // of a clock), so that each start shows another of a level's loading
  // screens and tips.
  unsigned startSeed(std::uint64_t clockTicks) const;

  // Makes the paths given relative to the current directory absolute (the
  // program changes its current directory while starting).
  void makePathsAbsolute();

  // False with a message naming the problem; `options` is then incomplete.
  static bool parse(int argc, const char* const* argv, ShellOptions& options, std::string& error);
  static const char* usage();
};
