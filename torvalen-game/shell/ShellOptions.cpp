/*
 * Turns the program's arguments into a ShellOptions. parse() resets the options and walks the
 * arguments once. It passes every argument not starting with "--" to the game's command line, and
 * checks option combinations only after the loop. parseNumber() is the strict number reader behind
 * --frames, --seed and --equip; headlessFrameLimit() reads only the environment.
 */
#include "shell/ShellOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// Only plain digits pass, so signs, spaces and "0x" never reach strtoull, which would take "-1"
// and wrap it; a value too large for unsigned long long sets errno. Example: "4294967296" with max
// 0xffffffff parses but fails the range check.
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  if (text.empty() || text.size() > 20)
    return false;
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value <= max;
}

} // namespace

// Unset, empty, trailing text, zero, negative or above the built-in limit all give
// HeadlessFrameLimit, so the variable can only shorten a run: "600" gives 600, while "50000" and
// "60x" give 36000.
int ShellOptions::headlessFrameLimit() {
  const char* text = std::getenv("TORVALEN_HEADLESS_FRAME_LIMIT");
  if (!text || !*text)
    return HeadlessFrameLimit;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > HeadlessFrameLimit)
    return HeadlessFrameLimit;
  return static_cast<int>(value);
}

const char* ShellOptions::usage() {
  return "usage: torvalen [options] [game arguments]\n"
         "  --headless         no window, no sound: null video, recorded drawing, virtual input,\n"
         "                     a fixed 1/60 s frame time\n"
         "  --frames N         quit after N frames\n"
         "  --user-dir DIR     keep game.cfg in DIR instead of \"My Games/Torvalen\" under the\n"
         "                     documents folder\n"
         "  --data-dir DIR     read the game's data from DIR\n"
         "  --set KEY=VALUE    use VALUE for the setting KEY in this run (game.cfg is not changed)\n"
         "  --input FILE       play the input script FILE on the virtual devices (also in a window)\n"
         "  --seed N           seed the random generators (the play's too) with N\n"
         "  --log FILE         append every message to FILE\n"
         "  --online-hub DIR   use DIR as the online services' hub folder\n"
         "  --drive SCENE      start in the scene SCENE (for example levels/test_track) with a buggy\n"
         "                     under player 1's input\n"
         "  --ai-driver        with --drive: the game's AI driver drives player 1's buggy\n"
         "  --difficulty D     with --drive: play on D (easy, normal or hard; normal when not given)\n"
         "  --until-complete   with --drive: end the run once the level is complete (or player 1\n"
         "                     is dead for good)\n"
         "  --equip ID         with --drive: player 1 has the inventory item ID equipped (repeatable)\n"
         "  --no-drawing       with --headless: leave the frames undrawn (the game runs as always)\n"
         "  --help             show this text\n"
         "Arguments that are not options of ours (such as +connect_lobby <id>) go to the game.\n"
         "Exit codes: 0 the game quit, 2 fatal error, 3 headless run timed out, 64 bad command line.\n";
}

