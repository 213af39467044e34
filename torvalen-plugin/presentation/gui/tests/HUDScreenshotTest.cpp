// The in-game HUD over a story level as the game brings it up, in a real
// window at each size a player may have: the level loaded by the level
// manager from the game's states (one player, or two at one machine), the
// buggies spawned by the level's spawners with a secondary weapon each, a
// subtitle shown by the script function, the players put back past the
// checkpoints by the script function (the last two shortly one after the
// other: two messages for each player, the marker at the end of the
// progress bar) and a boss fight begun by driving into its trigger. In the
// frame as drawn, every picture and text of the HUD, measured by its quad
// and by its glyphs, stands on the screen; the score and gold stand inside
// their panel, clear of the coin painted on it; and no picture or text runs
// into one that belongs to something else (the two panels, the progress
// bar, the boss bar, the messages, the subtitle). The level lives as long as
// the run; the size changes between the cases as the options change it.
// A second suite has a level's script replace its subtitle at each
// checkpoint by one drawn at another size, in both languages, and finds
// each one in the middle of the screen, clear of the weapon icons.
// Set TORVALEN_GUI_SCREENSHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputCodeTable.h"
#include "engine/input/VInputService.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/testing/VPresentedPicture.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "physics/binding/VisPhysicsRaycastBase_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "players/VantelCheckpointEntity.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTriggerOnPlayerProgress.h"
#include "presentation/gui/VantelHUDPickUps.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelScreenManager.h"
#include "presentation/gui/testing/ScreenBoxes.h"
#include "testing/TempFolder.h"

// The software GL driver keeps allocations until the process ends that the
// leak checker cannot name; it is off for this program. The same HUD code
// runs with leak checking in gui_tests.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {
using S = VantelStates;

using namespace screenboxes;

// What a picture or text of the HUD belongs to.
enum class Owner { Panel1, Panel2, ProgressBar, BossBar, Free };

const char* ownerName(Owner o) {
  switch (o) {
  case Owner::Panel1:
    return "player 1's panel";
  case Owner::Panel2:
    return "player 2's panel";
  case Owner::ProgressBar:
    return "the progress bar";
  case Owner::BossBar:
    return "the boss bar";
  default:
    return "nothing";
  }
}

// A picture or text of the HUD as drawn, in layout pixels.
struct Element {
  std::string name; // the texture, or the text in quotes
  Box box;
  Owner owner;
  bool text;
};

std::ostream& operator<<(std::ostream& out, const Element& e) {
  return out << e.name << " of " << ownerName(e.owner) << " at " << e.box;
}

// The panel a picture or number belongs to: the one on its half of the
// screen.
Owner panelOf(const Box& b) {
  return b.middleX() < 960.0f ? Owner::Panel1 : Owner::Panel2;
}

// The HUD's pictures and every text of the last presented frame.
std::vector<Element> hudElements() {
  std::vector<Element> out;
  for (const VDrawCommand& c : Vision::Renderer.getLastFrame().commands) {
    if (c.type == VDrawCommand::Type::Quad) {
      const std::string texture = c.textureName.c_str();
      if (texture.rfind("textures/gui/hud_", 0) != 0 || texture.find("hud_pickup_") != std::string::npos ||
          c.vertices.empty() || c.vertices[0].color.a == 0)
        continue;
      const Box b = quadBox(c);
      if (b.empty())
        continue; // an empty texture rectangle (the boss bar's fill once beaten)
      Owner owner = panelOf(b);
      if (texture.find("hud_levelprogressbar_") != std::string::npos)
        owner = Owner::ProgressBar;
      else if (texture.find("hud_boss_") != std::string::npos)
        owner = Owner::BossBar;
      out.push_back({texture, b, owner, false});
    } else if (c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0 && !c.text.empty()) {
      // The glyphs as the font draws them.
      const Box b = inkBox(c, true);
      if (b.empty())
        continue;
      // The score and gold (digits only) belong to their panel; messages
      // and the subtitle stand free.
      const bool number = std::all_of(c.text.begin(), c.text.end(), [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-';
      });
      out.push_back({"\"" + c.text + "\"", b, number ? panelOf(b) : Owner::Free, true});
    }
  }
  return out;
}

