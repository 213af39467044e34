// The enemies in headless runs of the built program: on the enemy test road
// the AI driver meets one enemy of each kind in turn; on the ambush road a
// buggy stopped in front of two turrets is shot to pieces; on the gunner road
// a racing tub ahead of a player fires back at it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool levelsBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "levels/test_enemies.vscene") &&
         std::filesystem::exists(data / "levels/test_ambush.vscene") &&
         std::filesystem::exists(data / "levels/test_flyers.vscene") &&
         std::filesystem::exists(data / "levels/test_gunner.vscene") &&
         std::filesystem::exists(data / "prefabs/vehicles/racingtub_lvl2.vprefab") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

// "drive: enemy KEY at T s: frontBack F, leftRight L, height H above the road, damage D of M"
struct EnemySeen {
  std::string key;
  float time = 0, frontBack = 0, leftRight = 0, height = 0, damage = 0, maxDamage = 0;
};

// "drive: player 1 at T s: progress P, health H, alive"
struct PlayerSeen {
  float time = 0, progress = 0, health = 0;
  bool dead = false;
};

struct DriveLog {
  std::string text;
  std::vector<EnemySeen> enemies;
  std::vector<PlayerSeen> player;

  explicit DriveLog(std::string log) : text(std::move(log)) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      char key[64] = {};
      EnemySeen e;
      if (std::sscanf(
              line.c_str(),
              "[info] drive: enemy %63s at %f s: frontBack %f, leftRight %f, height %f above the road, "
              "damage %f of %f",
              key, &e.time, &e.frontBack, &e.leftRight, &e.height, &e.damage, &e.maxDamage) == 7) {
        e.key = key;
        enemies.push_back(e);
      }
      PlayerSeen p;
      char life[16] = {};
      if (std::sscanf(line.c_str(), "[info] drive: player 1 at %f s: progress %f, health %f, %15s", &p.time,
                      &p.progress, &p.health, life) == 4) {
        p.dead = std::string(life) == "dead";
        player.push_back(p);
      }
    }
  }

  std::vector<EnemySeen> seen(const std::string& key) const {
    std::vector<EnemySeen> found;
    for (const EnemySeen& e : enemies)
      if (e.key == key)
        found.push_back(e);
    return found;
  }
  std::size_t count(const std::string& what) const {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
  bool has(const std::string& what) const { return text.find(what) != std::string::npos; }

  // The game time of "drive: enemy died: KEY ..." and of "drive: enemy KEY
  // gone at T s"; -1 when the log has no such line.
  float diedAt(const std::string& key) const {
    const std::size_t at = text.find("drive: enemy died: " + key + " ");
    if (at == std::string::npos)
      return -1.0f;
    const std::size_t time = text.find(", at ", at);
    float t = -1.0f;
    if (time == std::string::npos || text.find('\n', at) < time ||
        std::sscanf(text.c_str() + time, ", at %f s", &t) != 1)
      return -1.0f;
    return t;
  }
  float goneAt(const std::string& key) const {
    const std::size_t at = text.find("drive: enemy " + key + " gone at ");
    float t = -1.0f;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at + std::strlen("drive: enemy ") + key.size(), " gone at %f s", &t) != 1)
      return -1.0f;
    return t;
  }
  // "drive: enemies alive A, lost L, died D, enemy entities left E" at the end.
  struct EndCount {
    int alive = -1, lost = -1, died = -1, left = -1;
  };
  EndCount endCount() const {
    EndCount c;
    const std::size_t at = text.find("drive: enemies alive ");
    if (at != std::string::npos)
      std::sscanf(text.c_str() + at, "drive: enemies alive %d, lost %d, died %d, enemy entities left %d", &c.alive,
                  &c.lost, &c.died, &c.left);
    return c;
  }
};

// The racing tub that appears behind the players catches up (it sets off at
// their speed) and then keeps to its orders: near the players, between the
// lanes its orders name, never lost.
void anEnemyFromBehindCatchesUpAndKeepsToItsOrders(const DriveLog& log) {
  ASSERT_TRUE(log.has("enemies: racingtub_lvl2 (default) spawned at frontBack -0.30")) << log.text;
  const std::vector<EnemySeen> chaser = log.seen("racingtub_lvl2");
  ASSERT_GE(chaser.size(), 2u) << log.text;
  for (const EnemySeen& e : chaser) {
    EXPECT_GT(e.frontBack, -0.5f) << "at " << e.time << " s";
    EXPECT_LT(e.frontBack, 1.0f) << "at " << e.time << " s";
    EXPECT_GE(e.leftRight, 0.3f) << "at " << e.time << " s";
    EXPECT_LE(e.leftRight, 0.7f) << "at " << e.time << " s";
    EXPECT_NEAR(e.height, 0.7f, 0.3f) << "on its wheels at " << e.time << " s";
  }
  // It moves up from behind towards the place ahead its orders name.
  EXPECT_GT(chaser.back().frontBack, chaser.front().frontBack + 0.2f);
  EXPECT_FALSE(log.has("ENEMY LOST  (racingtub_lvl2")) << log.text;
}

