// Every screen and box of the game that shows text, brought up as the game
// brings it up (its states, its own texts) in a real window at each size a
// player may have, in English and in German: every text, measured by its
// glyphs as drawn, stands on the screen, inside the box or plate it belongs
// to, clear of every button and icon and of every other text (beside it on
// its line by at least a space), and every box, plate and icon, measured by
// what its picture shows, stands on the screen. The screens live as long as the
// run, as the game keeps them; the size changes between the cases as the
// options change it. Set TORVALEN_SCREENS_SCREENSHOTS to a folder to keep
// the pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "HubRun.h"
#include "LevelResultsSupport.h"
#include "engine/core/VRandom.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/render/VSimpleVertex.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisMeshBufferObject_cl.h"
#include "engine/render/VisMeshBuffer_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/testing/VPresentedPicture.h"
#include "engine/world/VBoundingBox.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/LobbySession.h"
#include "multiplayer/SessionAdvertisement.h"
#include "multiplayer/VantelNetworkManager.h"
#include "online/OnlineSettings.h"
#include "online/SteamApi.h"
#include "online/internal/HubDatabase.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "presentation/gui/testing/ScreenBoxes.h"
#include "screens/Credits.h"
#include "screens/DeadMenu.h"
#include "screens/EndSlideshow.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/MultiplayerMenu.h"
#include "screens/NetworkFeedbackScreen.h"
#include "screens/Options.h"
#include "screens/TorvalenGUIButton.h"
#include "screens/TorvalenHighscore.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/VantelLevelCompleteScreen.h"
#include "screens/VantelLoadingScreen.h"
#include "screens/VantelMenuCameraSystem.h"
#include "screens/VantelShopItem.h"
#include "testing/TempFolder.h"
#include "vehicles/InputActions.h"
#include "vehicles/VantelInputManager.h"

namespace {
using S = VantelStates;

using namespace screenboxes;

// The plates of the game's on-screen buttons.
const char* const kButtonPlates[] = {"textures/gui/menu_plate_singlebutton_short.dds",
                                     "textures/gui/menu_plate_singlebutton_medium.dds",
                                     "textures/gui/menu_plate_singlebutton_large.dds",
                                     "textures/gui/menu_plate_singlebutton_short_left.dds",
                                     "textures/gui/menu_plate_singlebutton_medium_left.dds",
                                     "textures/gui/menu_plate_singlebutton_large_left.dds",
                                     "textures/gui/elements/button_single.dds"};

// A text as drawn: its glyphs inside its clipping, and all of them; its
// place in the frame's drawing order; the top and bottom of its line and
// the width of a space in its font, at its scale (layout pixels).
struct Drawn {
  std::string text;
  Box box, whole;
  std::size_t order;
  float lineTop, lineBottom, space;
};

void PrintTo(const Drawn& t, std::ostream* out) {
  *out << "\"" << t.text << "\" " << t.box;
}

// Two texts keep apart: on one line (their lines share more than half the
// lower one's height) at least the wider of their spaces lies between
// their glyphs; on different lines their glyphs do not meet.
void keepApart(const Drawn& a, const Drawn& b) {
  const float shared = std::min(a.lineBottom, b.lineBottom) - std::max(a.lineTop, b.lineTop);
  const float lower = std::min(a.lineBottom - a.lineTop, b.lineBottom - b.lineTop);
  if (shared > 0.5f * lower) {
    const float gap = std::max(b.box.left - a.box.right, a.box.left - b.box.right);
    EXPECT_GE(gap, std::max(a.space, b.space))
        << ::testing::PrintToString(a) << " and " << ::testing::PrintToString(b) << " stand " << gap
        << " apart on one line, less than a space";
  } else {
    EXPECT_FALSE(a.box.overlaps(b.box))
        << ::testing::PrintToString(a) << " runs into " << ::testing::PrintToString(b);
  }
}

// A box, plate or icon as drawn: the part of its picture that shows, its
// place in the frame's drawing order, its opacity and its picture, and what
// lies inside its border (the room of the texts on it).
struct Placed {
  Box box;
  std::size_t order;
  int alpha;
  std::string texture;
  Box inner;
};

// A button's plate.
bool isPlate(const std::string& texture) {
  return std::find(std::begin(kButtonPlates), std::end(kButtonPlates), texture) != std::end(kButtonPlates);
}

// An icon: a cell of a button sheet (the keyboard's or the pad's), or a
// picture named as an icon (the world map's level marks).
bool isIcon(const std::string& texture) {
  if (texture == VantelInputManager::KeyboardIconSheet || texture == VantelInputManager::PadIconSheet)
    return true;
  const std::size_t slash = texture.rfind('/');
  return texture.find("icon", slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// One screen or box: how the game brings it up, the textures of the boxes
// and plates its texts stand on, and the texts that stand on the picture
// itself (titles over the scene), which need only stay on the screen and
// clear of the buttons.
class ScreenTexts;
struct TextCase {
  const char* name;
  std::function<void(ScreenTexts&)> bringUp;
  std::vector<const char*> boxes;
  std::vector<const char*> freeTexts = {};
  // Boxes that, like their texts' font, follow the screen: as wide in
  // layout pixels as their picture at every size.
  std::vector<const char*> scaledBoxes = {};
  // Every text outside the boxes stands free.
  bool allMayStandFree = false;
  // Pictures that cover the whole screen, with no text on them.
  std::vector<const char*> covers = {};
  // A screen of more than one view (the credits' scroll, the slides): its
  // texts are checked again at each view this brings it to, for as long as
  // it answers true.
  std::function<bool(ScreenTexts&)> moveOn = {};
  // Its texts scroll: they may run off the top and bottom but stay within
  // the screen's width and clear of each other.
  bool scrolls = false;
  // Folders of the icons that stand on a map larger than the screen and
  // scroll and pulse with it: the texts stay clear of them, but they may
  // leave the screen and need not come to rest.
  std::vector<const char*> mapIcons = {};
  // What else the case's first view must show, looked at in the picture
  // taken of it.
  std::function<void(ScreenTexts&, const VPresentedPicture&)> alsoShows = {};
};

// An icon on the case's map.
bool isMapIcon(const TextCase& c, const std::string& texture) {
  return isIcon(texture) && std::any_of(c.mapIcons.begin(), c.mapIcons.end(), [&](const std::string& folder) {
           return texture.rfind(folder, 0) == 0;
         });
}

// A picture of the case's boxes (a name ending in '/' stands for every
// picture of that folder, an empty name for the dialogs' plain fields).
bool isBox(const TextCase& c, const std::string& texture) {
  return std::any_of(c.boxes.begin(), c.boxes.end(), [&](const std::string& box) {
    if (box.empty())
      return texture.empty();
    return box.back() == '/' ? texture.rfind(box, 0) == 0 : texture == box;
  });
}

struct Size {
  int width, height;
};

void PrintTo(const Size& s, std::ostream* out) {
  *out << s.width << " x " << s.height;
}
void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

// The game's other screens, with every entry of the pause menu leading
// somewhere; the slides are loaded once the others are built, as the game
// loads them.
struct MenuScreens {
  MenuScreens() { slides.loadSlides(); }

  static inline const bool kPauseEntries[InGameMenu::EntryCount] = {true, true, true, true, true, true};
  TorvalenQuitConfirmationMessage quitBox;
  InGameMenu pause{quitBox, kPauseEntries};
  DeadMenu dead{quitBox};
  VantelLoadingScreen loading;
  VantelLevelCompleteScreen results;
  TorvalenHighscore highscores;
  Credits credits;
  EndSlideshow slides;
  MultiplayerMenu multiplayer;
  NetworkFeedbackScreen feedback;
  HelpScreen help;
  Options options{[] {}};
  // The camera's flights between the hub's poses.
  VantelMenuCameraSystem camera;
};

class ScreenTexts : public HubRun,
                    public ::testing::WithParamInterface<std::tuple<Size, TextCase, VantelLanguages::Enum>> {
public:
  static void SetUpTestSuite() {
    HubRun::SetUpTestSuite();
    Vision::GetApplication()->SetUpdateScreen(false);
  }
  static void TearDownTestSuite() {
    if (sHub) {
      HubProfiles::install(nullptr);
      VantelStateMachine::GlobalManager().resetStates({});
      frames(1);
      sMenus.reset();
      sMap.reset();
      sHub.reset();
      delete gProfileManager;
      gProfileManager = nullptr;
      frames(1);
      VantelInputManager::GlobalManager().inputBlocked = false;
      SteamAPI_Shutdown();
      OnlineSettings::reset();
      sOnlineHub.reset();
    }
    Vision::GetApplication()->SetUpdateScreen(true);
    HubRun::TearDownTestSuite();
  }

  void SetUp() override {
    // A case's network session ends with it.
    HubNetwork::install(nullptr);
    const Size size = std::get<0>(GetParam());
    resize(size);
    const VantelLanguages::Enum language = std::get<2>(GetParam());
    if (!sHub) {
      VantelStringLocalizationManager::GlobalManager().changeLanguage(language);
      sm().resetStates({});
      frames(1);
      pm().setGameMode(GameMode::Storymode);
      pm().setCurrentLevelID(1);
      pm().resetGlobalState();
      VSceneLoader loader;
      ASSERT_TRUE(loader.LoadScene("levels/shop_riverbed.vscene"));
      // The online services on a hub of the run's own, and the save
      // profiles.
      sOnlineHub = std::make_unique<TempFolder>();
      OnlineSettings::reset();
      OnlineSettings::setEnabled(true);
      OnlineSettings::setHubFolder(sOnlineHub->str());
      OnlineSettings::setUser(1, "Tester");
      ASSERT_TRUE(SteamAPI_Init());
      gProfileManager = new TorvalenPlayerProfileManager();
      sHub = std::make_unique<ShopKeeperLevelMenu>();
      sMap = std::make_unique<TorvalenWorldMapScreen>();
      sMenus = std::make_unique<MenuScreens>();
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
      VantelInputManager::GlobalManager().inputBlocked = true;
      HubProfiles::install(&sProfiles);
    }
    sProfiles.greeting = sProfiles.shopHelp = false;
    // Every case starts in its language with a new player's loadout in the
    // first level's shop.
    VantelStringLocalizationManager& texts = VantelStringLocalizationManager::GlobalManager();
    if (texts.getCurrentLanguage() != language)
      texts.changeLanguage(language);
    pm().resetGlobalState();
    pm().setCurrentLevelID(1);
    pm().setGameMode(GameMode::Storymode);
    // A story game on one machine, between two screens, running (as after
    // the loading screen's continue).
    sm().resetStates({S::SinglePlayer, S::Storymode});
    Vantel::unpauseGame();
    frames(2);
  }
  // The screens stay for the next case.
  void TearDown() override {}

  // A new size for the window, as the options give it.
  static void resize(const Size& size) {
    if (Vision::Video.GetXRes() != size.width || Vision::Video.GetYRes() != size.height) {
      ASSERT_TRUE(Vision::Video.ChangeScreenResolution(size.width, size.height, 0));
      Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    }
  }

  using HubRun::clearPresses;
  using HubRun::frames;
  using HubRun::pm;
  using HubRun::press;
  using HubRun::setGold;
  using HubRun::sm;

  ShopKeeperLevelMenu& hub() { return *sHub; }
  TorvalenWorldMapScreen& map() { return *sMap; }
  MenuScreens& menus() { return *sMenus; }
  // A press of the menus' accept for one frame.
  static void accept() {
    VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 1.0f;
    frames(1);
  }
  HubProfiles& profiles() { return sProfiles; }
  // The folder of the online services' hub.
  std::string onlineHub() const { return sOnlineHub->str(); }

  // Runs frames until `ready` holds and the frame's 2D drawing (every
  // quad and text, their places and colours) and the objects on the menu
  // clock are the same as the frame before: every fade and move has ended,
  // also one that has just begun from nothing. A screen that never comes to
  // rest fails the case.
  void settle(const std::function<bool()>& ready, int limit = 2000) {
    std::vector<std::string> before;
    for (int i = 0; i < limit; ++i) {
      frames(1);
      std::vector<std::string> now = overlay();
      now.push_back("on the clock: " + std::to_string(Vantel::VantelCallback3.GetCallbackCount()));
      if (ready() && now == before)
        return;
      before = std::move(now);
    }
    std::string states;
    for (int s = 0; s < S::StateCount; ++s)
      if (sm().isStateSet(S::Enum(s)))
        states += std::to_string(s) + " ";
    FAIL() << "the screen did not come to rest (" << (ready() ? "ready" : "not ready") << ", states "
           << states << ", hub " << sHub->localState << ", shopkeeper " << sHub->shopkeeper.localState
           << " saying " << sHub->shopkeeper.speech.stringID << ", shop " << sHub->shop.localState << ")";
  }

  // Runs frames of `seconds` each (the game's clock takes at most a
  // quarter of a second a frame) until `done` holds.
  void runUntil(const std::function<bool()>& done, double seconds = 1.0 / 60.0, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done())
        return;
      sClock->advance(seconds);
      Vision::GetApplication()->Run();
      clearPresses();
    }
    FAIL() << "the screen never got there";
  }

  // Presents a frame and keeps its picture. Unless the screen moves by
  // itself, the frame after it draws the same: the picture is the screen at
  // rest, as the player sees it.
  VPresentedPicture shoot(const std::string& name, bool moving = false) {
    Vision::GetApplication()->SetUpdateScreen(true);
    frames(1);
    Vision::GetApplication()->SetUpdateScreen(false);
    VPresentedPicture p;
    VPresentedPicture::read(p);
    EXPECT_EQ(p.width, Vision::Video.GetXRes());
    VPresentedPicture::keep("TORVALEN_SCREENS_SCREENSHOTS", name);
    if (moving)
      return p;
    const std::vector<std::string> shot = overlay(Vision::Renderer.getLastFrame());
    frames(1);
    EXPECT_EQ(overlay(), shot) << "the screen was still changing when taken";
    return p;
  }

  // The last frame's visible texts (glyphs as drawn).
  static std::vector<Drawn> texts() {
    std::vector<Drawn> out;
    const std::vector<VDrawCommand>& commands = Vision::Renderer.getLastFrame().commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const VDrawCommand& c = commands[i];
      if (c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0 && !c.text.empty()) {
        const Box b = inkBox(c);
        VRectanglef space;
        if (!b.empty() && c.font->GetTextDimension(" ", space))
          out.push_back({c.text, b, inkBox(c, true), i, layoutY(c.pos.y),
                         layoutY(c.pos.y + c.font->GetFontHeight() * c.scale),
                         layoutX((space.m_vMax.x - space.m_vMin.x) * c.scale)});
      }
    }
    return out;
  }
  static std::vector<Box> quads(const char* texture) {
    std::vector<Box> out;
    for (const VDrawCommand* c : Vision::Renderer.getLastFrame().getVisibleQuads(texture))
      out.push_back(quadBox(*c));
    return out;
  }