struct Size {
  int width, height;
};

void PrintTo(const Size& s, std::ostream* out) {
  *out << s.width << " x " << s.height;
}

class HUDLayout;

// One view of the HUD: how the game brings it up, and what it then shows.
struct View {
  const char* name;
  std::function<void(HUDLayout&, const View&)> bringUp;
  // The level (its id in the game's database) and the players.
  int level;
  bool twoPlayers;
  // Where the progress marker stands on the bar (0 its start, 1 its end);
  // negative: the bar is not shown (a boss fight).
  float marker;
  // The subtitle shown (its string id; 0: none), and whether two
  // checkpoint messages show for each player.
  int subtitle;
  bool messages;
};

void PrintTo(const View& v, std::ostream* out) {
  *out << v.name;
}

// The radius of the coin painted on a panel (texels).
constexpr float kCoinRadius = 12.0f;
// A secondary weapon (the first sticky bombs), so that its icon shows.
constexpr unsigned kSecondaryWeapon = 45;
// The subtitle that introduces the second boss, of the longest line of the
// game's subtitles (two lines).
constexpr int kLongSubtitle = 370;

// The game with the build's data in a window, its level manager, and what a
// test of its HUD does with a level: start it, run frames, run a script,
// put the players back and take the frame's picture.
class HUDGame : public ::testing::Test {
public:
  static void SetUpTestSuite() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
      ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin(name)) << name;
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Sdl);
    VInputService::selectBackend(VInputService::Backend::Virtual);
    sClock = new VManualClock();
    sClock->install();
    VisAppConfig_cl config;
    config.m_iWidth = 1024;
    config.m_iHeight = 576;
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    ASSERT_TRUE(Vision::GetApplication()->InitEngine(config));
    // The frames run and draw as always but, as in a game frame that does
    // not update the screen, are not put on the window: only the pictures
    // read back are rasterised and presented.
    Vision::GetApplication()->SetUpdateScreen(false);
    VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
    sLevels = std::make_unique<VantelLevelManager>("");
  }
  static void TearDownTestSuite() {
    if (sLevels) {
      sm().resetStates({});
      frames(1);
      sLevels.reset();
    }
    Vision::GetApplication()->SetUpdateScreen(true);
    Vision::Shutdown();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }

  // The game at the case's screen size, changed as the options change it.
  static void resize(const Size& size) {
    ASSERT_TRUE(sLevels) << "the game did not start";
    if (Vision::Video.GetXRes() != size.width || Vision::Video.GetYRes() != size.height) {
      ASSERT_TRUE(Vision::Video.ChangeScreenResolution(size.width, size.height, 0));
      Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    }
  }

  static VantelStateMachine& sm() { return VantelStateMachine::GlobalManager(); }
  static VantelPlayerManager& pm() { return VantelPlayerManager::GlobalManager(); }
  static VantelInGameGUI& hud() { return VantelInGameGUI::GlobalManager(); }

  // Frames of 1/60 s on the game's fixed clock.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) {
      sClock->advance(1.0 / 60.0);
      Vision::GetApplication()->Run();
    }
  }
  // Frames until `done` holds (after at least one); a view that never gets
  // there fails its case.
  static bool runUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      frames(1);
      if (done())
        return true;
    }
    return false;
  }

  // A level started as the game starts a story level (the developer start:
  // one player, or two at one machine), its buggies dropped in by its
  // spawners.
  static void startLevel(int level, bool twoPlayers) {
    sm().resetStates({});
    frames(1);
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(level);
    pm().resetGlobalState();
    pm().equipItem(PlayerNumber::Player1, kSecondaryWeapon);
    if (twoPlayers) {
      pm().equipItem(PlayerNumber::Player2, kSecondaryWeapon);
      sm().resetStates({S::InGame, S::Multiplayer, S::LocalMultiplayer, S::Loading, S::Storymode});
    } else {
      sm().resetStates({S::InGame, S::SinglePlayer, S::Loading, S::Storymode});
    }
    ASSERT_TRUE(runUntil([&] {
      return !sm().isStateSet(S::Loading) && pm().getPlayerEntity(PlayerNumber::Player1) &&
             (!twoPlayers || pm().getPlayerEntity(PlayerNumber::Player2));
    })) << "level "
        << level << " did not start";
    sLevel = level;
    sTwoPlayers = twoPlayers;
    sMovedOn = false;
  }

  // What a level script runs, run in the game's scripts.
  static void script(const std::string& code) {
    lua_State* L = Vision::GetScriptManager()->GetMasterState();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << code << ": " << lua_tostring(L, -1);
  }

  // Holds the keyboard's key `name` down or lets it go.
  static void key(const char* name, bool down) {
    const VInputCodeTable::Key* k = VInputCodeTable::findKey(name);
    ASSERT_NE(k, nullptr) << name;
    VInputService::virtualInput().setKey(k->code, down);
  }

  // The track progress of the level's finish.
  static float finishProgress() {
    VisBaseEntity_cl* finish = Vision::Game.SearchEntity("level_end");
    return finish && finish->IsOfType(VantelTriggerOnPlayerProgress::GetClassTypeId())
               ? static_cast<VantelTriggerOnPlayerProgress*>(finish)->getProgress()
               : -1.0f;
  }
  // The track progress of the level's checkpoints, in the order they are
  // passed.
  static std::vector<float> checkpoints() {
    std::vector<float> out;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
      if (entity && entity->IsOfType(VantelCheckpointEntity::GetClassTypeId()))
        out.push_back(static_cast<VantelCheckpointEntity*>(entity)->getProgress());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::size_t messageCount() { return hud().messages[0].size() + hud().messages[1].size(); }
  // Whether player `p`'s panel has slid in and shows whole.
  static bool panelIn(int p) {
    const VantelHUDPlayerPanel& panel = *hud().panels[p];
    return panel.stateBlender.isFinishedBlending() && panel.combiMeter.getDrawAlpha() == 1.0f;
  }
  // The point of the road's middle at a track progress, a metre above it.
  static hkvVec3 onTheRoad(float progress) {
    struct Ground : VisPhysicsRaycastBase_cl {
      bool onHit(const VisPhysicsHit_cl& hit) override {
        if (!hit.isStaticGeometry)
          return true;
        z = hit.vImpactPoint.z;
        return false;
      }
      float z = std::numeric_limits<float>::lowest();
    } ground;
    hkvVec3 position, direction;
    VantelSectorMapper::sGlobalManager->getWorldPosAndDirection(progress, 0.5f, position, direction);
    ground.vRayStart.set(position.x, position.y, 500.0f);
    ground.vRayEnd.set(position.x, position.y, -500.0f);
    ground.iCollisionBitmask = vHavokPhysicsModule::StaticGeometryLayer;
    vHavokPhysicsModule::GetInstance()->PerformRaycast(&ground);
    EXPECT_GT(ground.z, -500.0f) << "no road at progress " << progress;
    return hkvVec3(position.x, position.y, ground.z + 1.0f);
  }

  // Presents a frame and keeps its picture.
  static VPresentedPicture shoot(const std::string& name) {
    Vision::GetApplication()->SetUpdateScreen(true);
    frames(1);
    Vision::GetApplication()->SetUpdateScreen(false);
    VPresentedPicture p;
    VPresentedPicture::read(p);
    EXPECT_EQ(p.width, Vision::Video.GetXRes());
    VPresentedPicture::keep("TORVALEN_GUI_SCREENSHOTS", name);
    return p;
  }

  static inline VManualClock* sClock = nullptr;
  static inline std::unique_ptr<VantelLevelManager> sLevels;
  static inline int sLevel = 0;
  static inline bool sTwoPlayers = false;
  static inline bool sMovedOn = false;
};