// Player 1's guns kill the tub waiting ahead and, later, the chaser once it
// is ahead (and the hornet, below): each death is announced once and pays
// player 1 its score.
void playerOnesFireKillsTheEnemiesInFrontOfIt(const DriveLog& log) {
  EXPECT_EQ(log.count("drive: enemy died: racingtub_lvl1 "), 1u) << log.text;
  EXPECT_EQ(log.count("drive: enemy died: racingtub_lvl2 "), 1u) << log.text;
  const std::size_t at = log.text.find("drive: level complete after ");
  ASSERT_NE(at, std::string::npos) << log.text;
  int checkpoints = 0, score = 0;
  ASSERT_EQ(std::sscanf(log.text.c_str() + at, "drive: level complete after %d checkpoints, score %d",
                        &checkpoints, &score),
            2);
  EXPECT_GT(score, 0);
  int alive = 0, lost = 0, died = 0, left = 0;
  const std::size_t end = log.text.find("drive: enemies alive ");
  ASSERT_NE(end, std::string::npos);
  ASSERT_EQ(std::sscanf(log.text.c_str() + end,
                        "drive: enemies alive %d, lost %d, died %d, enemy entities left %d", &alive, &lost,
                        &died, &left),
            4);
  EXPECT_EQ(died, 3);
}

// The lorry of the drive-by comes towards the players on one side, is passed
// and falls behind until the game removes it with the message; the enemies
// that stay with the players are not removed.
void theDriveByIsLeftBehindAndRemovedWithItsMessage(const DriveLog& log) {
  ASSERT_TRUE(log.has("enemies: lorry_lvl1 (driveby) spawned at frontBack 1.20")) << log.text;
  EXPECT_EQ(log.count("!!!!!!   ENEMY LOST  (lorry_lvl1, prog: "), 1u) << log.text;
  EXPECT_EQ(log.count("ENEMY LOST"), 1u) << log.text;
  const std::vector<EnemySeen> lorry = log.seen("lorry_lvl1");
  ASSERT_FALSE(lorry.empty());
  // Last seen behind the players, on its side of the road.
  EXPECT_LT(lorry.back().frontBack, 0.0f);
  EXPECT_NEAR(lorry.back().leftRight, 0.2f, 0.1f);
}

// The hornet flies along the track ahead of the players, low enough to be
// in player 1's line of fire, and player 1's fire brings it down.
void theHornetFliesInTheLineOfFireAndIsShotDown(const DriveLog& log) {
  const std::vector<EnemySeen> hornet = log.seen("hornet_lvl1");
  ASSERT_FALSE(hornet.empty()) << log.text;
  for (const EnemySeen& e : hornet) {
    EXPECT_NEAR(e.height, 1.75f, 0.3f) << "at " << e.time << " s";
    EXPECT_GT(e.frontBack, 0.0f) << "at " << e.time << " s";
    EXPECT_LT(e.frontBack, 1.0f) << "at " << e.time << " s";
  }
  EXPECT_EQ(log.count("drive: enemy died: hornet_lvl1 "), 1u) << log.text;
  EXPECT_FALSE(log.has("ENEMY LOST  (hornet_lvl1")) << log.text;
}

// The rammer at the end of the road rams player 1 and costs it health, and
// player 1 still reaches the finish.
void theRammerCostsHealthButTheDriverGetsThrough(const DriveLog& log) {
  ASSERT_FALSE(log.player.empty());
  EXPECT_FALSE(log.player.back().dead);
  EXPECT_LT(log.player.back().health, 1.0f) << log.text;
  EXPECT_TRUE(log.has("drive: level complete after 7 checkpoints")) << log.text;
  const std::vector<EnemySeen> rammer = log.seen("kettlerider_lvl1");
  ASSERT_FALSE(rammer.empty());
}