  // Every box, button plate and icon of the last frame that can be seen
  // shows whole on the screen (a picture's clear rim aside); every text that
  // is not hidden under a later box is whole (not cut off by its clipping),
  // on the screen and clear of every icon; one on a button's plate inside
  // its rim, any other clear of every plate and inside the border of the
  // smallest of the case's boxes under it that holds its middle (or, named
  // free, on none): a text on a border is out of its box. Texts
  // that scroll need only keep to the screen's width, clear of the icons.
  // Every two texts that can be seen keep apart (keepApart).
  void checkTexts(const TextCase& c) {
    for (const char* box : c.scaledBoxes) {
      const std::vector<Box> drawn = quads(box);
      ASSERT_EQ(drawn.size(), 1u) << box;
      const float art = float(Vision::TextureManager.Load2DTexture(box)->GetTextureWidth());
      EXPECT_NEAR(drawn[0].right - drawn[0].left, art, 1.0f) << box << " " << drawn[0];
    }
    std::vector<Placed> boxes, plates, icons;
    const std::vector<VDrawCommand>& commands = Vision::Renderer.getLastFrame().commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const VDrawCommand& d = commands[i];
      if (d.type != VDrawCommand::Type::Quad || d.vertices.empty() || d.vertices[0].color.a == 0)
        continue;
      const std::string texture = d.textureName.c_str();
      const Placed placed{drawnBox(d), i, d.vertices[0].color.a, texture, innerBox(d)};
      if (placed.box.empty())
        continue;
      // The plain fields' frames are lines, not boxes.
      if (isPlate(texture))
        plates.push_back(placed);
      else if (isIcon(texture))
        icons.push_back(placed);
      else if (isBox(c, texture) && placed.box.right - placed.box.left > 8.0f &&
               placed.box.bottom - placed.box.top > 8.0f)
        boxes.push_back(placed);
    }
    // Under a box that covers its middle (a dialog over its screen) nothing
    // is seen.
    auto hidden = [&](const Box& b, std::size_t order) {
      const float mx = (b.left + b.right) * 0.5f, my = (b.top + b.bottom) * 0.5f;
      return std::any_of(boxes.begin(), boxes.end(), [&](const Placed& over) {
        return over.order > order && over.alpha >= 200 && over.box.holds(mx, my);
      });
    };
    const Box screen{0.0f, 0.0f, 1920.0f, 1080.0f};
    for (const std::vector<Placed>* kind : {&boxes, &plates, &icons})
      for (const Placed& b : *kind)
        if (!hidden(b.box, b.order) && !isMapIcon(c, b.texture))
          EXPECT_TRUE(screen.contains(b.box)) << b.texture << " " << b.box << " leaves the screen";
    const std::vector<Drawn> drawn = texts();
    if (!c.covers.empty()) {
      int covering = 0;
      for (const VDrawCommand& d : commands)
        if (d.type == VDrawCommand::Type::Quad && !d.vertices.empty() && d.vertices[0].color.a > 0 &&
            std::any_of(c.covers.begin(), c.covers.end(), [&](const std::string& p) {
              return std::string(d.textureName.c_str()).rfind(p, 0) == 0;
            })) {
          ++covering;
          EXPECT_TRUE(quadBox(d).contains(screen)) << d.textureName.c_str() << " " << quadBox(d);
        }
      EXPECT_GT(covering, 0);
      EXPECT_TRUE(drawn.empty()) << "\"" << drawn[0].text << "\" on the picture";
      return;
    }
    ASSERT_FALSE(drawn.empty());
    for (const Drawn& t : drawn) {
      SCOPED_TRACE("\"" + t.text + "\"");
      if (hidden(t.box, t.order))
        continue;
      const float mx = (t.box.left + t.box.right) * 0.5f, my = (t.box.top + t.box.bottom) * 0.5f;
      EXPECT_TRUE(t.whole.contains(t.box) && t.box.contains(t.whole))
          << t.whole << " is cut off at " << t.box;
      if (c.scrolls)
        EXPECT_TRUE(t.box.left >= -0.5f && t.box.right <= 1920.5f) << t.box << " leaves the screen's width";
      else
        EXPECT_TRUE(screen.contains(t.box)) << t.box << " leaves the screen";
      for (const Placed& icon : icons)
        if (!hidden(icon.box, icon.order))
          EXPECT_FALSE(icon.box.overlaps(t.box)) << t.box << " runs into the icon " << icon.box;
      const auto on =
          std::find_if(plates.begin(), plates.end(), [&](const Placed& p) { return p.box.holds(mx, my); });
      if (on != plates.end()) {
        EXPECT_TRUE(on->inner.contains(t.box))
            << t.box << " runs off its button " << on->box << " (inside its rim " << on->inner << ")";
        continue;
      }
      for (const Placed& p : plates)
        EXPECT_FALSE(p.box.overlaps(t.box)) << t.box << " runs into the button " << p.box;
      if (c.scrolls)
        continue;
      const Placed* home = nullptr;
      for (const Placed& b : boxes)
        if (b.order < t.order && b.box.holds(mx, my) && (!home || b.box.area() < home->box.area()))
          home = &b;
      if (home)
        EXPECT_TRUE(home->inner.contains(t.box))
            << t.box << " runs out of its box " << home->box << " (inside its border " << home->inner << ")";
      else if (!c.allMayStandFree)
        EXPECT_NE(std::find_if(c.freeTexts.begin(), c.freeTexts.end(),
                               [&](const char* free) { return t.text == free; }),
                  c.freeTexts.end())
            << t.box << " stands on no box";
    }
    // A text on a box drawn over an earlier text (a dialog over its
    // screen) meets that text nowhere the player sees.
    auto over = [&](const Drawn& later, const Drawn& earlier) {
      return std::any_of(boxes.begin(), boxes.end(), [&](const Placed& b) {
        return b.order > earlier.order && b.order < later.order && b.alpha >= 200 &&
               b.box.contains(later.box) && b.box.overlaps(earlier.box);
      });
    };
    for (std::size_t i = 0; i < drawn.size(); ++i)
      for (std::size_t j = i + 1; j < drawn.size(); ++j)
        if (!hidden(drawn[i].box, drawn[i].order) && !hidden(drawn[j].box, drawn[j].order) &&
            !over(drawn[j], drawn[i]))
          keepApart(drawn[i], drawn[j]);
  }

private:
  // What the case looks at in the frame just drawn (not put on the
  // window): its texts, boxes and plates, one line each.
  std::vector<std::string> overlay(const VDrawList& frame = Vision::Renderer.getPendingFrame()) {
    std::vector<std::string> out;
    for (const VDrawCommand& c : frame.commands) {
      if (c.type == VDrawCommand::Type::Text) {
        out.push_back(c.text + " " + std::to_string(c.pos.x) + " " + std::to_string(c.pos.y) + " " +
                      std::to_string(c.scale) + " " + std::to_string(c.color.a));
      } else if (c.type == VDrawCommand::Type::Quad && !c.vertices.empty() &&
                 (isBox(std::get<1>(GetParam()), c.textureName.c_str()) || isPlate(c.textureName.c_str()) ||
                  isIcon(c.textureName.c_str())) &&
                 !isMapIcon(std::get<1>(GetParam()), c.textureName.c_str())) {
        const VRectanglef r = c.getQuadBounds();
        out.push_back(std::string(c.textureName.c_str()) + " " + std::to_string(r.m_vMin.x) + " " +
                      std::to_string(r.m_vMin.y) + " " + std::to_string(r.m_vMax.x) + " " +
                      std::to_string(r.m_vMax.y) + " " + std::to_string(c.vertices[0].color.a));
      }
    }
    return out;
  }

  static inline std::unique_ptr<ShopKeeperLevelMenu> sHub;
  static inline std::unique_ptr<TorvalenWorldMapScreen> sMap;
  static inline std::unique_ptr<MenuScreens> sMenus;
  static inline std::unique_ptr<TempFolder> sOnlineHub;
  static inline HubProfiles sProfiles;
};