class HUDLayout : public HUDGame, public ::testing::WithParamInterface<std::tuple<View, Size>> {
public:
  void SetUp() override { resize(std::get<1>(GetParam())); }

  // The view's level as it was started, or as it stands when the view
  // takes it on from the one before (`movesOn`: the view moves the players
  // on). A level whose players were moved on is started again for the next
  // view, whichever comes next: one at the start wants the marker at the
  // bar's start and no messages, and the players can be moved on once.
  void level(const View& v, bool movesOn) {
    if (sLevel != v.level || sTwoPlayers != v.twoPlayers || sMovedOn)
      startLevel(v.level, v.twoPlayers);
    sMovedOn = sMovedOn || movesOn;
  }

  // What of the view has not come to rest yet (empty once all has): the
  // panels, the progress bar and the boss bar slid in or out, the messages
  // popped in and stacked, the subtitle faded in, the gold and torvalen
  // picked up landed on their panels and the progress marker at the
  // players' furthest progress (which moved the marker by less than a
  // tenth of a pixel since `progress`).
  std::string moving(const View& v, float progress) {
    std::string out;
    for (int p = 0; p < (v.twoPlayers ? 2 : 1); ++p)
      if (!panelIn(p))
        out += " panel " + std::to_string(p + 1);
    if (!hud().progressGroup->stateBlender.isFinishedBlending())
      out += " progress bar";
    if (hud().bossBar.frame.animating || hud().bossBar.fill.animating)
      out += " boss bar";
    for (const auto& list : hud().messages)
      for (const auto& m : list)
        if (m->popIn.isPlaying() || !m->move.isFinishedBlending() || m->leaving)
          out += " message";
    if (v.subtitle && hud().subtitle.color.a != 255)
      out += " subtitle";
    const VDrawList& drawn = Vision::Renderer.getPendingFrame();
    if (!drawn.getVisibleQuads("textures/gui/hud_pickup_gold.dds").empty() ||
        !drawn.getVisibleQuads("textures/gui/hud_pickup_torvalen.dds").empty())
      out += " pick-ups";
    if (std::abs(pm().getMaximumProgress() - progress) * 500.0f > 0.1f)
      out += " progress";
    return out;
  }
  // Frames until what the view shows has come to rest.
  void settle(const View& v) {
    float progress = -1.0f;
    std::string left;
    runUntil([&] {
      left = moving(v, progress);
      progress = pm().getMaximumProgress();
      return left.empty();
    });
    ASSERT_EQ(left, "") << "the HUD did not come to rest";
  }