// The creatures riding the two racing tubs sit still on their tubs, frame
// after frame, while the tubs drop onto the road, drive, bump and are shot
// (within a millimetre and a tenth of a degree of their first frame's
// seat), and their animations move on every frame: the airborne loop while
// the tub drops, then the idle, and the death loop on the wreck (both tubs
// are killed).
void theTubsRidersStaySeatedAndAnimate(const DriveLog& log) {
  for (const char* tub : {"racingtub_lvl1", "racingtub_lvl2"}) {
    SCOPED_TRACE(tub);
    const std::string head = std::string("drive: rider of ") + tub + ": ";
    EXPECT_EQ(log.count(head), 1u) << log.text;
    const std::size_t at = log.text.find(head);
    ASSERT_NE(at, std::string::npos);
    int frames = 0, moved = 0;
    float seat = -1, tilt = -1;
    char played[256] = {};
    ASSERT_EQ(std::sscanf(log.text.c_str() + at + head.size(),
                          "%d frames, seat moved %f m, tilted %f degrees, animation moved in %d frames, played "
                          "%255[^\n]",
                          &frames, &seat, &tilt, &moved, played),
              5);
    EXPECT_GT(frames, 120); // seen for more than two seconds
    EXPECT_LT(seat, 0.001f);
    EXPECT_LT(tilt, 0.1f);
    // Only the frame a finished look hands back to the idle may stand still.
    EXPECT_GE(moved, (frames - 1) * 95 / 100) << played;
    const std::string sequences = played;
    EXPECT_EQ(sequences.rfind("airborne,idle", 0), 0u) << sequences;
    EXPECT_TRUE(sequences.ends_with(",die")) << sequences;
  }
}

} // namespace

