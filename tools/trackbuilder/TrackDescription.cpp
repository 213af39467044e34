/*
 * Reads a line-based track description into segments, entities, waters, paths and zones, plus
 * settings such as theme, start pose, boss and intro length. parse resets the object and hands the
 * text to parseText. parseText splits each line into words and dispatches on the first word. It
 * calls itself for include lines, with one shared State carrying width, bank, walls, level
 * skipping and the last entity across files. Every fault is recorded through error with its file
 * and line, and the line is skipped, so one pass reports all faults. The enemy statement is
 * expanded by parseEnemy, and zone kinds get their defaults from zoneKind.
 */
#include "TrackDescription.h"

#include "TrackHazards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

// The theme, surface and ground lines are checked against these lists, and the lists are quoted in
// the error. Each is a function-local static, so every call returns the same vector.
const std::vector<std::string>& trackThemes() {
  static const std::vector<std::string> themes = {"test", "riverbed", "castle", "underground"};
  return themes;
}

const std::vector<std::string>& trackSurfaces() {
  static const std::vector<std::string> surfaces = {"asphalt", "dirt", "cobble", "metal"};
  return surfaces;
}

const std::vector<std::string>& trackGrounds() {
  static const std::vector<std::string> grounds = {"flat", "hills", "canyon", "cave"};
  return grounds;
}

// Each VANTEL_ENEMY_TYPE entry in enemy_types.def adds its key here as a string literal through
// #key; the other macro arguments are ignored.
const std::vector<std::string>& enemyTypeKeys() {
  static const std::vector<std::string> keys = {
#define VANTEL_ENEMY_TYPE(key, family, health, topSpeed, bullet, rate, rams) #key,
#include "enemy_types.def"
#undef VANTEL_ENEMY_TYPE
  };
  return keys;
}

const std::vector<std::string>& enemyBehaviours() {
  static const std::vector<std::string> behaviours = {"default", "wave_simple", "driveby", "jumpout"};
  return behaviours;
}

namespace {
// Once an include is read at this depth, it is refused. This stops a file that includes itself,
// directly or through others.
constexpr int kMaxIncludeDepth = 8;
// The most words after a command that takes any number of options.
constexpr std::size_t kAnyOptions = std::numeric_limits<std::size_t>::max();

// A linear search for an exact, case-sensitive match.
bool oneOf(const std::string& s, const std::vector<std::string>& list) {
  for (const std::string& item : list)
    if (item == s)
      return true;
  return false;
}

// For example, {"dirt", "metal"} becomes "dirt, metal".
std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list)
    out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Splits a line into words; double quotes group (and are removed), an