  // The checks of the frame just presented, `picture`.
  void check(const View& v, const VPresentedPicture& picture) {
    const std::vector<Element> all = hudElements();
    const Box screen{0.0f, 0.0f, 1920.0f, 1080.0f};
    auto of = [&](Owner o, const char* texture) {
      std::vector<Box> out;
      for (const Element& e : all)
        if (e.owner == o && e.name == texture)
          out.push_back(e.box);
      return out;
    };
    // What the view shows is there: the players' panels with their
    // secondary weapons, and the coin painted on each panel before its gold
    // number (where the gold picked up flies to).
    const int players = v.twoPlayers ? 2 : 1;
    std::vector<Element> symbols;
    for (int p = 0; p < 2; ++p) {
      const Owner panel = p == 0 ? Owner::Panel1 : Owner::Panel2;
      float x = 0.0f, y = 0.0f;
      if (p < players && VantelHUDPickUps::getCounterPosition(p, VantelHUDPickUps::Counter::Gold, x, y)) {
        const float r = kCoinRadius * VantelScreenManager::sXResolutionFactor;
        symbols.push_back({"the coin", layoutBox(x - r, y - r, x + r, y + r), panel, false});
        const auto shown = picture.at(int(x), int(y));
        EXPECT_TRUE(shown[0] > 200 && shown[1] > 160 && shown[2] < 160)
            << "no coin at (" << x << ", " << y << ") of " << ownerName(panel) << ": " << shown[0] << " "
            << shown[1] << " " << shown[2];
      }
      const char* meter = meterOf(panel);
      const char* icon = p == 0 ? "textures/gui/hud_secondaryweapon_player1.dds"
                                : "textures/gui/hud_secondaryweapon_player2.dds";
      EXPECT_EQ(of(panel, meter).size(), p < players ? 1u : 0u) << meter;
      EXPECT_EQ(of(panel, icon).size(), p < players ? 1u : 0u) << icon;
    }
    const std::vector<Box> bar = of(Owner::ProgressBar, "textures/gui/hud_levelprogressbar_bg.dds");
    const std::vector<Box> marker = of(Owner::ProgressBar, "textures/gui/hud_levelprogressbar_marker.dds");
    const std::vector<Box> flags = of(Owner::ProgressBar, "textures/gui/hud_levelprogressbar_checkpoint.dds");
    if (v.marker < 0.0f) {
      EXPECT_TRUE(bar.empty() && marker.empty() && flags.empty()) << "the progress bar over a boss fight";
      EXPECT_EQ(of(Owner::BossBar, "textures/gui/hud_boss_healthbar.dds").size(), 1u);
    } else if (bar.size() != 1u || marker.size() != 1u) {
      ADD_FAILURE() << "the progress bar and its marker are not shown";
    } else {
      // The marker and the flags stand on the bar; the marker where the
      // players are.
      EXPECT_EQ(flags.size(), checkpoints().size());
      for (const Box& b : flags) {
        EXPECT_TRUE(b.middleX() >= bar[0].left && b.middleX() <= bar[0].right)
            << "a flag " << b << " off the bar";
        EXPECT_TRUE(b.overlaps(bar[0])) << "a flag " << b << " off the bar";
      }
      EXPECT_NEAR((marker[0].middleX() - bar[0].left) / (bar[0].right - bar[0].left), v.marker, 0.02f)
          << marker[0] << " on " << bar[0];
      EXPECT_TRUE(marker[0].overlaps(bar[0])) << marker[0] << " off the bar";
    }
    int messages = 0;
    for (const Element& e : all)
      messages += e.name == "\"Checkpoint!\"" ? 1 : 0;
    EXPECT_EQ(messages, v.messages ? 2 * players : 0);
    if (v.subtitle) {
      const VantelMultilineString& lines =
          VantelStringLocalizationManager::GlobalManager().getLocalizedString(
              VantelLocalizedStrings::Enum(v.subtitle));
      for (int i = 0; i < lines.getLineCount(); ++i)
        EXPECT_TRUE(std::any_of(
            all.begin(), all.end(),
            [&](const Element& e) { return e.name == "\"" + std::string(lines.getLine(i)) + "\""; }))
            << "the subtitle's line \"" << lines.getLine(i) << "\"";
    }

    for (std::size_t i = 0; i < all.size(); ++i) {
      const Element& e = all[i];
      EXPECT_TRUE(screen.contains(e.box)) << e << " leaves the screen";
      // A panel's numbers stand on its combi meter.
      if (e.text && e.owner != Owner::Free) {
        const std::vector<Box> meter = of(e.owner, meterOf(e.owner));
        EXPECT_TRUE(!meter.empty() && meter[0].contains(e.box)) << e << " runs out of its panel";
      }
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const Element& other = all[j];
        // The pictures of one thing lie over each other, and a panel's
        // numbers on its meter.
        const bool together = e.owner == other.owner && e.owner != Owner::Free &&
                              ((!e.text && !other.text) || (e.text && other.name == meterOf(e.owner)) ||
                               (other.text && e.name == meterOf(e.owner)));
        if (!together)
          EXPECT_FALSE(e.box.overlaps(other.box)) << e << " runs into " << other;
      }
      if (e.text)
        for (const Element& symbol : symbols)
          EXPECT_FALSE(e.box.overlaps(symbol.box)) << e << " runs into " << symbol;
    }
  }

  static const char* meterOf(Owner panel) {
    return panel == Owner::Panel1 ? "textures/gui/hud_combimeter.dds"
                                  : "textures/gui/hud_combimeter_player2.dds";
  }
};

