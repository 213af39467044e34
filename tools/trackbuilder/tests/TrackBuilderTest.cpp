#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"
#include "TrackScene.h"
#include "TrackSounds.h"
#include "TrackTextures.h"
#include "engine/core/VString.h"
#include "engine/scene/VBaseMesh.h"
#include "testing/TempFolder.h"

namespace {
TrackDescription parsed(const std::string& text) {
  TrackDescription d;
  EXPECT_TRUE(d.parse(text, "t.track")) << (d.errors.empty() ? "" : d.errors[0].text());
  return d;
}

TrackGeometry built(const TrackDescription& d) {
  TrackGeometry g;
  EXPECT_TRUE(g.build(d)) << (g.errors().empty() ? "" : g.errors()[0].text());
  return g;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
} // namespace

// --- the description ----------------------------------------------------------

TEST(TrackDescription, ReadsSegmentsStateAndEntities) {
  const TrackDescription d = parsed("# a comment\n"
                                    "theme castle\n"
                                    "width 10\n"
                                    "start 1 2 3 90\n"
                                    "walls left 3\n"
                                    "straight 20 rise=2 bank=5   # trailing comment\n"
                                    "curve 30 -45 width=14 walls=none\n"
                                    "jump 8 1.5 gap=6\n"
                                    "entity VisBaseEntity_cl at=40% lateral=0.2 key=crate name=\"Crate A\" "
                                    "mesh=\"#box 1 1 1\" mHealth=50\n"
                                    "component SomeComponent name=tag mSpeed=2\n"
                                    "script scripts/crate.lua\n"
                                    "entity Coin at=10 every=5 until=-10\n");
  EXPECT_EQ(d.theme, "castle");
  EXPECT_EQ(d.startWidth, 10.0f);
  EXPECT_EQ(d.startHeading, 90.0f);
  ASSERT_EQ(d.segments.size(), 3u);
  const auto& s = d.segments[0];
  EXPECT_EQ(s.line, 6);
  EXPECT_EQ(s.rise, 2.0f);
  EXPECT_EQ(s.bankStart, 0.0f);
  EXPECT_EQ(s.bankEnd, 5.0f);
  EXPECT_EQ(s.walls, TrackDescription::WallsLeft);
  EXPECT_EQ(s.wallHeight, 3.0f);
  const auto& c = d.segments[1];
  EXPECT_EQ(c.bankStart, 5.0f); // banking carries on
  EXPECT_EQ(c.widthStart, 10.0f);
  EXPECT_EQ(c.widthEnd, 14.0f);
  EXPECT_EQ(c.walls, TrackDescription::WallsNone);
  EXPECT_NEAR(c.length, 30.0f * 3.14159265f / 4.0f, 1e-3f);
  EXPECT_EQ(d.segments[2].widthStart, 14.0f);
  EXPECT_EQ(d.segments[2].walls, TrackDescription::WallsLeft); // the option held for one segment
  EXPECT_EQ(d.segments[2].gap, 6.0f);
  ASSERT_EQ(d.entities.size(), 2u);
  const auto& e = d.entities[0];
  EXPECT_EQ(e.key, "crate");
  EXPECT_EQ(e.name, "Crate A");
  EXPECT_EQ(e.mesh, "#box 1 1 1");
  EXPECT_EQ(e.at.unit, TrackDescription::Position::Unit::Share);
  EXPECT_FLOAT_EQ(e.at.value, 0.4f);
  EXPECT_EQ(e.lateral, 0.2f);
  ASSERT_EQ(e.variables.size(), 1u);
  EXPECT_EQ(e.variables[0], (std::pair<std::string, std::string>{"mHealth", "50"}));
  ASSERT_EQ(e.components.size(), 1u);
  EXPECT_EQ(e.components[0].className, "SomeComponent");
  EXPECT_EQ(e.components[0].name, "tag");
  EXPECT_EQ(e.script, "scripts/crate.lua");
  EXPECT_TRUE(d.entities[1].repeated);
  EXPECT_EQ(d.entities[1].until.unit, TrackDescription::Position::Unit::FromEnd);
}

TEST(TrackDescription, ErrorsNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"straight 10\nbend 5\n", 2, "unknown statement 'bend'"},
      {"straight ten\n", 1, "the length 'ten' is not a number"},
      {"straight -4\n", 1, "the length must lie between"},
      {"straight 10 slope=3\n", 1, "unknown option 'slope'"},
      {"straight 10 gap=3\n", 1, "unknown option 'gap'"},
      {"width 12\ncurve 7 90\n", 2, "the radius is too tight"},
      {"curve 20 0\n", 1, "the angle must not be 0"},
      {"straight 10 rise=8\n", 1, "the rise is too steep"},
      {"jump 5 6\n", 1, "a kicker needs"},
      {"straight 10 bank=40\n", 1, "the bank must lie between"},
      {"theme moon\nstraight 10\n", 1, "unknown theme 'moon'"},
      {"straight 10\nstart 0 0 0 0\n", 2, "start must come before"},
      {"straight 10\ncomponent Foo\n", 2, "component without an entity"},
      {"straight 10\nentity Foo at=half\n", 2, "neither metres nor a share"},
      {"straight 10\nentity Foo every=5\n", 2, "every and until go together"},
      {"straight 10\nentity Foo pitch=95\n", 2, "the pitch must lie between -90 and 90"},
      {"straight 10\nentity Foo pitch=down\n", 2, "the pitch 'down' is not a number"},
      {"straight 10\nentity Foo name=\"open\n", 2, "a double quote is not closed"},
      {"walls sideways\nstraight 10\n", 1, "walls must be none, left, right or both"},
      {"include missing.inc\nstraight 10\n", 1, "cannot read the included file"},
      {"# nothing\n", 1, "the track has no segments"},
      {"straight 10\npiece m.glb 0 0 0\n", 2, "piece without an entity"},
      {"straight 10\nentity Foo\npiece m.glb 0 0\n", 3, "usage: piece MESH X Y Z"},
      {"straight 10\nentity Foo\npiece m.glb 0 0 0 size=1/0/1\n", 3, "usage: piece MESH X Y Z"},
      {"straight 10\nwater at=2\n", 2, "water needs at=POS and until=POS"},
      {"straight 10\nwater at=2 until=8 margin=-1\n", 2, "of at least 0"},
      {"straight 10\nwater at=2 until=8 lateral=0\n", 2, "'lateral' is no option of water"},
      {"straight 10\npath at=2 until=8\n", 2, "usage: path KEY"},
      {"straight 10\npath p at=2 until=8 step=0.5\n", 2, "of at least 1"},
      {"intro 0.5\nstraight 10\n", 1, "between 1 and 30 seconds"},
      {"intro 45\nstraight 10\n", 1, "between 1 and 30 seconds"},
      {"intro soon\nstraight 10\n", 1, "is not a number"},
      {"intro\nstraight 10\n", 1, "usage: intro SECONDS"},
      {"straight 10\nenemy at=5\n", 2, "usage: enemy TYPE"},
      {"straight 10\nenemy tank_lvl9 at=5\n", 2, "unknown enemy type 'tank_lvl9'"},
      {"straight 10\nenemy hornet_lvl1\n", 2, "enemy needs at=POS"},
      {"straight 10\nenemy hornet_lvl1 at=5 count=1/2\n", 2, "one number or three"},
      {"straight 10\nenemy hornet_lvl1 at=5 count=9\n", 2, "each 0 to 8"},
      {"straight 10\nenemy hornet_lvl1 at=5 count=-1/1/1\n", 2, "each 0 to 8"},
      {"straight 10\nenemy hornet_lvl1 at=5 behaviour=circle\n", 2, "unknown behaviour 'circle'"},
      {"straight 10\nenemy hornet_lvl1 at=5 side=left\n", 2, "side must be front or behind"},
      {"straight 10\nenemy hornet_lvl1 at=5 offset=20\n", 2, "from -10 to 10"},
      {"straight 10\nenemy hornet_lvl1 at=5 gold=-1\n", 2, "of at least 0"},
      {"straight 10\nenemy hornet_lvl1 at=5 speed=3\n", 2, "'speed' is no option of enemy"},
      {"straight 10\nlevel\n", 2, "usage: level NAME"},
      {"straight 10\nhazard lava at=5\n", 2, "unknown hazard 'lava'"},
      {"straight 10\nhazard at=5\n", 2, "usage: hazard barrel|mine|acid|fire"},
      {"straight 10\nhazard mine damage=-1\n", 2, "must not be negative"},
      {"straight 10\nhazard mine damage=lots\n", 2, "the damage 'lots' is not a number"},
      {"straight 10\nhazard barrel mesh=m.glb\n", 2, "'mesh' is no option of hazard"},
      {"straight 10\nhazard fire mDamage=3\n", 2, "'mDamage' is no option of hazard"},
      {"straight 10\nentity Foo damage=3 every=0.5 until=8\n", 2, "every must be at least 1 metre"},
      {"straight 10\nboss\n", 2, "usage: boss NAME [at=POS]"},
      {"straight 10\nboss mantis height=3\n", 2, "usage: boss NAME [at=POS]"},
      {"straight 10\nboss mantis\nboss metalcount\n", 3, "a level has one boss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TrackDescription d;
    EXPECT_FALSE(d.parse(c.text, "dir/t.track"));
    ASSERT_FALSE(d.errors.empty());
    EXPECT_EQ(d.errors[0].file, "dir/t.track");
    EXPECT_EQ(d.errors[0].line, c.line);
    EXPECT_NE(d.errors[0].reason.find(c.reason), std::string::npos) << d.errors[0].reason;
  }
  // Every broken line is reported, not just the first.
  TrackDescription d;
  EXPECT_FALSE(d.parse("straight x\nstraight 10\ncurve y 3\n", "t.track"));
  EXPECT_EQ(d.errors.size(), 2u);
}