// unquoted '#' at the start of a word ends the line. False on an unclosed
// quote.
bool tokenize(const std::string& line, std::vector<std::string>& words) {
  // Cleared first, so the caller can reuse one vector for every line. For example, entity "My
  // Lamp" at=5 # note gives [entity, My Lamp, at=5]. A quote inside a word joins text, so a"b c"d
  // gives "ab cd".
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    // The '#' is only checked where a word starts, so a '#' inside a word is kept.
    if (i >= line.size() || line[i] == '#')
      break;
    std::string word;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      if (line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        if (close == std::string::npos)
          return false;
        word += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return true;
}

bool number(const std::string& text, float& value) {
  // An empty text is rejected here, because strtof would stop at its end and the end check below
  // would pass.
  if (text.empty())
    return false;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // The whole word must be the number, so "12m" fails. Infinities and NaN are also refused.
  if (*end != '\0' || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

// Accepts a letter or underscore first, then letters, digits and underscores. For example,
// "_lamp2" passes and "2lamp" fails.
bool identifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
    return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

// Parses a position word. "40%" becomes Share 0.4, "-30" becomes FromEnd 30, and "25" becomes
// Metres 25. A percentage outside 0 to 100 is rejected.
bool position(const std::string& text, TrackDescription::Position& pos) {
  using Unit = TrackDescription::Position::Unit;
  if (!text.empty() && text.back() == '%') {
    float v = 0.0f;
    if (!number(text.substr(0, text.size() - 1), v) || v < 0.0f || v > 100.0f)
      return false;
    pos = {Unit::Share, v / 100.0f};
    return true;
  }
  float v = 0.0f;
  if (!number(text, v))
    return false;
  // text is not empty here, since number accepted it. The sign is read from the text, so "-0"
  // counts as from the end.
  if (text[0] == '-')
    pos = {Unit::FromEnd, -v};
  else
    pos = {Unit::Metres, v};
  return true;
}

// key=value words after the positional ones.
bool splitOption(const std::string& word, std::string& key, std::string& value) {
  // Splits at the first '=', so a value may itself contain '='. "=x" is rejected, while "a=" gives
  // an empty value.
  const std::size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0)
    return false;
  key = word.substr(0, eq);
  value = word.substr(eq + 1);
  return true;
}

bool readFile(const std::string& file, std::string& text) {
  // Opened in binary mode, so CRLF files keep their '\r'; parseText strips it from each line.
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}
} // namespace

// What the statements change as the description is read.
struct TrackDescription::State {
  // The defaults are a 12 metre road, no walls and 2.5 metre walls. Later segments inherit
  // whatever the last accepted statements set.
  float width = 12.0f;
  float bank = 0.0f;
  int walls = WallsNone;
  float wallHeight = 2.5f;
  bool started = false; // a segment has been given
  // A value of -1 means component, piece and script lines have no entity to attach to.
  int lastEntity = -1;  // index into entities
  std::string trackName; // the described track's file name without ".track"
  bool skipping = false; // inside a `level` section of other tracks
  // Numbers the default keys of enemy spawns across all files of one parse.
  int enemyRows = 0;     // `enemy` statements read
};

bool TrackDescription::parse(const std::string& text, const std::string& file) {
  *this = TrackDescription();
  State state;
  // For example, "tracks/river.track" gives "river", which level lines are matched against.
  state.trackName = std::filesystem::path(file).stem().string();
  parseText(text, file, state, 0);
  // This is reported only when nothing else failed, so the missing-segment error doesn't hide the
  // real cause.
  if (segments.empty() && errors.empty())
    error(file, 1, "the track has no segments (straight, curve or jump)");
  return errors.empty();
}

bool TrackDescription::parseFile(const std::string& file) {
  std::string text;
  if (!readFile(file, text)) {
    *this = TrackDescription();
    error(file, 0, "cannot read the file");
    return false;
  }
  return parse(text, file);
}

// Parses one file's text. Included files share state, and depth counts how many includes deep the
// call is.
void TrackDescription::parseText(const std::string& text, const std::string& file, State& state, int depth) {
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  std::vector<std::string> w;
  // A `level` section ends with the file it starts in.
  const bool outerSkipping = state.skipping;
  while (std::getline(lines, line)) {
    ++lineNo;
    // Drops the '\r' of CRLF line ends, which getline keeps.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!tokenize(line, w)) {
      error(file, lineNo, "a double quote is not closed");
      // The line is skipped but parsing goes on, so later faults are still reported.
      continue;
    }
    if (w.empty())
      continue;
    const std::string& cmd = w[0];
    const std::size_t n = w.size();
    auto fail = [&](const std::string& reason) { error(file, lineNo, reason); };
    if (cmd == "level") {
      if (n < 2) {
        fail("usage: level NAME [NAME ...] (or level * for every track)");
        continue;
      }
      // Skipping stays on unless a name is "*" or the current track's name. For example, level
      // castle river on track river switches skipping off. Clearing lastEntity keeps component
      // lines in a new section from attaching to an entity from before it.
      state.skipping = true;
      for (std::size_t i = 1; i < n; ++i)
        state.skipping = state.skipping && w[i] != "*" && w[i] != state.trackName;
      state.lastEntity = -1;
      continue;
    }
    if (state.skipping)
      continue;
    // Counts the words after the command. For example, start 1 2 3 gives 3, which fails
    // needArgs(4, 4).
    auto needArgs = [&](std::size_t min, std::size_t max, const char* usage) {
      if (n - 1 < min || n - 1 > max) {
        fail(std::string("usage: ") + usage);
        return false;
      }
      return true;
    };
    // Whether `v` lies within lo..hi; if not, says `outside`.
    auto within = [&](float v, float lo, float hi, const char* outside) {
      if (v < lo || v > hi) {
        fail(outside);
        return false;
      }
      return true;
    };
    auto num = [&](std::size_t i, const char* what, float& out) {
      if (!number(w[i], out)) {
        fail(std::string(what) + " '" + w[i] + "' is not a number");
        return false;
      }
      return true;
    };
    auto wallsValue = [&](const std::string& v, int& out) {
      static const std::map<std::string, int> names = {
          {"none", WallsNone}, {"left", WallsLeft}, {"right", WallsRight}, {"both", WallsBoth}};
      auto it = names.find(v);
      if (it == names.end()) {
        fail("walls must be none, left, right or both, not '" + v + "'");
        return false;
      }
      out = it->second;
      return true;
    };

    if (cmd == "theme" || cmd == "surface" || cmd == "ground") {
      if (!needArgs(1, 1, (cmd + " NAME").c_str()))
        continue;
      const std::vector<std::string>& known = cmd == "theme"     ? trackThemes()
                                              : cmd == "surface" ? trackSurfaces()
                                                                 : trackGrounds();
      if (!oneOf(w[1], known)) {
        fail("unknown " + cmd + " '" + w[1] + "' (known: " + joined(known) + ")");
        continue;
      }
      (cmd == "theme" ? theme : cmd == "surface" ? surface : ground) = w[1];
    } else if (cmd == "enemies") {
      if (!needArgs(1, 1, "enemies auto|none"))
        continue;
      if (w[1] != "auto" && w[1] != "none") {
        fail("enemies must be auto or none, not '" + w[1] + "'");
        continue;
      }
      autoEnemies = w[1] == "auto";
    } else if (cmd == "width") {
      float v = 0.0f;
      if (!needArgs(1, 1, "width METRES") || !num(1, "the width", v) ||
          !within(v, 4.0f, 60.0f, "the width must lie between 4 and 60 metres"))
        continue;
      state.width = v;
      // A width given before the first segment is also the start width. Later width lines only
      // affect the segments that follow.
      if (!state.started)
        startWidth = v;
    } else if (cmd == "start") {
      if (!needArgs(4, 4, "start X Y Z HEADING"))
        continue;
      if (state.started) {
        fail("start must come before the first segment");
        continue;
      }
      // The && chain stops at the first bad number, so only that one is reported.
      num(1, "X", startX) && num(2, "Y", startY) && num(3, "Z", startZ) &&
          num(4, "the heading", startHeading);
    } else if (cmd == "walls") {
      if (!needArgs(1, 2, "walls none|left|right|both [HEIGHT]"))
        continue;
      int walls = 0;
      if (!wallsValue(w[1], walls))
        continue;
      float height = state.wallHeight;
      // If the height is not a number, num has already reported it and height keeps the earlier
      // valid value. The range message therefore only comes for values like 0 or 60.
      if (n == 3 && (!num(2, "the wall height", height) || height <= 0.0f || height > 50.0f)) {
        if (height <= 0.0f || height > 50.0f)
          fail("the wall height must lie between 0 and 50 metres");
        continue;
      }
      state.walls = walls;
      state.wallHeight = height;
    } else if (cmd == "daytime") {
      if (!needArgs(0, 0, "daytime"))
        continue;
      dayFollowsProgress = true;
    } else if (cmd == "intro") {
      float v = 0.0f;
      if (!needArgs(1, 1, "intro SECONDS") || !num(1, "the intro's length", v))
        continue;
      if (!(v >= 1.0f && v <= 30.0f)) {
        fail("the intro must last between 1 and 30 seconds");
        continue;
      }
      introSeconds = v;
    } else if (cmd == "boss") {
      // The name must be an identifier. Without at=, the boss stands 60 metres along the road.
      if (n < 2 || n > 3 || !identifier(w[1])) {
        fail("usage: boss NAME [at=POS]");
        continue;
      }
      std::string key, value;
      Position at{Position::Unit::Metres, 60.0f};
      if (n == 3 && (!splitOption(w[2], key, value) || key != "at" || !position(value, at))) {
        fail("usage: boss NAME [at=POS]");
        continue;
      }
      // boss is a member, so this also catches a second boss in an included file.
      if (!boss.empty()) {
        fail("a level has one boss");
        continue;
      }
      boss = w[1];
      bossAt = at;
      // The boss's file and line are kept so later messages can point at this statement.
      bossFile = file;
      bossLine = lineNo;
    } else if (cmd == "include") {
      if (!needArgs(1, 1, "include FILE"))
        continue;
      if (depth >= kMaxIncludeDepth) {
        fail("includes nest too deep (an include including itself?)");
        continue;
      }
      // The path is relative to the directory of the file doing the include, not the working
      // directory. The shared state carries width, bank and walls into and back out of the
      // included file.
      const std::string path = (std::filesystem::path(file).parent_path() / w[1]).string();
      std::string included;
      if (!readFile(path, included)) {
        fail("cannot read the included file '" + path + "'");
        continue;
      }
      parseText(included, path, state, depth + 1);
    } else if (cmd == "straight" || cmd == "curve" || cmd == "jump") {
      Segment seg;
      seg.file = file;
      seg.line = lineNo;
      // The start width and bank come from the running state. The end values below start equal to
      // them, and only width= or bank= options change them, tapering over the segment.
      seg.widthStart = state.width;
      seg.bankStart = state.bank;
      std::size_t first = 0;
      if (cmd == "straight") {
        seg.kind = Kind::Straight;
        if (!needArgs(1, kAnyOptions, "straight LENGTH [options]") || !num(1, "the length", seg.length))
          continue;
        if (seg.length <= 0.0f || seg.length > 5000.0f) {
          fail("the length must lie between 0 and 5000 metres");
          continue;
        }
        first = 2;
      } else if (cmd == "curve") {
        seg.kind = Kind::Curve;
        if (!needArgs(2, kAnyOptions, "curve RADIUS ANGLE [options]") || !num(1, "the radius", seg.radius) ||
            !num(2, "the angle", seg.angle))
          continue;
        if (seg.radius <= 0.0f || seg.radius > 5000.0f) {
          fail("the radius must lie between 0 and 5000 metres");
          continue;
        }
        if (seg.angle == 0.0f || std::fabs(seg.angle) > 360.0f) {
          fail("the angle must not be 0 and at most 360 degrees either way");
          continue;
        }
        // The arc length in metres. For example, radius 50 and angle 90 give 50 × 90 × π / 180 ≈
        // 78.54. The sign of the angle doesn't change the length.
        seg.length = seg.radius * std::fabs(seg.angle) * 3.14159265f / 180.0f;
        first = 3;
      } else {
        seg.kind = Kind::Jump;
        if (!needArgs(2, kAnyOptions, "jump LENGTH HEIGHT [gap=G] [options]") ||
            !num(1, "the length", seg.length) || !num(2, "the height", seg.jumpHeight))
          continue;
        // A kicker can't rise more than its own length; for example, length 10 allows heights up
        // to 10.
        if (seg.length <= 0.0f || seg.length > 100.0f || seg.jumpHeight <= 0.0f ||
            seg.jumpHeight > seg.length) {
          fail("a kicker needs a length of up to 100 metres and a height above 0 and at most its length");
          continue;
        }
        first = 3;
      }
      seg.widthEnd = state.width;
      seg.bankEnd = state.bank;
      seg.walls = state.walls;
      seg.wallHeight = state.wallHeight;
      bool ok = true;
      // Reads options until the first one fails, so one bad option gives one message.
      for (std::size_t i = first; i < n && ok; ++i) {
        std::string key, value;
        float v = 0.0f;
        if (!splitOption(w[i], key, value)) {
          fail("'" + w[i] + "' is not an option (NAME=VALUE)");
          ok = false;
        } else if (key == "walls") {
          ok = wallsValue(value, seg.walls);
        } else if (key != "rise" && key != "bank" && key != "width" && !(key == "gap" && cmd == "jump")) {
          fail("unknown option '" + key + "' for " + cmd);
          ok = false;
        } else if (!number(value, v)) {
          fail("the " + key + " '" + value + "' is not a number");
          ok = false;
        } else if (key == "rise") {
          seg.rise = v;
        } else if (key == "bank") {
          // The value is stored even when out of range, but ok then drops the whole segment.
          ok = within(v, -30.0f, 30.0f, "the bank must lie between -30 and 30 degrees");
          seg.bankEnd = v;
        } else if (key == "width") {
          ok = within(v, 4.0f, 60.0f, "the width must lie between 4 and 60 metres");
          seg.widthEnd = v;
        } else if (key == "gap") {
          ok = within(v, 0.0f, 40.0f, "the gap must lie between 0 and 40 metres");
          seg.gap = v;
        }
      }
      if (!ok)
        continue;
      // The rise limit counts the jump gap too. For example, a 20 metre jump with gap=10 allows a
      // rise of up to 15.
      const float total = seg.length + seg.gap;
      if (std::fabs(seg.rise) > 0.5f * total) {
        fail("the rise is too steep for the segment (at most half its length)");
        continue;
      }
      if (seg.kind == Kind::Curve) {
        // The wider end of the road sets the limit. For example, widths of 12 and 16 need a radius
        // of at least 10.
        const float half = 0.5f * std::max(seg.widthStart, seg.widthEnd);
        if (seg.radius < half + 2.0f) {
          fail("the radius is too tight for a road this wide (it needs at least half the width plus 2 "
               "metres)");
          continue;
        }
      }
      // The state only advances for an accepted segment, so a rejected line leaves width and bank
      // as they were.
      state.width = seg.widthEnd;
      state.bank = seg.bankEnd;
      state.started = true;
      segments.push_back(seg);
    } else if (cmd == "entity" || cmd == "hazard") {
      const bool hazard = cmd == "hazard";
      // An entity needs an identifier class, while a hazard takes a kind word without '='. A
      // failed line clears lastEntity, so the component lines under it fail instead of attaching
      // to an earlier entity.
      if (n < 2 || (!hazard && !identifier(w[1])) || (hazard && w[1].find('=') != std::string::npos)) {
        fail(hazard ? "usage: hazard barrel|mine|acid|fire [at=POS] [lateral=L] [yaw=DEG] [key=K] "
                      "[every=STEP until=POS] [damage=D]"
                    : "usage: entity CLASS [at=POS] [lateral=L] [height=H] [yaw=DEG] [pitch=DEG] [key=K] "
                      "[name=N] [mesh=M] [every=STEP until=POS] [VARIABLE=VALUE ...]");
        state.lastEntity = -1;
        continue;
      }
      Entity e;
      e.className = w[1];
      e.file = file;
      e.line = lineNo;
      bool ok = true;
      bool hasEvery = false, hasUntil = false;
      float damage = 0.0f;
      for (std::size_t i = 2; i < n && ok; ++i) {
        std::string key, value;
        if (!splitOption(w[i], key, value)) {
          fail("'" + w[i] + "' is not an option (NAME=VALUE)");
          ok = false;
          break;
        }
        float v = 0.0f;
        if (key == "at" || key == "until") {
          if (!position(value, key == "at" ? e.at : e.until)) {
            fail("the position '" + value + "' is neither metres nor a share like 40%");
            ok = false;
          }
          // The flag is set even if the position fails to parse, but ok then drops the entity
          // anyway.
          hasUntil = hasUntil || key == "until";
        } else if (key == "lateral" || key == "height" || key == "yaw" || key == "pitch" || key == "every" ||
                   (hazard && key == "damage")) {
          if (!number(value, v)) {
            fail("the " + key + " '" + value + "' is not a number");
            ok = false;
          } else if (key == "lateral") {
            e.lateral = v;
          } else if (key == "height") {
            e.height = v;
          } else if (key == "yaw") {
            e.yaw = v;
          } else if (key == "damage") {
            damage = v;
          } else if (key == "pitch") {
            ok = within(v, -90.0f, 90.0f, "the pitch must lie between -90 and 90 degrees");
            e.pitch = v;
          } else {
            if (v < 1.0f) {
              fail("every must be at least 1 metre");
              ok = false;
            }
            e.every = v;
            hasEvery = true;
          }
        } else if (key == "key") {
          e.key = value;
        } else if (key == "name") {
          e.name = value;
        } else if (!hazard && key == "mesh") {
          e.mesh = value;
        } else if (hazard) {
          fail("'" + key + "' is no option of hazard");
          ok = false;
        } else if (identifier(key)) {
          e.variables.emplace_back(key, value);
        } else {
          fail("'" + key + "' is not a variable name");
          ok = false;
        }
      }
      // A repeat needs both its step and its end, so one without the other is refused.
      if (ok && hasEvery != hasUntil) {
        fail("every and until go together");
        ok = false;
      }
      e.repeated = hasEvery;
      std::string reason;
      // Only for hazards with valid options. TrackHazards::fill gets the kind word, the damage and
      // the entity, and its reason is reported if it fails.
      if (ok && hazard && !TrackHazards::fill(w[1], damage, e, reason)) {
        fail(reason);
        ok = false;
      }
      if (!ok) {
        state.lastEntity = -1;
        continue;
      }
      entities.push_back(e);
      // The component, piece and script lines that follow attach to this entity.
      state.lastEntity = static_cast<int>(entities.size()) - 1;
    } else if (cmd == "component") {
      if (state.lastEntity < 0) {
        fail("component without an entity above it");
        continue;
      }
      if (n < 2 || !identifier(w[1])) {
        fail("usage: component CLASS [name=N] [VARIABLE=VALUE ...]");
        continue;
      }
      Component c;
      c.className = w[1];
      bool ok = true;
      for (std::size_t i = 2; i < n && ok; ++i) {
        std::string key, value;
        // Component keys must be identifiers. The name key names the component itself and is not
        // stored as a variable.
        if (!splitOption(w[i], key, value) || !identifier(key)) {
          fail("'" + w[i] + "' is not a variable (NAME=VALUE)");
          ok = false;
        } else if (key == "name") {
          c.name = value;
        } else {
          c.variables.emplace_back(key, value);
        }
      }
      if (ok)
        entities[static_cast<std::size_t>(state.lastEntity)].components.push_back(c);
    } else if (cmd == "piece") {
      if (state.lastEntity < 0) {
        fail("piece without an entity above it");
        continue;
      }
      Piece piece;
      // Needs a mesh and three numeric coordinates. The mesh is set only when all of them parse.
      bool ok = n >= 5 && number(w[2], piece.x) && number(w[3], piece.y) && number(w[4], piece.z);
      if (ok)
        piece.mesh = w[1];
      for (std::size_t i = 5; i < n && ok; ++i) {
        std::string key, value;
        if (!splitOption(w[i], key, value)) {
          ok = false;
        } else if (key == "size") {
          // For example, size=1/2/0.5 becomes "1 2 0.5" and is read as three floats, each of which
          // must be above 0.
          std::replace(value.begin(), value.end(), '/', ' ');
          std::istringstream in(value);
          ok = static_cast<bool>(in >> piece.sizeX >> piece.sizeY >> piece.sizeZ) && piece.sizeX > 0.0f &&
               piece.sizeY > 0.0f && piece.sizeZ > 0.0f;
        } else if (key == "mass") {
          ok = number(value, piece.mass) && piece.mass > 0.0f;
        } else {
          ok = false;
        }
      }
      if (!ok) {
        fail("usage: piece MESH X Y Z [size=X/Y/Z] [mass=KG] (sizes and mass above 0)");
        continue;
      }
      entities[static_cast<std::size_t>(state.lastEntity)].pieces.push_back(piece);
    } else if (cmd == "water" || cmd == "path") {
      const bool water = cmd == "water";
      Water wt;
      Path pt;
      // Only a path has a positional word, its key, so its options start one word later.
      std::size_t first = 1;
      if (!water) {
        if (n < 2 || w[1].find('=') != std::string::npos) {
          fail("usage: path KEY at=POS until=POS [lateral=L] [height=H] [step=S] [closed=1]");
          continue;
        }
        pt.key = w[1];
        first = 2;
      }
      bool ok = true, hasAt = false, hasUntil = false;
      for (std::size_t i = first; i < n && ok; ++i) {
        std::string key, value;
        float v = 0.0f;
        if (!splitOption(w[i], key, value)) {
          fail("'" + w[i] + "' is not an option (NAME=VALUE)");
          ok = false;
        } else if (key == "at" || key == "until") {
          Position& target = key == "at" ? (water ? wt.at : pt.at) : (water ? wt.until : pt.until);
          if (!position(value, target)) {
            fail("the position '" + value + "' is neither metres nor a share like 40%");
            ok = false;
          }
          (key == "at" ? hasAt : hasUntil) = true;
        } else if (water && key == "key") {
          wt.key = value;
        } else if (water && (key == "level" || key == "margin")) {
          // The level may be any number, but the margin must be at least 0.
          ok = number(value, v) && (key == "level" || v >= 0.0f);
          if (!ok)
            fail("the " + key + " '" + value + "' is not a number" + (key == "margin" ? " of at least 0" : ""));
          else
            (key == "level" ? wt.level : wt.margin) = v;
        } else if (!water && (key == "lateral" || key == "height" || key == "step")) {
          ok = number(value, v) && (key != "step" || v >= 1.0f);
          if (!ok)
            fail("the " + key + " '" + value + "' is not a number" + (key == "step" ? " of at least 1" : ""));
          else
            (key == "lateral" ? pt.lateral : key == "height" ? pt.height : pt.step) = v;
        } else if (!water && key == "closed") {
          // Only "1" or "true" close the path; any other value leaves it open.
          pt.closed = value == "1" || value == "true";
        } else {
          fail("'" + key + "' is no option of " + cmd);
          ok = false;
        }
      }
      if (ok && (!hasAt || !hasUntil)) {
        fail(cmd + " needs at=POS and until=POS");
        ok = false;
      }
      if (!ok)
        continue;
      if (water) {
        wt.file = file;
        wt.line = lineNo;
        // An unnamed water gets a key from the count so far. For example, the third water without
        // key= becomes water_3.
        if (wt.key.empty())
          wt.key = "water_" + std::to_string(waters.size() + 1);
        waters.push_back(wt);
      } else {
        pt.file = file;
        pt.line = lineNo;
        paths.push_back(pt);
      }
    } else if (cmd == "enemy") {
      parseEnemy(w, file, lineNo, state);
    } else if (cmd == "zone") {
      Zone zone;
      // zoneKind fills in the kind's defaults first, so the options that follow override them.
      if (n < 2 || w[1].find('=') != std::string::npos || !zoneKind(w[1], zone)) {
        fail("usage: zone ice|mud|water at=POS until=POS [friction=F] [damping=D] [effect=FILE|none] "
             "[sound=EVENT|none] [key=K], or zone conveyor|wind at=POS until=POS "
             "[direction=forward|back|left|right] [strength=A] [norm=KG] [key=K]");
        continue;
      }
      // The options of the other family of kinds.
      auto foreign = [&](const std::string& key) {
        static const std::vector<std::string> wheelOptions = {"friction", "damping", "effect", "sound"};
        static const std::vector<std::string> pushOptions = {"direction", "strength", "norm"};
        const std::vector<std::string>& others = zone.pushes ? wheelOptions : pushOptions;
        return std::find(others.begin(), others.end(), key) != others.end();
      };
      bool ok = true, hasAt = false, hasUntil = false;
      for (std::size_t i = 2; i < n && ok; ++i) {
        std::string key, value;
        float v = 0.0f;
        if (!splitOption(w[i], key, value)) {
          fail("'" + w[i] + "' is not an option (NAME=VALUE)");
          ok = false;
        } else if (foreign(key)) {
          fail("'" + key + "' is no option of " + zone.kind + " zones");
          ok = false;
        } else if (key == "at" || key == "until") {
          if (!position(value, key == "at" ? zone.at : zone.until)) {
            fail("the position '" + value + "' is neither metres nor a share like 40%");
            ok = false;
          }
          (key == "at" ? hasAt : hasUntil) = true;
        } else if (key == "friction") {
          ok = number(value, v) && v >= 0.05f && v <= 5.0f;
          if (!ok)
            fail("the friction '" + value + "' is not a number from 0.05 to 5");
          zone.friction = v;
        } else if (key == "damping") {
          ok = number(value, v) && v >= 0.0f && v <= 20.0f;
          if (!ok)
            fail("the damping '" + value + "' is not a number from 0 to 20");
          zone.damping = v;
        } else if (key == "effect") {
          ok = value == "none" || (value.size() > 4 && value.compare(value.size() - 4, 4, ".xml") == 0);
          if (!ok)
            fail("the effect '" + value + "' is neither a particle effect file (.xml) nor none");
          zone.effect = value == "none" ? "" : value;
        } else if (key == "sound") {
          zone.sound = value == "none" ? "" : value;
        } else if (key == "direction") {
          static const std::pair<const char*, Zone::Direction> directions[] = {
              {"forward", Zone::Direction::Forward},
              {"back", Zone::Direction::Back},
              {"left", Zone::Direction::Left},
              {"right", Zone::Direction::Right}};
          ok = false;
          // The value is compared with each of the four names; no match leaves ok false.
          for (const auto& [name, direction] : directions) {
            if (value == name) {
              zone.direction = direction;
              ok = true;
            }
          }
          if (!ok)
            fail("the direction '" + value + "' is none of forward, back, left, right");
        } else if (key == "strength") {
          ok = number(value, v) && v >= 1.0f && v <= 10000.0f;
          if (!ok)
            fail("the strength '" + value + "' is not a number from 1 to 10000");
          zone.strength = v;
        } else if (key == "norm") {
          // Accepts exactly -1, or a mass from 1 to 100000.
          ok = number(value, v) && (v == -1.0f || (v >= 1.0f && v <= 100000.0f));
          if (!ok)
            fail("the norm '" + value + "' is neither a mass from 1 to 100000 kg nor -1");
          zone.normMass = v;
        } else if (key == "key") {
          zone.key = value;
        } else {
          fail("'" + key + "' is no option of zone");
          ok = false;
        }
      }
      if (ok && (!hasAt || !hasUntil)) {
        fail("zone needs at=POS and until=POS");
        ok = false;
      }
      if (!ok)
        continue;
      zone.file = file;
      zone.line = lineNo;
      // A zone without a key is named from the count so far, for example zone_1 for the first.
      if (zone.key.empty())
        zone.key = "zone_" + std::to_string(zones.size() + 1);
      zones.push_back(zone);
    } else if (cmd == "script") {
      if (state.lastEntity < 0) {
        fail("script without an entity above it");
        continue;
      }
      if (!needArgs(1, 1, "script FILE"))
        continue;
      // A later script line for the same entity replaces the earlier one.
      entities[static_cast<std::size_t>(state.lastEntity)].script = w[1];
    } else {
      fail("unknown statement '" + cmd + "'");
    }
  }
  // Restores the skipping state of the file that included this one.
  state.skipping = outerSkipping;
}