// ------------------------------------------------------------ the views

// The view's subtitle, shown by the script function (for as long as the
// level lasts).
void subtitle(const View& v) {
  const VantelInGameGUI& hud = HUDLayout::hud();
  if (v.subtitle && !(hud.subtitle.stringID == v.subtitle && hud.subtitleRemaining > 0.0f))
    HUDLayout::script("Vantel:SetSubtitle(" + std::to_string(v.subtitle) + ", 3600)");
}

// The level just started: the marker at the bar's start.
void atTheStart(HUDLayout& t, const View& v) {
  t.level(v, false);
  if (!::testing::Test::HasFatalFailure())
    subtitle(v);
}

// The players put back past each checkpoint in turn (its messages shown
// and gone before the next), past the last two shortly one after the
// other, as a fast buggy passes them: two messages for each player, the
// players 5 m before the finish.
void beforeTheFinish(HUDLayout& t, const View& v) {
  t.level(v, true);
  if (::testing::Test::HasFatalFailure())
    return;
  subtitle(v);
  const float finish = HUDLayout::finishProgress();
  const std::vector<float> passed = HUDLayout::checkpoints();
  ASSERT_GT(finish, 0.0f);
  ASSERT_GE(passed.size(), 2u);
  const float metre = 1.0f / VantelSectorMapper::sGlobalManager->totalLength;
  const std::size_t shown = v.twoPlayers ? 2 : 1;
  for (std::size_t i = 0; i + 1 < passed.size(); ++i) {
    Vantel::resetPlayers(HUDLayout::onTheRoad(passed[i] + 5.0f * metre));
    ASSERT_TRUE(HUDLayout::runUntil([&] { return HUDLayout::messageCount() == shown; }))
        << "checkpoint " << i + 1 << " showed no message";
    if (i + 2 < passed.size())
      ASSERT_TRUE(HUDLayout::runUntil([] { return HUDLayout::messageCount() == 0; }));
  }
  Vantel::resetPlayers(HUDLayout::onTheRoad(finish - 5.0f * metre));
}

