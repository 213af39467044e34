// Every place of the story's roads where a fallen buggy may be put back:
// the buggy set down there at rest, as the put-back sets it (dropped from
// the level's respawn height, facing along the road), drives on under the
// throttle of the game's input, on its own road. On underground_07 a buggy
// put back halfway up a steep banked climb rolled back and stood there for
// the rest of the level with the throttle held: from rest its engine pulls
// less than the slope takes. On castle_10 a buggy put back on the first
// metres of a kicker crawled over its lip and dropped into the jump's gap.
//
// The physics and the buggy alone: each level's road and walls as the track
// builder makes them, its sector map from the road's edges, the player
// manager's put-back place and a buggy of the prefab's figures, driven
// through the input manager and the human input from the virtual keyboard
// and pads. No drawing, no enemies, no zones (mud, ice, belts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StoryRoadWorld.h"
#include "StoryTracks.h"
#include "TrackProgress.h"

// Named, so that the unity build's batch mates keep their own helpers.
namespace level_climbs {
namespace {

namespace fs = std::filesystem;
using story_road::kPartTrigger;
using story_road::kUp;
using story_road::levelName;
using story_road::StoryRoadWorld;
using story_road::Throttle;

// A put-back place every kStep metres of road, and every metre from
// kBeforeKicker metres before a jump's kicker up to its lip where a gap
// follows; the buggy put back there has to get kOnward metres further along
// the track within kWithin seconds of game time from the put-back (its drop
// from the respawn height included), over the lip of a kicker that it
// starts up (at most VantelPlayerManager::RespawnClimbAhead metres ahead),
// and down on the road after the gap of a jump whose lip lies within
// kGapRunUp metres (from further back a buggy clears any gap of the story:
// the widest, 10 m, takes it 37 m from rest at four fifths of the
// throttle) and the road runs straight to its lip (turning less than
// kStraight degrees: the buggies never steer).
constexpr float kStep = 5.0f;
constexpr float kBeforeKicker = 5.0f;
constexpr float kGapRunUp = 45.0f;
constexpr float kStraight = 3.0f;
// A boss's road, from the fight's start on, is one straight and level piece
// (the track builder sees to it): a place every so many metres there.
constexpr float kBossRoadStep = 50.0f;
constexpr float kOnward = 5.0f;
constexpr float kWithin = 5.0f;

// The put-backs of a walk take turns: one player and two, with each throttle.
struct PutBack {
  bool two;
  Throttle throttle;
};
constexpr PutBack kTurns[] = {{false, kUp}, {true, kUp}, {false, kPartTrigger}, {true, kPartTrigger}};

class LevelClimbs : public StoryRoadWorld, public ::testing::WithParamInterface<fs::path> {
protected:
  LevelClimbs() : StoryRoadWorld("level climbs test") {}
};

// The auto-reset key in force `s` metres along the track: the last one
// passed.
const TrackProgress::AutoResetPlace& keyAt(const std::vector<TrackProgress::AutoResetPlace>& keys, float s) {
  const TrackProgress::AutoResetPlace* key = &keys.front();
  for (const TrackProgress::AutoResetPlace& k : keys) {
    if (k.s < s)
      key = &k;
  }
  return *key;
}

// Whether a put-back asked for at `s` metres and moved on to `to` was moved
// over a jump: from its run-up's last metres (where the kicker's lip lies
// within a buggy's length and the climb ahead, or, before a gap, the way a
// buggy needs from rest to clear it) to the road after its end.
bool aroundAJump(const TrackGeometry& geometry, float s, float to) {
  constexpr float before =
      VantelPlayerManager::RespawnRoadAhead + VantelPlayerManager::RespawnClimbAhead + 1.0f;
  constexpr float after = VantelPlayerManager::RespawnRoadBehind + 1.0f;
  for (const TrackGeometry::Jump& jump : geometry.jumps()) {
    const float runUp = jump.end > jump.lip ? jump.lip - kGapRunUp : jump.kicker - before;
    if (s >= runUp && to <= std::max(jump.lip, jump.end) + after)
      return true;
  }
  return false;
}

// Whether the road from `from` to `to` metres turns less than kStraight
// degrees away from its heading at `from`.
bool straight(const TrackGeometry& geometry, float from, float to) {
  const float heading = geometry.placeAt(from, 0.5f, 0.0f, 0.0f).yaw;
  for (float m = from + 1.0f; m < to; ++m) {
    if (std::fabs(std::remainder(geometry.placeAt(m, 0.5f, 0.0f, 0.0f).yaw - heading, 360.0f)) > kStraight)
      return false;
  }
  return true;
}

// The put-back places of a walk: every kStep metres (kBossRoadStep on a
// boss's road from `bossRoad` on) from `start`, and every metre of a gap
// jump's kicker and the few before it.
std::vector<float> walkPlaces(const TrackGeometry& geometry, float start, float bossRoad) {
  std::vector<float> places;
  for (float s = start; s < geometry.describedLength(); s += s < bossRoad ? kStep : kBossRoadStep)
    places.push_back(s);
  for (const TrackGeometry::Jump& jump : geometry.jumps()) {
    if (jump.end > jump.lip) {
      for (float s = std::ceil(jump.kicker - kBeforeKicker); s < jump.lip; ++s)
        places.push_back(s);
    }
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

} // namespace

// Every few metres along the road (every metre of a kicker before a gap),
// the put-back's place for one player (the middle of the road) or two (side
// by side), with the throttle held from the put-back on.
TEST_P(LevelClimbs, ABuggyPutBackAtRestDrivesOn) {
  TrackDescription description;
  TrackGeometry geometry;
  ASSERT_TRUE(buildTrack(GetParam(), description, geometry));
  const std::vector<TrackProgress::AutoResetPlace> keys = TrackProgress::autoResetPlaces(geometry);
  ASSERT_FALSE(keys.empty());
  buildLevel(geometry);
  ASSERT_GT(mapper.totalLength, 0.0f);

  int places = 0, standing = 0, moved = 0;
  std::ostringstream stood, movedOn;
  int turn = 0;
  float bossRoad = geometry.describedLength();
  if (!description.boss.empty())
    ASSERT_TRUE(geometry.resolve(description.bossAt, bossRoad));
  // From the start on, where the road lies under a whole buggy.
  const float start = VantelPlayerManager::RespawnRoadBehind + 1.0f;
  for (float s : walkPlaces(geometry, start, bossRoad)) {
    const PutBack& putBack = kTurns[turn];
    turn = (turn + 1) % std::size(kTurns);
    const TrackProgress::AutoResetPlace& key = keyAt(keys, s);
    players.setAutoResetHeights(key.deathHeight, key.respawnHeight);
    states.resetStates(VantelGlobalStates(
        {VantelStates::InGame, putBack.two ? VantelStates::Multiplayer : VantelStates::SinglePlayer}));
    const VantelPlayerManager::PutBackPlace place =
        players.putBackPlace(s / mapper.totalLength, key.respawnHeight);
    const float from = place.progress * mapper.totalLength;
    // Only a jump (its gap, the kicker up to its lip) moves a put-back on,
    // or road lying deeper below the respawn height than a put-back looks
    // for it: a buggy stopped anywhere else on the road drives off from
    // there.
    bool deep = false;
    for (float m = s - VantelPlayerManager::RespawnRoadBehind; m <= s + VantelPlayerManager::RespawnRoadAhead;
         ++m) {
      const float road = geometry.placeAt(m, putBack.two ? 0.4f : 0.5f, 0.0f, 0.0f).z;
      // (Within a hand's breadth: the road's triangles lie a little off the
      // straight lines between its cross-sections.)
      deep = deep || key.respawnHeight - road > VantelPlayerManager::RespawnRoadReach - 0.2f;
    }
    if (from > s + 0.5f && !deep && !aroundAJump(geometry, s, from) && ++moved <= 12)
      movedOn << "\n  from " << s << " m to " << from << " m";
    float to = from + kOnward;
    for (const TrackGeometry::Jump& jump : geometry.jumps()) {
      if (jump.lip > from && jump.lip < from + VantelPlayerManager::RespawnClimbAhead)
        to = std::max(to, jump.lip + 1.0f);
    }
    // The next gap: down on the road after it.
    for (const TrackGeometry::Jump& jump : geometry.jumps()) {
      if (jump.lip > from && jump.end > jump.lip) {
        if (jump.lip < from + kGapRunUp && straight(geometry, from, jump.lip))
          to = std::max(to, jump.end + VantelPlayerManager::RespawnRoadBehind + 1.0f);
        break;
      }
    }
    if (to > geometry.describedLength())
      continue;
    ++places;
    std::vector<VantelBaseEntity*> buggies = {
        buggyAt(place.places[0], place.orientation, PlayerNumber::Player1)};
    if (putBack.two)
      buggies.push_back(buggyAt(place.places[1], place.orientation, PlayerNumber::Player2));
    holdThrottle(putBack.throttle, putBack.two, true);
    std::vector<float> reached(buggies.size(), -1.0f);
    auto onward = [&] {
      return std::all_of(reached.begin(), reached.end(), [&](float m) { return m >= to; });
    };
    for (float t = 0.0f; t < kWithin && !onward(); t += Frame) {
      gameFrame();
      for (std::size_t i = 0; i < buggies.size(); ++i)
        if (reached[i] < to)
          reached[i] = metresAlong(buggies[i]);
    }
    holdThrottle(putBack.throttle, putBack.two, false);
    for (std::size_t i = 0; i < buggies.size(); ++i) {
      if (reached[i] >= to || ++standing > 12)
        continue;
      stood << "\n  put back at " << from << " m (fell at " << s << " m), " << (putBack.two ? "two" : "one")
            << " player(s) with " << putBack.throttle.name << ": player " << i + 1 << " at " << reached[i]
            << " m after " << kWithin << " s, not at " << to << " m";
    }
    for (VantelBaseEntity* buggy : buggies)
      buggy->Remove();
    frame();
  }
  EXPECT_GT(places, 10);
  EXPECT_EQ(moved, 0) << "put-backs moved along the road away from any jump, the road too steep to drive off "
                         "from rest:"
                      << movedOn.str();
  EXPECT_EQ(standing, 0) << "buggies put back at rest that did not drive on, of " << places
                         << " places:" << stood.str();
}

// One suite per act: CTest runs each in a process of its own, side by side.
INSTANTIATE_TEST_SUITE_P(Riverbed, LevelClimbs, ::testing::ValuesIn(storyTracks("riverbed_")), levelName);
INSTANTIATE_TEST_SUITE_P(Castle, LevelClimbs, ::testing::ValuesIn(storyTracks("castle_")), levelName);
INSTANTIATE_TEST_SUITE_P(Underground, LevelClimbs, ::testing::ValuesIn(storyTracks("underground_")),
                         levelName);
INSTANTIATE_TEST_SUITE_P(Bosses, LevelClimbs, ::testing::ValuesIn(storyTracks("boss_")), levelName);

} // namespace level_climbs