// ------------------------------------------------------------ the cases

constexpr const char* kSpeechBox = "textures/gui/shop/shop_textbox.dds";
constexpr const char* kInfoPlate = "textures/gui/shop/shop_infoplate.dds";
constexpr const char* kMoneyMeter = "textures/gui/shop/shop_moneymeter.dds";
constexpr const char* kPausePanel = "textures/gui/menu_ingame.dds";
constexpr const char* kMenuBackground = "textures/gui/menu_bg.dds";
constexpr const char* kSessionFrame = "textures/gui/elements/superbox_serverlist.dds";
constexpr const char* kLobbyBox = "textures/gui/elements/superbox_highscoreoptions.dds";
constexpr const char* kFormFields = "textures/gui/elements/infofield_single.dds";
constexpr const char* kFormShort = "textures/gui/elements/infofield_short.dds";
constexpr const char* kFormButton = "textures/gui/elements/infofield_button.dds";
constexpr const char* kPlayerBar = "textures/gui/elements/player_status.dds";

void chillOut(ScreenTexts& t) {
  t.settle([&] { return t.hub().localState == 0 || t.hub().localState == 5; });
}

// The chill-out area's entries in the order they stand on the screen, the
// menu's left and right stepping from one to the next.
std::vector<HubEntry*> hubEntries(ScreenTexts& t) {
  return {t.hub().bistro, t.hub().toShop, t.hub().toMap, t.hub().toMenu};
}

// The chill-out area with `entry` chosen and its caption shown.
void showCaption(ScreenTexts& t, HubEntry* entry) {
  t.settle([&] {
    const int i = t.hub().hubMenu.getSelectedIndex();
    return i >= 0 && t.hub().hubMenu.entries[std::size_t(i)].GetPtr() == entry &&
           entry->subtitle.getAlpha() == 1.0f;
  });
}

// The chill-out area's first entry (the bistro), reached with the left
// key from the garage the area starts on.
void hubCaptions(ScreenTexts& t) {
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  chillOut(t);
  t.press(InputActions::Left);
  showCaption(t, hubEntries(t).front());
}

// The right key: the next entry's caption; false on the last.
bool nextCaption(ScreenTexts& t) {
  const std::vector<HubEntry*> entries = hubEntries(t);
  const int i = t.hub().hubMenu.getSelectedIndex();
  if (i < 0)
    return false;
  const auto shown =
      std::find(entries.begin(), entries.end(), t.hub().hubMenu.entries[std::size_t(i)].GetPtr());
  if (shown == entries.end() || shown + 1 == entries.end())
    return false;
  t.press(InputActions::Right);
  showCaption(t, *(shown + 1));
  return true;
}

// The width of a text's lines side by side in the small font: its length
// as printed.
float printedWidth(VantelLocalizedStrings::Enum id) {
  VisFont_cl* font = VantelFontManager::GlobalManager().getFont(VantelFont::Small);
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  float width = 0.0f;
  for (int line = 0; font && line < text.getLineCount(); ++line) {
    VRectanglef dim;
    if (font->GetTextDimension(text.getLine(line), dim))
      width += dim.m_vMax.x - dim.m_vMin.x;
  }
  return width;
}

// The shopkeeper's box once it shows the text `id`.
bool speaking(ScreenTexts& t, int id) {
  const VeverTheShopkeeper& vever = t.hub().shopkeeper;
  return vever.localState == 0 && vever.speech.stringID == id && vever.confirmButton.isPressable();
}

// The greeting of a new profile's first visit.
void greeting(ScreenTexts& t) {
  t.profiles().greeting = true;
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  t.settle([&] { return speaking(t, 442); });
}

// The shop help at the end of the first walk into the garage.
void shopHelp(ScreenTexts& t) {
  t.profiles().shopHelp = true;
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  chillOut(t);
  t.hub().hubMenu.setSelectedEntry(t.hub().toShop);
  t.hub().toShop->select();
  t.settle([&] { return speaking(t, 447); });
}

// The bistro's gossip, chosen until it is the longest of the twenty.
void longestGossip(ScreenTexts& t) {
  ASSERT_NE(VantelFontManager::GlobalManager().getFont(VantelFont::Small), nullptr);
  int longest = 0;
  float widest = 0.0f;
  for (int i = 0; i < VeverTheShopkeeper::kGossipCount; ++i) {
    const int id = VeverTheShopkeeper::kGossipFirst + i;
    const float width = printedWidth(VantelLocalizedStrings::Enum(id));
    if (width > widest) {
      widest = width;
      longest = id;
    }
  }
  vSrand(63);
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  for (int tries = 0; tries < 400; ++tries) {
    chillOut(t);
    t.hub().hubMenu.setSelectedEntry(t.hub().bistro);
    t.hub().bistro->select();
    t.settle(
        [&] { return t.hub().shopkeeper.localState == 0 && t.hub().shopkeeper.confirmButton.isPressable(); });
    if (t.hub().shopkeeper.speech.stringID == longest)
      return;
    t.hub().shopkeeper.confirm();
  }
  FAIL() << "the bistro never told the longest gossip";
}

// The garage after the walk in (the shop help seen before), the first
// weapon's panel shown, with the player's gold as it is.
void walkIntoGarage(ScreenTexts& t) {
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  chillOut(t);
  t.hub().hubMenu.setSelectedEntry(t.hub().toShop);
  t.hub().toShop->select();
  t.settle(
      [&] { return t.hub().shop.localState == VantelShop::PrimaryShown && t.hub().shop.highlightedItem; });
}

// The same with 1500 gold.
void garage(ScreenTexts& t) {
  t.setGold(1500);
  walkIntoGarage(t);
}

// The garage's panel for the item with the longest description, reached
// with the category keys and the shelf's selection.
void longestItem(ScreenTexts& t) {
  garage(t);
  if (::testing::Test::HasFatalFailure())
    return;
  VantelShop& shop = t.hub().shop;
  ASSERT_NE(VantelFontManager::GlobalManager().getFont(VantelFont::Small), nullptr);
  VantelMenu* menus[4] = {&shop.primaryMenu, &shop.buggyMenu, &shop.ramMenu, &shop.secondaryMenu};
  const int shown[4] = {VantelShop::PrimaryShown, VantelShop::BuggiesShown, VantelShop::RamsShown,
                        VantelShop::SecondaryShown};
  int bestMenu = -1;
  unsigned bestEntry = 0;
  float widest = 0.0f;
  for (int m = 0; m < 4; ++m)
    for (unsigned e = 0; e < menus[m]->entries.size(); ++e) {
      auto* item = dynamic_cast<VantelShopItem*>(menus[m]->entries[e].GetPtr());
      if (!item)
        continue;
      const float width = printedWidth(item->descriptionText.stringID);
      if (width > widest) {
        widest = width;
        bestMenu = m;
        bestEntry = e;
      }
    }
  ASSERT_GE(bestMenu, 0);
  for (int step = 0; step < 4 && shop.localState != shown[bestMenu]; ++step) {
    shop.stepCategory(1);
    t.settle([&] { return !shop.shelf->isBlocked(); });
  }
  ASSERT_EQ(shop.localState, shown[bestMenu]);
  menus[bestMenu]->setSelectedEntry(bestEntry);
  t.settle([&] { return shop.highlightedItem == menus[bestMenu]->entries[bestEntry].GetPtr(); });
}

// The same after it was seen at 1680 x 1050 (the size whose font puts the
// most letters in a line of the layout) and the options changed the size.
void itemPanel(ScreenTexts& t) {
  const Size size = std::get<0>(t.GetParam());
  if (size.width != 1680) {
    ScreenTexts::resize({1680, 1050});
    longestItem(t);
    if (::testing::Test::HasFatalFailure())
      return;
    // Out of the garage; the size changes; back in.
    t.hub().backButton.press();
    chillOut(t);
    ScreenTexts::resize(size);
  }
  longestItem(t);
}

// The garage panel's two key glyphs, accept on the buy row and sell on the
// sell row, drawn as the cells (0, 0) and (3, 0) of the current button sheet
// in front of their rows' texts, a 64-pixel cell at the panel's scale.
void keyIcons(ScreenTexts&, const VPresentedPicture&) {
  ASSERT_NE(VantelInputManager::sLastUsedInputTexture, nullptr);
  const std::string sheet = VantelInputManager::sLastUsedInputTexture->GetFilename();
  struct Key {
    const char* name;
    float cellLeft, rowY;
  };
  for (const Key& key :
       {Key{"accept", 0.0f, VantelShop::kBuyRowY}, Key{"sell", 192.0f, VantelShop::kSellRowY}}) {
    SCOPED_TRACE(key.name);
    const VDrawCommand* drawn = nullptr;
    for (const VDrawCommand& c : Vision::Renderer.getLastFrame().commands)
      if (c.type == VDrawCommand::Type::Quad && c.textureName.c_str() == sheet && !c.vertices.empty() &&
          c.vertices[0].color.a > 0) {
        const Box box = quadBox(c);
        if (std::fabs(box.left - 120.0f) < 2.0f && std::fabs(box.top - (key.rowY - 5.0f)) < 2.0f)
          drawn = &c;
      }
    ASSERT_NE(drawn, nullptr) << "no glyph drawn before the row";
    const Box box = quadBox(*drawn);
    EXPECT_NEAR(box.right - box.left, 64.0f, 1.0f) << box;
    EXPECT_NEAR(box.bottom - box.top, 64.0f, 1.0f) << box;
    float u0 = 1.0f, u1 = 0.0f, v0 = 1.0f, v1 = 0.0f;
    for (const VOverlayVertex& v : drawn->vertices) {
      u0 = std::min(u0, v.texCoord.x);
      u1 = std::max(u1, v.texCoord.x);
      v0 = std::min(v0, v.texCoord.y);
      v1 = std::max(v1, v.texCoord.y);
    }
    EXPECT_NEAR(u0 * 512.0f, key.cellLeft, 0.5f);
    EXPECT_NEAR(u1 * 512.0f, key.cellLeft + 64.0f, 0.5f);
    EXPECT_NEAR(v0 * 512.0f, 0.0f, 0.5f);
    EXPECT_NEAR(v1 * 512.0f, 64.0f, 0.5f);
  }
}

// The level of an item of any level's shop for which `measure` is largest:
// every level of every item (the shelf shows the next level to buy).
struct ShelfPick {
  int shopLevel = -1;
  const VantelInventoryObject* object = nullptr;
  // The level of the item below it (null for a first level).
  const VantelInventoryObject* below = nullptr;
  float measure = 0.0f;
};