// The boss's trigger reached with the keyboard's throttle (player 2's in a
// game of two at one machine): the fight begins, its bar slides in.
void bossFight(HUDLayout& t, const View& v) {
  t.level(v, true);
  if (::testing::Test::HasFatalFailure())
    return;
  subtitle(v);
  HUDLayout::key("Up", true);
  const bool fight = HUDLayout::runUntil([] { return HUDLayout::sm().isStateSet(S::BossFight); });
  HUDLayout::key("Up", false);
  ASSERT_TRUE(fight) << "the boss fight did not begin";
  ASSERT_TRUE(HUDLayout::runUntil([] { return HUDLayout::hud().bossBar.stage == 0; }));
}

// One player and two at one machine: at the start, with a subtitle; then
// before the finish with the last two checkpoints' messages, the subtitle
// still there; and a boss fight, its boss introduced by the subtitle.
const View kViews[] = {
    {"OnePlayerAtTheStart", atTheStart, 1, false, 0.0f, kLongSubtitle, false},
    {"OnePlayerBeforeTheFinish", beforeTheFinish, 1, false, 1.0f, kLongSubtitle, true},
    {"TwoPlayersAtTheStart", atTheStart, 1, true, 0.0f, kLongSubtitle, false},
    {"TwoPlayersBeforeTheFinish", beforeTheFinish, 1, true, 1.0f, kLongSubtitle, true},
    {"TwoPlayersBossFight", bossFight, 11, true, -1.0f, kLongSubtitle, false},
};

const Size kSizes[] = {{1024, 576}, {1280, 720}, {1680, 1050}, {1920, 1080}};

TEST_P(HUDLayout, EveryPictureAndTextOnTheScreenClearOfTheOthers) {
  const auto& [view, size] = GetParam();
  // A view is brought up once; the next sizes see it as it stands.
  static std::string current;
  if (current != view.name) {
    current.clear();
    view.bringUp(*this, view);
    if (HasFatalFailure())
      return;
    current = view.name;
  }
  settle(view);
  if (HasFatalFailure())
    return;
  check(view, shoot(std::string("hud_") + view.name + "_" + std::to_string(size.width)));
}

template <class Case> std::string caseName(const ::testing::TestParamInfo<std::tuple<Case, Size>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param).width);
}

INSTANTIATE_TEST_SUITE_P(StoryLevels, HUDLayout,
                         ::testing::Combine(::testing::ValuesIn(kViews), ::testing::ValuesIn(kSizes)),
                         caseName<View>);

