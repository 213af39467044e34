/*
 * Turns a laid-out track and its description into the level's progression, as places in metres
 * along the road for spawners, checkpoints, enemy spawn points, crystals, coins, the finish and
 * auto-reset heights. The helpers onRoad and roadFrom keep those places off jump gaps.
 * sceneObjects gathers them as scene XML objects and adds two chunks, the level values and the
 * auto-reset table. scriptText, introScriptText and writeScript write the Lua scripts those
 * objects name. Both sides build the file names from the scene name's stem through scriptName and
 * introScriptName, so the scene and the scripts find each other only while they share one scene
 * name.
 */
#include "TrackProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "TrackScene.h"

namespace {
// The scene name without its directory and extension, so "levels/riverbed_1.scene" gives
// "riverbed_1"; every script name and the scripts' level name come from it.
std::string stem(const std::string& sceneName) {
  return std::filesystem::path(sceneName).stem().string();
}

// True when the road exists at s (not inside a jump's gap).
bool onRoad(const TrackGeometry& g, float s) {
  const std::vector<TrackGeometry::Sample>& samples = g.samples();
  // Finds the first sample at or past s; s counts as road only when neither that sample nor the
  // one before it lies in a gap, so for samples at 4 m and 8 m with 8 m in a gap, s = 6 is off the
  // road.
  auto it = std::lower_bound(samples.begin(), samples.end(), s,
                             [](const TrackGeometry::Sample& smp, float value) { return smp.s < value; });
  // Past the last sample only the last sample decides; with no samples at all nothing is road.
  if (it == samples.end())
    return !samples.empty() && !samples.back().gap;
  if (it->gap)
    return false;
  return it == samples.begin() || !std::prev(it)->gap;
}

// The road's width at s.
float widthAt(const TrackGeometry& g, float s) {
  float width = 0.0f;
  // A linear scan that stops at the first sample at or past s and takes its width; past the end it
  // keeps the last sample's width, and with no samples it gives 0.
  for (const TrackGeometry::Sample& smp : g.samples()) {
    width = smp.width;
    if (smp.s >= s)
      break;
  }
  return width;
}

// The first place at or after s that lies on the road (s itself when none).
float roadFrom(const TrackGeometry& g, float s) {
  // Steps forward a metre at a time, so the result can lie up to a metre past where a gap ends;
  // when nothing up to the road's end is on the road, s comes back unchanged even inside a gap.
  for (float t = s; t < g.length(); t += 1.0f) {
    if (onRoad(g, t))
      return t;
  }
  return s;
}

// Writes only the opening tag: callers append variables, components or a script and close it with
// "  </object>". The orientation's first value is the placement's yaw in degrees.
std::string object(const char* className, const std::string& key, const TrackGeometry::Placement& p) {
  char text[256];
  std::snprintf(text, sizeof text,
                "  <object class=\"%s\" key=\"%s\" position=\"%.3f %.3f %.3f\" orientation=\"%.3f 0 0\">\n",
                className, key.c_str(), p.x, p.y, p.z, p.yaw);
  return text;
}

// The indent defaults to an object's variables; variables inside a component pass six spaces.
std::string variable(const char* name, const std::string& value, const char* indent = "    ") {
  return std::string(indent) + "<variable name=\"" + name + "\" value=\"" + value + "\"/>\n";
}

// Three decimals, the precision of every position written in this file.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}
} // namespace

