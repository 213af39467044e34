// The end of a level in a network game, each machine a process with the
// level's screens: both load a story level, the players die and both
// machines show the death menu (on the joiner only "back to main menu" can
// be chosen); the host restarts the level from it and both load it again and
// play. Then the finish is reached on both machines, both show the results,
// the host continues and both move on to the next act's shop hub with the
// results in their profiles (a global-state change on the joiner while its
// results run does not start them again). Players put back after a fall
// whose torvalen runs out die on both machines, which end the level alike.
//
// The host is the test; the joiner is this test program started again with
// the filter LevelEndNetwork.Joiner and its port in the environment (run on
// its own it skips).
#include <cstdint>
#include <cstdio>
#include <string>

#include "TwoMachineRun.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "multiplayer/VantelNetworkView.h"
#include "screens/LevelCompleteFlow.h"
#include "screens/TorvalenPlayerProfileManager.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_LEVEL_END_JOINER_PORT";
// A story level that is neither the first nor a boss level; the one after
// it begins the next act.
constexpr int kLevel = 2;

// The game manager's part in a finished level: after the profile and player
// managers have recorded the results, the game moves on.
struct GameManagerStep : IVisCallbackHandler_cl {
  GameManagerStep() { Vantel::VantelLevelCompleteCallback.RegisterCallback(this); }
  ~GameManagerStep() override { Vantel::VantelLevelCompleteCallback.DeregisterCallback(this); }
  int GetCallbackSortingKey(VisCallback_cl*) override { return 10; }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* complete = static_cast<VantelLevelCompleteCallbackDataObject*>(data);
    ++events;
    totalScore = complete->totalScore;
    moveOnAfterLevelComplete(*complete);
  }
  int events = 0;
  int totalScore = -1;
};

// What one machine shows.
struct Shown {
  int dead = -1;        // the death menu's local state
  int deadEntries = 0;  // its enabled entries, one bit each
  int complete = -1;    // the level-complete screen's local state
  int events = 0;       // level-complete events fired
  int totalScore = -1;  // the last event's total score
  int playing = 0;      // the level runs
  int loads = 0;        // levels loaded
  int hub = 0;          // in the loaded shop hub, out of the level
  int recorded = 0;     // the level's best result in the global profile
  int nextLevel = 0;    // the player manager's current level
  int hostFinished = 0; // the host's word that the level is complete arrived
  int waiting = 0;      // the results wait for the host's continue
  int tallied = 0;      // the results have been counted up
  int buggies = 0;      // the network ids of the two players' buggies (a digest)
  int timed = 0;        // player 1's level time has begun to run
  bool operator==(const Shown&) const = default;
};

std::string encode(const Shown& s) {
  char line[192];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", s.dead, s.deadEntries,
                s.complete, s.events, s.totalScore, s.playing, s.loads, s.hub, s.recorded, s.nextLevel,
                s.hostFinished, s.waiting, s.tallied, s.buggies, s.timed);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &s.dead, &s.deadEntries,
                     &s.complete, &s.events, &s.totalScore, &s.playing, &s.loads, &s.hub, &s.recorded,
                     &s.nextLevel, &s.hostFinished, &s.waiting, &s.tallied, &s.buggies, &s.timed) == 15;
}

// The network ids of both players' buggies on this machine, as one number.
int buggyDigest() {
  std::uint64_t digest = 0;
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    VantelBaseEntity* buggy = VantelPlayerManager::GlobalManager().getPlayerEntity(p);
    auto* view = buggy ? buggy->Components().GetComponentOfType<VantelNetworkView>() : nullptr;
    digest = digest * 1000003u + (view ? view->getNetworkId() : 0u);
  }
  return static_cast<int>(digest & 0x7fffffffu);
}

std::string describe(const Shown& s) {
  std::string text = encode(s);
  text.pop_back();
  return "[dead " + text + "]";
}

std::string sessionName(unsigned short base) {
  return "LevelEnd" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(16000);
}

class LevelEndNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    TwoMachineRun::SetUp();
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(kLevel);
    HubProfiles::install(nullptr);
    gProfileManager = new TorvalenPlayerProfileManager();
    gProfileManager->currentProfile.levelId = kLevel;
    gProfileManager->globalProfile.levelId = kLevel;
  }
  void TearDown() override {
    TwoMachineRun::TearDown();
    delete gProfileManager;
    gProfileManager = nullptr;
  }

  Shown shown() const {
    Shown s;
    s.dead = dead->getLocalState();
    for (int e = 0; e < DeadMenu::EntryCount; ++e)
      s.deadEntries |= dead->isEntryEnabled(DeadMenu::Entry(e)) ? 1 << e : 0;
    s.complete = complete->getLocalState();
    s.events = manager.events;
    s.totalScore = manager.totalScore;
    s.playing = levelPlays() ? 1 : 0;
    s.loads = loads.count;
    s.hub =
        sm().isStateSet(S::ShopKeeperLevel) && !sm().isStateSet(S::InGame) && !sm().isStateSet(S::Loading);
    s.recorded = gProfileManager->globalProfile.findScore(kLevel) != nullptr;
    s.nextLevel = pm().getCurrentLevelID();
    s.hostFinished = sm().isStateSet(S::NetworkLevelComplete);
    s.waiting = complete->waiting.alphaBlender.target > 0.5f;
    s.tallied = complete->isRunning() && complete->getRemaining() < 0.0f;
    s.buggies = buggyDigest();
    s.timed = pm().getPlayerLevelState(PlayerNumber::Player1).levelTime > 0.0f;
    return s;
  }
  // The death flow's end on this machine: both players are out, the death
  // camera has run and the game-over screen comes up.
  void die() {
    pm().setPlayerDead(PlayerNumber::Player1, true);
    pm().setPlayerDead(PlayerNumber::Player2, true);
    sm().setState(S::DeathCamPlaying);
    tick();
    sm().setState(S::PlayerDead);
    tick();
  }
  // The level's finish as its script raises it, in a time worth the whole
  // time bonus.
  void reachFinish() {
    const float limits[4] = {300.0f, 240.0f, 180.0f, 120.0f};
    std::copy(limits, limits + 4, VantelLevelInfoManager::GlobalManager().timeStarLimits);
    sm().setState(S::LevelComplete);
    tick();
  }
  // The continue button's key (accept) pressed for one frame.
  void pressContinue() {
    VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).acceptPressed = 1.0f;
    VantelInputManager::GlobalManager().getInputState(PlayerNumber::Player1).acceptPressed = 1.0f;
    tick();
  }

  GameManagerStep manager;
};

class LevelEndNetworkHost : public JoinerHost<LevelEndNetwork, Shown> {
protected:
  bool bothPlay() { return shown().playing && other.playing; }
  std::string both() { return "host " + describe(shown()) + ", joiner " + describe(other); }
  // Hosts the session, takes both machines into the level and lets both
  // players die there: both show the game-over menu. The scene loads so far
  // go to `hostLoads` and `joinerLoads`.
  void bothDeadInTheLevel(int& hostLoads, int& joinerLoads) {
    const unsigned short base = processBasePort();
    hostSession(base, sessionName(base), *joiner, "LevelEndNetwork.Joiner", kJoinerVariable);
    if (HasFatalFailure())
      return;
    net().getServerListener().sendLevelNumber();
    net().startGame();
    ASSERT_TRUE(runUntil([&] { return bothPlay(); })) << both();
    hostLoads = shown().loads;
    joinerLoads = other.loads;
    die();
    tellJoiner('d');
    ASSERT_TRUE(runUntil([&] { return shown().dead == DeadMenu::Shown && other.dead == DeadMenu::Shown; }))
        << both();
  }
};

} // namespace

// Both players are put back on the road (as after a fall), then their
// torvalen runs out on the host: both buggies die for real, and both
// machines end the level with the game-over menu. The joiner's buggies of
// that respawn die with the host's (its level went on for ever before).
TEST_F(LevelEndNetworkHost, AfterARespawnBothMachinesEndTheLevelWhenTheTorvalenRunsOut) {
  const unsigned short base = processBasePort();
  hostSession(base, sessionName(base), *joiner, "LevelEndNetwork.Joiner", kJoinerVariable);
  if (HasFatalFailure())
    return;
  net().getServerListener().sendLevelNumber();
  net().startGame();
  ASSERT_TRUE(runUntil([&] { return bothPlay(); })) << both();
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    VantelBaseEntity* buggy = pm().getPlayerEntity(p);
    ASSERT_NE(buggy, nullptr);
    pm().resetPlayer(buggy->GetPosition() + hkvVec3(0.0f, 0.0f, 1.0f), hkvVec3(), p);
  }
  ASSERT_TRUE(runUntil([&] { return other.buggies == buggyDigest(); }))
      << "the joiner has not the new buggies: " << both();
  pm().addToTorvalen(PlayerNumber::Both, -1.0e6f);
  EXPECT_TRUE(
      runUntil([&] { return shown().dead == DeadMenu::Shown && other.dead == DeadMenu::Shown; }, 60 * 60))
      << both();
  endJoiner(*joiner);
}

// The joiner: joins, follows the host, runs the death flow ('d'), reaches
// the finish ('w'), presses continue ('c') or starts its death camera ('x')
// when told, reports what it shows after every change and ends when told
// ('q') or when the host is gone.
TEST_F(LevelEndNetwork, Joiner) {
  const unsigned short base = joinerBasePort(kJoinerVariable);
  if (!base)
    GTEST_SKIP() << "run by LevelEndNetworkHost.DeathMenuAndResultsActOnBothMachines";
  joinSession(base, sessionName(base));
  if (HasFatalFailure())
    return;

  serveHost([&] { return shown(); }, encode,
            [&](const std::string& told) {
              if (told.find('d') != std::string::npos)
                die();
              if (told.find('w') != std::string::npos)
                reachFinish();
              if (told.find('c') != std::string::npos)
                pressContinue();
              if (told.find('x') != std::string::npos)
                sm().setState(S::DeathCamPlaying);
            });
}

