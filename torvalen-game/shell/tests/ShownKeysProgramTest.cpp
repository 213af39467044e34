// Every key a button shows presses it. The whole program runs headless in
// this process, as a new player at the keyboard plays it: the keyboard is
// the only device pressed (player 1's, or player 2's in the two-player
// menus; a pad is plugged in, never pressed, for the drop-in question) and
// every key goes through the virtual keyboard, the input manager and the
// screens as a real key does. A tour goes from screen to screen; on each
// it reads the key icons the frame draws (the cells of the keyboard's icon
// sheet that name a key), presses the key of a row and waits for what the
// button does. A screen that draws a key no row of it presses fails, so a
// new button is not missed; a row whose key the screen does not draw fails
// too.
//
// Four tours, each a program run of its own in a process of its own: the
// front end (title, help, options, highscores, credits, the save slots and
// their delete question, the difficulty, the quit box), the online
// multiplayer menus (join screen, host form, the lobby and its invite), a
// story continued in its hub (the shopkeeper, the hub, the garage, the world
// map, the loading screen, the pause menu with its quit box, options and
// help, the death menu and its quit box, the results, the drop-in
// question), and free play's map and garage. Every wait counts frames of
// the game (fixed 1/60 s), never seconds; a frame limit only ends a wait
// that went astray.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InProcessGame.h"
#include "ProgramRun.h"
#include "ShellTestSupport.h"
#include "SlotFile.h"
#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/gui/VDialog.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputCodeTable.h"
#include "engine/input/VInputService.h"
#include "engine/render/VisRenderer_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/LobbySession.h"
#include "online/OnlineSettings.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelTorvalenProperty.h"
#include "screens/DeadMenu.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/MainMenu.h"
#include "screens/MultiplayerMenu.h"
#include "screens/Options.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/TorvalenGameModeMenu.h"
#include "screens/TorvalenHighscore.h"
#include "screens/TorvalenSlotselectionMenu.h"
#include "screens/TorvalenWorldMapScreen.h"
#include "screens/VantelLevelCompleteScreen.h"
#include "shell/DemoGameManager.h"
#include "shell/ExitCode.h"
#include "shell/GameShell.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellLog.h"
#include "shell/ShellOptions.h"
#include "vehicles/VantelInputManager.h"

namespace {

namespace fs = std::filesystem;
using S = VantelStates;

// The cells of the keyboard's icon sheet that name a key (as the sheet
// draws them), and the key a player presses for each.
struct KeyCell {
  int column, row;
  const char* key; // VInputCodeTable's name
};
constexpr KeyCell kKeyCells[] = {
    {0, 0, "Enter"},    {1, 0, "Escape"}, {2, 0, "LShift"}, {3, 0, "F"},  {0, 1, "F1"},   {1, 1, "F12"},
    {1, 3, "PageDown"}, {0, 5, "Left"},   {1, 5, "Right"},  {2, 5, "Up"}, {3, 5, "Down"},
};
constexpr int kCell = 64;

// How the tour names a key in its messages: as the icon shows it.
std::string shown(const std::string& key) {
  if (key == "LShift")
    return "[Shift]";
  if (key == "Escape")
    return "[Esc]";
  if (key == "PageDown")
    return "[PgDn]";
  return "[" + key + "]";
}

// A key icon is on the screen when it is drawn at least this opaque: the
// intro's prompt pulses down to 60 %, a disabled button is drawn at 40 %
// (its key does nothing) and a fading one passes through.
constexpr int kShownAlpha = 140;

// The keys whose icons the last frame drew, by key name (each once); with
// `places`, where each was drawn (screen pixels of its top-left corner).
std::set<std::string> drawnKeys(std::map<std::string, std::string>* places = nullptr) {
  std::set<std::string> keys;
  const VDrawList& frame = Vision::Renderer.getLastFrame();
  for (const VDrawCommand* quad : frame.getVisibleQuads(VantelInputManager::KeyboardIconSheet)) {
    if (quad->vertices.empty() || !quad->texture)
      continue;
    float u = 1.0f, v = 1.0f;
    int alpha = 0;
    for (const VOverlayVertex& vertex : quad->vertices) {
      u = std::min(u, vertex.texCoord.x);
      v = std::min(v, vertex.texCoord.y);
      alpha = std::max(alpha, int(vertex.color.a));
    }
    alpha = alpha * int(quad->color.a) / 255;
    if (alpha < kShownAlpha)
      continue;
    const int column = int(std::floor(u * float(quad->texture->GetTextureWidth()) / kCell + 0.01f));
    const int row = int(std::floor(v * float(quad->texture->GetTextureHeight()) / kCell + 0.01f));
    for (const KeyCell& cell : kKeyCells)
      if (cell.column == column && cell.row == row) {
        keys.insert(cell.key);
        if (places) {
          const VRectanglef box = quad->getQuadBounds();
          (*places)[cell.key] +=
              " (" + std::to_string(int(box.m_vMin.x)) + ", " + std::to_string(int(box.m_vMin.y)) + ")";
        }
      }
  }
  return keys;
}

std::string listed(const std::set<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys)
    text += (text.empty() ? "" : " ") + shown(k);
  return text.empty() ? "none" : text;
}

// "1,44": the numbers of the states set.
std::string statesText() {
  std::string text;
  for (int s = 0; s < S::StateCount; ++s)
    if (VantelStateMachine::GlobalManager().isStateSet(static_cast<S::Enum>(s)))
      text += (text.empty() ? "" : ",") + std::to_string(s);
  return text;
}

bool isSet(S::Enum s) {
  return VantelStateMachine::GlobalManager().isStateSet(s);
}