// Reads one enemy line into a template trigger entity, then adds one spawn entity for each
// distinct enemy count across easy, normal and hard. Any fault reports one message and returns,
// adding nothing.
void TrackDescription::parseEnemy(const std::vector<std::string>& w, const std::string& file, int lineNo,
                                  State& state) {
  auto fail = [&](const std::string& reason) { error(file, lineNo, reason); };
  // Cleared first, so component and piece lines after an enemy fail rather than attaching to an
  // older entity.
  state.lastEntity = -1;
  if (w.size() < 2 || w[1].find('=') != std::string::npos) {
    fail("usage: enemy TYPE at=POS [count=N|E/N/H] [behaviour=B] [side=front|behind] [offset=F] [lateral=L] "
         "[score=F] [torvalen=F] [gold=F] [key=K]");
    return;
  }
  if (!oneOf(w[1], enemyTypeKeys())) {
    fail("unknown enemy type '" + w[1] + "' (see data/enemies/enemy_types.def)");
    return;
  }
  Entity e;
  e.className = "VantelTriggerEnemyOnPlayerProgress";
  e.file = file;
  e.line = lineNo;
  e.levelScript = true;
  // Counts every enemy line that names a known type, whether it is accepted or not. All spawns
  // from one line share this key, or the key= value if one is given.
  e.key = "enemy_spawn_" + std::to_string(++state.enemyRows);
  int counts[3] = {1, 1, 1};
  std::string behaviour = "default", side = "front", offset = "0", score = "1", torvalen = "1", gold = "1";
  bool hasAt = false;
  for (std::size_t i = 2; i < w.size(); ++i) {
    std::string key, value;
    float v = 0.0f;
    if (!splitOption(w[i], key, value)) {
      fail("'" + w[i] + "' is not an option (NAME=VALUE)");
      return;
    }
    if (key == "at") {
      if (!position(value, e.at)) {
        fail("the position '" + value + "' is neither metres nor a share like 40%");
        return;
      }
      hasAt = true;
    } else if (key == "count") {
      // "3" means 3 on every difficulty, and "1/2/4" gives one count per difficulty. "1/2" and
      // "1//3" are rejected, and each count must be from 0 to 8.
      std::vector<std::string> parts;
      std::stringstream in(value);
      for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
      bool ok = parts.size() == 1 || parts.size() == 3;
      for (std::size_t d = 0; d < 3 && ok; ++d) {
        const std::string& part = parts[parts.size() == 1 ? 0 : d];
        char* end = nullptr;
        const long c = std::strtol(part.c_str(), &end, 10);
        ok = !part.empty() && *end == '\0' && c >= 0 && c <= 8;
        counts[d] = static_cast<int>(c);
      }
      if (!ok) {
        fail("the count '" + value + "' must be one number or three (easy/normal/hard), each 0 to 8");
        return;
      }
    } else if (key == "behaviour") {
      if (!oneOf(value, enemyBehaviours())) {
        fail("unknown behaviour '" + value + "' (known: " + joined(enemyBehaviours()) + ")");
        return;
      }
      behaviour = value;
    } else if (key == "side") {
      if (value != "front" && value != "behind") {
        fail("side must be front or behind, not '" + value + "'");
        return;
      }
      side = value;
    } else if (key == "key") {
      e.key = value;
    } else if (key == "offset" || key == "lateral" || key == "score" || key == "torvalen" || key == "gold") {
      // Offset must lie within ±10, and score, torvalen and gold must be at least 0. These are
      // kept as the text written, while lateral is stored as a number.
      if (!number(value, v) || (key == "offset" && std::fabs(v) > 10.0f) ||
          ((key == "score" || key == "torvalen" || key == "gold") && v < 0.0f)) {
        fail("the " + key + " '" + value + "' is not a number" +
             (key == "offset" ? " from -10 to 10" : key == "lateral" ? "" : " of at least 0"));
        return;
      }
      if (key == "lateral")
        e.lateral = v;
      else
        (key == "offset" ? offset : key == "score" ? score : key == "torvalen" ? torvalen : gold) = value;
    } else {
      fail("'" + key + "' is no option of enemy");
      return;
    }
  }
  if (!hasAt) {
    fail("enemy needs at=POS");
    return;
  }
  // One spawn point for each number of enemies: it fires on the
  // difficulties that ask for that many, so exactly one fires on each.
  static const char* const triggerOn[3] = {"mTriggerOnEasy", "mTriggerOnNormal", "mTriggerOnHard"};
  // For counts 2/2/4: easy makes a spawn of 2 with the easy and normal triggers TRUE. Normal
  // repeats easy's count and is skipped. Hard makes a spawn of 4 with only the hard trigger TRUE.
  // A count of 0 makes no spawn, so 0/0/3 gives a single hard spawn.
  for (int d = 0; d < 3; ++d) {
    bool first = counts[d] > 0;
    for (int earlier = 0; earlier < d && first; ++earlier)
      first = counts[earlier] != counts[d];
    if (!first)
      continue;
    Entity spawn = e;
    // The spawn variables are written in a fixed order: the type and behaviour settings, then the
    // three difficulty flags, then the score, torvalen and gold factors.
    spawn.variables = {{"mIcon", w[1]},
                       {"mBehaviour", behaviour},
                       {"mFrontBack", side},
                       {"mFrontBackOffsetScreenrelative", offset},
                       {"mEnemyCount", std::to_string(counts[d])}};
    for (int other = 0; other < 3; ++other)
      spawn.variables.emplace_back(triggerOn[other], counts[other] == counts[d] ? "TRUE" : "FALSE");
    spawn.variables.insert(spawn.variables.end(),
                           {{"mScoreFactor", score}, {"mTorvalenFactor", torvalen}, {"mGoldFactor", gold}});
    entities.push_back(spawn);
  }
}