// Resetting first keeps values from an earlier parse out of the result.
bool ShellOptions::parse(int argc, const char* const* argv, ShellOptions& options, std::string& error) {
  options = ShellOptions();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    // Single-dash words and "+" commands pass on in order: "+connect_lobby 7 --headless" leaves
    // gameCommandLine as "+connect_lobby 7".
    if (arg.rfind("--", 0) != 0) {
      if (!options.gameCommandLine.empty())
        options.gameCommandLine += ' ';
      options.gameCommandLine += arg;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only the first "=" splits: "--set=a=b" gives name "--set" and value "a=b".
    if (auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Flags refuse inline values, so "--headless=1" is an error rather than true.
    auto flag = [&](bool& target) {
      if (value) {
        error = name + " takes no value";
        return false;
      }
      target = true;
      return true;
    };
    // Without an inline value the next argument is taken whatever it is, so "--log --headless"
    // logs to a file named "--headless"; an empty value, inline or separate, is refused.
    auto text = [&](std::string& target) {
      if (!value) {
        if (i + 1 >= argc || !argv[i + 1]) {
          error = name + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      if (value->empty()) {
        error = name + " needs a value";
        return false;
      }
      target = *value;
      return true;
    };

    std::string given;
    unsigned long long number = 0;
    if (name == "--headless") {
      if (!flag(options.headless))
        return false;
    } else if (name == "--help") {
      if (!flag(options.help))
        return false;
    } else if (name == "--frames") {
      if (!text(given))
        return false;
      // The cap is the largest int, so the cast cannot overflow; 0 is refused because frames == 0
      // means no limit.
      if (!parseNumber(given, 0x7fffffff, number) || number == 0) {
        error = "--frames needs a whole number of frames above 0, not '" + given + "'";
        return false;
      }
      options.frames = static_cast<int>(number);
    } else if (name == "--seed") {
      if (!text(given))
        return false;
      if (!parseNumber(given, 0xffffffffull, number)) {
        error = "--seed needs a whole number from 0 to 4294967295, not '" + given + "'";
        return false;
      }
      options.seed = static_cast<unsigned>(number);
    } else if (name == "--user-dir") {
      // Repeated text options keep the last value given, while --equip and --set collect every
      // occurrence.
      if (!text(options.userDir))
        return false;
    } else if (name == "--data-dir") {
      if (!text(options.dataDir))
        return false;
    } else if (name == "--input") {
      if (!text(options.inputFile))
        return false;
    } else if (name == "--log") {
      if (!text(options.logFile))
        return false;
    } else if (name == "--online-hub") {
      if (!text(options.onlineHub))
        return false;
    } else if (name == "--drive") {
      if (!text(options.driveScene))
        return false;
    } else if (name == "--ai-driver") {
      if (!flag(options.aiDriver))
        return false;
    } else if (name == "--no-drawing") {
      if (!flag(options.noDrawing))
        return false;
    } else if (name == "--until-complete") {
      if (!flag(options.untilComplete))
        return false;
    } else if (name == "--difficulty") {
      if (!text(given))
        return false;
      const char* const names[] = {"easy", "normal", "hard"};
      // The matching index is the difficulty, e.g. "hard" gives 2; a name matching none, such as
      // "Hard", leaves -1 and fails below.
      options.driveDifficulty = -1;
      for (int d = 0; d < 3; ++d)
        if (given == names[d])
          options.driveDifficulty = d;
      if (options.driveDifficulty < 0) {
        error = "--difficulty needs easy, normal or hard, not '" + given + "'";
        return false;
      }
    } else if (name == "--equip") {
      if (!text(given))
        return false;
      if (!parseNumber(given, 0xffffffffull, number)) {
        error = "--equip needs an inventory item id (a whole number), not '" + given + "'";
        return false;
      }
      options.driveEquipment.push_back(static_cast<unsigned>(number));
    } else if (name == "--set") {
      // "--set=KEY=VALUE" and "--set KEY=VALUE" both work.
      if (!text(given))
        return false;
      auto eq = given.find('=');
      // A missing "=" or an empty key is refused, but an empty value ("volume=") is kept.
      if (eq == std::string::npos || eq == 0) {
        error = "--set needs KEY=VALUE, not '" + given + "'";
        return false;
      }
      options.settings.emplace_back(given.substr(0, eq), given.substr(eq + 1));
    } else {
      error = "unknown option '" + name + "'";
      return false;
    }
  }
  // These are checked after all arguments, so option order does not matter; with several problems
  // only the first in this order is reported.
  if (options.aiDriver && options.driveScene.empty()) {
    error = "--ai-driver needs --drive SCENE";
    return false;
  }
  if (!options.driveEquipment.empty() && options.driveScene.empty()) {
    error = "--equip needs --drive SCENE";
    return false;
  }
  if (options.noDrawing && !options.headless) {
    error = "--no-drawing needs --headless";
    return false;
  }
  if (options.untilComplete && options.driveScene.empty()) {
    error = "--until-complete needs --drive SCENE";
    return false;
  }
  if (options.driveDifficulty >= 0 && options.driveScene.empty()) {
    error = "--difficulty needs --drive SCENE";
    return false;
  }
  return true;
}

unsigned ShellOptions::startSeed(std::uint64_t clockTicks) const {
  // A given seed wins even in headless runs, 0 included, since the optional is tested for
  // presence, not value.
  if (seed)
    return *seed;
  if (headless)
    return 1;
  // Every bit of the reading reaches the low 31 bits the generator uses, so
  // two starts a moment apart differ.
  std::uint64_t mixed = clockTicks + 0x9E3779B97F4A7C15ull;
  // Each round xors in a right shift of the value and multiplies, moving high bits of the reading
  // into low ones; the cast keeps the low bits that fit unsigned.
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
  mixed ^= mixed >> 31;
  return static_cast<unsigned>(mixed);
}

// Empty paths stay empty (not given) and a path that cannot be made absolute stays as it was;
// lexically_normal drops "." and ".." without touching the disk, so "../data" from /home/u/game
// becomes /home/u/data.
void ShellOptions::makePathsAbsolute() {
  for (std::string* path : {&userDir, &dataDir, &inputFile, &logFile, &onlineHub}) {
    std::error_code ec;
    if (!path->empty())
      if (auto absolute = std::filesystem::absolute(*path, ec); !ec)
        *path = absolute.lexically_normal().string();
  }
}