ShelfPick largestOnAnyShelf(const std::function<float(const VantelInventoryObject&)>& measure) {
  ShelfPick largest;
  const VantelInventoryManager& inventory = VantelInventoryManager::GlobalManager();
  for (unsigned level = 0; level < inventory.shopItemsPerLevel.size(); ++level)
    for (const VantelInventoryShopItem& entry : inventory.getInventoryShopItemsForLevel(level)) {
      ShopItemLevels levels;
      if (!levels.lookUp(inventory, entry.level1, entry.level2, entry.level3))
        continue;
      const VantelInventoryObject* below = nullptr;
      for (const VantelInventoryObject* object : {levels.level1, levels.level2, levels.level3}) {
        if (!object)
          break;
        const float m = measure(*object);
        if (m > largest.measure)
          largest = {int(level), object, below, m};
        below = object;
      }
    }
  return largest;
}

// The item name that is widest in the panel's name font at this size and
// in this language, measured as the font prints it.
ShelfPick widestName() {
  VisFont_cl* font = VantelFontManager::GlobalManager().getFont(VantelFont::Medium);
  if (!font)
    return {};
  return largestOnAnyShelf([&](const VantelInventoryObject& object) {
    const VantelMultilineString& name = VantelStringLocalizationManager::GlobalManager().getLocalizedString(
        VantelLocalizedStrings::Enum(object.itemNameStringID));
    VRectanglef dim;
    return name.getLineCount() > 0 && font->GetTextDimension(name.getLine(0), dim)
               ? dim.m_vMax.x - dim.m_vMin.x
               : 0.0f;
  });
}

// The garage's panel for `pick`: the garage of a level whose shop offers
// it, the player owning the level below it (the shelf shows the next level
// to buy), equipped when `equipped` (its price shows only then), with
// `gold`; the item reached with the category keys and chosen on the shelf.
void shelfPanel(ScreenTexts& t, const ShelfPick& pick, bool equipped, int gold) {
  ASSERT_NE(pick.object, nullptr);
  t.pm().setCurrentLevelID(pick.shopLevel);
  PlayerGlobalState loadout = t.pm().getPlayerGlobalState(PlayerNumber::Player1);
  loadout.gold = gold;
  if (pick.below) {
    loadout.ownedItemIds.push_back(std::int32_t(pick.below->id));
    if (equipped) {
      std::uint32_t* slot = loadout.getCategorySlot(pick.below->category);
      ASSERT_NE(slot, nullptr);
      *slot = pick.below->id;
    }
  }
  t.pm().setPlayerGlobalState(PlayerNumber::Player1, loadout);
  walkIntoGarage(t);
  if (::testing::Test::HasFatalFailure())
    return;
  VantelShop& shop = t.hub().shop;
  VantelMenu* menus[4] = {&shop.primaryMenu, &shop.buggyMenu, &shop.ramMenu, &shop.secondaryMenu};
  const int shown[4] = {VantelShop::PrimaryShown, VantelShop::BuggiesShown, VantelShop::RamsShown,
                        VantelShop::SecondaryShown};
  int menu = -1;
  unsigned entry = 0;
  for (int m = 0; m < 4 && menu < 0; ++m)
    for (unsigned e = 0; e < menus[m]->entries.size(); ++e) {
      auto* item = dynamic_cast<VantelShopItem*>(menus[m]->entries[e].GetPtr());
      if (item && item->displayed == pick.object) {
        menu = m;
        entry = e;
        break;
      }
    }
  ASSERT_GE(menu, 0) << "the shelf does not show item " << pick.object->id;
  for (int step = 0; step < 4 && shop.localState != shown[menu]; ++step) {
    t.press(VantelShop::kNextCategoryInput);
    t.settle([&] { return !shop.shelf->isBlocked(); });
  }
  ASSERT_EQ(shop.localState, shown[menu]);
  menus[menu]->setSelectedEntry(entry);
  auto* item = static_cast<VantelShopItem*>(menus[menu]->entries[entry].GetPtr());
  t.settle([&] { return shop.highlightedItem == item && item->nameText.getAlpha() == 1.0f; });
  EXPECT_EQ(item->nameText.stringID, pick.object->itemNameStringID);
}

// The widest name of any level's shop on the panel, in the run's language.
void widestNamePanel(ScreenTexts& t) {
  shelfPanel(t, widestName(), false, 1500);
}

// The dearest item of any level's shop on the panel, its price beside the
// wider (in the run's language) of the two texts its buy row can show: the
// player one coin short of it, or with just enough.
void dearestItemPanel(ScreenTexts& t) {
  const ShelfPick dearest = largestOnAnyShelf([](const VantelInventoryObject& o) { return float(o.price); });
  ASSERT_NE(dearest.object, nullptr);
  const int price = int(dearest.object->price);
  const float canBuy =
      printedWidth(dearest.below ? VantelLocalizedStrings::Shop_Upgrade : VantelLocalizedStrings::Shop_Buy);
  shelfPanel(t, dearest, true,
             printedWidth(VantelLocalizedStrings::Shop_NotEnoughGold) > canBuy ? price - 1 : price);
  if (::testing::Test::HasFatalFailure())
    return;
  const VantelMultilineString& shown = t.hub().shop.highlightedItem->priceText.text;
  ASSERT_GT(shown.getLineCount(), 0);
  EXPECT_EQ(std::string(shown.getLine(0)), std::to_string(price)) << "the price beside the buy row";
}

// Whether a convex outline (a triangle on the screen) and a rectangle share
// any area: no edge of either separates them.
bool meets(const std::vector<std::pair<float, float>>& outline, const Box& box) {
  const std::pair<float, float> corners[4] = {
      {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  auto separated = [&](float nx, float ny) {
    float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
    for (const auto& [x, y] : outline) {
      a0 = std::min(a0, x * nx + y * ny);
      a1 = std::max(a1, x * nx + y * ny);
    }
    for (const auto& [x, y] : corners) {
      b0 = std::min(b0, x * nx + y * ny);
      b1 = std::max(b1, x * nx + y * ny);
    }
    return a1 <= b0 || b1 <= a0;
  };
  if (separated(1.0f, 0.0f) || separated(0.0f, 1.0f))
    return false;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const auto& [x0, y0] = outline[i];
    const auto& [x1, y1] = outline[(i + 1) % outline.size()];
    if (separated(y1 - y0, x0 - x1))
      return false;
  }
  return true;
}

// A 64-pixel cell of a button sheet: where it lies and its texels of one
// kind, as places (x, y) in the cell, top row first.
struct CellTexels {
  int left, top;
  std::vector<std::pair<int, int>> places;
};

CellTexels cellTexels(const VTextureObject& sheet, int column, int row,
                      const std::function<bool(const std::uint8_t*)>& kind) {
  CellTexels cell{column * 64, row * 64, {}};
  const std::vector<std::uint8_t>& pixels = sheet.getPixels();
  const std::size_t w = std::size_t(sheet.GetTextureWidth());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::size_t i = (std::size_t(cell.top + y) * w + std::size_t(cell.left + x)) * 4;
      if (i + 3 < pixels.size() && kind(&pixels[i]))
        cell.places.push_back({x, y});
    }
  return cell;
}

// The letters of a key's name on a button sheet: white, wholly opaque.
bool isLetter(const std::uint8_t* texel) {
  return texel[0] >= 235 && texel[1] >= 235 && texel[2] >= 235 && texel[3] >= 235;
}
// The gold of the garage's arrows (a texel or a pixel of the picture).
template <class Colour> bool isArrowGold(const Colour& c) {
  return c[0] > 170 && c[1] > 100 && c[2] < 140 && c[0] > c[2] + 80;
}

// Whether two cells show the same letters, wherever in its cell each
// stands: their letters' texels, put top-left on top-left (give or take a
// texel), differ in at most one in twenty.
bool sameLetters(const CellTexels& a, const CellTexels& b) {
  if (a.places.empty() || b.places.empty())
    return false;
  auto corner = [](const CellTexels& c) {
    std::pair<int, int> m{64, 64};
    for (const auto& [x, y] : c.places)
      m = {std::min(m.first, x), std::min(m.second, y)};
    return m;
  };
  const auto [ax, ay] = corner(a);
  const auto [bx, by] = corner(b);
  std::set<std::pair<int, int>> in(a.places.begin(), a.places.end());
  std::size_t fewest = std::numeric_limits<std::size_t>::max();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      std::size_t shared = 0;
      for (const auto& [x, y] : b.places)
        shared += in.count({x - bx + ax + dx, y - by + ay + dy});
      fewest = std::min(fewest, a.places.size() + b.places.size() - 2 * shared);
    }
  return fewest * 20 <= std::max(a.places.size(), b.places.size());
}