// ------------------------------------------------------------ a subtitle replaced

// The level the subtitles are shown in: castle_04, whose eight checkpoints
// make two replacements at each of the four sizes.
constexpr int kSubtitleLevel = 15;
constexpr const char* kSubtitleLevelScript = "scripts/levels/castle_04.lua";
// The subtitles shown in turn, which the screen's font draws at different
// sizes (a line wider than the room between the players' secondary weapon
// icons is drawn smaller): the Wellness Train's two-line introduction and
// the Count's one-line question.
constexpr int kTwoLineSubtitle = kLongSubtitle;
constexpr int kOneLineSubtitle = 360;

// A language and the players of a game.
struct Game {
  const char* name;
  VantelLanguages::Enum language;
  bool twoPlayers;
};

void PrintTo(const Game& g, std::ostream* out) {
  *out << g.name;
}

// The subtitles a level's script shows, added to the level's own script:
// the two-line one at the spawn, and at each checkpoint the other of the
// two.
std::string withSubtitles(const std::string& level) {
  return level + "\nlocal twoLines, oneLine = " + std::to_string(kTwoLineSubtitle) + ", " +
         std::to_string(kOneLineSubtitle) + R"(
local levelOnSpawn, levelOnCheckpoint = OnSpawn, OnCheckpoint
function OnSpawn(self, buggy)
  levelOnSpawn(self, buggy)
  if buggy then
    _G.subtitleShown = twoLines
    Vantel:SetSubtitle(_G.subtitleShown, 3600)
  end
end
local passed = false
function OnCheckpoint(self, buggy)
  levelOnCheckpoint(self, buggy)
  if not passed then
    passed = true
    _G.subtitleShown = twoLines + oneLine - _G.subtitleShown
    Vantel:SetSubtitle(_G.subtitleShown, 3600)
  end
end
)";
}

// A subtitle that replaces one drawn at another size is drawn at its own
// size from its own place: the middle of the screen, clear of the
// secondary weapon icons in the bottom corners. The level's script shows
// the subtitles (in its own folder, before the build's data).
class SubtitleReplaced : public HUDGame, public ::testing::WithParamInterface<std::tuple<Game, Size>> {
public:
  static void SetUpTestSuite() {
    HUDGame::SetUpTestSuite();
    sScripts = std::make_unique<TempFolder>("hud-subtitles");
    std::filesystem::create_directories(*sScripts / "scripts/levels");
    Vision::File.AddDataDirectory(sScripts->str().c_str(), false);
  }
  static void TearDownTestSuite() {
    Vision::File.RemoveDataDirectory(sScripts->str().c_str());
    sScripts.reset();
    VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
    HUDGame::TearDownTestSuite();
  }
  void SetUp() override { resize(std::get<1>(GetParam())); }

  // The game's level started in its language, the two-line subtitle shown
  // at the spawn and the players' panels slid in.
  static void start(const Game& g) {
    VantelStringLocalizationManager::GlobalManager().changeLanguage(g.language);
    std::stringstream level;
    level << std::ifstream(std::string(TORVALEN_BUILD_DATA_DIR) + "/" + kSubtitleLevelScript).rdbuf();
    ASSERT_NE(level.str().find("function OnCheckpoint("), std::string::npos) << kSubtitleLevelScript;
    std::ofstream(sScripts->file(kSubtitleLevelScript)) << withSubtitles(level.str());
    startLevel(kSubtitleLevel, g.twoPlayers);
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(runUntil([&] {
      return panelIn(0) && (!g.twoPlayers || panelIn(1)) && hud().subtitle.stringID == kTwoLineSubtitle &&
             hud().subtitle.color.a == 255;
    })) << "the level did not come up with its subtitle";
  }