// What a row waits for after its key: a check made when the key goes down
// (it may take what it compares with then) that answers whether the button
// did what it does.
using Check = std::function<bool()>;
using Effect = std::function<Check()>;

// Something that did not hold when the key went down holds.
Effect becomes(std::function<bool()> holds) {
  return [holds] {
    const bool before = holds();
    return Check([holds, before] { return !before && holds(); });
  };
}
// ... and goes on holding for a third of a second (what a key did is not
// undone by the same key a moment later).
Effect stays(std::function<bool()> holds) {
  return [holds] {
    const bool before = holds();
    auto frames = std::make_shared<int>(0);
    return Check([holds, before, frames] {
      *frames = holds() ? *frames + 1 : 0;
      return !before && *frames >= 20;
    });
  };
}
Effect statesHave(std::vector<S::Enum> states) {
  return becomes([states] {
    for (S::Enum s : states)
      if (!isSet(s))
        return false;
    return true;
  });
}
Effect statesLack(S::Enum state) {
  return becomes([state] { return !isSet(state); });
}
// A value of the game that the button changes.
template <class T> Effect changes(std::function<T()> value) {
  return [value] {
    const T before = value();
    return Check([value, before] { return value() != before; });
  };
}

// The player at the keyboard, one step after the other. Every frame (before
// drawing) it polls its current step; a key is held three frames, then the
// next step comes 20 frames later, so that every screen sees each tap as
// one press.
class Tour : public IVisCallbackHandler_cl {
public:
  static constexpr int kHold = 3;
  static constexpr int kGap = 20;
  // Frames a screen may take to show the key of a row (its load included),
  // and a key to do what its button does.
  static constexpr int kReachLimit = 1800;
  static constexpr int kEffectLimit = 120;

  enum class Status { Running, Done, Failed };
  // Polled every frame with the frames since the step began.
  using Poll = std::function<Status(int frames)>;