// The garage's two category arrows in the 3D scene as the player sees them
// from the garage's camera: each shows its arrow of the button sheet, the
// right way round, large enough to be seen and clicked, whole on the
// screen, beside the shelf (the left one left of it, the right one right of
// it), clear of the 2D drawing over the scene and of the preview buggy
// however far it has turned, and in the picture with the name of the key
// (pad button) that steps the category that way on the device used last
// (the previous page on the left, the next page on the right, as the
// buttons of the next page name it), none of the other sheet's.
void categoryArrows(ScreenTexts& t, const VPresentedPicture& picture) {
  VantelShop& shop = t.hub().shop;
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  ASSERT_TRUE(context && context->GetCamera());
  VisBaseEntity_cl* pose = Vision::Game.SearchEntity(VantelMenuCameraSystem::GarageEntityKey);
  ASSERT_NE(pose, nullptr);
  ASSERT_LT((context->GetCamera()->GetPosition() - pose->GetPosition()).getLength(), 0.01f)
      << "the camera has not come to the garage";
  // Where a point of the scene stands on the screen (off it, too: only a
  // point behind the camera has no place).
  const VisContextCamera_cl& camera = *context->GetCamera();
  bool behind = false;
  auto project = [&](const hkvVec3& world) {
    float x = 0.0f, y = 0.0f;
    context->Project2D(world, x, y);
    behind |= !((world - camera.GetPosition()).dot(camera.getForward()) > 0.0f);
    return std::pair{layoutX(x), layoutY(y)};
  };
  // The shelf's box on the screen.
  VisBaseEntity_cl* shelfEntity = Vision::Game.SearchEntity("shelf");
  ASSERT_NE(shelfEntity, nullptr);
  VBoundingBox shelfWorld;
  ASSERT_TRUE(shelfEntity->GetWorldBoundingBox(shelfWorld));
  Box shelf;
  for (int i = 0; i < 8; ++i) {
    const auto [x, y] = project(hkvVec3(i & 1 ? shelfWorld.m_vMax.x : shelfWorld.m_vMin.x,
                                        i & 2 ? shelfWorld.m_vMax.y : shelfWorld.m_vMin.y,
                                        i & 4 ? shelfWorld.m_vMax.z : shelfWorld.m_vMin.z));
    shelf.add(x, y);
  }
  // The preview buggy's triangles (its body's and those of every part on
  // it), in the world as it stands now.
  ASSERT_TRUE(shop.previewBuggy);
  const hkvVec3 axis = shop.previewBuggy->GetPosition();
  std::vector<hkvVec3> buggy; // three corners a triangle
  std::vector<const VisObject3D_cl*> parts = {shop.previewBuggy.GetPtr()};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const VisObject3D_cl* part = parts[k];
    for (int i = 0; i < part->GetNumChildren(); ++i)
      if (part->GetChild(i))
        parts.push_back(part->GetChild(i));
    if (!part->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      continue;
    const auto* entity = static_cast<const VisBaseEntity_cl*>(part);
    const VDynamicMesh* mesh = entity->GetMesh();
    if (!mesh || entity->GetVisibleBitmask() == 0)
      continue;
    for (std::uint32_t index : mesh->GetIndices())
      buggy.push_back(entity->GetRotationMatrix() * mesh->GetPositions()[index] + entity->GetPosition());
  }
  ASSERT_FALSE(buggy.empty());
  // The turns (every 5 degrees about its upright axis) at which some
  // triangle of the buggy stands in front of `box`.
  auto turnsCovering = [&](const Box& box) {
    std::vector<int> turns;
    std::vector<std::pair<float, float>> triangle;
    for (int degrees = 0; degrees < 360; degrees += 5) {
      const float angle = float(degrees) * 3.14159265f / 180.0f, c = std::cos(angle), s = std::sin(angle);
      for (std::size_t i = 0; i + 2 < buggy.size(); i += 3) {
        triangle.clear();
        for (std::size_t j = i; j < i + 3; ++j) {
          const hkvVec3 d = buggy[j] - axis;
          triangle.push_back(project(axis + hkvVec3(d.x * c - d.y * s, d.x * s + d.y * c, d.z)));
        }
        if (meets(triangle, box)) {
          turns.push_back(degrees);
          break;
        }
      }
    }
    return turns;
  };
  // What the frame draws over the scene.
  std::vector<std::pair<std::string, Box>> overlay;
  for (const VDrawCommand& c : Vision::Renderer.getLastFrame().commands) {
    if (c.type == VDrawCommand::Type::Quad && !c.vertices.empty() && c.vertices[0].color.a > 0)
      overlay.push_back({c.textureName.c_str(), drawnBox(c)});
    else if (c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0 && !c.text.empty())
      overlay.push_back({"\"" + c.text + "\"", inkBox(c)});
  }
  const Box screen{0.0f, 0.0f, 1920.0f, 1080.0f};
  const std::string sheet = VantelInputManager::sLastUsedInputTexture
                                ? VantelInputManager::sLastUsedInputTexture->GetFilename()
                                : "";
  const std::string otherSheet = sheet == VantelInputManager::KeyboardIconSheet
                                     ? VantelInputManager::PadIconSheet
                                     : VantelInputManager::KeyboardIconSheet;
  struct Arrow {
    const char* name;
    VantelTexturePlane3D* plane;
    float texelLeft;
    bool left;
  };
  for (const Arrow& arrow :
       {Arrow{"left", &shop.leftArrow, 128.0f, true}, Arrow{"right", &shop.rightArrow, 192.0f, false}}) {
    SCOPED_TRACE(std::string("the ") + arrow.name + " arrow");
    VisMeshBufferObject_cl* object = arrow.plane->getMeshObject();
    VisMeshBuffer_cl* buffer = arrow.plane->getMeshBuffer();
    ASSERT_TRUE(object && buffer);
    EXPECT_NE(object->GetVisibleBitmask(), 0u) << "hidden";
    ASSERT_NE(buffer->GetChannelTexture(0), nullptr);
    EXPECT_EQ(std::string(buffer->GetChannelTexture(0)->GetFilename()), sheet);
    // Its corners on the screen, and the texture's u at its left and right
    // edges.
    Box box;
    float uLeft = 0.0f, uRight = 0.0f, leftmost = 1e9f, rightmost = -1e9f;
    // The corners in the world by their texture coordinates.
    std::vector<std::pair<hkvVec3, hkvVec2>> corners;
    const auto* vertices = static_cast<const VSimpleVertex*>(buffer->LockVertices());
    ASSERT_NE(vertices, nullptr);
    for (int i = 0; i < buffer->GetVertexCount(); ++i) {
      EXPECT_EQ(vertices[i].color.a, 255);
      corners.push_back(
          {object->GetRotationMatrix() * vertices[i].pos + object->GetPosition(), vertices[i].uv});
      const auto [x, y] = project(corners.back().first);
      box.add(x, y);
      if (x < leftmost) {
        leftmost = x;
        uLeft = vertices[i].uv.x;
      }
      if (x > rightmost) {
        rightmost = x;
        uRight = vertices[i].uv.x;
      }
    }
    buffer->UnLockVertices();
    ASSERT_FALSE(behind) << "behind the camera";
    EXPECT_NEAR(std::min(uLeft, uRight) * 512.0f, arrow.texelLeft, 0.5f);
    EXPECT_LT(uLeft, uRight) << "drawn mirrored, or seen edge on";
    EXPECT_GE(box.right - box.left, 24.0f) << box << " too narrow to be seen";
    EXPECT_GE(box.bottom - box.top, 24.0f) << box << " too low to be seen";
    EXPECT_TRUE(screen.contains(box)) << box << " leaves the screen";
    if (arrow.left)
      EXPECT_LE(box.right, shelf.left) << box << " is not left of the shelf " << shelf;
    else
      EXPECT_GE(box.left, shelf.right) << box << " is not right of the shelf " << shelf;
    EXPECT_TRUE(box.bottom > shelf.top && box.top < shelf.bottom)
        << box << " is not beside the shelf " << shelf;
    const std::vector<int> covered = turnsCovering(box);
    EXPECT_TRUE(covered.empty()) << box << " is behind the preview buggy at " << covered.size()
                                 << " of its 72 turns, the first at "
                                 << (covered.empty() ? -1 : covered.front()) << " degrees";
    for (const auto& [what, over] : overlay)
      EXPECT_FALSE(over.overlaps(box)) << box << " is under " << what << " " << over;
    // Its cell on this sheet names a key of its own, which the other sheet's
    // cell does not; the right one the key of the next page, as that key's
    // buttons show it.
    VTextureObject* texture = buffer->GetChannelTexture(0);
    const int column = int(arrow.texelLeft) / 64;
    const CellTexels letters = cellTexels(*texture, column, 3, isLetter);
    EXPECT_GE(letters.places.size(), 40u) << "the cell (" << column << ", 3) of " << sheet << " names no key";
    EXPECT_FALSE(sameLetters(letters, cellTexels(*texture, 5 - column, 3, isLetter)))
        << "both arrows name the same key";
    EXPECT_FALSE(sameLetters(
        letters, cellTexels(*Vision::TextureManager.Load2DTexture(otherSheet.c_str()), column, 3, isLetter)))
        << "the cell (" << column << ", 3) names the same key on both sheets";
    if (!arrow.left) {
      int keyColumn = 0, keyRow = 0;
      TorvalenGUIButton::iconCell(InputActions::NextPage, keyColumn, keyRow);
      EXPECT_TRUE(sameLetters(letters, cellTexels(*texture, keyColumn, keyRow, isLetter)))
          << "the right arrow does not name the key of the next page's buttons, cell (" << keyColumn << ", "
          << keyRow << ")";
    }
    // The picture shows the cell: the arrow's gold and the key's letters,
    // light on the dark cap, where the cell has them (the middle of each
    // texel, put on the screen through the corners).
    float u0 = 1.0f, u1 = 0.0f, v0 = 1.0f, v1 = 0.0f;
    for (const auto& [place, uv] : corners) {
      u0 = std::min(u0, uv.x);
      u1 = std::max(u1, uv.x);
      v0 = std::min(v0, uv.y);
      v1 = std::max(v1, uv.y);
    }
    auto cornerAt = [&](float u, float v) {
      for (const auto& [place, uv] : corners)
        if (uv.x == u && uv.y == v)
          return place;
      ADD_FAILURE() << "no corner at (" << u << ", " << v << ")";
      return hkvVec3(0.0f, 0.0f, 0.0f);
    };
    // The cell's corners (texture rows grow downwards).
    const hkvVec3 topLeft = cornerAt(u0, v0), topRight = cornerAt(u1, v0);
    const hkvVec3 bottomLeft = cornerAt(u0, v1), bottomRight = cornerAt(u1, v1);
    const float sheetWidth = float(texture->GetTextureWidth()),
                sheetHeight = float(texture->GetTextureHeight());
    auto pixelOf = [&](const CellTexels& cell, int x, int y) {
      const float a = ((float(cell.left + x) + 0.5f) / sheetWidth - u0) / (u1 - u0);
      const float b = ((float(cell.top + y) + 0.5f) / sheetHeight - v0) / (v1 - v0);
      const hkvVec3 world = (topLeft * (1.0f - a) + topRight * a) * (1.0f - b) +
                            (bottomLeft * (1.0f - a) + bottomRight * a) * b;
      float px = 0.0f, py = 0.0f;
      context->Project2D(world, px, py);
      return std::pair{int(px), int(py)};
    };
    struct Seen {
      const char* what;
      std::function<bool(const std::uint8_t*)> kind;
      std::function<bool(const std::array<int, 3>&)> shows;
    };
    for (const Seen& seen :
         {Seen{"the arrow's gold", [](const std::uint8_t* c) { return c[3] == 255 && isArrowGold(c); },
               [](const std::array<int, 3>& c) { return isArrowGold(c); }},
          Seen{"the key's letters", isLetter,
               [](const std::array<int, 3>& c) { return c[0] > 150 && c[1] > 150 && c[2] > 150; }}}) {
      const CellTexels cell = cellTexels(*texture, column, 3, seen.kind);
      int shown = 0;
      for (const auto& [x, y] : cell.places) {
        const auto [px, py] = pixelOf(cell, x, y);
        shown +=
            px >= 0 && py >= 0 && px < picture.width && py < picture.height && seen.shows(picture.at(px, py));
      }
      EXPECT_GT(shown * 2, int(cell.places.size())) << "the picture shows " << seen.what << " at " << shown
                                                    << " of its " << cell.places.size() << " texels";
    }
  }
}

// The garage after its category was stepped back and forth with the keys
// its arrows show on one device, pressed through that device and the input
// manager as a player presses them: the keyboard's PageUp and PageDown, or
// a pad's left and right shoulder buttons. The buttons and the arrows then
// show that device's sheet.
void garageStepped(ScreenTexts& t, bool pad) {
  garage(t);
  if (::testing::Test::HasFatalFailure())
    return;
  VantelShop& shop = t.hub().shop;
  VInputBackendVirtual& devices = VInputService::virtualInput();
  devices.connectPad(0, pad);
  VantelInputManager::GlobalManager().inputBlocked = false;
  // From the first category back to the last, and on to the first again.
  const struct {
    unsigned control;
    int shown;
  } taps[] = {{pad ? 8u : 99u, VantelShop::BuggiesShown}, {pad ? 9u : 100u, VantelShop::PrimaryShown}};
  t.settle([&] { return !shop.shelf->isBlocked(); });
  for (const auto& tap : taps) {
    auto hold = [&](bool down) {
      pad ? devices.setPadButton(0, tap.control, down) : devices.setKey(tap.control, down);
    };
    hold(true);
    t.frames(3);
    hold(false);
    t.settle(
        [&] { return shop.localState == tap.shown && !shop.shelf->isBlocked() && shop.highlightedItem; });
  }
  VantelInputManager::GlobalManager().inputBlocked = true;
  devices.connectPad(0, false);
  ASSERT_NE(VantelInputManager::sLastUsedInputTexture, nullptr);
  ASSERT_EQ(std::string(VantelInputManager::sLastUsedInputTexture->GetFilename()),
            pad ? VantelInputManager::PadIconSheet : VantelInputManager::KeyboardIconSheet);
}