  // Every line of the subtitle `id` in the frame just presented: centred on
  // the screen, on it, and clear of the players' secondary weapon icons.
  static void check(const Game& g, int id) {
    const VDrawList& frame = Vision::Renderer.getLastFrame();
    std::vector<Box> icons;
    for (const char* icon :
         {"textures/gui/hud_secondaryweapon_player1.dds", "textures/gui/hud_secondaryweapon_player2.dds"})
      for (const VDrawCommand* c : frame.getVisibleQuads(icon))
        icons.push_back(quadBox(*c));
    EXPECT_EQ(icons.size(), g.twoPlayers ? 2u : 1u) << "the secondary weapon icons";
    const float centre = float(Vision::Video.GetXRes()) * 0.5f;
    const Box screen{0.0f, 0.0f, 1920.0f, 1080.0f};
    const VantelMultilineString& lines =
        VantelStringLocalizationManager::GlobalManager().getLocalizedString(VantelLocalizedStrings::Enum(id));
    ASSERT_GT(lines.getLineCount(), 0);
    for (int i = 0; i < lines.getLineCount(); ++i) {
      const std::string line = lines.getLine(i);
      const auto drawn =
          std::find_if(frame.commands.begin(), frame.commands.end(), [&](const VDrawCommand& c) {
            return c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0 && c.text == line;
          });
      if (drawn == frame.commands.end()) {
        ADD_FAILURE() << "the subtitle's line \"" << line << "\" is not drawn";
        continue;
      }
      // The line's middle as the font measures it (the ink of its first
      // and last letters may stand a little inside or out).
      VRectanglef dim;
      ASSERT_TRUE(drawn->font->GetTextDimension(line.c_str(), dim));
      const float middle = drawn->pos.x + (dim.m_vMax.x - dim.m_vMin.x) * drawn->scale * 0.5f;
      EXPECT_NEAR(middle, centre, 1.0f) << "\"" << line << "\" at scale " << drawn->scale;
      const Box ink = inkBox(*drawn, true);
      EXPECT_TRUE(screen.contains(ink)) << "\"" << line << "\" at " << ink << " leaves the screen";
      for (const Box& icon : icons)
        EXPECT_FALSE(ink.overlaps(icon))
            << "\"" << line << "\" at " << ink << " runs into the icon at " << icon;
    }
  }

  static inline std::unique_ptr<TempFolder> sScripts;
};

// Both languages, one player and two at one machine.
const Game kGames[] = {
    {"GermanOnePlayer", VantelLanguages::German, false},
    {"GermanTwoPlayers", VantelLanguages::German, true},
    {"EnglishOnePlayer", VantelLanguages::English, false},
    {"EnglishTwoPlayers", VantelLanguages::English, true},
};

// At each size the players are put back past the next two checkpoints: the
// two-line subtitle is replaced by the one-line one, and that by the
// two-line one, each checked a few frames after it came.
TEST_P(SubtitleReplaced, EachReplacementIsCentredAndClearOfTheWeaponIcons) {
  const auto& [game, size] = GetParam();
  // A game is started once; the next sizes go on to its next checkpoints.
  static std::string current;
  static std::size_t next = 0;
  if (current != game.name) {
    current.clear();
    start(game);
    if (HasFatalFailure())
      return;
    current = game.name;
    next = 0;
  }
  const std::vector<float> passed = checkpoints();
  ASSERT_GE(passed.size(), next + 2) << "too few checkpoints";
  const float metre = 1.0f / VantelSectorMapper::sGlobalManager->totalLength;
  for (const int id : {kOneLineSubtitle, kTwoLineSubtitle}) {
    SCOPED_TRACE(::testing::Message() << "subtitle " << id << " at checkpoint " << next + 1);
    Vantel::resetPlayers(onTheRoad(passed[next++] + 5.0f * metre));
    ASSERT_TRUE(runUntil([&] { return hud().subtitle.stringID == id; }))
        << "the checkpoint showed no subtitle";
    frames(3);
    shoot(std::string("subtitle_") + game.name + "_" + std::to_string(size.width) + "_" + std::to_string(id));
    check(game, id);
  }
}

INSTANTIATE_TEST_SUITE_P(StoryLevel, SubtitleReplaced,
                         ::testing::Combine(::testing::ValuesIn(kGames), ::testing::ValuesIn(kSizes)),
                         caseName<Game>);

} // namespace
