#include "LevelValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {
// A small reader for the INSERT statements of the database's SQL files:
// identifiers, numbers, 'quoted '' strings', NULL, punctuation; "--" starts a
// comment up to the end of the line.
struct SqlReader {
  const std::string& text;
  std::size_t pos = 0;

  void skipSpace() {
    while (pos < text.size()) {
      if (std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
      } else if (text.compare(pos, 2, "--") == 0) {
        while (pos < text.size() && text[pos] != '\n')
          ++pos;
      } else {
        return;
      }
    }
  }
  bool atEnd() {
    skipSpace();
    return pos >= text.size();
  }
  bool punct(char c) {
    skipSpace();
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // A word, a number or a quoted string (unquoted); false at punctuation.
  bool value(std::string& out, bool& quoted) {
    skipSpace();
    out.clear();
    quoted = false;
    if (pos >= text.size())
      return false;
    if (text[pos] == '\'') {
      quoted = true;
      for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '\'') {
          if (pos + 1 < text.size() && text[pos + 1] == '\'') {
            out += '\'';
            ++pos;
            continue;
          }
          ++pos;
          return true;
        }
        out += text[pos];
      }
      return false; // unterminated
    }
    while (pos < text.size()) {
      const char c = text[pos];
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+')
        out += c;
      else
        break;
      ++pos;
    }
    return !out.empty();
  }
  // Skips to just after the next ';' outside strings.
  void skipStatement() {
    bool inString = false;
    for (; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (c == '\'')
        inString = !inString;
      else if (!inString && c == '-' && text.compare(pos, 2, "--") == 0)
        pos = std::min(text.size(), text.find('\n', pos)) - 1;
      else if (!inString && c == ';') {
        ++pos;
        return;
      }
    }
  }
};

bool equalsNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b))
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool toInt(const std::string& text, long long& out) {
  if (text.empty() || equalsNoCase(text, "NULL")) {
    out = 0;
    return true;
  }
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return end && *end == '\0';
}

struct LevelRow {
  long long id = 0;
  long long following = 0;
};

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

float roundUp(float seconds) {
  return std::ceil(seconds);
}
} // namespace

namespace LevelValues {

bool findChainPlace(const std::string& sql, const std::string& sceneName, ChainPlace& place,
                    std::string& error) {
  place = {};
  const std::string wanted = sceneName + ".vscene";
  SqlReader r{sql};
  std::map<std::string, LevelRow> byFile;
  std::map<long long, long long> following; // id -> following id
  int rows = 0;
  while (!r.atEnd()) {
    std::string word, table;
    bool quoted = false;
    const std::size_t statementStart = r.pos;
    if (!r.value(word, quoted) || !equalsNoCase(word, "INSERT") || !r.value(word, quoted) ||
        !equalsNoCase(word, "INTO") || !r.value(table, quoted) || !equalsNoCase(table, "inventory_level") ||
        !r.punct('(')) {
      r.pos = statementStart;
      r.skipStatement();
      continue;
    }
    std::vector<std::string> columns;
    do {
      if (!r.value(word, quoted)) {
        error = "the level table's column list cannot be read";
        return false;
      }
      columns.push_back(word);
    } while (r.punct(','));
    auto column = [&](const char* name) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (equalsNoCase(columns[i], name))
          return static_cast<int>(i);
      }
      return -1;
    };
    const int idCol = column("id"), fileCol = column("relativeFilename"),
              followCol = column("followingLevel_id");
    if (!r.punct(')') || !r.value(word, quoted) || !equalsNoCase(word, "VALUES") || idCol < 0 || fileCol < 0 ||
        followCol < 0) {
      error = "the level table's INSERT does not name id, relativeFilename and followingLevel_id";
      return false;
    }
    do {
      if (!r.punct('(')) {
        error = "a level row does not start with '('";
        return false;
      }
      std::vector<std::string> values;
      std::vector<bool> isText;
      do {
        if (!r.value(word, quoted)) {
          error = "level row " + std::to_string(rows + 1) + " has an unreadable value";
          return false;
        }
        values.push_back(word);
        isText.push_back(quoted);
      } while (r.punct(','));
      if (!r.punct(')') || values.size() != columns.size()) {
        error = "level row " + std::to_string(rows + 1) + " has " + std::to_string(values.size()) +
                " values for " + std::to_string(columns.size()) + " columns";
        return false;
      }
      LevelRow row;
      if (!toInt(values[idCol], row.id) || !toInt(values[followCol], row.following) || !isText[fileCol]) {
        error = "level row " + std::to_string(rows + 1) + " has a bad id, following level or file";
        return false;
      }
      byFile[values[fileCol]] = row;
      following[row.id] = row.following;
      ++rows;
    } while (r.punct(','));
    r.skipStatement();
  }
  if (rows == 0) {
    error = "the level table has no rows";
    return false;
  }
  const auto it = byFile.find(wanted);
  if (it == byFile.end())
    return true;
  // Count the levels that lead here; a loop in the chain stops the count.
  int position = 1;
  long long id = it->second.id;
  for (int guard = 0; guard < rows; ++guard) {
    long long previous = 0;
    for (const auto& [from, to] : following) {
      if (to == id && from != id) {
        previous = from;
        break;
      }
    }
    if (previous == 0)
      break;
    ++position;
    id = previous;
  }
  place.position = position;
  return true;
}