// ---- the hub of a network game

// The session as one machine's hub sees it: the host's (net type 1) or the
// joiner's (2), the players' names as long as the join message carries
// them. What the other machine says comes as the states it sets.
struct HubSession : HubNetwork {
  int type = 1;
  int netType() const override { return type; }
  void sendReadyToStartLevelMessage(bool) override {}
  void sendStartNextLevel() override {}
  void sendStartCutsceneBeforeLevel() override {}
  void sendGoToShop() override {}
  void sendLevelNumber() override {}
  void sendPlayerGlobalstate(PlayerNumber::Enum) override {}
  VString getServerName() const override { return "WWWWWWWWWWWWWWW"; }
  VString getClientName() const override { return "Kolja the Unsto"; }
};
HubSession gSession;

constexpr const char* kStatusBars[2] = {"textures/gui/elements/player_status_player1.dds",
                                        "textures/gui/elements/player_status_player2.dds"};

// The garage of a free-play network game on the host (1) or the joiner (2),
// reached as each machine reaches it (the host from the map
// where it chose the level, the joiner on the host's word to go to the
// shop); then the other machine says it is ready.
void networkGarage(ScreenTexts& t, int machine) {
  gSession.type = machine;
  HubNetwork::install(&gSession);
  t.pm().setGameMode(GameMode::Freeplay);
  VantelStateMachine& sm = VantelStateMachine::GlobalManager();
  if (machine == 1) {
    sm.resetStates({S::Multiplayer, S::ShopKeeperLevel, S::Map, S::NetworkMultiplayer, S::Freeplay});
    t.settle([&] { return t.hub().localState == 15; });
    // The map's choice of a level.
    sm.setState(S::Shop);
    sm.unSetState(S::Map);
  } else {
    sm.resetStates({S::Multiplayer, S::ShopKeeperLevel, S::ChillOutArea, S::NetworkMultiplayer,
                    S::NetworkSessionAutostartShop, S::Freeplay});
  }
  t.settle(
      [&] { return t.hub().shop.localState == VantelShop::PrimaryShown && t.hub().shop.highlightedItem; });
  sm.setState(S::NetworkSessionReadyForNextLevel);
  ShopKeeperLevelMenu& hub = t.hub();
  t.settle([&] { return (machine == 1 ? hub.player2Ready : hub.player1Ready).getAlpha() == 1.0f; });
}

// The start button's key: this machine says it is ready too (the host once
// the joiner has taken its word back: with both ready the host starts the
// level), and the garage closes; the bars stay with the ready marks.
bool readyToStart(ScreenTexts& t) {
  ShopKeeperLevelMenu& hub = t.hub();
  auto& own = gSession.type == 1 ? hub.player1Ready : hub.player2Ready;
  if (own.getAlpha() > 0.0f)
    return false;
  if (gSession.type == 1) {
    VantelStateMachine::GlobalManager().unSetState(S::NetworkSessionReadyForNextLevel);
    t.settle([&] { return hub.player2Ready.getAlpha() == 0.0f; });
  }
  t.press(ShopKeeperLevelMenu::kStartInput);
  t.settle([&] { return hub.readySent && own.getAlpha() == 1.0f; });
  return true;
}

// The players' bars over the garage: each whole on the screen (the case's
// boxes), player 1's left of player 2's and both clear of the garage's
// money meter; each player's name on that player's bar (the case's texts);
// the other machine's ready mark shown, each shown mark on its player's bar
// and clear of the meter.
void statusBars(ScreenTexts&, const VPresentedPicture&) {
  const VDrawList& frame = Vision::Renderer.getLastFrame();
  std::vector<Box> bars;
  for (const char* texture : kStatusBars) {
    const std::vector<const VDrawCommand*> drawn = frame.getVisibleQuads(texture);
    ASSERT_EQ(drawn.size(), 1u) << texture;
    bars.push_back(drawnBox(*drawn[0]));
  }
  const std::vector<const VDrawCommand*> meters = frame.getVisibleQuads(kMoneyMeter);
  ASSERT_EQ(meters.size(), 1u);
  const Box meter = drawnBox(*meters[0]);
  EXPECT_LT(bars[0].right, bars[1].left) << bars[0] << " runs into player 2's bar " << bars[1];
  for (const Box& bar : bars)
    EXPECT_FALSE(bar.overlaps(meter)) << bar << " runs into the money meter " << meter;
  // The ready marks: the tick, cell (2, 4) of the keyboard's sheet.
  bool marked[2] = {false, false};
  for (const VDrawCommand* c : frame.getVisibleQuads(VantelInputManager::KeyboardIconSheet)) {
    float u = 1.0f, v = 1.0f;
    for (const VOverlayVertex& vertex : c->vertices) {
      u = std::min(u, vertex.texCoord.x);
      v = std::min(v, vertex.texCoord.y);
    }
    if (std::lround(u * 8.0f) != 2 || std::lround(v * 8.0f) != 4)
      continue;
    const Box mark = drawnBox(*c);
    EXPECT_FALSE(mark.overlaps(meter)) << "a ready mark " << mark << " runs into the money meter " << meter;
    const int on = bars[0].contains(mark) ? 0 : bars[1].contains(mark) ? 1 : -1;
    EXPECT_GE(on, 0) << "a ready mark " << mark << " stands on neither bar";
    if (on >= 0)
      marked[on] = true;
  }
  EXPECT_TRUE(marked[gSession.type == 1 ? 1 : 0]) << "the other machine's ready mark is not shown";
}

// The case of the network garage on the host (1) or the joiner (2): the bars are boxes of the texts on them and follow the
// screen; the second view is this machine ready.
TextCase networkGarageCase(const char* name, int machine) {
  return {.name = name,
          .bringUp = [machine](ScreenTexts& t) { networkGarage(t, machine); },
          .boxes = {kInfoPlate, kMoneyMeter, kStatusBars[0], kStatusBars[1]},
          .scaledBoxes = {kStatusBars[0], kStatusBars[1]},
          .moveOn = readyToStart,
          .alsoShows = statusBars};
}

// The world map over the hub, on the story's second level.
void worldMap(ScreenTexts& t) {
  // The level of the widest name, the results of many digits.
  int widestLevel = 1;
  float widest = 0.0f;
  t.profiles().currentScores.clear();
  for (int id = 1; id < 33; ++id) {
    const VantelLevelDescription* level = findLevel(id);
    ASSERT_NE(level, nullptr) << id;
    const float width = printedWidth(VantelLocalizedStrings::Enum(level->descriptionStringID));
    if (width > widest) {
      widest = width;
      widestLevel = id;
    }
    WorldMapScore s;
    s.levelId = id;
    s.trophy = 1 + id % 4;
    s.bestTime = 3599.0f;
    s.enemiesDefeated = 999;
    s.coinsCollected = 999;
    s.score = 999999;
    t.profiles().currentScores.push_back(s);
  }
  t.pm().setCurrentLevelID(widestLevel);
  t.profiles().currentLevel = widestLevel;
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  chillOut(t);
  t.hub().hubMenu.setSelectedEntry(t.hub().toMap);
  t.hub().toMap->select();
  t.settle([&] { return t.map().built && t.map().highlightedEntry; });
  // The window shows its name.
  const std::string name =
      VantelStringLocalizationManager::GlobalManager()
          .getLocalizedString(VantelLocalizedStrings::Enum(findLevel(widestLevel)->descriptionStringID))
          .getLine(0);
  const auto& commands = Vision::Renderer.getPendingFrame().commands;
  EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [&](const VDrawCommand& c) {
    return c.type == VDrawCommand::Type::Text && c.text.find(name) != std::string::npos;
  })) << name;
}

// A story level running on one machine.
void inLevel(ScreenTexts& t, std::initializer_list<S::Enum> more) {
  t.pm().setCurrentLevelID(3);
  VantelGlobalStates states{S::InGame, S::SinglePlayer, S::Storymode};
  for (S::Enum s : more)
    states.set(s);
  VantelStateMachine::GlobalManager().resetStates(states);
}

void pauseMenu(ScreenTexts& t) {
  inLevel(t, {S::MenuVisible});
  t.settle([&] { return t.menus().pause.getLocalState() == InGameMenu::Paused; });
}

// Player 1 dead: killed (`torvalen` left) or out of torvalen (the tip).
void dead(ScreenTexts& t, float torvalen) {
  PlayerLevelState s = t.pm().getPlayerLevelState(PlayerNumber::Player1);
  s.isDead = true;
  s.torvalenFraction = torvalen;
  t.pm().setPlayerLevelState(PlayerNumber::Player1, s);
  inLevel(t, {S::PlayerDead});
  t.settle([&] { return t.menus().dead.getLocalState() == DeadMenu::Shown; });
  s.isDead = false;
  s.torvalenFraction = 1.0f;
  t.pm().setPlayerLevelState(PlayerNumber::Player1, s);
}

void helpPage(ScreenTexts& t, int page) {
  VantelStateMachine::GlobalManager().setStates({S::Mainmenu, S::HelpScreen});
  t.settle([&] { return t.menus().help.getCurrentPage() == 0; });
  while (t.menus().help.getCurrentPage() < page) {
    const int before = t.menus().help.getCurrentPage();
    t.accept();
    t.settle([&] { return t.menus().help.getCurrentPage() != before; });
  }
}

void options(ScreenTexts& t) {
  VantelStateMachine::GlobalManager().setStates({S::Mainmenu, S::OptionsMenu});
  t.settle([] { return true; });
}

// A level's loading screen `screen` with its tips, once the level has
// loaded: a level that may show it is loaded until the game's pick
// (at random) is that one. False when no level shows it.
bool loadingScreen(ScreenTexts& t, int screen) {
  int level = 1;
  auto shows = [&](int id) {
    const VantelLevelDescription* description = findLevel(id);
    return description &&
           std::find(description->possibleLoadingScreens.begin(), description->possibleLoadingScreens.end(),
                     screen) != description->possibleLoadingScreens.end();
  };
  while (level < 64 && !shows(level))
    ++level;
  if (level == 64)
    return false;
  VantelLoadingScreen& loading = t.menus().loading;
  for (unsigned seed = 1; seed < 100; ++seed) {
    vSrand(seed);
    gProfileManager->currentProfile.levelId = level;
    inLevel(t, {});
    t.frames(1);
    inLevel(t, {S::Loading});
    t.frames(2);
    if (loading.getShownDescription() == screen) {
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
      t.settle([&] { return loading.isLoaded() && loading.getTipCount() > 0; });
      return true;
    }
  }
  ADD_FAILURE() << "level " << level << " never showed loading screen " << screen;
  return false;
}

// Every loading screen a level shows, one after the other.
void loading(ScreenTexts& t) {
  for (int screen = 0; !loadingScreen(t, screen); ++screen)
    ASSERT_LT(screen, VantelLevelInfoManager::GlobalManager().getLoadingScreenCount());
}

bool nextLoadingScreen(ScreenTexts& t) {
  const int count = VantelLevelInfoManager::GlobalManager().getLoadingScreenCount();
  for (int screen = t.menus().loading.getShownDescription() + 1; screen < count; ++screen)
    if (loadingScreen(t, screen))
      return true;
  return false;
}