// Looks up the kind by name and copies that row's defaults into the zone, with normMass always
// reset to 1000. An unknown name returns false and leaves the zone untouched.
bool zoneKind(const std::string& kind, TrackDescription::Zone& zone) {
  using Direction = TrackDescription::Zone::Direction;
  struct Kind {
    const char* name;
    float friction, damping;
    const char* effect;
    const char* sound;
    bool pushes;
    Direction direction;
    float strength;
    bool drawn;
  };
  static const Kind kinds[] = {
      {"ice", 0.3f, 0.0f, "particles/ice_frost.xml", "audio/sfx/vehicles/drive_ice", false, Direction::Forward, 0.0f,
       true},
      {"mud", 1.6f, 1.5f, "particles/mud_spray.xml", "audio/sfx/vehicles/drive_mud", false, Direction::Forward, 0.0f,
       true},
      {"water", 0.8f, 0.6f, "particles/water_splash.xml", "audio/sfx/vehicles/drive_water", false,
       Direction::Forward, 0.0f, false},
      {"conveyor", 1.0f, 0.0f, "", "", true, Direction::Forward, 300.0f, true},
      {"wind", 1.0f, 0.0f, "", "", true, Direction::Left, 1200.0f, false},
  };
  for (const Kind& k : kinds) {
    if (kind == k.name) {
      zone.kind = k.name;
      zone.friction = k.friction;
      zone.damping = k.damping;
      zone.effect = k.effect;
      zone.sound = k.sound;
      zone.pushes = k.pushes;
      zone.direction = k.direction;
      zone.strength = k.strength;
      zone.normMass = 1000.0f;
      zone.drawn = k.drawn;
      return true;
    }
  }
  return false;
}