int levelGold(const ChainPlace& place) {
  return GOLD_PER_PLACE * std::max(1, place.position);
}

int coinGold(const ChainPlace& place) {
  return std::max(1, static_cast<int>(SCORE_COIN_GOLD * static_cast<float>(levelGold(place))));
}

Values compute(const Track& t, const ChainPlace& place) {
  Values v;
  v.enemyCount = t.enemyCount;

  const int n = std::max(1, place.position);
  const float torvalenFactor[3] = {1.25f, 1.0f, 0.75f};
  const float scoreFactor[3] = {1.0f, 1.25f, 1.5f};
  // Seconds of driving at the torvalen pace beyond what a full tank lasts
  // (60 s), at least a quarter of the drive, so every checkpoint pays.
  const float drive = t.drivenLength / TORVALEN_PACE;
  const float needed = std::max(drive - 60.0f, 0.25f * drive);
  for (int d = 0; d < 3; ++d) {
    // The level's gold on every difficulty, as the story gives it; the
    // difficulties differ in the checkpoints' part of it (below).
    v.goldBudget[d] = levelGold(place);
    v.torvalenBudget[d] = std::round(needed * torvalenFactor[d]);
    v.healthBudget[d] = HEALTH_BUDGET[d] + std::round(HAZARD_HEALTH_SHARE[d] * t.hazardDamage);
    v.scoreBudget[d] = static_cast<std::int32_t>(500.0f * std::pow(static_cast<float>(n), 0.7f) * scoreFactor[d]);
  }
  // The enemies' rewards share what the checkpoints leave of the budgets
  // (the game's usual parts); a level without enemies gives everything at its
  // checkpoints. On the third difficulty the game gives the checkpoints
  // nothing anyway.
  for (int d = 0; d < 2; ++d) {
    v.checkpointTorvalenShare[d] = t.enemyCount > 0 ? ENEMY_LEVEL_CHECKPOINT_SHARE[d] : 1.0f;
    v.checkpointGoldShare[d] = t.enemyCount > 0 ? ENEMY_LEVEL_CHECKPOINT_SHARE[d] : 1.0f;
  }
  v.checkpointTorvalenShare[2] = 0.0f;
  v.checkpointGoldShare[2] = 0.0f;
  // Score the enemies pay when every one of them is killed (their reward
  // takes three quarters of its weight), on the normal difficulty.
  const float enemyScore = t.enemyCount > 0 ? ENEMY_SCORE_PAID * static_cast<float>(v.scoreBudget[1]) : 0.0f;

  for (int s = 0; s < 4; ++s) {
    v.timeStarLimits[s] = roundUp(t.drivenLength / STAR_SPEEDS[s]);
    v.enemyStarShares[s] = 0.25f * static_cast<float>(s + 1);
    v.coinStarShares[s] = 0.25f * static_cast<float>(s + 1);
    // The score a level offers: its pick-ups, its enemies and the time
    // bonus; four stars need four fifths of it.
    v.scoreStarLimits[s] =
        std::round((t.pickupScore + enemyScore + TIME_BONUS) * 0.2f * static_cast<float>(s + 1));
  }
  return v;
}

std::vector<unsigned char> chunkBytes(const Values& v) {
  std::vector<unsigned char> out;
  out.push_back(0); // version
  const std::int32_t ints[12] = {v.enemyCount,     v.reservedInts[0], v.reservedInts[1], v.reservedInts[2],
                                 v.coinCount,      v.coinValue,       v.scoreBudget[0],  v.scoreBudget[1],
                                 v.scoreBudget[2], v.goldBudget[0],   v.goldBudget[1],   v.goldBudget[2]};
  for (std::int32_t i : ints)
    put32(out, static_cast<std::uint32_t>(i));
  std::vector<float> floats;
  for (const float* group : {v.torvalenBudget, v.checkpointTorvalenShare, v.checkpointGoldShare, v.healthBudget})
    floats.insert(floats.end(), group, group + 3);
  for (const float* group : {v.timeStarLimits, v.enemyStarShares, v.coinStarShares, v.scoreStarLimits})
    floats.insert(floats.end(), group, group + 4);
  floats.push_back(v.multiplayerCoinFactor);
  floats.push_back(v.multiplayerEnemyFactor);
  for (float f : floats) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, bits);
  }
  put32(out, 0); // no dust-trail effect of its own
  return out;
}

std::string chunkXml(const Values& v) {
  const std::vector<unsigned char> bytes = chunkBytes(v);
  std::string out = std::string("  <chunk id=\"") + CHUNK_ID + "\">";
  char hex[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    // The version byte, then one group of four bytes per value.
    if (i == 1 || (i > 1 && (i - 1) % 4 == 0))
      out += ' ';
    out += hex;
  }
  out += "</chunk>\n";
  return out;
}

} // namespace LevelValues
