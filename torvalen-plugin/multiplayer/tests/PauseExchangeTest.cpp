// The answer of a network game's machine to the other machine's pause,
// unpause, restart and back-to-shop: the decision as a table, then the same
// through the packet listeners with the global states, including the
// crossing pauses and the echoed unpauses that must not lose or double a
// press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "framework/VantelEvents.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/PauseExchange.h"
#include "multiplayer/ServerCommand.h"

namespace {
using S = VantelStates;
using PauseExchange::Message;
using PauseExchange::Role;

struct DecisionCase {
  const char* name;
  Role role;
  Message message;
  PauseExchange::State before;
  PauseExchange::Outcome expected;
};

// State: {menuVisible, otherPaused, ownPauseYielded, canPause}.
// Outcome: {after, unpauseGame, clearQuitMessage}.
TEST(PauseExchange, DecisionTable) {
  const DecisionCase cases[] = {
      // The other machine pauses a running level.
      {"host: joiner pauses",
       Role::Host,
       Message::Pause,
       {false, false, false, true},
       {{true, true, false, true}}},
      {"joiner: host pauses",
       Role::Joiner,
       Message::Pause,
       {false, false, false, true},
       {{true, true, false, true}}},
      // Both paused at once: the host keeps its own pause ...
      {"host: crossing pause",
       Role::Host,
       Message::Pause,
       {true, false, false, true},
       {{true, false, false, true}}},
      // ... and the joiner yields, remembering its own.
      {"joiner: crossing pause",
       Role::Joiner,
       Message::Pause,
       {true, false, false, true},
       {{true, true, true, true}}},
      // The host announces its pause again (back from options): the
      // joiner's remembered pause stays.
      {"joiner: repeated pause keeps the yield",
       Role::Joiner,
       Message::Pause,
       {true, true, true, true},
       {{true, true, true, true}}},
      {"joiner: repeated pause",
       Role::Joiner,
       Message::Pause,
       {true, true, false, true},
       {{true, true, false, true}}},
      // A stale memory is not taken over by a later pause.
      {"joiner: stale yield forgotten",
       Role::Joiner,
       Message::Pause,
       {false, false, true, true},
       {{true, true, false, true}}},
      // Nowhere to show a pause: loading, restarting, dead, level complete.
      {"host: pause while no pause possible",
       Role::Host,
       Message::Pause,
       {false, false, false, false},
       {{false, false, false, false}}},
      {"joiner: pause while no pause possible",
       Role::Joiner,
       Message::Pause,
       {true, false, false, false},
       {{true, false, false, false}}},
      // The other machine resumes.
      {"host: joiner resumes",
       Role::Host,
       Message::UnPause,
       {true, true, false, true},
       {{false, false, false, true}, true, false}},
      {"joiner: host resumes",
       Role::Joiner,
       Message::UnPause,
       {true, true, false, true},
       {{false, false, false, true}, true, true}},
      // After a crossing pause the joiner returns to its own pause.
      {"joiner: host resumes over a yielded pause",
       Role::Joiner,
       Message::UnPause,
       {true, true, true, true},
       {{true, false, false, true}, false, true}},
      // Echoes of this machine's own resume, or stale: nothing changes,
      // this machine's own pause menu stays.
      {"host: echo over own pause",
       Role::Host,
       Message::UnPause,
       {true, false, false, true},
       {{true, false, false, true}}},
      {"joiner: echo over own pause",
       Role::Joiner,
       Message::UnPause,
       {true, false, false, true},
       {{true, false, false, true}}},
      {"host: echo while playing",
       Role::Host,
       Message::UnPause,
       {false, false, false, true},
       {{false, false, false, true}}},
      {"joiner: stale unpause while loading",
       Role::Joiner,
       Message::UnPause,
       {false, false, false, false},
       {{false, false, false, false}}},
      // Restart and back to the shop end every pause.
      {"joiner: restart over the host's pause",
       Role::Joiner,
       Message::RestartLevel,
       {true, true, true, true},
       {{false, false, false, true}}},
      {"joiner: restart over its own pause",
       Role::Joiner,
       Message::RestartLevel,
       {true, false, false, true},
       {{false, false, false, true}}},
      {"joiner: back to shop over the host's pause",
       Role::Joiner,
       Message::BackToShop,
       {true, true, false, false},
       {{false, false, false, false}}},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PauseExchange::Outcome out = PauseExchange::decide(c.role, c.message, c.before);
    EXPECT_EQ(out.after.menuVisible, c.expected.after.menuVisible);
    EXPECT_EQ(out.after.otherPaused, c.expected.after.otherPaused);
    EXPECT_EQ(out.after.ownPauseYielded, c.expected.after.ownPauseYielded);
    EXPECT_EQ(out.unpauseGame, c.expected.unpauseGame);
    EXPECT_EQ(out.clearQuitMessage, c.expected.clearQuitMessage);
  }
}

TEST(PauseExchange, APauseIsTakenOnlyInARunningLevel) {
  const struct {
    VantelGlobalStates states;
    bool canPause;
  } cases[] = {
      {{S::InGame}, true},
      {{S::InGame, S::Multiplayer, S::NetworkMultiplayer, S::MenuVisible}, true},
      {{S::InGame, S::DeathCamPlaying}, true},
      {{S::InGame, S::Loading}, false},
      {{S::InGame, S::Loading, S::RestartCurrentLevel}, false},
      {{S::InGame, S::PressStart}, false},
      {{S::InGame, S::PlayerDead}, false},
      {{S::InGame, S::LevelComplete}, false},
      {{S::InGame, S::ConnectionLost}, false},
      {{S::ShopKeeperLevel, S::ChillOutArea}, false},
      {{S::Cutscene}, false},
      {{}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PauseExchange::canPause(c.states), c.canPause);
}

// Counts the game's unpauses.
struct UnpauseCounter : IVisCallbackHandler_cl {
  UnpauseCounter() { Vantel::VantelOnUnPause.RegisterCallback(this); }
  ~UnpauseCounter() override { Vantel::VantelOnUnPause.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
  int count = 0;
};

class PauseExchangeListeners : public SessionFixture {
protected:
  // A control message as the other machine sends it: id, then the command
  // as a big-endian 32-bit number.
  static std::vector<unsigned char> message(unsigned char id, int command) {
    return {id, 0, 0, 0, static_cast<unsigned char>(command)};
  }
};

struct Sequence {
  const char* name;
  VantelGlobalStates before;
  std::vector<std::vector<unsigned char>> received;
  VantelGlobalStates expectSet;
  VantelGlobalStates expectClear;
  int unpauses;
};

TEST_F(PauseExchangeListeners, EachPressActsOnceOnBothMachines) {
  const auto hostSends = [](int c) { return message(201, c); };
  const auto joinerSends = [](int c) { return message(202, c); };
  using SC = ServerCommand;
  using CC = ClientCommand;
  const VantelGlobalStates level{S::InGame, S::Multiplayer, S::NetworkMultiplayer};
  auto with = [&](std::initializer_list<S::Enum> extra) {
    VantelGlobalStates s = level;
    for (S::Enum e : extra)
      s.set(e);
    return s;
  };
  const Sequence cases[] = {
      // Crossing pauses: the host keeps its own pause (no deadlock of two
      // "paused by" menus) ...
      {"host: crossing pause",
       with({S::MenuVisible}),
       {joinerSends(CC::Pause)},
       {S::MenuVisible},
       {S::NetworkSessionOtherPaused},
       0},
      // ... the joiner shows the host's pause, and its own returns when the
      // host resumes.
      {"joiner: crossing pause, then the host resumes",
       with({S::MenuVisible}),
       {hostSends(SC::Pause), hostSends(SC::UnPause)},
       {S::MenuVisible},
       {S::NetworkSessionOtherPaused},
       0},
      {"joiner: the host pauses and resumes",
       level,
       {hostSends(SC::Pause), hostSends(SC::UnPause)},
       {},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       1},
      // The echo of this machine's resume does not close a pause pressed
      // again meanwhile.
      {"host: echoed unpause over a new pause",
       with({S::MenuVisible}),
       {joinerSends(CC::UnPause)},
       {S::MenuVisible},
       {S::NetworkSessionOtherPaused},
       0},
      {"joiner: echoed unpause over a new pause",
       with({S::MenuVisible}),
       {hostSends(SC::UnPause)},
       {S::MenuVisible},
       {S::NetworkSessionOtherPaused},
       0},
      // A pause arriving on the death menu or during a restart leaves them.
      {"host: joiner's pause on the death menu",
       with({S::PlayerDead}),
       {joinerSends(CC::Pause)},
       {S::PlayerDead},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       0},
      {"host: joiner's pause during the restart",
       with({S::RestartCurrentLevel, S::Loading}),
       {joinerSends(CC::Pause), joinerSends(CC::UnPause)},
       {S::RestartCurrentLevel, S::Loading},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       0},
      // The host restarts from its pause menu: the joiner leaves the
      // host's pause and loads; the unpause that follows is stale.
      {"joiner: restart over the host's pause",
       with({S::MenuVisible, S::NetworkSessionOtherPaused}),
       {hostSends(SC::RestartLevel), hostSends(SC::UnPause)},
       {S::RestartCurrentLevel, S::Loading},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       0},
      // ... also when the joiner had paused at the same moment.
      {"joiner: restart over a yielded pause",
       with({S::MenuVisible}),
       {hostSends(SC::Pause), hostSends(SC::RestartLevel), hostSends(SC::UnPause)},
       {S::RestartCurrentLevel, S::Loading},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       0},
      {"joiner: back to the shop over the host's pause",
       with({S::MenuVisible, S::NetworkSessionOtherPaused}),
       {hostSends(SC::BackToShop), hostSends(SC::UnPause)},
       {S::ShopKeeperLevel, S::Loading},
       {S::InGame, S::MenuVisible, S::NetworkSessionOtherPaused},
       0},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    players.setGameMode(GameMode::Storymode);
    setStates(c.before);
    UnpauseCounter unpauses;
    for (const auto& m : c.received)
      EXPECT_TRUE(deliver(m));
    for (int s = 0; s < S::StateCount; ++s) {
      const auto state = static_cast<S::Enum>(s);
      if (c.expectSet.isSet(state))
        EXPECT_TRUE(isSet(state)) << "state " << s << " not set";
      if (c.expectClear.isSet(state))
        EXPECT_FALSE(isSet(state)) << "state " << s << " not cleared";
    }
    EXPECT_EQ(unpauses.count, c.unpauses);
  }
}

} // namespace