// The results once the tally has ended, the player having pressed continue
// as it ran (which hurries it): each player's level in under ten minutes
// with these enemies, coins and score gained (four stars from 10000, so
// that a five-digit score counts up in a few seconds); two players at one
// machine.
struct Finish {
  int kills, coins;
  float score;
};

void tally(ScreenTexts& t, const std::vector<Finish>& finishes) {
  VantelLevelInfoManager& level = VantelLevelInfoManager::GlobalManager();
  setUpResultsLevel(level);
  for (int i = 0; i < 4; ++i)
    level.scoreStarLimits[i] = 2500.0f * float(i + 1);
  t.pm().resetLevelstates();
  for (std::size_t i = 0; i < finishes.size(); ++i) {
    const PlayerNumber::Enum player = PlayerNumber::Enum(i);
    PlayerLevelState s = t.pm().getPlayerLevelState(player);
    s.levelTime = 599.0f;
    s.kills = finishes[i].kills;
    s.coins = finishes[i].coins;
    s.score += finishes[i].score;
    t.pm().setPlayerLevelState(player, s);
  }
  t.pm().setCurrentLevelID(3);
  VantelGlobalStates states{S::InGame, S::Storymode, S::LevelComplete};
  states.set(finishes.size() > 1 ? S::Multiplayer : S::SinglePlayer);
  VantelStateMachine::GlobalManager().resetStates(states);
  VantelLevelCompleteScreen& screen = t.menus().results;
  t.frames(2);
  ASSERT_TRUE(screen.isRunning());
  t.accept();
  t.frames(1);
  ASSERT_EQ(screen.getSpeed(), 3.0f);
  t.settle([&] { return screen.getRemaining() < 0.0f; });
}

// One player who found every enemy and coin of the level, a five-digit
// score: the longest verdict.
void results(ScreenTexts& t) {
  tally(t, {{120, 140, 10888.0f}});
  if (::testing::Test::HasFatalFailure())
    return;
  EXPECT_EQ(t.menus().results.getRating(0), 4);
  EXPECT_STREQ(t.menus().results.getShownValue(0, VantelLevelCompleteScreen::CoinsRow), "140/140");
}

// Player 1 found little, player 2 everything: the values of many digits
// and the longest verdicts side by side.
void twoPlayerResults(ScreenTexts& t) {
  tally(t, {{8, 11, 4000.0f}, {120, 140, 10888.0f}});
  if (::testing::Test::HasFatalFailure())
    return;
  EXPECT_EQ(t.menus().results.getRating(0), 1);
  EXPECT_EQ(t.menus().results.getRating(1), 4);
  EXPECT_EQ(std::string(t.menus().results.getShownValue(1, VantelLevelCompleteScreen::ScoreRow)).size(), 5u);
}

// The easy board's first page among the player's friends, ticked "Friends
// only" with the keys: ten friends of long names and seven-digit scores.
void highscores(ScreenTexts& t) {
  std::string error;
  const auto db = online::HubDatabase::open(t.onlineHub() + "/hub.sqlite", error);
  ASSERT_TRUE(db) << error;
  const auto board = db->findBoard("Highscore storymode easy");
  ASSERT_TRUE(board);
  const char* names[] = {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",   "Kolja the Unstoppable Road Menace",
                         "Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", "Wilhelmina Wolkenkratzer-Wuest",
                         "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "Gravelgrinder of the Dry Riverbed",
                         "WMWMWMWMWMWMWMWMWMWMWMWMWMWMWM",   "Quaxx Quaxx Quaxx Quaxx Quaxx",
                         "Bartholomew Buckminster-Brown",    "OOOOOOOOOOOOOOOOOOOOOOOOOOOOOO"};
  for (int i = 0; i < 10; ++i) {
    const std::uint64_t account = 300 + std::uint64_t(i);
    ASSERT_TRUE(db->ensureUser(account, names[i]));
    ASSERT_TRUE(db->setPersona(account, names[i]));
    ASSERT_TRUE(db->addFriendship(1, account));
    ASSERT_TRUE(db->setScore(board->id, account, 9888888 - 111111 * i));
  }
  TorvalenHighscore& screen = t.menus().highscores;
  VantelStateMachine::GlobalManager().resetStates({S::Mainmenu, S::Highscore});
  t.settle([&] { return screen.rows[0].name.alphaBlender.target == 1.0f; });
  for (int i = 0; i < 4; ++i)
    t.press(InputActions::Down);
  ASSERT_EQ(screen.menu.getSelectedEntry(), screen.friendsEntry.GetPtr());
  t.accept();
  ASSERT_TRUE(screen.friendsOnly);
  t.settle([&] { return screen.rows[9].name.alphaBlender.target == 1.0f; });
}

// The credits from the main menu, scrolled until the development team's
// title stands in the middle of the screen.
void credits(ScreenTexts& t) {
  Credits& credits = t.menus().credits;
  VantelStateMachine::GlobalManager().resetStates({S::Mainmenu, S::Credits});
  t.runUntil([&] { return credits.background.getAlpha() == 1.0f && !credits.restartPending(); });
  const CreditsSection& team = *credits.sections[5];
  ASSERT_EQ(team.title.stringID, VantelLocalizedStrings::Credits_DevelopmentTeam);
  t.runUntil([&] { return team.title.y < 0.5f * float(Vision::Video.GetYRes()); }, 0.25);
}

// Scrolls the credits on by 400 layout pixels; false once the last line
// has left the top.
bool scrollCredits(ScreenTexts& t) {
  Credits& credits = t.menus().credits;
  const float start = credits.sections.back()->title.y;
  t.runUntil(
      [&] {
        return credits.restartPending() ||
               start - credits.sections.back()->title.y >= 400.0f * VantelScreenManager::sYResolutionFactor;
      },
      0.25);
  return !credits.restartPending();
}

// The first of the slides that close the story, shown.
void endSlides(ScreenTexts& t) {
  EndSlideshow& slides = t.menus().slides;
  ASSERT_GE(slides.getSlideCount(), 2);
  VantelStateMachine::GlobalManager().resetStates({S::Mainmenu, S::EndSlideshow});
  t.settle([&] { return slides.getCurrentSlide() == 0 && slides.slides[0]->getAlpha() == 1.0f; });
}

// A press: the next slide, shown; false on the last.
bool nextSlide(ScreenTexts& t) {
  EndSlideshow& slides = t.menus().slides;
  const int next = slides.getCurrentSlide() + 1;
  if (next >= slides.getSlideCount())
    return false;
  t.accept();
  t.settle([&] {
    return slides.getCurrentSlide() == next && slides.slides[std::size_t(next)]->getAlpha() == 1.0f;
  });
  return true;
}

// ---- the two-player menus

using M = MultiplayerMenu;
VantelNetworkManager& network() {
  return VantelNetworkManager::GlobalManager();
}

// The multiplayer menu's join screen, reached from the mode choice with the
// keys (`entry` rows down: LAN or internet), the player's name as long as
// the join message carries.
void joinScreen(ScreenTexts& t, int entry) {
  M& menu = t.menus().multiplayer;
  network().playerName = "WWWWWWWWWWWWWWW";
  t.pm().setGameMode(GameMode::Freeplay);
  VantelStateMachine::GlobalManager().resetStates({S::Multiplayer, S::MultiplayerMenu, S::Freeplay});
  t.settle([&] { return menu.getLocalState() == M::ModeChoice; });
  menu.modeList.setSelectedToFirstElement();
  for (int i = 0; i < entry; ++i)
    t.press(InputActions::Down);
  t.accept();
  t.settle([&] { return menu.getLocalState() == M::JoinScreen && menu.getNameInputDialog(); });
}

// Session names as long as a LAN host may advertise, of wide letters, in
// both languages, every difficulty and the last levels; every second one
// behind a password.
const char* const kLongSessionNames[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "Rattlesnake's Road Trip Extravaganza of the Dry Riverbed",
    "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
    "Kolja the Unstoppable Road Menace and his merry crew",
    "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
    "W",
    "Gravelgrinder's garage: beginners welcome, no rams pls",
};

// The LAN join screen with the sessions the hosts' answers name.
void lanJoinList(ScreenTexts& t) {
  joinScreen(t, 1);
  if (::testing::Test::HasFatalFailure())
    return;
  int i = 0;
  for (const char* name : kLongSessionNames) {
    RakNet::RakNetGUID host;
    host.g = 7000 + std::uint64_t(i);
    const std::string advertisement =
        formatSessionAdvertisement(name, 1 + i % 2, i % 3, 30 + i % 3, i % 2 == 1, GameMode::Freeplay, "");
    network().onSessionFound(host, advertisement.c_str(), 999 - i, RakNet::SystemAddress("10.0.0.9", 60000));
    ++i;
  }
  M& menu = t.menus().multiplayer;
  t.settle([&] { return menu.getSessionCount() == std::size(kLongSessionNames); });
}

// The internet join screen with the lobbies the online services list.
void onlineJoinList(ScreenTexts& t) {
  std::string error;
  const auto db = online::HubDatabase::open(t.onlineHub() + "/hub.sqlite", error);
  ASSERT_TRUE(db) << error;
  int i = 0;
  std::vector<std::uint64_t> lobbies;
  for (const char* name : kLongSessionNames) {
    const std::uint64_t hostAccount = 400 + std::uint64_t(i);
    ASSERT_TRUE(db->ensureUser(hostAccount, "Host"));
    const std::optional<std::uint64_t> lobby = db->createLobby(hostAccount, 0, 2);
    ASSERT_TRUE(lobby);
    lobbies.push_back(*lobby);
    LobbySettings settings;
    settings.host = CSteamID::Individual(hostAccount);
    settings.sessionName = name;
    settings.serverName = "Host";
    settings.language = 1 + i % 2;
    settings.difficulty = i % 3;
    settings.levelId = 30 + i % 3;
    settings.gameMode = GameMode::Freeplay;
    settings.passwordSet = i % 2 == 1;
    for (const auto& [key, value] : lobbyDataOf(settings))
      ASSERT_TRUE(db->setLobbyData(*lobby, key, value));
    ++i;
  }
  joinScreen(t, 2);
  M& menu = t.menus().multiplayer;
  t.settle([&] { return menu.getSessionCount() == std::size(kLongSessionNames); });
  // The lobbies go again with this case's run.
  for (std::uint64_t lobby : lobbies)
    EXPECT_TRUE(db->removeLobby(lobby));
}

// The password asked for a locked session of the LAN list, chosen with the
// keys.
void passwordDialog(ScreenTexts& t) {
  lanJoinList(t);
  if (::testing::Test::HasFatalFailure())
    return;
  M& menu = t.menus().multiplayer;
  menu.sessionList.setSelectedToIndexedElement(1);
  t.accept();
  t.settle([&] { return menu.isPasswordDialogOpen(); });
}

// The host form with the session name and password dialog over it, after
// the join screen's create button.
void hostForm(ScreenTexts& t) {
  joinScreen(t, 1);
  if (::testing::Test::HasFatalFailure())
    return;
  M& menu = t.menus().multiplayer;
  menu.button(M::Create).press();
  t.settle([&] { return menu.getLocalState() == M::HostForm && menu.getCreateServerDialog(); });
}