  explicit Tour(fs::path logFile) : m_logFile(std::move(logFile)) {
    Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  }
  ~Tour() override { Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this); }
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // --- Building the tour ---

  // Runs `fn` once.
  Tour& act(const std::string& what, std::function<void()> fn) {
    return step(what, [fn](int) {
      fn();
      return Status::Done;
    });
  }
  // Waits until `ready` holds.
  Tour& until(const std::string& what, std::function<bool()> ready, int limit = kReachLimit) {
    return step(what, [ready, limit](int frames) {
      if (ready())
        return Status::Done;
      return frames > limit ? Status::Failed : Status::Running;
    });
  }
  // Taps the key while `pending` holds (none when it does not).
  Tour& tapWhile(const char* key, std::function<bool()> pending) {
    return step(std::string("key ") + key + " while needed", [this, key, pending](int frames) {
      if (!pending())
        return Status::Done;
      press(key);
      return frames > 40 * kGap ? Status::Failed : Status::Running;
    });
  }
  Tour& tap(const char* key) {
    return step(std::string("key ") + key, [this, key](int) {
      press(key);
      return Status::Done;
    });
  }
  // Holds a key down until `release`.
  Tour& hold(const char* key, bool down = true) {
    return step(std::string(down ? "hold " : "release ") + key, [key, down](int) {
      if (const VInputCodeTable::Key* k = VInputCodeTable::findKey(key))
        VInputService::virtualInput().setKey(k->code, down);
      return Status::Done;
    });
  }
  Tour& release(const char* key) { return hold(key, false); }
  // Moves the highlight of a list menu to `entry` and chooses it.
  // (`previous` and `next` move the highlight.)
  Tour& choose(const std::string& what, std::function<const VantelMenu&()> menu, std::function<int()> entryOf,
               const char* previous = "Up", const char* next = "Down") {
    return step("choose " + what, [this, menu, entryOf, previous, next](int frames) {
      const int entry = entryOf();
      const int at = menu().getSelectedIndex();
      if (at == entry) {
        press("Enter");
        return Status::Done;
      }
      press(at < entry ? next : previous);
      return frames > 40 * kGap ? Status::Failed : Status::Running;
    });
  }
  // Waits until `ready` holds, then records the keys the screen draws
  // (the screen then needs a row for each).
  Tour& visit(const std::string& screen, std::function<bool()> ready) {
    auto settled = std::make_shared<int>(0);
    auto last = std::make_shared<std::set<std::string>>();
    return step("visit " + screen, [this, screen, ready, settled, last](int frames) {
      if (!ready())
        return frames > kReachLimit ? Status::Failed : Status::Running;
      const std::set<std::string> keys = drawnKeys();
      *settled = keys == *last ? *settled + 1 : 0;
      *last = keys;
      if (*settled < 10)
        return Status::Running;
      record(screen, keys);
      return Status::Done;
    });
  }
  // A row of the table: once `screen` draws the icon of `key` (and its keys
  // have settled), the key is tapped, and the button must do what `effect`
  // checks within kEffectLimit frames. A row that fails is reported and the
  // tour goes on.
  Tour& row(const std::string& screen, const char* key, const std::string& does, Effect effect) {
    m_rowKeys[screen].insert(key);
    struct State {
      int phase = 0;
      int settled = 0;
      int tappedAt = 0;
      std::set<std::string> last;
      Check check;
    };
    auto st = std::make_shared<State>();
    const std::string name = screen + " " + shown(key) + " " + does;
    m_rows.push_back({name, Result::NotReached});
    const std::size_t index = m_rows.size() - 1;
    return step("row " + name, [this, screen, key, effect, st, index](int frames) {
      if (st->phase == 0) {
        const std::set<std::string> keys = drawnKeys();
        st->settled = keys.count(key) && keys == st->last ? st->settled + 1 : 0;
        st->last = keys;
        if (st->settled < 10)
          return frames > kReachLimit ? Status::Failed : Status::Running;
        record(screen, keys);
        st->check = effect();
        note("states " + statesText() + ", keys drawn " + listed(keys));
        press(key);
        st->phase = 1;
        st->tappedAt = frame;
        return Status::Running;
      }
      if (st->check()) {
        m_rows[index].result = Result::Passed;
        return Status::Done;
      }
      if (frame - st->tappedAt > kEffectLimit) {
        m_rows[index].result = Result::Failed;
        return Status::Done;
      }
      return Status::Running;
    });
  }
  // The last step: a key after which the game ends by itself (the quit
  // box's yes on the main menu).
  Tour& rowThatQuits(const std::string& screen, const char* key, const std::string& does) {
    m_quitRow = true;
    row(screen, key, does, [] { return Check([] { return false; }); });
    return *this;
  }

  // --- What the tour found ---

  enum class Result { NotReached, Passed, Failed };
  struct RowResult {
    std::string name;
    Result result;
  };

  // Called once the game has ended: every row's result, the screens'
  // drawn keys without a row, and where the tour stopped.
  void report(int exitCode) {
    EXPECT_EQ(exitCode, ExitNormal) << trace;
    // The game ended by itself: right while the last row, the quit box's
    // yes, waited for it; anywhere else the tour did not end.
    if (!m_quitCalled) {
      if (m_quitRow && m_step + 1 == m_steps.size() && m_rows.back().result == Result::NotReached)
        m_rows.back().result = Result::Passed;
      else
        ADD_FAILURE() << "the game ended after " << frame << " frames, at \""
                      << (m_step < m_steps.size() ? m_steps[m_step].what : "the end") << "\"\n"
                      << trace;
    }
    if (!m_stopped.empty())
      ADD_FAILURE() << "the tour stopped at \"" << m_stopped << "\" after " << frame
                    << " frames (keys drawn then: " << listed(drawnKeysAtStop) << ")\n"
                    << trace;
    for (const RowResult& r : m_rows) {
      const char* what = r.result == Result::Passed   ? "passed"
                         : r.result == Result::Failed ? "FAILED"
                                                      : "not reached";
      std::printf("  %-70s %s\n", r.name.c_str(), what);
      EXPECT_EQ(r.result, Result::Passed) << r.name << ": " << what;
    }
    for (const std::string& screen : m_visited) {
      for (const std::string& key : m_drawn[screen])
        EXPECT_TRUE(m_rowKeys[screen].count(key))
            << "the screen \"" << screen << "\" draws " << shown(key) << " at" << m_places[screen][key]
            << ", but no row presses it";
      for (const std::string& key : m_rowKeys[screen])
        EXPECT_TRUE(m_drawn[screen].count(key))
            << "the screen \"" << screen << "\" has a row for " << shown(key) << " but does not draw it";
    }
  }

  int frame = 0;
  std::string trace;
  std::set<std::string> drawnKeysAtStop;

  // What the log file holds from `from` on.
  std::string logSince(std::size_t from) const {
    const std::string all = readFile(m_logFile);
    return from < all.size() ? all.substr(from) : std::string();
  }
  std::size_t logSize() const { return readFile(m_logFile).size(); }
  // An effect: the game logs `text` (after the key went down).
  Effect logs(const std::string& text) {
    return [this, text] {
      const std::size_t from = logSize();
      return Check([this, text, from] { return logSince(from).find(text) != std::string::npos; });
    };
  }

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {
    ++frame;
    VInputBackendVirtual& keys = VInputService::virtualInput();
    if (m_held && frame >= m_releaseAt) {
      keys.setKey(m_held, false);
      m_held = 0;
    }
    if (m_finished || frame < m_nextStep || !gGameManager || !VantelStateMachine::sGlobalManager)
      return;
    if (m_step >= m_steps.size()) {
      finish();
      return;
    }
    Step& s = m_steps[m_step];
    const Status status = s.poll(m_stepFrames++);
    if (status == Status::Done) {
      note(s.what);
      ++m_step;
      m_stepFrames = 0;
    } else if (status == Status::Failed) {
      m_stopped = s.what + " (states " + statesText() + ")";
      drawnKeysAtStop = drawnKeys();
      finish();
    }
  }

private:
  struct Step {
    std::string what;
    Poll poll;
  };

  // The keys a screen draws, and where.
  void record(const std::string& screen, const std::set<std::string>& keys) {
    std::map<std::string, std::string> places;
    drawnKeys(&places);
    m_drawn[screen].insert(keys.begin(), keys.end());
    for (const auto& [key, at] : places)
      if (keys.count(key) && !m_places[screen].count(key))
        m_places[screen][key] = at;
    m_visited.insert(screen);
  }

  Tour& step(const std::string& what, Poll poll) {
    m_steps.push_back({what, std::move(poll)});
    return *this;
  }

  void press(const char* name) {
    const VInputCodeTable::Key* key = VInputCodeTable::findKey(name);
    if (!key) {
      ADD_FAILURE() << "no key " << name;
      return;
    }
    VInputService::virtualInput().setKey(key->code, true);
    m_held = key->code;
    m_releaseAt = frame + kHold;
    m_nextStep = frame + kHold + kGap;
    note(std::string("key ") + name);
  }

  void finish() {
    if (m_finished)
      return;
    m_finished = true;
    m_quitCalled = true;
    Vision::GetApplication()->Quit();
  }

  void note(const std::string& what) { trace += std::to_string(frame) + ": " + what + "\n"; }

  fs::path m_logFile;
  std::vector<Step> m_steps;
  std::size_t m_step = 0;
  int m_stepFrames = 0;
  bool m_finished = false;
  bool m_quitCalled = false;
  bool m_quitRow = false;
  std::string m_stopped;
  unsigned m_held = 0;
  int m_releaseAt = 0;
  int m_nextStep = 0;
  std::vector<RowResult> m_rows;
  std::map<std::string, std::set<std::string>> m_drawn, m_rowKeys;
  std::map<std::string, std::map<std::string, std::string>> m_places;
  std::set<std::string> m_visited;
};