TEST_F(LevelEndNetworkHost, DeathMenuAndResultsActOnBothMachines) {
  // Both players are out: both machines show the game-over menu; the
  // joiner can only leave for the main menu.
  int hostLoads = 0, joinerLoads = 0;
  bothDeadInTheLevel(hostLoads, joinerLoads);
  if (HasFatalFailure())
    return;
  EXPECT_EQ(shown().deadEntries, 0b111) << both();
  EXPECT_EQ(other.deadEntries, 1 << DeadMenu::BackToMainMenu) << both();

  // The host restarts: both load the level again, the menus go and both
  // play.
  dead->menu.setSelectedToIndexedElement(DeadMenu::RestartLevel);
  frames(2);
  press(InputActions::AcceptPressed);
  ASSERT_TRUE(runUntil([&] {
    return shown().loads == hostLoads + 1 && other.loads == joinerLoads + 1 && bothPlay() &&
           shown().dead == DeadMenu::Hidden && other.dead == DeadMenu::Hidden;
  })) << both();

  // The finish: both show the two players' results; the host continues
  // once the tally has run, and both fire the results once and move on to
  // the next act's shop hub.
  // The joiner's buggy crosses the finish a little later than the host's:
  // the host's word comes first. A finish in the level's first frame would
  // be one no buggy can drive and is kept out of the best times, so both
  // levels run a moment first.
  ASSERT_TRUE(runUntil([&] { return shown().timed && other.timed; })) << both();
  reachFinish();
  ASSERT_TRUE(runUntil([&] { return other.hostFinished == 1; })) << both();
  tellJoiner('w');
  ASSERT_TRUE(runUntil([&] {
    return shown().complete == VantelLevelCompleteScreen::TwoPlayers &&
           other.complete == VantelLevelCompleteScreen::TwoPlayers;
  })) << both();
  // A buggy wrecked just after the finish starts the joiner's death camera
  // while its tally runs: the joiner's results go on, the time bonus is
  // added once.
  tellJoiner('x');
  ASSERT_TRUE(runUntil([&] { return shown().tallied && other.tallied; })) << both();
  // The joiner's continue only waits for the host's.
  tellJoiner('c');
  ASSERT_TRUE(runUntil([&] { return other.waiting == 1; })) << both();
  EXPECT_EQ(other.events + shown().events, 0) << both();
  EXPECT_EQ(shown().complete, VantelLevelCompleteScreen::TwoPlayers) << both();
  pressContinue();
  ASSERT_TRUE(runUntil([&] { return shown().hub && other.hub; })) << both();
  EXPECT_EQ(shown().events, 1) << both();
  EXPECT_EQ(other.events, 1) << both();
  EXPECT_EQ(shown().totalScore, 2000) << "the time bonus of both players";
  EXPECT_EQ(other.totalScore, shown().totalScore);
  EXPECT_TRUE(shown().recorded);
  EXPECT_TRUE(other.recorded);
  EXPECT_EQ(shown().nextLevel, kLevel + 1);
  EXPECT_EQ(other.nextLevel, kLevel + 1);
  EXPECT_EQ(shown().complete, VantelLevelCompleteScreen::Idle);
  EXPECT_EQ(other.complete, VantelLevelCompleteScreen::Idle);

  endJoiner(*joiner);
}

TEST_F(LevelEndNetworkHost, BackToShopFromTheDeathMenuTakesBothMachinesToTheHub) {
  int hostLoads = 0, joinerLoads = 0;
  bothDeadInTheLevel(hostLoads, joinerLoads);
  if (HasFatalFailure())
    return;
  dead->menu.setSelectedToIndexedElement(DeadMenu::BackToShop);
  frames(2);
  press(InputActions::AcceptPressed);
  ASSERT_TRUE(runUntil([&] {
    return shown().hub && other.hub && shown().loads == hostLoads + 1 && other.loads == joinerLoads + 1;
  })) << both();
  EXPECT_EQ(shown().dead, DeadMenu::Hidden);
  EXPECT_EQ(other.dead, DeadMenu::Hidden);
  EXPECT_EQ(shown().events + other.events, 0) << "leaving for the shop completes nothing";
  EXPECT_EQ(other.nextLevel, kLevel) << "the joiner stays on the level it lost";
  IVTimer* timer = Vision::GetTimer();
  EXPECT_TRUE(timer && !timer->IsPaused()) << "the game-over pause ends with the menu";

  endJoiner(*joiner);
}