namespace TrackProgress {

std::vector<float> checkpointPlaces(const TrackGeometry& g) {
  const float length = g.describedLength();
  // One checkpoint per CHECKPOINT_SPACING of the described road, at least 1 and at most 8, spread
  // evenly. If the count comes to 4 on 1000 m, the targets are 200, 400, 600 and 800 m.
  const int count = std::clamp(static_cast<int>(length / CHECKPOINT_SPACING), 1, 8);
  std::vector<float> places;
  for (int i = 1; i <= count; ++i) {
    const float s = roadFrom(g, length * static_cast<float>(i) / static_cast<float>(count + 1));
    // A target moved past a gap can land on or behind the previous one, so only places past the
    // spawn, short of the finish margin and strictly increasing are kept.
    if (s > SPAWN_AT && s < length - FINISH_BEFORE_END && (places.empty() || s > places.back()))
      places.push_back(s);
  }
  return places;
}

// A spawn point of boats (its icon names a boat type: aquamotortube_lvl1, ...).
bool spawnsBoats(const TrackDescription::Entity& e) {
  // A prefix test (rfind at position 0) on the mIcon variable only; an icon such as gunboat_lvl2
  // marks a boat spawner.
  static const char* const boats[] = {"aquamotortube_", "aquamotorboat_", "gunboat_", "poolbomber_"};
  for (const auto& [name, value] : e.variables) {
    if (name != "mIcon")
      continue;
    for (const char* boat : boats) {
      if (value.rfind(boat, 0) == 0)
        return true;
    }
  }
  return false;
}

// Boats belong to the water sections they float on; the road's enemies are
// the builder's until the description places some of its own.
bool placesOwnEnemies(const TrackDescription& description) {
  // Any enemy trigger that does not spawn boats counts, whatever its difficulty flags or mActive.
  for (const TrackDescription::Entity& e : description.entities) {
    if (e.className == "VantelTriggerEnemyOnPlayerProgress" && !spawnsBoats(e))
      return true;
  }
  return false;
}

std::vector<float> enemySpawnPlaces(const TrackGeometry& g) {
  // A third and two thirds of the way.
  std::vector<float> places;
  // The two shares of the described length are moved onto the road, and each is dropped when it
  // lands before the spawn or inside the finish margin, so a short track can get one place or
  // none.
  for (float share : {0.33f, 0.66f}) {
    const float s = roadFrom(g, g.describedLength() * share);
    if (s > SPAWN_AT && s < g.describedLength() - FINISH_BEFORE_END)
      places.push_back(s);
  }
  return places;
}

namespace {
float finishAt(const TrackGeometry& g) {
  // Never earlier than a metre past the spawn, so even a very short track has its finish ahead of
  // the buggies and a positive driven length.
  return std::max(SPAWN_AT + 1.0f, g.describedLength() - FINISH_BEFORE_END);
}

// Places every `spacing` metres from `first` up to before the finish, on the
// road and at least `clear` metres from the places in `avoid`.
std::vector<float> spaced(const TrackGeometry& g, float first, float spacing, float clear,
                          const std::vector<float>& avoid) {
  std::vector<float> places;
  // Nothing is placed in the last 5 m before the finish.
  const float end = finishAt(g) - 5.0f;
  for (float s = first; s < end; s += spacing) {
    if (!onRoad(g, s))
      continue;
    bool free = true;
    // With clear at 0 every place is free, and an empty avoid list frees every place too.
    for (float a : avoid)
      free = free && std::abs(a - s) >= clear;
    if (free)
      places.push_back(s);
  }
  return places;
}
} // namespace

std::vector<float> crystalPlaces(const TrackGeometry& g) {
  // Counted from the track's start, not from the spawn, and with no places to avoid.
  return spaced(g, TORVALEN_SPACING, TORVALEN_SPACING, 0.0f, {});
}

std::vector<float> coinPlaces(const TrackGeometry& g) {
  // Coins start one spacing past the spawn and give way to crystals: a coin within 6 m of any
  // crystal place is dropped, so on a stretch where they meet only the crystal stays.
  return spaced(g, SPAWN_AT + COIN_SPACING, COIN_SPACING, 6.0f, crystalPlaces(g));
}

std::vector<float> builderEnemySpawnPlaces(const TrackDescription& description, const TrackGeometry& g) {
  // The builder adds its enemies only when the description asks for them and places none of its
  // own apart from boat spawners.
  if (!description.autoEnemies || placesOwnEnemies(description))
    return {};
  return enemySpawnPlaces(g);
}

std::array<int, 3> enemyCounts(const TrackDescription& description, const TrackGeometry& g) {
  // Each builder spawn point counts one enemy on every difficulty; the description's triggers are
  // added per difficulty below.
  const int builders = static_cast<int>(builderEnemySpawnPlaces(description, g).size()); // one enemy each
  std::array<int, 3> counts = {builders, builders, builders};
  static const char* const triggerOn[3] = {"mTriggerOnEasy", "mTriggerOnNormal", "mTriggerOnHard"};
  // Only these three spellings turn a flag off; any other value, even an empty one, counts as
  // true.
  const auto isFalse = [](const std::string& value) {
    return value == "FALSE" || value == "false" || value == "0";
  };
  for (const TrackDescription::Entity& e : description.entities) {
    if (e.className != "VantelTriggerEnemyOnPlayerProgress")
      continue;
    int enemies = 1;
    bool active = true, fires[3] = {true, true, true};
    for (const auto& [name, value] : e.variables) {
      if (name == "mEnemyCount")
        enemies = std::max(0, std::atoi(value.c_str()));
      else if (name == "mActive")
        active = !isFalse(value);
      for (int d = 0; d < 3; ++d) {
        if (name == triggerOn[d])
          fires[d] = !isFalse(value);
      }
    }
    // An inactive trigger adds nothing. For example, two builder places plus a trigger with
    // mEnemyCount=3 and mTriggerOnEasy=FALSE give {2, 5, 5}.
    for (int d = 0; d < 3 && active; ++d)
      counts[d] += fires[d] ? enemies : 0;
  }
  return counts;
}

int enemyCount(const TrackDescription& description, const TrackGeometry& g) {
  // Index 1 is the normal difficulty; the level values count its enemies, and the script adds the
  // difference for the others.
  return enemyCounts(description, g)[1];
}

float hazardDamage(const TrackGeometry& g) {
  // A rough total of the harm on the road: each blast's splash damage once, plus each damage
  // zone's damage times HAZARD_ZONE_TICKS; negative values count as 0, and numbers atof cannot
  // read add nothing.
  float damage = 0.0f;
  for (const TrackGeometry::PlacedEntity& placed : g.entities()) {
    for (const TrackDescription::Component& c : placed.entity->components) {
      const bool blast = c.className == "VantelTriggerExplosion";
      const bool zone = c.className == "VantelDamageZone";
      for (const auto& [name, value] : c.variables) {
        if (blast && name == "mSplashDamage")
          damage += std::max(0.0f, static_cast<float>(std::atof(value.c_str())));
        else if (zone && name == "mDamage")
          damage += HAZARD_ZONE_TICKS * std::max(0.0f, static_cast<float>(std::atof(value.c_str())));
      }
    }
  }
  return damage;
}

LevelValues::Values levelValues(const TrackGeometry& g, const LevelValues::ChainPlace& place, int enemies) {
  LevelValues::Track track;
  // Measured from the spawn to the finish, without the run-out past the finish.
  track.drivenLength = finishAt(g) - SPAWN_AT;
  // A negative enemies argument counts the builder's two candidate places, whatever the
  // description asks for.
  track.enemyCount = enemies < 0 ? static_cast<int>(enemySpawnPlaces(g).size()) : enemies;
  // Crystals lie on the road only on levels of the chain (position > 0), the same test
  // sceneObjects uses to place them, so the score counts only crystals that exist.
  if (place.position > 0)
    track.pickupScore = ROAD_CRYSTAL_SCORE * static_cast<float>(crystalPlaces(g).size());
  track.hazardDamage = hazardDamage(g);
  return LevelValues::compute(track, place);
}

std::vector<AutoResetPlace> autoResetPlaces(const TrackGeometry& g) {
  const std::vector<TrackGeometry::Sample>& samples = g.samples();
  std::vector<AutoResetPlace> places;
  if (samples.empty())
    return places;
  // The lowest road edge and the highest road (kickers included) between
  // two places along the track.
  auto roadRange = [&](float from, float to, float& low, float& high) {
    low = std::numeric_limits<float>::max();
    high = std::numeric_limits<float>::lowest();
    for (const TrackGeometry::Sample& smp : samples) {
      if (smp.s < from || smp.s > to)
        continue;
      low = std::min({low, smp.lz, smp.rz});
      high = std::max(high, std::max(smp.lz, smp.rz) + smp.kicker);
    }
  };
  const float length = g.length();
  // One place every AUTO_RESET_SPACING metres over the whole road, run-out included, from 1 m to a
  // metre short of the end.
  for (float s = 1.0f; s < length - 1.0f; s += AUTO_RESET_SPACING) {
    const float next = std::min(s + AUTO_RESET_SPACING, length);
    float low = 0.0f, high = 0.0f, coveredLow = 0.0f, coveredHigh = 0.0f;
    // The key holds from its place to the next one; the players' buggies
    // may be a little behind or well ahead of their common progress.
    roadRange(s - AUTO_RESET_SPACING, next + 2.0f * AUTO_RESET_SPACING, low, high);
    // The respawn height looks only 5 m around the place, so a buggy put back here clears the road
    // and any kicker right there by RESPAWN_ABOVE_ROAD.
    roadRange(s - 5.0f, next + 5.0f, coveredLow, coveredHigh);
    const TrackGeometry::Placement at = g.placeAt(s, 0.5f, 0.0f, 0.0f);
    AutoResetPlace place;
    place.s = s;
    place.x = at.x;
    place.y = at.y;
    place.deathHeight = low - DEATH_BELOW_ROAD;
    place.respawnHeight = coveredHigh + RESPAWN_ABOVE_ROAD;
    places.push_back(place);
  }
  return places;
}

std::string autoResetChunkXml(const std::vector<AutoResetPlace>& places) {
  // The chunk holds raw bytes as hex: a leading 00, the count of places, then six 4-byte values
  // per place.
  std::string out = std::string("  <chunk id=\"") + AUTO_RESET_CHUNK_ID + "\">00";
  auto word = [&](std::uint32_t v) {
    char hex[16];
    // Writes the lowest byte first whatever the host's byte order, so a count of 3 becomes "
    // 03000000".
    std::snprintf(hex, sizeof hex, " %02x%02x%02x%02x", v & 0xffu, (v >> 8) & 0xffu, (v >> 16) & 0xffu,
                  (v >> 24) & 0xffu);
    out += hex;
  };
  auto real = [&](float f) {
    std::uint32_t v = 0;
    // The float's bits are copied unchanged and then written like any other word.
    std::memcpy(&v, &f, 4);
    word(v);
  };
  word(static_cast<std::uint32_t>(places.size()));
  for (const AutoResetPlace& p : places) {
    real(p.x);
    real(p.y);
    real(p.deathHeight);
    real(10000.0f);
    // The span from the death height up to the respawn height, not the respawn height itself.
    real(p.respawnHeight - p.deathHeight);
    real(AUTO_RESET_FALL_PENALTY);
  }
  return out + "</chunk>\n";
}

std::string scriptName(const std::string& sceneName) {
  // Paths relative to the data directory; writeScript puts the files there, and the scene refers
  // to them by these same strings.
  return "scripts/levels/" + stem(sceneName) + ".lua";
}

std::string bossScriptName(const std::string& boss) {
  return "scripts/bosses/" + boss + ".lua";
}

std::string introScriptName(const std::string& sceneName) {
  return "scripts/levels/" + stem(sceneName) + "_intro.lua";
}

std::string sceneObjects(const TrackDescription& d, const TrackGeometry& g, const std::string& sceneName,
                         const LevelValues::ChainPlace& place) {
  const std::string script = "    <script file=\"" + scriptName(sceneName) + "\"/>\n";
  std::string out = "  <!-- level progression: spawners, checkpoints, spawn points, pick-ups, finish -->\n";

  // The spawners face along the road: a buggy drives along its own +y.
  struct Spawner {
    const char* player;
    bool multiplayer;
    float lateral;
  };
  // The single-player spawner stands in the middle of the road; the two multiplayer ones stand
  // side by side, left and right of it.
  const Spawner spawners[] = {{"Player1", false, 0.5f}, {"Player1", true, 0.35f}, {"Player2", true, 0.65f}};
  for (const Spawner& s : spawners) {
    out += object("VantelPlayerSpawnerEntity", SPAWNER_KEY,
                  g.placeAt(roadFrom(g, SPAWN_AT), s.lateral, SPAWN_HEIGHT, -90.0f));
    out += variable("mPlayer", s.player);
    out += variable("mMultiplayerSpawnpoint", s.multiplayer ? "TRUE" : "FALSE");
    out += script + "  </object>\n";
  }

  // The checkpoints hand out the level's torvalen, gold and health (their
  // gold and health prefabs are the class defaults).
  int index = 0;
  for (float s : checkpointPlaces(g)) {
    // Keys are numbered from 1 in the order of the places along the road.
    out += object("VantelCheckpointEntity", std::string(CHECKPOINT_KEY) + "_" + std::to_string(++index),
                  g.placeAt(s, 0.5f, 0.0f, 0.0f));
    out += variable("mTorvalenPrefab", TORVALEN_PICKUP_PREFAB);
    out += variable("mAmountOfTorvalenPills", "8");
    out += variable("mAmountOfGoldPickups", "10");
    out += variable("mAmountOfHealthPickups", "4");
    out += script + "  </object>\n";
  }

  // Enemy spawn points; their enemies come from the level script.
  index = 0;
  for (float s : builderEnemySpawnPlaces(d, g)) {
    out +=
        object("VantelTriggerEnemyOnPlayerProgress",
               std::string(ENEMY_SPAWN_KEY) + "_" + std::to_string(++index), g.placeAt(s, 0.5f, 0.0f, 0.0f));
    // The first spawn point asks for a racing tub with the default behaviour; every later one asks
    // for a hornet that drives by.
    out += variable("mIcon", index == 1 ? "racingtub_lvl1" : "hornet_lvl1");
    out += variable("mBehaviour", index == 1 ? "default" : "driveby");
    out += script + "  </object>\n";
  }

  // Pick-ups on the road: torvalen crystals and score coins, lying still.
  const auto pickup = [&](const char* key, float s, const char* mesh, const std::string& values) {
    std::string text = object("VantelBaseEntity", key, g.placeAt(s, 0.5f, 1.0f, 0.0f));
    // Splices the mesh attribute into the opening tag, just before its closing '>'.
    text.insert(text.rfind('>'), std::string(" mesh=\"") + mesh + "\"");
    return text + "    <component class=\"VantelCollectable\">\n" + values +
           variable("mStartWithRandomDir", "FALSE", "      ") + "    </component>\n  </object>\n";
  };
  const bool onChain = place.position > 0;
  // Crystals and coins are placed only on levels of the chain; elsewhere both lists stay empty.
  for (float s : onChain ? crystalPlaces(g) : std::vector<float>())
    out += pickup("road_torvalen", s, "models/collectables/torvalen.glb",
                  variable("mTorvalen", number(ROAD_CRYSTAL_TORVALEN), "      ") +
                      variable("mScore", number(ROAD_CRYSTAL_SCORE), "      ") +
                      variable("mCollectSound", "audio/sfx/collectables/torvalen", "      "));
  const std::vector<float> coins = onChain ? coinPlaces(g) : std::vector<float>();
  // Worked out once, since every coin of the level gives the same gold.
  const std::string coinGold = std::to_string(LevelValues::coinGold(place));
  for (float s : coins)
    out += pickup("road_coin", s, "models/collectables/coin.glb",
                  variable("mGold", coinGold, "      ") +
                      variable("mCollectSound", "audio/sfx/collectables/coin", "      "));

  // A box across the road, 6 m along it, 4 m wider than the road, 6 m high,
  // seeing the player buggies' layer: the finish zone, or a boss level's
  // place where the fight starts.
  const auto acrossTheRoad = [&](const char* key, float at, bool once, const std::string& scriptFile) {
    std::string text = object("VantelBaseEntity", key, g.placeAt(at, 0.5f, 2.0f, 0.0f));
    text += "    <component class=\"VantelTriggerBox\">\n";
    text += variable("mShape", "Box", "      ");
    text += variable("mShapeSizeX", "6", "      ");
    // 4 m wider than the road where the box stands, so it reaches 2 m past each edge.
    text += variable("mShapeSizeY", number(widthAt(g, at) + 4.0f), "      ");
    text += variable("mShapeSizeZ", "6", "      ");
    text += variable("mCollisionLayer", "TriggerBox", "      ");
    text += variable("mHavokCollisionLayer", "19", "      ");
    text += variable("mDebug", "FALSE", "      ");
    // The boss's box fires once; the finish zone is left to fire on every entry.
    if (once)
      text += variable("mTriggerOnlyOnce", "TRUE", "      ");
    text += "    </component>\n";
    return text + "    <script file=\"" + scriptFile + "\"/>\n  </object>\n";
  };
  if (d.boss.empty()) {
    // The progress trigger and the finish zone stand at the same place, finishAt, the place the
    // driven length in the level values ends at.
    const float finish = finishAt(g);
    out += object("VantelTriggerOnPlayerProgress", FINISH_KEY, g.placeAt(finish, 0.5f, 0.0f, 0.0f));
    out += script + "  </object>\n";
    out += acrossTheRoad(FINISH_ZONE_KEY, finish, false, scriptName(sceneName));
  } else {
    float at = 0.0f;
    g.resolve(d.bossAt, at);
    out += acrossTheRoad(BOSS_SPAWN_KEY, at, true, bossScriptName(d.boss));
  }

  // The progress object stands at the spawn; with dayFollowsProgress its component also sets the
  // time of day from the progress.
  out += object("VantelBaseEntity", PROGRESS_KEY, g.placeAt(roadFrom(g, SPAWN_AT), 0.5f, 0.0f, 0.0f));
  if (d.dayFollowsProgress)
    out += "    <component class=\"VantelPlayerProgressPosition\">\n" +
           variable("mSetTimeOfDayToProgress", "TRUE", "      ") + "    </component>\n";
  else
    out += "    <component class=\"VantelPlayerProgressPosition\"/>\n";
  out += "  </object>\n";
  // The intro: an entity whose script flies the camera to its view over the
  // spawn point and then ends the intro.
  if (d.introSeconds > 0.0f) {
    const TrackGeometry::Placement spawn = g.placeAt(roadFrom(g, SPAWN_AT), 0.5f, 0.0f, 0.0f);
    // The placement's yaw is in degrees; cos and sin need radians.
    const float heading = spawn.yaw * 3.14159265f / 180.0f;
    char text[320];
    // The view stands INTRO_VIEW_BACK metres behind the spawn along the road's heading and
    // INTRO_VIEW_UP above it, looking the road's way and tipped by INTRO_VIEW_PITCH.
    std::snprintf(text, sizeof text,
                  "  <object class=\"VantelBaseEntity\" key=\"%s\" position=\"%.3f %.3f %.3f\" "
                  "orientation=\"%.3f %.3f 0\">\n",
                  INTRO_KEY, spawn.x - std::cos(heading) * INTRO_VIEW_BACK,
                  spawn.y - std::sin(heading) * INTRO_VIEW_BACK, spawn.z + INTRO_VIEW_UP, spawn.yaw,
                  INTRO_VIEW_PITCH);
    out += text;
    out += "    <script file=\"" + introScriptName(sceneName) + "\"/>\n  </object>\n";
  }
  // On the levels of the chain the level script hears of every buggy that
  // falls off the road (its level callbacks).
  if (place.position > 0) {
    out += object("VantelBaseEntity", LEVEL_CALLBACKS_KEY, g.placeAt(roadFrom(g, SPAWN_AT), 0.5f, 0.0f, 0.0f));
    out += "    <component class=\"VantelLUALevelCallbacks\"/>\n" + script + "  </object>\n";
  }
  // The level values count the normal difficulty's enemies, the same count the script's enemy
  // counter starts from.
  out += LevelValues::chunkXml(levelValues(g, place, enemyCount(d, g)));
  // On the levels of the chain a buggy that leaves the road falls and is put
  // back on it.
  if (onChain)
    out += autoResetChunkXml(autoResetPlaces(g));
  return out;
}

// The level's music cue by the level's family (the first part of its name).
std::string musicCue(const std::string& name) {
  // The first prefix that matches wins; a name that matches none gets the Riverbed cue.
  static const std::pair<const char*, const char*> families[] = {{"riverbed", "Riverbed"},
                                                                 {"castle", "Castle"},
                                                                 {"underground", "Underground"},
                                                                 {"boss", "Boss"},
                                                                 {"shop", "Shop"}};
  for (const auto& [prefix, cue] : families) {
    if (name.rfind(prefix, 0) == 0)
      return cue;
  }
  return "Riverbed";
}

std::vector<WaterSection> waterSections(const TrackGeometry& g) {
  std::vector<WaterSection> sections;
  const float length = g.length();
  // Written as !(length > 0) so that a NaN length also gives no sections and nothing is divided by
  // zero.
  if (!(length > 0.0f))
    return sections;
  for (const TrackGeometry::PlacedWater& w : g.waters())
    sections.push_back({w.s0 / length, w.s1 / length, w.z});
  return sections;
}

std::string scriptText(const std::string& sceneName, const std::string& sourceFile, bool drainsTorvalen,
                       const std::vector<WaterSection>& waters, const std::array<int, 3>& enemyCounts) {
  const std::string name = stem(sceneName);
  std::string out;
  out += "-- " + name + ": the level's script, written by torvalen-trackbuilder from " +
         std::filesystem::path(sourceFile).filename().string() + ".\n";
  out += "-- Every level object of the track runs it in its own instance.\n\n";
  out += "Vision.Include(\"scripts/enemies.lua\")\n\n";
  out += "local level = \"" + name + "\"\n";
  out += "local music = \"" + musicCue(name) + "\"\n";
  out += std::string("-- Levels of the chain drain the players' torvalen from the start on.\n") +
         "local drainsTorvalen = " + (drainsTorvalen ? "true" : "false") + "\n";
  out += "-- The level's enemies on the easy, normal and hard difficulty; the level\n"
         "-- values count those of the normal one.\n";
  // A Lua table read as enemyCounts[difficulty + 1], so easy, normal and hard must stay in this
  // order.
  out += "local enemyCounts = {" + std::to_string(enemyCounts[0]) + ", " + std::to_string(enemyCounts[1]) + ", " +
         std::to_string(enemyCounts[2]) + "}\n\n";
  if (!waters.empty()) {
    out += "-- The level's water surfaces (from and to as shares of the track, the\n"
           "-- height of the plane): the boats spawned on them float.\n";
    for (const WaterSection& w : waters) {
      char line[160];
      std::snprintf(line, sizeof line, "Enemies.addWater(%.5f, %.5f, %.3f)\n", static_cast<double>(w.from),
                    static_cast<double>(w.to), static_cast<double>(w.z));
      out += line;
    }
    out += "\n";
  }
  // The Lua below uses the level, music, drainsTorvalen and enemyCounts locals written above; on
  // player 1's spawn it adds the chosen difficulty's count minus the normal one to the enemy
  // counter, since the level values counted the normal one.
  out += R"(local function keyOf(object)
  if object then
    return object:GetKey()
  end
  return "nothing"
end

-- A player spawner made its buggy (nil when the spawn failed): the level
-- starts, with its music and its clock, and the torvalen begins to run out.
function OnSpawn(self, buggy)
  Vision.Log("level " .. level .. ": " .. keyOf(self) .. " spawned " .. keyOf(buggy))
  if buggy then
    Vantel:SetCurrentLevelMusic(music)
    -- Once per level (player 1's spawn): the level's clock starts with the
    -- buggies (an intro before them, run to its end or skipped, is no
    -- level time), and the enemy counter follows the difficulty's enemies.
    local player = buggy:GetComponentOfType("VantelPlayer")
    local difficulty = Vantel:GetDifficulty()
    local extra = (enemyCounts[difficulty + 1] or enemyCounts[2]) - enemyCounts[2]
    if player and player:getPlayerNumber() == 0 then
      Vantel:ResetLevelTimer()
      if extra ~= 0 then
        Vantel:AddToEnemyCounter(extra)
        Vision.Log(string.format("level %s: %d enemies on difficulty %d", level, enemyCounts[difficulty + 1],
          difficulty))
      end
    end
    if drainsTorvalen then
      Vantel:EnableTorvalenDecrease()
    end
    Vision.Log("level " .. level .. ": music " .. music .. ", difficulty " .. Vantel:GetDifficulty())
  end
end

-- A player passed a checkpoint (the checkpoint itself shows its message).
function OnCheckpoint(self, buggy)
  Vision.Log("level " .. level .. ": " .. keyOf(buggy) .. " passed " .. keyOf(self))
end

-- The players' progress passed a progress trigger (the finish) or an enemy
-- spawn point, which names the enemy it wants: the enemies are made with
-- their orders (scripts/enemies.lua).
function OnPlayerProgress(self, progress, lateral, enemyType, frontBack, behaviour, offset, score, torvalen, gold, count)
  if enemyType then
    local side = "in front"
    if frontBack == 1 then
      side = "behind"
    end
    Vision.Log(string.format("level %s: %s wants %d %s (%s) %s at progress %.3f", level, keyOf(self), count,
      enemyType, behaviour, side, progress))
    Enemies.spawn(self, progress, lateral, enemyType, frontBack, behaviour, offset, score, torvalen, gold, count)
  else
    Vision.Log(string.format("level %s: %s reached at progress %.3f", level, keyOf(self), progress))
    -- The finish: the level is complete.
    Vantel:SetState(Vantel.LevelComplete)
  end
end

-- A buggy fell off the road (the level callbacks): the player is put back
-- on it, a little poorer in health; the pads shake.
function OnDeathByZ(self)
  Vision.Log("level " .. level .. ": a buggy fell off the road")
  Vantel:Rumble(2, 1, 2, 0.4)
end

-- Something entered or left the finish zone.
function VantelOnTriggerEnter(self, entity)
  Vision.Log("level " .. level .. ": " .. keyOf(entity) .. " entered " .. keyOf(self))
end

function VantelOnTriggerLeave(self, entity)
  Vision.Log("level " .. level .. ": " .. keyOf(entity) .. " left " .. keyOf(self))
end
)";
  return out;
}

std::string introScriptText(const std::string& sceneName, const std::string& sourceFile, float seconds) {
  const std::string name = stem(sceneName);
  std::string out;
  out += "-- " + name + ": the level's intro, written by torvalen-trackbuilder from " +
         std::filesystem::path(sourceFile).filename().string() + ".\n";
  out += "-- The camera flies to the view over the start; when the intro's time is up\n"
         "-- it ends and the buggies are spawned. The accept and back keys end it sooner.\n\n";
  out += "local level = \"" + name + "\"\n";
  // The intro's length in seconds; the script counts it down by each frame's time difference, so
  // the intro lasts as long as the game's clock runs.
  out += "local length = " + number(seconds) + "\n";
  out += "local flightSpeed = " + number(INTRO_FLIGHT_SPEED) + "\n";
  out += R"(local left = length
local started = false

-- The game's clock stands still while it is paused (the loading screen, the
-- pause menu), and so does the intro.
function OnThink(self)
  if not started then
    started = true
    if Vantel:GetPlayer(0) then
      -- The level already runs (a restart): no intro.
      self:Remove()
      return
    end
    Vision.Log(string.format("level %s: intro of %.1f s", level, length))
    Vantel:InterpolateCamTo(self, flightSpeed)
  end
  left = left - Vision.GetTimeDifference()
  if left <= 0 then
    Vision.Log("level " .. level .. ": intro over")
    Vantel:EndOfIntro()
    self:Remove()
  end
end
)";
  return out;
}

bool writeScript(const std::string& sceneName, const std::string& sourceFile, const std::string& dataDir,
                 std::string& error, bool drainsTorvalen, const std::vector<WaterSection>& waters,
                 float introSeconds, const std::array<int, 3>& enemyCounts) {
  const std::filesystem::path dir(dataDir);
  // The level script is written first; when it fails, the intro is not tried and the error names
  // the failed file.
  if (!TrackScene::writeText(dir / scriptName(sceneName),
                             scriptText(sceneName, sourceFile, drainsTorvalen, waters, enemyCounts), error))
    return false;
  // With no intro time no intro script is written, and the call succeeds on the level script
  // alone.
  return introSeconds <= 0.0f ||
         TrackScene::writeText(dir / introScriptName(sceneName),
                               introScriptText(sceneName, sourceFile, introSeconds), error);
}

} // namespace TrackProgress