TEST(TrackDescription, IncludesAreReadBesideTheFile) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "common");
  std::ofstream(folder / "common" / "props.inc") << "entity Marker at=5\nbroken\n";
  std::ofstream(folder / "level.track") << "straight 20\ninclude common/props.inc\n";
  TrackDescription d;
  EXPECT_FALSE(d.parseFile(folder.file("level.track")));
  ASSERT_EQ(d.entities.size(), 1u);
  EXPECT_EQ(d.entities[0].className, "Marker");
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_EQ(d.errors[0].line, 2);
  EXPECT_NE(d.errors[0].file.find("props.inc"), std::string::npos);

  // An include that includes itself stops.
  std::ofstream(folder / "self.track") << "straight 20\ninclude self.track\n";
  EXPECT_FALSE(d.parseFile(folder.file("self.track")));
  EXPECT_NE(d.errors.back().reason.find("nest too deep"), std::string::npos);
}

// An enemy row becomes one spawn point per number of enemies, each firing on
// the difficulties that ask for that many, so exactly one fires on each
// difficulty that has any; the spawn points run the level's script.
TEST(TrackDescription, EnemyRowsBecomeSpawnPointsPerDifficulty) {
  struct SpawnPoint {
    const char* count;
    const char* easy;
    const char* normal;
    const char* hard;
  };
  struct Case {
    const char* options;
    std::vector<SpawnPoint> points;
  };
  const Case cases[] = {
      {"", {{"1", "TRUE", "TRUE", "TRUE"}}},
      {"count=2", {{"2", "TRUE", "TRUE", "TRUE"}}},
      {"count=0/1/2", {{"1", "FALSE", "TRUE", "FALSE"}, {"2", "FALSE", "FALSE", "TRUE"}}},
      {"count=1/1/3", {{"1", "TRUE", "TRUE", "FALSE"}, {"3", "FALSE", "FALSE", "TRUE"}}},
      {"count=2/0/2", {{"2", "TRUE", "FALSE", "TRUE"}}},
      {"count=0/0/0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const TrackDescription d =
        parsed(std::string("straight 100\nenemy gunboat_lvl2 at=40% ") + c.options + "\n");
    ASSERT_EQ(d.entities.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      const TrackDescription::Entity& e = d.entities[i];
      EXPECT_EQ(e.className, "VantelTriggerEnemyOnPlayerProgress");
      EXPECT_TRUE(e.levelScript);
      EXPECT_EQ(e.key, "enemy_spawn_1");
      EXPECT_EQ(e.at.unit, TrackDescription::Position::Unit::Share);
      const std::map<std::string, std::string> vars(e.variables.begin(), e.variables.end());
      EXPECT_EQ(vars.at("mIcon"), "gunboat_lvl2");
      EXPECT_EQ(vars.at("mEnemyCount"), c.points[i].count);
      EXPECT_EQ(vars.at("mTriggerOnEasy"), c.points[i].easy);
      EXPECT_EQ(vars.at("mTriggerOnNormal"), c.points[i].normal);
      EXPECT_EQ(vars.at("mTriggerOnHard"), c.points[i].hard);
    }
  }
  // The other options reach the spawn point's variables and place.
  const TrackDescription d = parsed("straight 100\nenemy turret_lvl2 at=30 behaviour=driveby side=behind "
                                    "offset=0.6 lateral=0.9 score=2 torvalen=0.5 gold=3 key=gatehouse\n");
  ASSERT_EQ(d.entities.size(), 1u);
  const TrackDescription::Entity& e = d.entities[0];
  EXPECT_EQ(e.key, "gatehouse");
  EXPECT_FLOAT_EQ(e.lateral, 0.9f);
  EXPECT_FLOAT_EQ(e.at.value, 30.0f);
  const std::map<std::string, std::string> vars(e.variables.begin(), e.variables.end());
  EXPECT_EQ(vars.at("mBehaviour"), "driveby");
  EXPECT_EQ(vars.at("mFrontBack"), "behind");
  EXPECT_EQ(vars.at("mFrontBackOffsetScreenrelative"), "0.6");
  EXPECT_EQ(vars.at("mScoreFactor"), "2");
  EXPECT_EQ(vars.at("mTorvalenFactor"), "0.5");
  EXPECT_EQ(vars.at("mGoldFactor"), "3");
  // In the scene the spawn point runs the level's script, which spawns its
  // enemies.
  const std::string xml = TrackScene::sceneXml(d, built(d), "levels/castle_09", "castle_09.track", false, {});
  const std::size_t at = xml.find("key=\"gatehouse\"");
  ASSERT_NE(at, std::string::npos);
  const std::string object = xml.substr(at, xml.find("</object>", at) - at);
  EXPECT_NE(object.find("<script file=\"scripts/levels/castle_09.lua\"/>"), std::string::npos) << object;
}

// One table holds the enemies of every level: a track keeps the statements
// of its own sections (and of "level *"), a section ends with its file, and
// the rows of other tracks are not read at all.
TEST(TrackDescription, LevelSectionsKeepTheTracksOwnRows) {
  TempFolder folder;
  std::ofstream(folder / "table.inc") << "entity Everywhere at=1\n"
                                         "level castle_01 castle_02\nenemy hornet_lvl1 at=10\n"
                                         "level castle_03\nenemy lorry_lvl1 at=20\nnot even a statement\n"
                                         "level *\nentity Shared at=2\n"
                                         "level riverbed_01\n";
  std::ofstream(folder / "castle_02.track") << "straight 50\ninclude table.inc\nentity After at=3\n";
  std::ofstream(folder / "castle_03.track") << "straight 50\ninclude table.inc\nentity After at=3\n";
  std::ofstream(folder / "riverbed_09.track") << "straight 50\ninclude table.inc\nentity After at=3\n";
  struct Case {
    const char* track;
    bool ok;
    std::vector<std::string> classes;
  };
  const Case cases[] = {
      {"castle_02.track", true, {"Everywhere", "VantelTriggerEnemyOnPlayerProgress", "Shared", "After"}},
      {"castle_03.track", false, {"Everywhere", "VantelTriggerEnemyOnPlayerProgress", "Shared", "After"}},
      {"riverbed_09.track", true, {"Everywhere", "Shared", "After"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    TrackDescription d;
    EXPECT_EQ(d.parseFile(folder.file(c.track)), c.ok);
    std::vector<std::string> classes;
    for (const TrackDescription::Entity& e : d.entities)
      classes.push_back(e.className);
    EXPECT_EQ(classes, c.classes);
  }
}

// --- the layout ------------------------------------------------------------------

TEST(TrackGeometry, CentreLineFollowsTheSegments) {
  const TrackGeometry g = built(parsed("width 10\nstart 5 0 2 0\nstraight 20 rise=3\ncurve 30 90 bank=10\n"
                                       "curve 30 -90\n"));
  const auto& samples = g.samples();
  const float quarter = 30.0f * 3.14159265f / 2.0f;
  EXPECT_NEAR(g.describedLength(), 20.0f + 2.0f * quarter, 1e-3f);
  // The road runs on past the finish.
  EXPECT_NEAR(g.length(), g.describedLength() + TrackGeometry::RUN_OUT, 1e-3f);
  // After the straight: 20 m along +x, 3 m higher.
  const TrackGeometry::Placement a = g.placeAt(20.0f, 0.5f, 0.0f, 0.0f);
  EXPECT_NEAR(a.x, 25.0f, 1e-3f);
  EXPECT_NEAR(a.z, 5.0f, 1e-3f);
  // A quarter turn left of radius 30, then one right: heading back to +x.
  const TrackGeometry::Placement b = g.placeAt(20.0f + quarter, 0.5f, 0.0f, 0.0f);
  EXPECT_NEAR(b.x, 55.0f, 1e-2f);
  EXPECT_NEAR(b.y, 30.0f, 1e-2f);
  EXPECT_NEAR(b.yaw, 90.0f, 0.1f);
  const TrackGeometry::Placement end = g.placeAt(g.describedLength(), 0.5f, 0.0f, 0.0f);
  EXPECT_NEAR(end.x, 85.0f, 1e-2f);
  EXPECT_NEAR(end.y, 60.0f, 1e-2f);
  EXPECT_NEAR(end.yaw, 0.0f, 0.01f);
  // The run-out goes on straight and level.
  const TrackGeometry::Sample& runOut = samples.back();
  EXPECT_NEAR(runOut.x, 85.0f + TrackGeometry::RUN_OUT, 1e-2f);
  EXPECT_NEAR(runOut.y, 60.0f, 1e-2f);
  EXPECT_NEAR(runOut.z, 5.0f, 1e-3f);
  EXPECT_NEAR(std::fmod(runOut.heading, 6.2831853f), 0.0f, 1e-4f);
  // Left is +y when driving +x; the bank lifts the right edge.
  const TrackGeometry::Sample& first = samples.front();
  EXPECT_NEAR(first.ly, 5.0f, 1e-4f);
  EXPECT_NEAR(first.ry, -5.0f, 1e-4f);
  for (const TrackGeometry::Sample& s : samples) {
    if (std::fabs(s.bank - 10.0f) < 1e-4f) {
      EXPECT_NEAR(s.rz - s.lz, 10.0f * std::tan(10.0f * 3.14159265f / 180.0f), 1e-3f);
    }
    // Samples never more than 4 m apart.
    if (&s != &samples.front())
      EXPECT_LE(s.s - (&s - 1)->s, 4.0f + 1e-3f);
  }
}

TEST(TrackGeometry, JumpsHaveAKickerAndAGap) {
  const TrackGeometry g = built(parsed("straight 20\njump 10 2 gap=8\nstraight 20\n"));
  float highest = 0.0f;
  int gaps = 0;
  for (const TrackGeometry::Sample& s : g.samples()) {
    highest = std::max(highest, s.kicker);
    if (s.gap) {
      ++gaps;
      EXPECT_GE(s.s, 30.0f - 1e-3f);
      EXPECT_LT(s.s, 38.0f);
    }
  }
  EXPECT_FLOAT_EQ(highest, 2.0f);
  EXPECT_GT(gaps, 0);
  // No road over the gap: no road triangle has its middle in it.
  const TrackMesh road = g.buildRoad();
  for (std::size_t i = 0; i < road.indices.size(); i += 3) {
    float mx = 0, mz = 0;
    for (int k = 0; k < 3; ++k) {
      mx += road.vertices[road.indices[i + k]].x / 3.0f;
      mz += road.vertices[road.indices[i + k]].z / 3.0f;
    }
    if (mx > 30.5f && mx < 37.5f)
      EXPECT_LT(mz, -0.5f) << "road over the gap at x " << mx;
  }
}

// Hazards stay off a jump's run-up and landing: the builder moves those
// that lie there the shorter way out, a pair or a row together (keeping its
// spacing), says so in a note, and refuses a hazard with no clear road to go
// to. Other entities stay where they are written.
TEST(TrackGeometry, HazardsMoveOffTheRunUpAndLandingOfJumps) {
  // A kicker from 200 m to its lip at 210 m, its gap to 218 m: the road from
  // 170 m to 243 m is kept clear.
  const std::string road = "straight 200\njump 10 1.5 gap=8\nstraight 200\n";
  constexpr float Approach = TrackGeometry::HAZARD_CLEAR_APPROACH, Landing = TrackGeometry::HAZARD_CLEAR_LANDING;
  static_assert(Approach == 30.0f && Landing == 25.0f, "the cases below count on these");
  struct Case {
    const char* what;
    const char* hazards;
    std::vector<float> expected; // metres along the track, in placing order
    int notes;
  };
  const Case cases[] = {
      {"clear of the jump: stays", "hazard fire at=150\nhazard acid at=260\n", {150.0f, 260.0f}, 0},
      {"acid 20 m before the kicker: back before the run-up", "hazard acid at=180\n", {166.0f}, 1},
      {"a mine pair on the run-up: both back, 5 m apart",
       "hazard mine at=180 lateral=0.25\nhazard mine at=185 lateral=0.75\n",
       {164.4f, 169.4f},
       2},
      {"a pair with one mine just before the run-up goes along", "hazard mine at=166\nhazard mine at=172\n",
       {163.4f, 169.4f}, 2},
      {"a barrel row in the landing: on past it, as a row", "hazard barrel at=230 every=3 until=236\n",
       {243.45f, 246.45f, 249.45f}, 1},
      {"an entity that is no hazard stays", "entity VantelBaseEntity at=190\n", {190.0f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TrackDescription d = parsed(road + c.hazards);
    const TrackGeometry g = built(d);
    ASSERT_EQ(g.entities().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(g.entities()[i].s, c.expected[i], 0.01f) << "entity " << i;
      EXPECT_NEAR(g.entities()[i].placement.x, c.expected[i], 0.01f);
    }
    ASSERT_EQ(static_cast<int>(g.notes().size()), c.notes);
    for (const TrackDescription::Error& note : g.notes()) {
      EXPECT_NE(note.reason.find("hazard moved from"), std::string::npos) << note.reason;
      EXPECT_NE(note.reason.find("jump at 200 m"), std::string::npos) << note.reason;
    }
  }

  // A hazard moves onto no other: the acid pool that would land on the one
  // past the landing goes back before the run-up instead.
  {
    const TrackGeometry g = built(parsed(road + "hazard acid at=225\nhazard acid at=250\n"));
    ASSERT_EQ(g.entities().size(), 2u);
    EXPECT_NEAR(g.entities()[0].s, 166.0f, 0.01f);
    EXPECT_NEAR(g.entities()[1].s, 250.0f, 0.01f);
  }

  // Between two jumps 60 m apart, the second 20 m before the end, there is
  // no room for a fire pit.
  TrackGeometry tight;
  EXPECT_FALSE(tight.build(parsed("straight 100\njump 10 1.5 gap=8\nstraight 60\njump 10 1.5\nstraight 20\n"
                                  "hazard fire at=150\n")));
  ASSERT_EQ(tight.errors().size(), 1u);
  EXPECT_EQ(tight.errors()[0].line, 6);
  EXPECT_NE(tight.errors()[0].reason.find("no clear road"), std::string::npos) << tight.errors()[0].reason;
}

TEST(TrackGeometry, TracksThatMeetThemselvesAreRefused) {
  TrackDescription d = parsed("width 12\nstraight 50\ncurve 20 180\nstraight 50\n"); // legs 40 m apart: fine
  TrackGeometry ok;
  EXPECT_TRUE(ok.build(d));
  d = parsed("width 12\nstraight 50\ncurve 12 180\nstraight 50\n"); // legs 24 m apart, 18 needed: fine
  EXPECT_TRUE(ok.build(d));
  d = parsed("width 12\nstraight 40\ncurve 20 270\nstraight 60\n"); // crosses its own start
  TrackGeometry crossing;
  EXPECT_FALSE(crossing.build(d));
  ASSERT_FALSE(crossing.errors().empty());
  EXPECT_EQ(crossing.errors()[0].line, 4);
  EXPECT_NE(crossing.errors()[0].reason.find("comes within"), std::string::npos);
}

TEST(TrackGeometry, EntitiesArePlacedAlongTheTrack) {
  TrackDescription d = parsed("width 10\nstraight 100\n"
                              "entity A at=25% lateral=0 height=1 yaw=90 pitch=15\n"
                              "entity B at=-10 lateral=1\n"
                              "entity C at=10 every=20 until=90 name=coin\n");
  const TrackGeometry g = built(d);
  ASSERT_EQ(g.entities().size(), 2u + 5u);
  const TrackGeometry::Placement& a = g.entities()[0].placement;
  EXPECT_NEAR(a.x, 25.0f, 1e-3f);
  EXPECT_NEAR(a.y, 5.0f, 1e-3f); // left edge
  EXPECT_NEAR(a.z, 1.0f, 1e-3f);
  EXPECT_NEAR(a.yaw, 90.0f, 1e-3f);
  EXPECT_NEAR(a.pitch, 15.0f, 1e-3f);
  const TrackGeometry::Placement& b = g.entities()[1].placement;
  EXPECT_NEAR(b.x, 90.0f, 1e-3f);
  EXPECT_NEAR(b.y, -5.0f, 1e-3f);
  EXPECT_EQ(b.pitch, 0.0f);
  EXPECT_NEAR(g.entities()[6].placement.x, 90.0f, 1e-3f);
  EXPECT_EQ(g.entities()[6].index, 4);

  d = parsed("straight 100\nstraight 10\nentity A at=150\n");
  TrackGeometry off;
  EXPECT_FALSE(off.build(d));
  ASSERT_EQ(off.errors().size(), 1u);
  EXPECT_EQ(off.errors()[0].line, 3);
  EXPECT_NE(off.errors()[0].reason.find("off the track (which is 110 m long)"), std::string::npos);
}

TEST(TrackGeometry, GroundStaysBelowTheRoad) {
  for (const char* ground : {"flat", "hills", "canyon", "cave"}) {
    SCOPED_TRACE(ground);
    const TrackGeometry g =
        built(parsed(std::string("width 12\nstraight 40 rise=5\ncurve 30 90 bank=8\n"
                                 "straight 30 bank=0 rise=-4\njump 8 1.5 gap=6\nstraight 30\n")));
    const TrackMesh mesh = g.buildGround(ground);
    ASSERT_FALSE(mesh.empty());
    int under = 0;
    const auto& samples = g.samples();
    for (const TrackMesh::Vertex& v : mesh.vertices) {
      // The nearest point of the centre line, and the road's lower edge there.
      float best = 1e30f, bed = 0.0f, half = 0.0f;
      for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const TrackGeometry::Sample& a = samples[i];
        const TrackGeometry::Sample& b = samples[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float t = std::clamp(((v.x - a.x) * dx + (v.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float dist = std::hypot(v.x - (a.x + dx * t), v.y - (a.y + dy * t));
        if (dist < best) {
          best = dist;
          bed = std::min(a.lz + (b.lz - a.lz) * t, a.rz + (b.rz - a.rz) * t);
          half = 0.5f * (a.width + (b.width - a.width) * t);
        }
      }
      if (best < half - 0.5f) {
        EXPECT_LT(v.z, bed) << v.x << "," << v.y;
        ++under;
      }
    }
    EXPECT_GT(under, 10);
  }
}

// --- output --------------------------------------------------------------------------

TEST(TrackScene, WritesMeshesTexturesAndTheSceneSource) {
  TempFolder folder;
  const std::string source =
      "theme riverbed\nwidth 12\nwalls both 2\nstraight 40\ncurve 40 60\nwalls none\n"
      "jump 8 1.5\nstraight 30\nentity VisBaseEntity_cl at=20 key=\"a&b\" name=marker\n"
      "component Tag mTag=\"x<y\"\n"
      "entity VisBaseEntity_cl at=10 yaw=180 pitch=12.5 key=eye\n";
  const TrackDescription d = parsed(source);
  const TrackGeometry g = built(d);
  std::string error;
  ASSERT_TRUE(TrackScene::write(d, g, "levels/demo", "data/tracks/levels/demo.track", folder.str(),
                                folder.file("xml/demo.xml"), error))
      << error;

  for (const char* part : {"road", "ground", "walls"}) {
    SCOPED_TRACE(part);
    const std::filesystem::path obj = folder / TrackScene::meshName("levels/demo", part);
    const std::string text = readFile(obj);
    VBaseMesh mesh;
    VString meshError;
    ASSERT_TRUE(mesh.LoadObj(text.data(), text.size(), meshError)) << meshError.AsChar();
    EXPECT_GT(mesh.GetTriangleCount(), 10);
    // The material names a texture that exists, relative to the .mtl.
    std::filesystem::path mtl = obj;
    mtl.replace_extension(".mtl");
    const std::string material = readFile(mtl);
    const std::size_t at = material.find("map_Kd ");
    ASSERT_NE(at, std::string::npos);
    const std::string texture = material.substr(at + 7, material.find('\n', at) - at - 7);
    EXPECT_EQ(texture.find(".."), std::string::npos)
        << "the engine reads textures only inside the mesh's folder";
    const std::filesystem::path named = (mtl.parent_path() / texture).lexically_normal();
    const std::vector<std::string> drawn = TrackTextures::allNames();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), named.lexically_relative(folder.path()).generic_string()),
              drawn.end())
        << texture;
  }

  const std::string xml = readFile(folder / "xml" / "demo.xml");
  for (const char* expected :
       {"key=\"navmesh_L\"", "key=\"navmesh_R\"", "key=\"navmesh_L_START\"",
        "<component class=\"VantelSectorMapperInformationComponent\">",
        "<variable name=\"mObjectKey\" value=\"navmesh_L\"/>", "mesh=\"meshes/tracks/demo_road.obj\"",
        "mesh=\"meshes/tracks/demo_walls.obj\"", "key=\"a&amp;b\"", "value=\"x&lt;y\"",
        "key=\"eye\" position=\"10.000 0.000 0.000\" orientation=\"180.000 12.500 0\""})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;
  // Both edge paths have a node per sample.
  std::size_t nodes = 0;
  for (std::size_t at = xml.find("<node "); at != std::string::npos; at = xml.find("<node ", at + 1))
    ++nodes;
  EXPECT_EQ(nodes, 2 * g.samples().size());

  // Without walls no wall mesh is named.
  const TrackDescription plain = parsed("straight 40\n");
  ASSERT_TRUE(TrackScene::write(plain, built(plain), "levels/plain", "plain.track", folder.str(),
                                folder.file("xml/plain.xml"), error));
  EXPECT_EQ(readFile(folder / "xml" / "plain.xml").find("walls"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / TrackScene::meshName("levels/plain", "walls")));
}

// A level of the chain has shoulders with a brink: their outer band, and the
// sides under it, make a mesh of their own that the scene lays with the
// band's low friction; nothing else of the ground goes into it, and nothing
// of the ground is lost or laid twice.
TEST(TrackScene, TheShouldersBrinkIsAMeshOfItsOwnWithItsFriction) {
  TempFolder folder;
  const TrackDescription d = parsed("width 12\nstraight 60\n");
  const TrackGeometry g = built(d);
  std::string error;
  ASSERT_TRUE(TrackScene::write(d, g, "levels/chained", "chained.track", folder.str(),
                                folder.file("chained.xml"), error, LevelValues::ChainPlace{2}))
      << error;
  EXPECT_NE(readFile(folder / "chained.xml")
                .find("<object class=\"VisStaticMeshInstance_cl\" key=\"track_brink\" "
                      "mesh=\"meshes/tracks/chained_brink.obj\" friction=\"0.1\"/>"),
            std::string::npos);
  const std::string text = readFile(folder / TrackScene::meshName("levels/chained", "brink"));
  VBaseMesh loaded;
  VString meshError;
  ASSERT_TRUE(loaded.LoadObj(text.data(), text.size(), meshError)) << meshError.AsChar();

  const TrackMesh whole = g.buildGround("flat", true);
  TrackMesh brink;
  const TrackMesh ground = g.buildGround("flat", true, &brink);
  ASSERT_FALSE(brink.empty());
  EXPECT_EQ(ground.indices.size() + brink.indices.size(), whole.indices.size());
  EXPECT_EQ(loaded.GetTriangleCount(), static_cast<int>(brink.indices.size() / 3));
  // Along the straight road (the left edge at y 6, the right at -6) the
  // shoulder's top lies level out to its brink: the band's level triangles
  // cover its outer metre, the ground's level triangles only what lies
  // inside it (the grid's ground under the strip lies lower).
  float top = -1e9f;
  for (const TrackMesh::Vertex& v : brink.vertices)
    top = std::max(top, v.z);
  // How far out from the road's edge the level triangles of `mesh` reach,
  // nearest and farthest, between the road's ends.
  auto levelReach = [&](const TrackMesh& mesh) {
    std::pair<float, float> reach{1e9f, 0.0f};
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const TrackMesh::Vertex* corners[3] = {&mesh.vertices[mesh.indices[i]],
                                             &mesh.vertices[mesh.indices[i + 1]],
                                             &mesh.vertices[mesh.indices[i + 2]]};
      if (!std::all_of(std::begin(corners), std::end(corners), [&](const TrackMesh::Vertex* v) {
            return v->x > 5.0f && v->x < 55.0f && std::fabs(v->z - top) < 1e-3f && std::fabs(v->y) > 5.99f;
          }))
        continue;
      for (const TrackMesh::Vertex* v : corners) {
        reach.first = std::min(reach.first, std::fabs(v->y) - 6.0f);
        reach.second = std::max(reach.second, std::fabs(v->y) - 6.0f);
      }
    }
    return reach;
  };
  const auto [bandFrom, bandTo] = levelReach(brink);
  const auto [groundFrom, groundTo] = levelReach(ground);
  EXPECT_NEAR(bandTo - bandFrom, TrackGeometry::BRINK_BAND, 1e-3f);
  EXPECT_GT(bandTo, 2.5f);
  EXPECT_NEAR(groundFrom, 0.0f, 1e-3f);
  EXPECT_GT(groundTo, 1.0f);
  EXPECT_NEAR(groundTo, bandFrom, 1e-3f);
}

// Water surfaces are drawn without collision and set the height of what
// floats on them; paths follow the road; loose pieces hang below their entity.
TEST(TrackScene, WaterPathsAndPieces) {
  TempFolder folder;
  const TrackDescription d = parsed("start 0 0 2 0\nstraight 200\n"
                                    "water at=50 until=150 level=0.8 margin=10 key=lake\n"
                                    "path patrol at=60 until=140 lateral=0.25 height=1.5 step=20\n"
                                    "entity VantelBaseEntity at=100 key=boat\n"
                                    "component VantelHavokBuoyancy mMaxUpForce=50000\n"
                                    "entity VantelBaseEntity at=20 key=dry\n"
                                    "component VantelHavokBuoyancy\n"
                                    "entity VantelBaseEntity at=30 key=gate\n"
                                    "piece models/props/plank.glb 0 1.5 1 size=0.3/1/2 mass=15\n");
  const TrackGeometry g = built(d);
  ASSERT_EQ(g.waters().size(), 1u);
  EXPECT_NEAR(g.waters()[0].z, 2.8f, 1e-3f);
  float z = 0.0f;
  EXPECT_TRUE(g.waterAt(100.0f, z));
  EXPECT_FALSE(g.waterAt(20.0f, z));
  ASSERT_EQ(g.paths().size(), 1u);
  ASSERT_EQ(g.paths()[0].nodes.size(), 5u); // 80 m in steps of 20
  EXPECT_NEAR(g.paths()[0].nodes.front().x, 60.0f, 1e-3f);
  EXPECT_NEAR(g.paths()[0].nodes.back().x, 140.0f, 1e-3f);
  EXPECT_NEAR(g.paths()[0].nodes[2].z, 3.5f, 1e-3f);
  EXPECT_NEAR(g.paths()[0].nodes[2].y, 3.0f, 1e-3f); // a quarter across a 12 m road from the left (+y)

  std::string error;
  ASSERT_TRUE(TrackScene::write(d, g, "levels/lake", "lake.track", folder.str(), folder.file("lake.xml"), error))
      << error;
  const std::string xml = readFile(folder / "lake.xml");
  for (const char* expected :
       {"<object class=\"VisBaseEntity_cl\" key=\"lake\" position=\"0 0 0\" mesh=\"meshes/tracks/lake_water1.obj\"/>",
        "<object class=\"VisPath_cl\" key=\"patrol\"", "<variable name=\"mWaterPlaneZPos\" value=\"2.800\"/>",
        "<object class=\"VantelBaseEntity\" position=\"0.000 1.500 1.000\" mesh=\"models/props/plank.glb\">",
        "<variable name=\"Shape_BoxSize\" value=\"0.300/1.000/2.000\"/>",
        "<variable name=\"mCollisionLayer\" value=\"Debris\"/>"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;
  // Only the boat on the water gets the height.
  EXPECT_EQ(xml.find("mWaterPlaneZPos"), xml.rfind("mWaterPlaneZPos"));
  // Boats spawned later learn the water from the level script: 50 to 150 m
  // along the road, as shares of its whole length (its run-out past the
  // finish included: the players' progress counts on it), at 2.8 m.
  const std::string script = readFile(folder / TrackProgress::scriptName("levels/lake"));
  char water[64];
  std::snprintf(water, sizeof water, "Enemies.addWater(%.5f, %.5f, 2.800)",
                50.0 / (200.0 + TrackGeometry::RUN_OUT), 150.0 / (200.0 + TrackGeometry::RUN_OUT));
  EXPECT_NE(script.find(water), std::string::npos) << water << "\n" << script;
  EXPECT_LT(script.find("Vision.Include(\"scripts/enemies.lua\")"), script.find("Enemies.addWater"));

  const std::string obj = readFile(folder / TrackScene::waterMeshName("levels/lake", 0));
  VBaseMesh mesh;
  VString meshError;
  ASSERT_TRUE(mesh.LoadObj(obj.data(), obj.size(), meshError)) << meshError.AsChar();
  EXPECT_GT(mesh.GetTriangleCount(), 10);
  EXPECT_NEAR(mesh.GetBoundingBox().m_vMin.z, 2.8f, 1e-3f);
  EXPECT_NEAR(mesh.GetBoundingBox().m_vMax.y, 16.0f, 1e-2f); // 6 m half road + 10 m margin
  const std::vector<std::string> drawn = TrackTextures::allNames();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TrackTextures::waterName()), drawn.end());
}

// An enemy spawn point of the description hands its wishes to the level's
// script unless it names its own; other entities get no script of their own.
TEST(TrackScene, EnemySpawnPointsRunTheLevelScript) {
  const TrackDescription d = parsed("straight 200\n"
                                    "entity VantelTriggerEnemyOnPlayerProgress at=50 key=plain mIcon=gunboat_lvl1\n"
                                    "entity VantelTriggerEnemyOnPlayerProgress at=90 key=own\n"
                                    "script scripts/special.lua\n"
                                    "entity VantelBaseEntity at=120 key=prop\n");
  const std::string xml = TrackScene::sceneXml(d, built(d), "levels/river", "river.track", false);
  auto objectOf = [&](const char* key) {
    const std::size_t at = xml.find(std::string("key=\"") + key + "\"");
    EXPECT_NE(at, std::string::npos) << key;
    const std::size_t end = xml.find("<object ", at);
    return xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
  };
  EXPECT_NE(objectOf("plain").find("<script file=\"scripts/levels/river.lua\"/>"), std::string::npos) << xml;
  EXPECT_NE(objectOf("own").find("<script file=\"scripts/special.lua\"/>"), std::string::npos) << xml;
  EXPECT_EQ(objectOf("own").find("scripts/levels/river.lua"), std::string::npos) << xml;
  EXPECT_EQ(objectOf("prop").find("<script"), std::string::npos) << xml;
}

// A hazard statement writes the whole entity: its model, body, damage and
// effects, placed like any entity and open to further components.
TEST(TrackScene, HazardsBecomeCompleteEntities) {
  struct Case {
    const char* line;
    const char* key;
    const char* mesh;
    std::vector<std::string> expected; // in the entity's XML, in this order
  };
  const Case cases[] = {
      {"hazard barrel at=20 lateral=0.1",
       "explosive_barrel",
       "models/props/barrel_explosive.glb",
       {"<component class=\"VantelHavokRigidBody\">", "value=\"Fixed\"", "value=\"StaticDestructable\"",
        "<component class=\"VantelDamageable\">", "<component class=\"VantelTriggerExplosion\">",
        "<variable name=\"mTriggerOnImpact\" value=\"NoImpacts\"/>",
        "<variable name=\"mCollisionLayer\" value=\"All\"/>", "<variable name=\"mSplashDamage\" value=\"40\"/>",
        "<component class=\"VantelOnDieRemove\"/>"}},
      {"hazard mine at=20 damage=55",
       "mine",
       "models/props/mine.glb",
       {"<component class=\"VantelHavokImpactSensor\">", "<component class=\"VantelTriggerExplosion\">",
        "<variable name=\"mTriggerOnImpact\" value=\"DynamicsOnly\"/>",
        "<variable name=\"mSplashDamage\" value=\"55\"/>", "<component class=\"VantelOnDieRemove\"/>"}},
      {"hazard acid at=20",
       "acid_zone",
       "models/props/acid_pool.glb",
       {"<component class=\"VantelTriggerBox\">", "<variable name=\"mShapeSizeX\" value=\"8\"/>",
        "<variable name=\"mDebug\" value=\"FALSE\"/>", "<component class=\"VantelDamageZone\">",
        "<variable name=\"mDamage\" value=\"6\"/>", "<object class=\"VisParticleEffect_cl\">",
        "<variable name=\"EffectFile\" value=\"particles/zone_acid.xml\"/>"}},
      {"hazard fire at=20 key=campfire",
       "campfire",
       "models/props/fire_pit.glb",
       {"<component class=\"VantelTriggerBox\">", "<variable name=\"mShapeSizeX\" value=\"6\"/>",
        "<component class=\"VantelDamageZone\">", "<variable name=\"mDamage\" value=\"10\"/>",
        "<variable name=\"EffectFile\" value=\"particles/zone_fire.xml\"/>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempFolder folder;
    const TrackDescription d = parsed(std::string("start 0 0 0 0\nstraight 100\n") + c.line + "\n");
    ASSERT_EQ(d.entities.size(), 1u);
    EXPECT_EQ(d.entities[0].className, "VantelBaseEntity");
    const TrackGeometry g = built(d);
    std::string error;
    ASSERT_TRUE(TrackScene::write(d, g, "levels/h", "h.track", folder.str(), folder.file("h.xml"), error)) << error;
    const std::string xml = readFile(folder / "h.xml");
    const std::string head = std::string("<object class=\"VantelBaseEntity\" key=\"") + c.key + "\" position=\"20.000 ";
    std::size_t at = xml.find(head);
    ASSERT_NE(at, std::string::npos) << xml;
    const std::size_t end = xml.find("\n  </object>", at);
    EXPECT_NE(xml.find(std::string("mesh=\"") + c.mesh + "\"", at), std::string::npos);
    for (const std::string& part : c.expected) {
      const std::size_t next = xml.find(part, at);
      EXPECT_LT(next, end) << part;
      if (next < end)
        at = next;
    }
  }

  // Repeated like entities; a component statement after it joins the hazard.
  const TrackDescription d = parsed("straight 100\nhazard barrel at=10 every=5 until=20 damage=12\n"
                                    "component VantelBlinkOnDamage\nscript scripts/target.lua\n");
  ASSERT_EQ(d.entities.size(), 1u);
  EXPECT_TRUE(d.entities[0].repeated);
  EXPECT_EQ(d.entities[0].components.back().className, "VantelBlinkOnDamage");
  EXPECT_EQ(d.entities[0].script, "scripts/target.lua");
  EXPECT_EQ(built(d).entities().size(), 3u);
}

// A boss level: the fight starts at a trigger across the road that runs the
// boss's script, there is no finish, and the road of the fight must run
// straight and level along +y.
TEST(TrackScene, ABossLevelHasTheBossTriggerAndNoFinish) {
  TempFolder folder;
  const TrackDescription d = parsed("start 0 0 0 0\nstraight 100\ncurve 40 90\nstraight 400\nboss mantis at=200\n");
  EXPECT_EQ(d.boss, "mantis");
  const TrackGeometry g = built(d);
  std::string error;
  ASSERT_TRUE(TrackScene::write(d, g, "levels/b", "b.track", folder.str(), folder.file("b.xml"), error)) << error;
  const std::string xml = readFile(folder / "b.xml");
  const auto spawn = xml.find(std::string("key=\"") + TrackProgress::BOSS_SPAWN_KEY + "\"");
  ASSERT_NE(spawn, std::string::npos);
  const auto end = xml.find("</object>", spawn);
  for (const char* expected : {"<component class=\"VantelTriggerBox\">",
                               "<variable name=\"mTriggerOnlyOnce\" value=\"TRUE\"/>",
                               "<script file=\"scripts/bosses/mantis.lua\"/>"})
    EXPECT_LT(xml.find(expected, spawn), end) << expected;
  EXPECT_EQ(xml.find(TrackProgress::FINISH_KEY), std::string::npos);
  EXPECT_EQ(xml.find(TrackProgress::FINISH_ZONE_KEY), std::string::npos);

  struct Case {
    const char* text;
    bool fits;
  };
  const Case roads[] = {
      {"start 0 0 0 90\nstraight 300\nboss mantis\n", true},
      {"start 0 0 0 90\nstraight 300\ncurve 50 20\nboss mantis\n", false},        // turns away
      {"start 0 0 0 0\nstraight 300\nboss mantis at=100\n", false},               // along +x
      {"start 0 0 0 90\nstraight 100\nstraight 200 rise=5\nboss mantis\n", false}, // climbs
      {"start 0 0 0 90\nstraight 100\nstraight 200 bank=5\nboss mantis\n", false}, // banked
      {"start 0 0 0 90\nstraight 100\njump 10 2\nstraight 100\nboss mantis\n", false},
      {"start 0 0 0 0\ncurve 40 90 rise=3\nstraight 300\nboss mantis at=80\n", true}, // only the run counts
  };
  for (const Case& c : roads) {
    SCOPED_TRACE(c.text);
    TrackGeometry road;
    EXPECT_EQ(road.build(parsed(c.text)), c.fits);
    if (!c.fits) {
      ASSERT_FALSE(road.errors().empty());
      EXPECT_NE(road.errors()[0].reason.find("a boss fight needs a straight, level road along +y"), std::string::npos)
          << road.errors()[0].reason;
    }
  }
}

// A zone becomes wheel effect zones along the road: its kind's values with
// the options' changes, boxes of at most 25 m that never overlap, also where
// the road curves; a zone off the road or of an unknown kind is refused.
TEST(TrackScene, ZonesLayWheelEffectBoxesAlongTheRoad) {
  const TrackDescription d = parsed("width 12\nstraight 100\ncurve 40 90\nstraight 50\n"
                                    "zone ice at=20 until=80\n"
                                    "zone mud at=100 until=160 friction=2 sound=none key=bog\n"
                                    "zone water at=180 until=200 key=puddle\n");
  const TrackGeometry g = built(d);
  ASSERT_EQ(g.zones().size(), 3u);
  const TrackGeometry::PlacedZone& ice = g.zones()[0];
  ASSERT_EQ(ice.boxes.size(), 3u); // 60 m in shares of 20 m, a quarter metre apart
  for (const TrackGeometry::ZoneBox& box : ice.boxes) {
    EXPECT_NEAR(box.length, 19.75f, 1e-3f);
    EXPECT_NEAR(box.width, 16.0f, 1e-2f);
  }
  EXPECT_NEAR(ice.boxes[0].placement.x, 30.0f, 1e-2f);
  // On the curve the boxes are shortened until neighbours no longer touch.
  const TrackGeometry::PlacedZone& bog = g.zones()[1];
  ASSERT_EQ(bog.boxes.size(), 3u);
  EXPECT_LT(bog.boxes[1].length, 19.0f);
  for (std::size_t i = 1; i < bog.boxes.size(); ++i) {
    const TrackGeometry::ZoneBox& a = bog.boxes[i - 1];
    const TrackGeometry::ZoneBox& b = bog.boxes[i];
    const float gap = std::hypot(a.placement.x - b.placement.x, a.placement.y - b.placement.y);
    EXPECT_LT(a.length * 0.5f + b.length * 0.5f, gap);
  }

  // A body crossing from one box into the next is inside both for a moment
  // and leaves the first after it entered the second: the boxes only apply
  // their ground, and thin edges around the zone give the plain ground back
  // when a body leaves them outwards: across the road at the end (and well
  // before the start), beside every box.
  ASSERT_EQ(ice.edges.size(), 2u + 2u * ice.boxes.size());
  const TrackGeometry::ZoneBox& end = ice.edges[0];
  EXPECT_NEAR(end.placement.x, 80.0f, 1e-2f);
  EXPECT_NEAR(end.length, TrackGeometry::ZONE_EDGE_THICK, 1e-3f);
  EXPECT_NEAR(end.width, 16.0f + 2.0f * TrackGeometry::ZONE_EDGE_THICK, 1e-2f);
  const TrackGeometry::ZoneBox& before = ice.edges[1];
  EXPECT_NEAR(before.placement.x, 20.0f - TrackGeometry::ZONE_EDGE_BEFORE, 1e-2f);
  // Far enough before the zone that a buggy (5 m) coming in has left it
  // before it reaches the first box.
  EXPECT_GT(ice.boxes[0].placement.x - ice.boxes[0].length * 0.5f -
                (before.placement.x + before.length * 0.5f),
            5.0f);
  for (std::size_t i = 0; i < ice.boxes.size(); ++i) {
    const TrackGeometry::ZoneBox& box = ice.boxes[i];
    for (std::size_t side = 0; side < 2; ++side) {
      const TrackGeometry::ZoneBox& edge = ice.edges[2 + 2 * i + side];
      EXPECT_NEAR(edge.placement.x, box.placement.x, 1e-3f);
      EXPECT_NEAR(edge.length, box.length, 1e-3f);
      // Touching the box's side, outside it.
      EXPECT_NEAR(std::abs(edge.placement.y - box.placement.y), (box.width + edge.width) * 0.5f, 1e-3f);
    }
  }
  const TrackGeometry::PlacedZone& puddle = g.zones()[2];
  ASSERT_EQ(puddle.boxes.size(), 1u);
  EXPECT_TRUE(puddle.edges.empty()); // one box applies and gives back itself

  const std::string xml = TrackScene::sceneXml(d, g, "levels/z", "z.track", false);
  auto objectOf = [&](const std::string& head) {
    const std::size_t at = xml.find(head);
    return at == std::string::npos ? std::string() : xml.substr(at, xml.find("</object>", at) - at);
  };
  const std::string box = objectOf("<object class=\"VantelBaseEntity\" key=\"zone_1\"");
  EXPECT_NE(box.find("<variable name=\"mSetValuesOnEnter\" value=\"TRUE\"/>"), std::string::npos) << box;
  EXPECT_NE(box.find("<variable name=\"mResetValuesOnLeave\" value=\"FALSE\"/>"), std::string::npos) << box;
  const std::string edge = objectOf("<object class=\"VantelBaseEntity\" key=\"zone_1_edge\"");
  EXPECT_NE(edge.find("<variable name=\"mSetValuesOnEnter\" value=\"FALSE\"/>"), std::string::npos) << edge;
  EXPECT_NE(edge.find("<variable name=\"mResetValuesOnLeave\" value=\"TRUE\"/>"), std::string::npos) << edge;
  EXPECT_NE(edge.find("<variable name=\"mDriveThroughSound\" value=\"audio/sfx/vehicles/drive_ice\"/>"),
            std::string::npos)
      << "an edge names the sound it stops";
  const std::string single = objectOf("<object class=\"VantelBaseEntity\" key=\"puddle\"");
  EXPECT_EQ(single.find("mResetValuesOnLeave"), std::string::npos) << single;
  EXPECT_EQ(xml.find("key=\"puddle_edge\""), std::string::npos);
  for (const char* expected :
       {"<object class=\"VantelBaseEntity\" key=\"zone_1\" position=\"30.000 0.000 1.000\" orientation=\"0.000 0.000 0\">",
        "<variable name=\"mShapeSizeX\" value=\"19.750\"/>", "<variable name=\"mFrictionFactor\" value=\"0.300\"/>",
        "<variable name=\"mParticleEffectFileName\" value=\"particles/ice_frost.xml\"/>",
        "<variable name=\"mDriveThroughSound\" value=\"audio/sfx/vehicles/drive_ice\"/>", "key=\"bog\"",
        "<variable name=\"mFrictionFactor\" value=\"2.000\"/>",
        "<variable name=\"mAdditionalLinearDamping\" value=\"1.500\"/>",
        "<variable name=\"mDriveThroughSound\" value=\"\"/>"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected;

  struct Bad {
    const char* text;
    const char* reason;
  };
  const Bad bad[] = {{"straight 50\nzone lava at=10 until=20\n", "usage: zone ice|mud|water"},
                     {"straight 50\nzone ice at=10\n", "zone needs at=POS and until=POS"},
                     {"straight 50\nzone ice at=10 until=20 friction=9\n", "is not a number from 0.05 to 5"},
                     {"straight 50\nzone mud at=10 until=20 effect=mud.png\n", "nor none"}};
  for (const Bad& b : bad) {
    TrackDescription wrong;
    EXPECT_FALSE(wrong.parse(b.text, "t.track")) << b.text;
    ASSERT_FALSE(wrong.errors.empty());
    EXPECT_NE(wrong.errors[0].reason.find(b.reason), std::string::npos) << wrong.errors[0].reason;
  }
  TrackDescription off = parsed("straight 50\nzone water at=30 until=80\n");
  TrackGeometry road;
  EXPECT_FALSE(road.build(off));
}

// Conveyor belts and wind push along the road as it runs at each box (the
// force field's direction is the world's); ice, mud and belts are drawn on
// the road, wind and water zones are not.
TEST(TrackScene, ConveyorsAndWindPushAsTheRoadRuns) {
  TempFolder folder;
  const TrackDescription d = parsed("width 12\nstraight 100\ncurve 40 90\nstraight 50\n"
                                    "zone conveyor at=10 until=30\n"
                                    "zone conveyor at=40 until=60 direction=back strength=150 key=uphill\n"
                                    "zone wind at=100 until=160\n"
                                    "zone wind at=170 until=190 direction=right norm=-1 key=gust\n"
                                    "zone ice at=70 until=90\n"
                                    "zone water at=62 until=68\n");
  const TrackGeometry g = built(d);
  ASSERT_EQ(g.zones().size(), 6u);
  const std::string xml = TrackScene::sceneXml(d, g, "levels/belt", "belt.track", false);
  // The objects of the boxes of a zone keyed `key`, in order.
  auto boxesOf = [&](const std::string& key) {
    std::vector<std::string> boxes;
    const std::string head = "<object class=\"VantelBaseEntity\" key=\"" + key + "\"";
    for (std::size_t at = xml.find(head); at != std::string::npos; at = xml.find(head, at + 1))
      boxes.push_back(xml.substr(at, xml.find("</object>", at) - at));
    return boxes;
  };
  auto direction = [](const std::string& box) {
    const std::size_t at = box.find("name=\"mDirection\" value=\"");
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (at == std::string::npos || std::sscanf(box.c_str() + at + 25, "%f/%f/%f", &x, &y, &z) != 3)
      return std::array<float, 3>{0.0f, 0.0f, 1.0f};
    return std::array<float, 3>{x, y, z};
  };
  struct Case {
    const char* key;
    float x, y; // the push of its first box
    const char* strength;
    const char* norm;
  };
  const Case cases[] = {
      {"zone_1", 1.0f, 0.0f, "300.000", "1000.000"},  // forward along +x
      {"uphill", -1.0f, 0.0f, "150.000", "1000.000"}, // back
      {"gust", 1.0f, 0.0f, "1200.000", "-1.000"},     // right, after the road turned to +y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<std::string> boxes = boxesOf(c.key);
    ASSERT_FALSE(boxes.empty());
    const std::string& box = boxes.front();
    EXPECT_NE(box.find("<component class=\"VantelTriggerBox\">"), std::string::npos);
    EXPECT_NE(box.find("<component class=\"VantelHavokForceField\">"), std::string::npos);
    EXPECT_EQ(box.find("VantelWheelEffectZone"), std::string::npos);
    const std::array<float, 3> push = direction(box);
    EXPECT_NEAR(push[0], c.x, 1e-3f);
    EXPECT_NEAR(push[1], c.y, 1e-3f);
    EXPECT_EQ(push[2], 0.0f);
    EXPECT_NE(box.find(std::string("name=\"mForceStrength\" value=\"") + c.strength), std::string::npos);
    EXPECT_NE(box.find(std::string("name=\"mNormMass\" value=\"") + c.norm), std::string::npos);
  }
  // On the curve each box of the wind pushes to the left of the road where
  // it lies, turning with it.
  const TrackGeometry::PlacedZone& wind = g.zones()[2];
  const std::vector<std::string> gusts = boxesOf("zone_3");
  ASSERT_EQ(gusts.size(), wind.boxes.size());
  ASSERT_EQ(gusts.size(), 3u);
  for (std::size_t i = 0; i < gusts.size(); ++i) {
    const float yaw = wind.boxes[i].placement.yaw * 3.14159265f / 180.0f;
    const std::array<float, 3> push = direction(gusts[i]);
    EXPECT_NEAR(push[0], -std::sin(yaw), 1e-3f) << i;
    EXPECT_NEAR(push[1], std::cos(yaw), 1e-3f) << i;
  }
  EXPECT_LT(direction(gusts.back())[0], -0.5f); // well round the curve

  // Drawn: the belts and the ice, on the road between at and until.
  std::string error;
  ASSERT_TRUE(TrackScene::write(d, g, "levels/belt", "belt.track", folder.str(), folder.file("belt.xml"), error))
      << error;
  const std::vector<std::string> textures = TrackTextures::allNames();
  for (std::size_t i = 0; i < g.zones().size(); ++i) {
    const TrackDescription::Zone& zone = *g.zones()[i].zone;
    SCOPED_TRACE(zone.key);
    const std::filesystem::path obj = folder / TrackScene::zoneMeshName("levels/belt", i);
    const bool drawn = zone.kind == "conveyor" || zone.kind == "ice";
    EXPECT_EQ(drawn, xml.find("mesh=\"" + TrackScene::zoneMeshName("levels/belt", i) + "\"") != std::string::npos);
    ASSERT_EQ(drawn, std::filesystem::exists(obj));
    if (!drawn)
      continue;
    const std::string text = readFile(obj);
    VBaseMesh mesh;
    VString meshError;
    ASSERT_TRUE(mesh.LoadObj(text.data(), text.size(), meshError)) << meshError.AsChar();
    EXPECT_GT(mesh.GetTriangleCount(), 2);
    const auto box = mesh.GetBoundingBox();
    EXPECT_NEAR(box.m_vMin.z, TrackGeometry::ZONE_SURFACE_LIFT, 1e-3f);
    EXPECT_NEAR(box.m_vMax.y - box.m_vMin.y, 12.0f, 1e-2f); // edge to edge on the straight
    EXPECT_GE(box.m_vMin.x, g.zones()[i].s0 - 1e-2f);
    EXPECT_LE(box.m_vMax.x, g.zones()[i].s1 + 1e-2f);
    EXPECT_NEAR(box.m_vMax.x - box.m_vMin.x, g.zones()[i].s1 - g.zones()[i].s0, 1e-2f); // end to end
    EXPECT_NE(std::find(textures.begin(), textures.end(), TrackTextures::zoneName(zone.kind)), textures.end());
  }

  struct Bad {
    const char* text;
    const char* reason;
  };
  const Bad bad[] = {
      {"straight 50\nzone conveyor at=10 until=20 friction=2\n", "'friction' is no option of conveyor zones"},
      {"straight 50\nzone ice at=10 until=20 strength=20\n", "'strength' is no option of ice zones"},
      {"straight 50\nzone wind at=10 until=20 direction=up\n", "none of forward, back, left, right"},
      {"straight 50\nzone wind at=10 until=20 strength=0\n", "is not a number from 1 to 10000"},
      {"straight 50\nzone conveyor at=10 until=20 norm=0\n", "neither a mass from 1 to 100000 kg nor -1"}};
  for (const Bad& b : bad) {
    TrackDescription wrong;
    EXPECT_FALSE(wrong.parse(b.text, "t.track")) << b.text;
    ASSERT_FALSE(wrong.errors.empty());
    EXPECT_NE(wrong.errors[0].reason.find(b.reason), std::string::npos) << wrong.errors[0].reason;
  }
}

// The sounds a description names must be events of the event project; a
// wrong one names the events of its group (the choices a drop-down offers).
TEST(TrackSounds, NamedSoundsMustBeEventsOfTheProject) {
  const std::string project =
      "<project name=\"audio\"><category name=\"sfx\"/>"
      "<group name=\"sfx\"><group name=\"vehicles\">"
      "<event name=\"drive_ice\" category=\"sfx\"><sound file=\"a.wav\"/></event>"
      "<event name=\"drive_mud\" category=\"sfx\"><sound file=\"b.wav\"/></event></group>"
      "<group name=\"menu\"><event name=\"menu_back\" category=\"sfx\"><sound file=\"c.wav\"/></event></group>"
      "</group></project>";
  std::vector<std::string> events;
  std::string error;
  ASSERT_TRUE(TrackSounds::readEvents(project, events, error)) << error;
  EXPECT_EQ(events, (std::vector<std::string>{"audio/sfx/vehicles/drive_ice", "audio/sfx/vehicles/drive_mud",
                                              "audio/sfx/menu/menu_back"}));
  EXPECT_FALSE(TrackSounds::readEvents("<project name=\"audio\"><bogus/></project>", events, error));

  events = {"audio/sfx/vehicles/drive_ice", "audio/sfx/vehicles/drive_mud", "audio/sfx/menu/menu_back"};
  struct Case {
    const char* text;
    const char* error; // empty: no error
  };
  const Case cases[] = {
      {"zone ice at=5 until=20\n", ""},
      {"zone mud at=5 until=20 sound=none\n", ""},
      {"zone water at=5 until=20\n",
       "t.track:2: the zone's sound \"audio/sfx/vehicles/drive_water\" is no sound event; the events of "
       "audio/sfx/vehicles: audio/sfx/vehicles/drive_ice, audio/sfx/vehicles/drive_mud"},
      {"entity VantelBaseEntity at=10\ncomponent VantelWheelEffectZone mDriveThroughSound=splash\n",
       "t.track:2: mDriveThroughSound \"splash\" is no sound event; the events: audio/sfx/vehicles/drive_ice, "
       "audio/sfx/vehicles/drive_mud, audio/sfx/menu/menu_back"},
      {"entity VantelBaseEntity at=10\ncomponent VantelSoundPlayer mDriveThroughSound=splash\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<TrackDescription::Error> errors =
        TrackSounds::check(parsed(std::string("straight 50\n") + c.text), events);
    if (!*c.error) {
      EXPECT_TRUE(errors.empty()) << errors[0].text();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].text(), c.error);
    }
  }
}

TEST(TrackTextures, RoadsShowTheirEdgesAndCentre) {
  const VDdsImage asphalt = TrackTextures::road("asphalt");
  ASSERT_EQ(asphalt.width, 512);
  auto brightness = [&](const VDdsImage& img, float u, int y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(u * img.width)) * 4;
    return (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2]) / 3;
  };
  // White edge lines on dark asphalt; the centre dash on one half only.
  EXPECT_GT(brightness(asphalt, 0.06f, 100), 180);
  EXPECT_GT(brightness(asphalt, 0.94f, 100), 180);
  EXPECT_LT(brightness(asphalt, 0.3f, 100), 100);
  EXPECT_GT(brightness(asphalt, 0.5f, 128), 120);
  EXPECT_LT(brightness(asphalt, 0.5f, 384), 100);
  // It decodes again.
  VDdsImage back;
  std::string error;
  const std::vector<std::uint8_t> bytes = asphalt.encode();
  EXPECT_TRUE(back.decode(bytes.data(), bytes.size(), error)) << error;
}