// One run of the enemy road with the AI driver on player 1 on the normal
// difficulty, through each of its enemies in turn.
TEST(EnemyRoadProgram, TheAiDriverMeetsEachEnemyOfTheRoad) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's test levels are not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  // About three seconds beyond the finish (30 s).
  args.insert(args.end(), {"--frames", "2000", "--drive", "levels/test_enemies", "--ai-driver"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const DriveLog log(run.log());
  ASSERT_FALSE(log.has("Script error")) << log.text;
  {
    SCOPED_TRACE("the chaser");
    anEnemyFromBehindCatchesUpAndKeepsToItsOrders(log);
  }
  {
    SCOPED_TRACE("kills");
    playerOnesFireKillsTheEnemiesInFrontOfIt(log);
  }
  {
    SCOPED_TRACE("the drive-by");
    theDriveByIsLeftBehindAndRemovedWithItsMessage(log);
  }
  {
    SCOPED_TRACE("the hornet");
    theHornetFliesInTheLineOfFireAndIsShotDown(log);
  }
  {
    SCOPED_TRACE("the rammer");
    theRammerCostsHealthButTheDriverGetsThrough(log);
  }
  {
    SCOPED_TRACE("the tubs' riders");
    theTubsRidersStaySeatedAndAnimate(log);
  }
}

// On the hard difficulty a buggy that drives a few metres and stops in front
// of the two turrets loses to their shots within seconds.
TEST(EnemyAmbushProgram, ABuggyStoppedInFrontOfTheTurretsIsShotToPieces) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's test levels are not built in this build";
  ProgramRun run;
  // One second on the throttle past the turrets' spawn point, then brakes.
  writeFile(run.folder / "stop.txt", "10 key Up down\n70 key Up up\n70 key Down down\n110 key Down up\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "600", "--drive", "levels/test_ambush", "--difficulty", "hard",
                           "--input", (run.folder / "stop.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const DriveLog log(run.log());
  EXPECT_TRUE(log.has("level test_ambush: music Riverbed, difficulty 2")) << log.text;
  EXPECT_TRUE(log.has("enemies: turret_lvl1 (default) spawned")) << log.text;
  EXPECT_TRUE(log.has("enemies: turret_lvl2 (default) spawned")) << log.text;
  ASSERT_FALSE(log.player.empty()) << log.text;
  // Standing: it got no further than a few metres past the start.
  EXPECT_LT(log.player.back().progress, 0.2f);
  // Dead by the end of the run.
  const std::size_t end = log.text.find("drive: player 1 gold 0, score 0, coins 0, health 0.000");
  ASSERT_NE(end, std::string::npos) << log.text;
  EXPECT_EQ(log.text.substr(log.text.find('\n', end) - 4, 4), "dead") << log.text;
  // Nobody touched the turrets, and each stands on the road: its body, as
  // tall as the gun, rests on it with its middle 0.9 m above it.
  for (const EnemySeen& e : log.enemies) {
    EXPECT_EQ(e.damage, 0.0f) << e.key;
    EXPECT_NEAR(e.height, 0.9f, 0.05f) << e.key << " at " << e.time << " s";
  }
}

// A player who drives after a racing tub and never fires: the tub keeps
// ahead of the player, and its gun head turns round and shoots back.
TEST(GunnerProgram, ARacingTubAheadOfAPlayerShootsBackAtIt) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's test levels are not built in this build";
  ProgramRun run;
  writeFile(run.folder / "throttle.txt", "10 key Up down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "2400", "--drive", "levels/test_gunner", "--input",
                           (run.folder / "throttle.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const DriveLog log(run.log());
  ASSERT_FALSE(log.has("Script error")) << log.text;
  EXPECT_EQ(log.count("spawned at frontBack"), 1u) << log.text;
  const std::vector<EnemySeen> tub = log.seen("racingtub_lvl1");
  ASSERT_GE(tub.size(), 5u) << log.text;
  for (const EnemySeen& e : tub)
    EXPECT_GT(e.frontBack, 0.0f) << "at " << e.time << " s";
  EXPECT_FALSE(log.has("drive: enemy died")) << log.text;
  // Hurt by the tub's shots, the only thing on the road that hurts; the
  // checkpoints heal the player again.
  EXPECT_GE(log.count("drive: player 1 hurt at "), 2u) << log.text;
  ASSERT_FALSE(log.player.empty()) << log.text;
  EXPECT_FALSE(log.player.back().dead) << log.text;
}

namespace {
// The flyer road: a straight over crests and dips with one hornet that
// flies ahead of the players from the start. Player 1 drives it straight on
// at full throttle, with the fire button held or not, on Easy (so that a
// player who does not fight back lives long enough to watch the hornet).
std::string runTheFlyerRoad(ProgramRun& run, bool holdFire, int frames) {
  std::string input = "10 key Up down\n";
  if (holdFire)
    input += "10 key Space down\n";
  writeFile(run.folder / "throttle.txt", input);
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", std::to_string(frames), "--drive", "levels/test_flyers", "--difficulty",
                           "easy", "--input", (run.folder / "throttle.txt").string()});
  EXPECT_EQ(run.run(args), ExitNormal) << run.errors();
  return run.log();
}
} // namespace

// A player who does not shoot: the hornet keeps at the height of the
// buggies' guns above the road over the crests and dips for more than 30 s,
// stays with the players and shoots player 1, the only target it has.
TEST(FlyerProgram, AHornetHoldsItsHeightOverTheRoadAndShootsAPlayerThatDoesNotFire) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's test levels are not built in this build";
  ProgramRun run;
  const DriveLog log(runTheFlyerRoad(run, false, 2220));
  ASSERT_FALSE(log.has("Script error")) << log.text;
  EXPECT_EQ(log.count("spawned at frontBack"), 1u) << log.text;
  ASSERT_TRUE(log.has("enemies: hornet_lvl1 (default) spawned")) << log.text;
  const std::vector<EnemySeen> hornet = log.seen("hornet_lvl1");
  ASSERT_FALSE(hornet.empty()) << log.text;
  EXPECT_GE(hornet.back().time - hornet.front().time, 30.0f) << log.text;
  for (const EnemySeen& e : hornet) {
    EXPECT_NEAR(e.height, 1.75f, 0.3f) << "at " << e.time << " s";
    EXPECT_GT(e.frontBack, -0.5f) << "at " << e.time << " s";
    EXPECT_LT(e.frontBack, 1.0f) << "at " << e.time << " s";
    EXPECT_EQ(e.damage, 0.0f) << "at " << e.time << " s";
  }
  ASSERT_FALSE(log.player.empty()) << log.text;
  EXPECT_LT(log.player.back().health, 0.95f) << log.text;
  EXPECT_FALSE(log.has("ENEMY LOST")) << log.text;
}

// A player holding fire shoots the hornet down: its death is announced
// once, its wreck leaves the game 8 s later, and at the end no enemy is
// left, alive or as a wreck.
TEST(FlyerProgram, APlayerHoldingFireShootsTheHornetDownAndItsWreckGoesEightSecondsLater) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's test levels are not built in this build";
  ProgramRun run;
  const DriveLog log(runTheFlyerRoad(run, true, 1700));
  ASSERT_FALSE(log.has("Script error")) << log.text;
  EXPECT_EQ(log.count("drive: enemy died: hornet_lvl1 "), 1u) << log.text;
  const float died = log.diedAt("hornet_lvl1");
  const float gone = log.goneAt("hornet_lvl1");
  ASSERT_GT(died, 0.0f) << log.text;
  ASSERT_GT(gone, 0.0f) << "the wreck is still there at the end\n" << log.text;
  EXPECT_NEAR(gone - died, 8.0f, 0.1f) << log.text;
  const DriveLog::EndCount end = log.endCount();
  EXPECT_EQ(end.alive, 0) << log.text;
  EXPECT_EQ(end.died, 1) << log.text;
  EXPECT_EQ(end.lost, 0) << log.text;
  EXPECT_EQ(end.left, 0) << log.text;
}