DemoGameManager& game() {
  return *gGameManager;
}

} // namespace

namespace {

bool gameBuilt() {
  const fs::path data = ProgramRun::builtData();
  return fs::exists(ProgramRun::builtProgram().parent_path() / "libTorvalenEnginePlugin.so") &&
         fs::exists(data / "bin/torvalen") && fs::exists(data / "levels/riverbed_01.vscene") &&
         fs::exists(data / "levels/test_progress.vscene") &&
         fs::exists(data / "textures/gui/network/CreateServer.xml");
}

class ShownKeysProgram : public ::testing::Test {
protected:
  void SetUp() override {
    if (!gameBuilt())
      GTEST_SKIP() << "the game plug-in, its data or its dialogs are not built in this build";
    setenv("HOME", run.home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (run.home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (run.home / ".local/share").c_str(), 1);
    unsetenv("TORVALEN_ONLINE_DISABLED");
  }
  // Plays the tour in a run of the game with the standard options and
  // `extra`, then reports its rows.
  void play(Tour& tour, std::vector<std::string> extra = {}) {
    auto args = run.standardArgs();
    args.insert(args.end(), extra.begin(), extra.end());
    // Far more frames than any tour takes; a tour that goes astray ends
    // here.
    args.insert(args.end(), {"--frames", "30000"});
    const int exitCode = runGame(args);
    tour.report(exitCode);
    if (HasFailure())
      std::printf("the tour:\n%s", tour.trace.c_str());
  }
  // The main menu, shown and taking keys.
  static bool mainMenuShows() {
    return isSet(S::Mainmenu) && game().getMainMenu().getLocalState() == MainMenu::Title;
  }
  static const VantelMenu& mainMenu() { return game().getMainMenu().menu.menu; }
  static int mainEntry(MainMenu::Entry e) { return int(game().getMainMenu().getEntryIndex(e)); }

  ProgramRun run;
  fs::path saves = run.folder / "hub/storage/1/saves";
};

// The front end from the title: the help pages, the options, the
// highscores, the credits, the save slots with a saved story (its delete
// question), the difficulty and the quit box.
TEST_F(ShownKeysProgram, TheFrontEndsButtonsTakeTheirKeys) {
  // A story begun in slot 0 (by the program itself), for the delete key.
  auto begin = run.standardArgs();
  begin[begin.size() - 1] = (run.folder / "begin.log").string();
  begin.insert(begin.end(), {"--frames", "30", "--set", "start=level"});
  ASSERT_EQ(run.run(begin), ExitNormal) << run.errors();
  ASSERT_TRUE(fs::exists(saves / "slot0_SP.sav"));

  Tour tour(run.logFile);
  auto options = [] { return isSet(S::OptionsMenu); };
  auto musicVolume = [] { return game().getOptions().row(Options::MusicVolume).getValue(); };
  auto slots = [] { return isSet(S::SlotSelection) && !isSet(S::DeleteSlotConfirmation); };
  // The board the highscores show.
  auto highscoreOptions = [] {
    const TorvalenHighscore& h = game().getHighscore();
    return std::to_string(h.singlePlayerBoards) + " " + std::to_string(h.difficulty) + " " +
           std::to_string(h.firstRank) + " " + std::to_string(h.friendsOnly);
  };
  tour.row("title", "Enter", "opens the main menu", statesHave({S::Mainmenu}))
      .visit("main menu", mainMenuShows)
      // Help: Enter turns the pages; Escape leaves.
      .choose("Help", mainMenu, [] { return mainEntry(MainMenu::Help); })
      .row("help", "Enter", "turns the page",
           changes<int>([] { return game().getHelpScreen().getCurrentPage(); }))
      .tap("Escape")
      .until("the main menu", mainMenuShows)
      // Options: the music volume's arrows, back, OK.
      .choose("Options", mainMenu, [] { return mainEntry(MainMenu::Options); })
      .until("the options", options)
      .tap("Down")
      .tap("Down")
      .tap("Down")
      .row("options", "Left", "turns the music down", changes<float>(musicVolume))
      .row("options", "Right", "turns the music up", changes<float>(musicVolume))
      .row("options", "Escape", "leaves without applying", statesLack(S::OptionsMenu))
      .until("the main menu", mainMenuShows)
      .choose("Options", mainMenu, [] { return mainEntry(MainMenu::Options); })
      .row("options", "Enter", "applies and leaves", statesLack(S::OptionsMenu))
      .until("the main menu", mainMenuShows)
      // Highscores.
      .choose("Highscores", mainMenu, [] { return mainEntry(MainMenu::Highscore); })
      .row("highscores", "Right", "turns the highlighted option", changes<std::string>(highscoreOptions))
      .row("highscores", "Left", "turns it back", changes<std::string>(highscoreOptions))
      .row("highscores", "Escape", "goes back to the main menu", statesLack(S::Highscore))
      .until("the main menu", mainMenuShows)
      // Credits: a key leaves them.
      .choose("Credits", mainMenu, [] { return mainEntry(MainMenu::Credits); })
      .visit("credits", [] { return isSet(S::Credits); })
      .tap("Escape")
      .until("the main menu", mainMenuShows)
      // Single player, story: the save slots with the saved story.
      .choose("Single Player", mainMenu, [] { return mainEntry(MainMenu::StartSingleplayer); })
      .visit("game-mode menu", [] { return isSet(S::GameModeMenu); })
      .choose(
          "Story", []() -> const VantelMenu& { return game().getGameModeMenu().menu.menu; },
          [] { return int(TorvalenGameModeMenu::Story); })
      .row("save slots", "LShift", "asks whether to delete the slot", statesHave({S::DeleteSlotConfirmation}))
      .row("delete question", "Escape", "keeps the slot", statesLack(S::DeleteSlotConfirmation))
      .until("the save slots", slots)
      .row("save slots", "LShift", "asks whether to delete the slot", statesHave({S::DeleteSlotConfirmation}))
      .row("delete question", "Enter", "deletes the slot",
           becomes([this] { return !fs::exists(saves / "slot0_SP.sav"); }))
      .until("the save slots", slots)
      .row("save slots", "Escape", "goes back to the game-mode menu", statesLack(S::SlotSelection))
      .until("the game-mode menu", [] { return isSet(S::GameModeMenu); })
      // A new story: the difficulty; back to the main menu.
      .choose(
          "Story", []() -> const VantelMenu& { return game().getGameModeMenu().menu.menu; },
          [] { return int(TorvalenGameModeMenu::Story); })
      .until("the save slots", slots)
      .tap("Enter")
      .visit("difficulty", [] { return isSet(S::DifficultySelectionMenu); })
      .tap("Escape")
      .until("the save slots", slots)
      .tap("Escape")
      .until("the game-mode menu", [] { return isSet(S::GameModeMenu); })
      .tap("Escape")
      .until("the main menu", mainMenuShows)
      // The quit box: no, then yes.
      .choose("Quit", mainMenu, [] { return mainEntry(MainMenu::Quit); })
      .row("quit box", "Escape", "keeps playing", statesLack(S::QuitMessage))
      .until("the main menu", mainMenuShows)
      .choose("Quit", mainMenu, [] { return mainEntry(MainMenu::Quit); })
      .rowThatQuits("quit box", "Enter", "quits the game");
  play(tour);
}

} // namespace

namespace {

fs::path onlineTool() {
  return ProgramRun::builtProgram().parent_path() / "torvalen-online";
}

// The online multiplayer menus as the host of a story session: the join
// screen, the host form and the lobby with its invite (the host has a
// friend to invite).
TEST_F(ShownKeysProgram, TheOnlineMenusButtonsTakeTheirKeys) {
  ASSERT_TRUE(fs::exists(onlineTool()));
  const fs::path hub = run.folder / "hub";
  auto tool = [&](const std::string& arguments) {
    const std::string command =
        "'" + onlineTool().string() + "' --hub '" + hub.string() + "' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  };
  ASSERT_EQ(tool("user 1 --persona Hostess --online"), 0);
  ASSERT_EQ(tool("user 2 --persona Joiner --online"), 0);
  ASSERT_EQ(tool("friends 1 2"), 0);
  // A lobby whose host has not written it yet: every look at the list
  // (and only a look) says it is not listed yet.
  ASSERT_EQ(tool("lobby 2"), 0);
  // Two story sessions of other players in the join list, for its arrows.
  for (int account : {3, 4}) {
    const std::string n = std::to_string(account);
    ASSERT_EQ(tool("user " + n + " --persona Host" + n + " --online"), 0);
    LobbySettings session;
    session.host = CSteamID::Individual(std::uint64_t(account));
    session.sessionName = "Session " + n;
    session.serverName = "Host" + n;
    session.difficulty = 1;
    session.levelId = 1;
    session.gameMode = 1;
    std::string lobby = "lobby " + n;
    for (const auto& [key, value] : lobbyDataOf(session))
      lobby += " '" + key + "=" + value + "'";
    ASSERT_EQ(tool(lobby), 0) << lobby;
  }
  setenv("TORVALEN_ONLINE_USER", "1", 1);
  setenv("TORVALEN_ONLINE_PERSONA", "Hostess", 1);

  Tour tour(run.logFile);
  auto menu = []() -> MultiplayerMenu& { return game().getMultiplayerMenu(); };
  auto joinScreen = [menu] { return menu().getLocalState() == MultiplayerMenu::JoinScreen; };
  auto hostForm = [menu] { return menu().getLocalState() == MultiplayerMenu::HostForm; };
  auto difficulty = [] { return int(VantelPlayerManager::GlobalManager().getDifficulty()); };
  auto session = [menu] { return menu().sessionList.menu.getSelectedIndex(); };
  auto nameFieldFocused = [menu] {
    VDialog* dialog = menu().getNameInputDialog();
    return dialog && dialog->GetFocusItem() && dialog->GetFocusItem() == dialog->FindItem("NAME_INPUT");
  };
  tour.row("title", "Enter", "opens the main menu", statesHave({S::Mainmenu}))
      .until("the main menu", mainMenuShows)
      .choose("Multiplayer", mainMenu, [] { return mainEntry(MainMenu::StartMultiplayer); })
      .until("the game-mode menu", [] { return isSet(S::GameModeMenu); })
      .choose(
          "Story", []() -> const VantelMenu& { return game().getGameModeMenu().menu.menu; },
          [] { return int(TorvalenGameModeMenu::Story); })
      .visit("multiplayer mode choice",
             [menu] { return menu().getLocalState() == MultiplayerMenu::ModeChoice; })
      .choose(
          "Internet", [menu]() -> const VantelMenu& { return menu().modeList.menu; },
          [] { return int(MultiplayerMenu::InternetEntry); })
      .until("the join screen", joinScreen)
      .until("the sessions in the list", [menu] { return menu().getSessionCount() == 2; })
      .row("join screen", "Down", "highlights the next session", changes<int>(session))
      .row("join screen", "Up", "highlights the previous session", changes<int>(session))
      .row("join screen", "PageDown", "looks for sessions again", tour.logs("not listed yet"))
      .row("join screen", "F", "puts the keys into the name field", becomes(nameFieldFocused))
      .row("join screen", "F1", "creates a session", statesHave({S::SlotSelection}))
      .tap("Enter")
      .until("the host form", hostForm)
      // The difficulty's row, whose arrows they are.
      .tap("Down")
      .tap("Down")
      .row("host form", "Right", "raises the difficulty", changes<int>(difficulty))
      .row("host form", "Left", "lowers the difficulty", changes<int>(difficulty))
      .row("host form", "Escape", "goes back to the join screen", statesLack(S::SessionRunningScreen))
      .until("the join screen", joinScreen)
      .tap("F1")
      .tap("Enter")
      .until("the host form", hostForm)
      .tap("Down")
      .tap("Down")
      .tap("Down")
      .tap("Enter")
      .until("the lobby", [menu] { return menu().getLocalState() == MultiplayerMenu::HostWaiting; })
      .row("lobby", "LShift", "invites the host's friend", tour.logs("1 friend(s) invited to lobby"))
      .row("lobby", "Escape", "leaves the lobby", statesLack(S::SessionRunningScreen))
      .until("the join screen", joinScreen)
      .row("join screen", "Escape", "goes back to the mode choice", statesLack(S::JoinGameScreen));
  play(tour);
}

} // namespace

namespace {

// Player 1's torvalen runs out (the level's start no longer keeps it):
// five seconds later the player dies.
void drainPlayer1() {
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  VantelBaseEntity* buggy = players.getPlayerEntity(PlayerNumber::Player1);
  if (!buggy || !buggy->getCompoundInterface())
    return;
  if (VantelPlayer* player = players.getPlayerComponent(PlayerNumber::Player1))
    player->setTorvalenDecreaseSuspended(false);
  if (auto* torvalen =
          VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(buggy->getCompoundInterface()))
    torvalen->current = 0.0f;
}

PlayerGlobalState playerState() {
  return VantelPlayerManager::GlobalManager().getPlayerGlobalState(PlayerNumber::Player1);
}

// The built data with the straight test road in place of each of `levels`.
fs::path dataWithTestRoadsFor(const fs::path& into, const std::vector<std::string>& levels) {
  const fs::path built = fs::canonical(ProgramRun::builtData());
  const fs::path mirror = mirroredData(into, {"levels"});
  for (const std::string& level : levels)
    for (const char* kind : {".vscene", ".vscene_data"}) {
      const fs::path scene = mirror / "levels" / (level + kind);
      if (fs::is_symlink(scene)) {
        fs::remove(scene);
        fs::create_symlink(built / "levels" / (std::string("test_progress") + kind), scene);
      }
    }
  return mirror;
}

// A story continued at its first level (the straight test road stands in
// for it): the loading screen, the pause menu and its quit box, the death
// menu and its quit box, the results, the shopkeeper, the hub, the garage,
// the world map, and the next level's pause menu, whose quit box's yes
// ends the tour on the main menu.
TEST_F(ShownKeysProgram, TheLevelsAndTheHubsButtonsTakeTheirKeys) {
  // A story begun in slot 0 (by the program itself), which Continue picks up.
  auto begin = run.standardArgs();
  begin[begin.size() - 1] = (run.folder / "begin.log").string();
  begin.insert(begin.end(), {"--frames", "30", "--set", "start=level"});
  ASSERT_EQ(run.run(begin), ExitNormal) << run.errors();
  ASSERT_TRUE(fs::exists(saves / "slot0_SP.sav"));
  // At the act's third level: the map offers three.
  moveSlotToLevel(saves / "slot0_SP.sav", 3);
  if (HasFatalFailure())
    return;
  const fs::path data = dataWithTestRoadsFor(run.folder.path(), {"riverbed_03", "riverbed_04"});

  Tour tour(run.logFile);
  auto driving = [] {
    return isSet(S::InGame) && !isSet(S::PressStart) && !isSet(S::Loading) && !isSet(S::MenuVisible) &&
           VantelPlayerManager::GlobalManager().getPlayerEntity(PlayerNumber::Player1);
  };
  auto paused = [] { return game().getInGameMenu().getLocalState() == InGameMenu::Paused; };
  auto dead = [] { return game().getDeadMenu().getLocalState() == DeadMenu::Shown; };
  auto pauseMenu = []() -> const VantelMenu& { return game().getInGameMenu().menu.menu; };
  auto deathMenu = []() -> const VantelMenu& { return game().getDeadMenu().menu.menu; };
  auto hub = []() -> ShopKeeperLevelMenu& { return game().getShopKeeperLevelMenu(); };
  auto chillOut = [] {
    return isSet(S::ShopKeeperLevel) && isSet(S::ChillOutArea) && !isSet(S::Transitioning) &&
           !isSet(S::Loading) && !isSet(S::VeverMessage);
  };
  auto hubEntry = [hub] { return hub().hubMenu.getSelectedIndex(); };
  auto mapLevel = [] { return game().getWorldMap().menu.getSelectedIndex(); };
  auto onMap = [] { return isSet(S::Map) && !isSet(S::Transitioning); };
  auto chooseHub = [hub](VantelMenuEntryBase* (*entry)(ShopKeeperLevelMenu&)) {
    return [hub, entry] {
      ShopKeeperLevelMenu& h = hub();
      for (int i = 0; i < int(h.hubMenu.entries.size()); ++i)
        if (h.hubMenu.entries[std::size_t(i)].GetPtr() == entry(h))
          return i;
      return -1;
    };
  };
  auto hubMenu = [hub]() -> const VantelMenu& { return hub().hubMenu; };
  auto resultsSpeed = [] { return game().getLevelCompleteScreen().getSpeed(); };
  auto musicVolume = [] { return game().getOptions().row(Options::MusicVolume).getValue(); };

  auto toShop = chooseHub([](ShopKeeperLevelMenu& h) -> VantelMenuEntryBase* { return h.toShop.GetPtr(); });
  auto toMap = chooseHub([](ShopKeeperLevelMenu& h) -> VantelMenuEntryBase* { return h.toMap.GetPtr(); });
  // From the main menu: Continue, the hub, the map's start, the level.
  auto backToTheLevel = [&] {
    tour.until("the main menu", mainMenuShows)
        .choose("Continue", mainMenu, [] { return mainEntry(MainMenu::Continue); })
        .until("the hub", [chillOut] { return chillOut() || isSet(S::VeverMessage); })
        .tapWhile("Enter", [] { return isSet(S::VeverMessage); })
        .until("the chill-out area", chillOut)
        .choose("the map", hubMenu, toMap, "Left", "Right")
        .until("the map", onMap)
        .tap("Enter")
        .until("the loading screen", [] { return isSet(S::PressStart) && !isSet(S::Loading); })
        .tap("Enter")
        .until("the level", driving);
  };
  tour.row("title", "Enter", "opens the main menu", statesHave({S::Mainmenu}))
      .until("the main menu", mainMenuShows)
      .choose("Continue", mainMenu, [] { return mainEntry(MainMenu::Continue); })
      // The hub: the shopkeeper's words, the hub's row.
      .row("shopkeeper", "Enter", "closes the shopkeeper's words", statesLack(S::VeverMessage))
      .until("the chill-out area", chillOut)
      .row("hub", "Right", "highlights the next place", changes<int>(hubEntry))
      .row("hub", "Left", "highlights the previous place", changes<int>(hubEntry))
      // The garage.
      .choose("the garage", hubMenu, toShop, "Left", "Right")
      .row("shopkeeper", "Enter", "closes the shopkeeper's shop help", statesLack(S::VeverMessage))
      .row("garage", "F", "sells the highlighted item", changes<PlayerGlobalState>(playerState))
      .row("garage", "Enter", "buys the highlighted item", changes<PlayerGlobalState>(playerState))
      .row("garage", "F", "sells the highlighted item", changes<PlayerGlobalState>(playerState))
      .row("garage", "LShift", "undoes the garage's changes", changes<PlayerGlobalState>(playerState))
      .row("garage", "Escape", "goes back to the hub", statesHave({S::ChillOutArea}))
      .until("the chill-out area", chillOut)
      // The world map; its start plays the story's level.
      .choose("the map", hubMenu, toMap, "Left", "Right")
      .until("the map", onMap)
      .row("world map", "Left", "highlights the previous level", changes<int>(mapLevel))
      .row("world map", "Right", "highlights the next level", changes<int>(mapLevel))
      .row("world map", "Escape", "goes back to the hub", statesLack(S::Map))
      .until("the chill-out area", chillOut)
      .choose("the map", hubMenu, toMap, "Left", "Right")
      .until("the map", onMap)
      .row("world map", "Enter", "plays the highlighted level",
           tour.logs("VantelLevelManager: loading levels/"))
      .row("loading screen", "Enter", "starts the level", statesLack(S::PressStart))
      .until("the level", driving)
      .visit("level", driving)
      // The pause menu and its quit box.
      .tap("Escape")
      .visit("pause menu", paused)
      .choose("Main Menu", pauseMenu, [] { return int(InGameMenu::BackToMainMenu); })
      .row("quit box over the pause menu", "Escape", "goes back to the pause menu",
           stays([paused] { return paused() && !isSet(S::QuitMessage); }))
      // The options over the pause menu.
      .choose("Options", pauseMenu, [] { return int(InGameMenu::Options); })
      .until("the options", [] { return isSet(S::OptionsMenu); })
      .tap("Down")
      .tap("Down")
      .tap("Down")
      .row("options over the pause menu", "Left", "turns the music down", changes<float>(musicVolume))
      .row("options over the pause menu", "Right", "turns the music up", changes<float>(musicVolume))
      .row("options over the pause menu", "Escape", "goes back to the pause menu",
           stays([paused] { return paused() && !isSet(S::OptionsMenu); }))
      .choose("Options", pauseMenu, [] { return int(InGameMenu::Options); })
      .row("options over the pause menu", "Enter", "applies and goes back to the pause menu",
           stays([paused] { return paused() && !isSet(S::OptionsMenu); }))
      // The help over the pause menu.
      .choose("Help", pauseMenu, [] { return int(InGameMenu::Help); })
      .row("help over the pause menu", "Enter", "turns the page",
           changes<int>([] { return game().getHelpScreen().getCurrentPage(); }))
      .tap("Escape")
      .until("the pause menu", paused)
      .tap("Escape")
      .until("the level", driving)
      // The death menu and its quit box; the level again.
      .act("player 1's torvalen runs out", drainPlayer1)
      .visit("death menu", dead)
      .choose("Main Menu", deathMenu, [] { return int(DeadMenu::BackToMainMenu); })
      .row("quit box over the death menu", "Escape", "keeps the menu", statesLack(S::QuitMessage))
      .until("the death menu", dead)
      .choose("Restart", deathMenu, [] { return int(DeadMenu::RestartLevel); })
      .until("the level", driving)
      // To the finish and the results, back to the hub.
      .hold("Up")
      .until("the results", [] { return isSet(S::LevelComplete); })
      .release("Up")
      .row("results", "Enter", "hurries the count", changes<float>(resultsSpeed))
      .until("the results counted", [] { return game().getLevelCompleteScreen().getRemaining() < 0.0f; })
      .row("results", "Enter", "continues", tour.logs("VantelLevelCompleteScreen: continue after level 3"))
      .until("the chill-out area", chillOut)
      // The next level: the death menu's quit box, yes.
      .choose("the map", hubMenu, toMap, "Left", "Right")
      .until("the map", onMap)
      .row("world map", "Enter", "plays the highlighted level",
           tour.logs("VantelLevelManager: loading levels/"))
      .row("loading screen", "Enter", "starts the level", statesLack(S::PressStart))
      .until("the level", driving)
      .act("player 1's torvalen runs out", drainPlayer1)
      .until("the death menu", dead)
      .choose("Main Menu", deathMenu, [] { return int(DeadMenu::BackToMainMenu); })
      .row("quit box over the death menu", "Enter", "leaves for the main menu", statesHave({S::Mainmenu}));
  // Back to the level: the pause menu's quit box, yes.
  backToTheLevel();
  tour.tap("Escape")
      .until("the pause menu", paused)
      .choose("Main Menu", pauseMenu, [] { return int(InGameMenu::BackToMainMenu); })
      .row("quit box over the pause menu", "Enter", "leaves for the main menu", statesHave({S::Mainmenu}));
  // Back to the level once more: a second player's drop-in question (for
  // which player 1 must have a pad to move to; the keys stay the last used).
  backToTheLevel();
  tour.act("pad 0 is plugged in", [] { VInputService::virtualInput().connectPad(0, true); })
      .tap("F1")
      .row("drop-in question", "Escape", "keeps playing alone",
           stays([driving] { return driving() && !isSet(S::DropIn); }))
      .until("the level", driving)
      .tap("F1")
      .row("drop-in question", "Enter", "brings in the second player", statesHave({S::Multiplayer}));
  play(tour, {"--data-dir", data.string()});
}

} // namespace

namespace {

// Free play: the hub's map and garage with their start and quit, and the
// quit box over them.
TEST_F(ShownKeysProgram, FreePlaysButtonsTakeTheirKeys) {
  // Free play is offered once the story's first levels are behind the player.
  writeGlobalProfileFile(saves, 3, {1, 2});
  const fs::path data = dataWithTestRoadsFor(run.folder.path(), {"riverbed_01", "riverbed_02"});
  Tour tour(run.logFile);
  auto onMap = [] {
    return isSet(S::Map) && !isSet(S::Transitioning) && !isSet(S::Loading) && !isSet(S::QuitMessage);
  };
  auto inGarage = [] {
    return isSet(S::Shop) && !isSet(S::Transitioning) && !isSet(S::Loading) && !isSet(S::QuitMessage) &&
           !isSet(S::VeverMessage);
  };
  auto mapLevel = [] { return game().getWorldMap().menu.getSelectedIndex(); };
  auto toFreePlayMap = [&tour] {
    tour.until("the main menu", mainMenuShows)
        .choose("Single Player", mainMenu, [] { return mainEntry(MainMenu::StartSingleplayer); })
        .until("the game-mode menu", [] { return isSet(S::GameModeMenu); })
        .choose(
            "Free Play", []() -> const VantelMenu& { return game().getGameModeMenu().menu.menu; },
            [] { return int(TorvalenGameModeMenu::Freeplay); })
        .visit("difficulty", [] { return isSet(S::DifficultySelectionMenu); })
        .tap("Enter");
  };
  // The map's start (its key, or tapped), then the shopkeeper's words.
  auto toGarage = [&tour, onMap, inGarage](bool row) {
    tour.until("the map", onMap);
    if (row)
      tour.row("free play's map", "Enter", "chooses the highlighted level", statesHave({S::Shop}));
    else
      tour.tap("Enter");
    tour.until("the garage", [inGarage] { return inGarage() || isSet(S::VeverMessage); })
        .tapWhile("Enter", [] { return isSet(S::VeverMessage); })
        .until("the garage", inGarage);
  };
  auto playerState = [] {
    return VantelPlayerManager::GlobalManager().getPlayerGlobalState(PlayerNumber::Player1);
  };
  tour.row("title", "Enter", "opens the main menu", statesHave({S::Mainmenu}));
  toFreePlayMap();
  tour.until("the map", onMap)
      .row("free play's map", "Right", "highlights the next level", changes<int>(mapLevel))
      .row("free play's map", "Left", "highlights the previous level", changes<int>(mapLevel))
      .row("free play's map", "Escape", "asks whether to quit", statesHave({S::QuitMessage}))
      .row("free play's quit box", "Escape", "keeps playing", statesLack(S::QuitMessage));
  toGarage(true);
  tour.row("free play's garage", "F", "sells the highlighted item", changes<PlayerGlobalState>(playerState))
      .row("free play's garage", "Enter", "buys the highlighted item",
           changes<PlayerGlobalState>(playerState))
      .row("free play's garage", "Escape", "asks whether to quit", statesHave({S::QuitMessage}))
      .row("free play's quit box", "Enter", "leaves for the main menu", statesHave({S::Mainmenu}));
  toFreePlayMap();
  toGarage(false);
  tour.row("free play's garage", "F1", "leaves the garage for the chosen level", statesLack(S::Shop))
      .until("the level's loading", [] { return isSet(S::Loading) || isSet(S::InGame); });
  play(tour, {"--data-dir", data.string()});
}

} // namespace