// The host's lobby once a player of a long name has joined.
void lobby(ScreenTexts& t) {
  M& menu = t.menus().multiplayer;
  t.pm().setGameMode(GameMode::Freeplay);
  network().serverName = "WWWWWWWWWWWWWWW";
  network().clientName = "Kolja the Unsto";
  VantelGlobalStates states{S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen};
  VantelStateMachine::GlobalManager().resetStates(states);
  t.settle([&] { return menu.getLocalState() == M::HostForm; });
  states.set(S::NetworkLobbyRunningAsServer);
  VantelStateMachine::GlobalManager().resetStates(states);
  t.settle([&] { return menu.getLocalState() == M::HostWaiting; });
  states.set(S::NetworkSessionPlayerJoined);
  VantelStateMachine::GlobalManager().resetStates(states);
  t.settle([&] { return menu.getLocalState() == M::BothPlayers; });
}

// The network's messages over the join screen: connecting first; each
// further view the next message.
const S::Enum kNetworkMessages[] = {S::Connecting, S::ConnectionLost, S::IncorrectPassword,
                                    S::WaitingForPlayer};

void networkMessage(ScreenTexts& t, int message) {
  NetworkFeedbackScreen& feedback = t.menus().feedback;
  VantelStateMachine::GlobalManager().resetStates(
      {S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen, kNetworkMessages[message]});
  t.settle([&] { return feedback.getLocalState() == message + 1 && feedback.message.getAlpha() == 1.0f; });
}

void networkMessages(ScreenTexts& t) {
  t.pm().setGameMode(GameMode::Freeplay);
  networkMessage(t, 0);
}

bool nextNetworkMessage(ScreenTexts& t) {
  const int next = t.menus().feedback.getLocalState();
  if (next >= int(std::size(kNetworkMessages)))
    return false;
  networkMessage(t, next);
  return true;
}

// The pause menu's question before leaving the level, asked with its
// entry.
void quitQuestion(ScreenTexts& t) {
  pauseMenu(t);
  if (::testing::Test::HasFatalFailure())
    return;
  InGameMenu& pause = t.menus().pause;
  pause.menu.setSelectedToIndexedElement(InGameMenu::BackToMainMenu);
  t.accept();
  t.settle([&] { return t.menus().quitBox.getLocalState() == TorvalenQuitConfirmationMessage::Shown; });
}

// The hub's question before leaving for the main menu, asked with the
// back key in the chill-out area.
void hubQuitQuestion(ScreenTexts& t) {
  VantelStateMachine::GlobalManager().setStates({S::ShopKeeperLevel, S::ChillOutArea});
  chillOut(t);
  t.press(ShopKeeperLevelMenu::kBackInput);
  t.settle([&] { return t.menus().quitBox.getLocalState() == TorvalenQuitConfirmationMessage::Shown; });
}

// The hub's and the levels' screens first, then the front end's: four
// processes of the test program take the two halves, each in English and
// in German.
const TextCase kCases[] = {
    // Each entry's caption in its box, between the two arrow icons.
    {.name = "HubCaptions",
     .bringUp = hubCaptions,
     .boxes = {"textures/gui/elements/box_long.dds"},
     .moveOn = nextCaption},
    {"HubGreeting", greeting, {kSpeechBox}, {}, {kSpeechBox}},
    {"HubShopHelp", shopHelp, {kSpeechBox}, {}, {kSpeechBox}},
    {"HubGossip", longestGossip, {kSpeechBox}, {}, {kSpeechBox}},
    // The panel of the first item, and the category arrows beside the
    // shelf.
    {.name = "Garage", .bringUp = garage, .boxes = {kInfoPlate, kMoneyMeter}, .alsoShows = categoryArrows},
    // The arrows with the keys that step the category, as each device used
    // last shows them.
    {.name = "GarageKeyboard",
     .bringUp = [](ScreenTexts& t) { garageStepped(t, false); },
     .boxes = {kInfoPlate, kMoneyMeter},
     .alsoShows = categoryArrows},
    {.name = "GaragePad",
     .bringUp = [](ScreenTexts& t) { garageStepped(t, true); },
     .boxes = {kInfoPlate, kMoneyMeter},
     .alsoShows = categoryArrows},
    // The players' bars of a network game over its garage on either
    // machine, the other one ready; then this one ready too, the garage
    // closed.
    networkGarageCase("NetworkGarageHost", 1),
    networkGarageCase("NetworkGarageJoiner", 2),
    // After the size changed (at three sizes), with the keys' glyphs.
    {.name = "GarageItemPanel",
     .bringUp = itemPanel,
     .boxes = {kInfoPlate, kMoneyMeter},
     .alsoShows = keyIcons},
    // The widest name of any level's shop on the panel.
    {.name = "GarageWidestName",
     .bringUp = widestNamePanel,
     .boxes = {kInfoPlate, kMoneyMeter},
     .alsoShows = keyIcons},
    // The highest price of any level's shop beside its buy row, five digits
    // of gold in the meter.
    {.name = "GarageDearestItem",
     .bringUp = dearestItemPanel,
     .boxes = {kInfoPlate, kMoneyMeter},
     .alsoShows = keyIcons},
    // The act's name over the map.
    {.name = "WorldMap",
     .bringUp = worldMap,
     .boxes = {"textures/gui/worldmap/worldmap_window.dds"},
     .freeTexts = {"Dry Riverbed", "Castle Clank", "The Deep Spa", "Trockenes Flussbett", "Burg Blechstein",
                   "Die Tiefentherme"},
     .mapIcons = {"textures/gui/worldmap/"}},
    {"PauseMenu", pauseMenu, {kPausePanel}},
    {"QuitQuestion", quitQuestion, {kPausePanel, kSpeechBox}},
    {"HubQuitQuestion", hubQuitQuestion, {kSpeechBox}},
    {"DeathMenu", [](ScreenTexts& t) { dead(t, 0.5f); }, {kPausePanel}},
    // The tip's text stands beside its picture, over the dimmed level.
    {"GameOverTorvalen", [](ScreenTexts& t) { dead(t, 0.0f); }, {kPausePanel}, {}, {}, true},
    // The tips on the level's loading picture (the level's picture hides
    // the rest).
    {.name = "Loading",
     .bringUp = loading,
     .boxes = {"textures/gui/loadingscreen/"},
     .moveOn = nextLoadingScreen},
    // The rows and the rating on the plate, the title in its box.
    {"Results",
     results,
     {"textures/gui/levelcompletescreen_plate.dds", "textures/gui/elements/box_flat.dds"}},
    {"ResultsTwoPlayers",
     twoPlayerResults,
     {"textures/gui/levelcompletescreen_plate.dds", "textures/gui/elements/box_flat.dds"}},
    // The help pages' texts on their pictures.
    {"HelpPage1", [](ScreenTexts& t) { helpPage(t, 0); }, {"textures/gui/help/help_controls_bg.dds"}},
    {"HelpPage2",
     [](ScreenTexts& t) { helpPage(t, 1); },
     {"textures/gui/help/help_controls_keyboard_bg.dds"}},
    {"HelpPage3", [](ScreenTexts& t) { helpPage(t, 2); }, {"textures/gui/help/help_intro_bg.dds"}},
    {"HelpPage4", [](ScreenTexts& t) { helpPage(t, 3); }, {"textures/gui/help/help_torvalen_bg.dds"}},
    {"Options", options, {kMenuBackground, "textures/gui/elements/superbox_options.dds", kFormShort}},
    // The rows in the list's box, the options on their fields, the title
    // on the screen's picture.
    {"Highscores",
     highscores,
     {kMenuBackground, "textures/gui/elements/superbox_highscore.dds", kLobbyBox, kFormShort, kFormButton,
      "textures/gui/elements/infofield_tickbox.dds"}},
    {.name = "Credits",
     .bringUp = credits,
     .boxes = {},
     .allMayStandFree = true,
     .moveOn = scrollCredits,
     .scrolls = true},
    // Each slide that closes the story, one press after the other.
    {.name = "EndSlides",
     .bringUp = endSlides,
     .boxes = {},
     .covers = {"textures/slides/"},
     .moveOn = nextSlide},
    // The session rows in their frame, the headings over them, the
    // player's name in its field beside the name button.
    {"LanJoinList", lanJoinList, {kMenuBackground, kSessionFrame, ""}},
    {"OnlineJoinList", onlineJoinList, {kMenuBackground, kSessionFrame, ""}},
    {"PasswordDialog", passwordDialog, {kMenuBackground, kSessionFrame, ""}},
    {"HostForm",
     hostForm,
     {kMenuBackground, kLobbyBox, kFormFields, kFormShort, kFormButton, kPlayerBar, ""}},
    {"Lobby", lobby, {kMenuBackground, kLobbyBox, kFormFields, kFormShort, kFormButton, kPlayerBar, ""}},
    {.name = "NetworkMessages",
     .bringUp = networkMessages,
     .boxes = {kMenuBackground, kSessionFrame, "", "textures/gui/elements/box_flat.dds"},
     .moveOn = nextNetworkMessage},
};
const TextCase* const kFrontEnd = std::find_if(std::begin(kCases), std::end(kCases), [](const TextCase& c) {
  return std::string(c.name) == "HelpPage1";
});

const Size kSizes[] = {{1024, 576}, {1280, 720}, {1680, 1050}, {1920, 1080}};

TEST_P(ScreenTexts, StandInTheirBoxesClearOfTheButtons) {
  const auto& [size, c, language] = GetParam();
  c.bringUp(*this);
  if (HasFatalFailure())
    return;
  const std::string name = std::string("texts_") + c.name + "_" + std::to_string(size.width) +
                           (language == VantelLanguages::English ? "" : "_de");
  const VPresentedPicture picture = shoot(name, c.scrolls);
  checkTexts(c);
  if (c.alsoShows && !HasFatalFailure())
    c.alsoShows(*this, picture);
  // Each further view at rest is taken too; a scroll only once.
  for (int view = 1; c.moveOn && !HasFatalFailure() && c.moveOn(*this); ++view) {
    if (!c.scrolls)
      shoot(name + "_" + std::to_string(view));
    checkTexts(c);
  }
}

std::string caseName(const ::testing::TestParamInfo<ScreenTexts::ParamType>& info) {
  return std::string(std::get<1>(info.param).name) + "_" + std::to_string(std::get<0>(info.param).width);
}

// A half of the cases at every size in one language.
auto screens(const TextCase* first, const TextCase* last, VantelLanguages::Enum language) {
  return ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::ValuesIn(first, last),
                            ::testing::Values(language));
}

INSTANTIATE_TEST_SUITE_P(InGame, ScreenTexts,
                         screens(std::begin(kCases), kFrontEnd, VantelLanguages::English), caseName);
INSTANTIATE_TEST_SUITE_P(InGameGerman, ScreenTexts,
                         screens(std::begin(kCases), kFrontEnd, VantelLanguages::German), caseName);
INSTANTIATE_TEST_SUITE_P(FrontEnd, ScreenTexts,
                         screens(kFrontEnd, std::end(kCases), VantelLanguages::English), caseName);
INSTANTIATE_TEST_SUITE_P(FrontEndGerman, ScreenTexts,
                         screens(kFrontEnd, std::end(kCases), VantelLanguages::German), caseName);

} // namespace
