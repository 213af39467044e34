// Grid menu navigation through the menu input block, menu entries, and the
// list menu with its slider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputService.h"
#include "engine/input/VMousePC.h"
#include "framework/VantelHelper.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelMenuEntries.h"
#include "presentation/gui/VantelTorvalenMenu.h"

namespace {
// An entry that writes what happens to it into a shared log.
struct LogEntry : VantelMenuEntryBase {
  std::vector<std::string>* log;
  std::string name;
  bool lit = false;
  LogEntry(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void highlight() override { lit = true; }
  void unHighlight() override { lit = false; }
  void select() override { log->push_back("select " + name); }
  void hide() override { log->push_back("hide " + name); }
};

struct EventCount : IVisCallbackHandler_cl {
  int n = 0;
  explicit EventCount(VisCallback_cl& e) { e.RegisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++n; }
};
} // namespace

class Menus : public GUITest {
protected:
  // A shown menu with entries at the given cells, all in state Mainmenu.
  void build(VantelMenu& menu, const std::vector<std::pair<int, int>>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      auto* e = new LogEntry(&log, std::to_string(i));
      menu.addEntry(e, cells[i].first, cells[i].second);
    }
    menu.addMenuVisibleGlobalStateSlot({VantelStates::Mainmenu});
    setStates({});
    step();
    setStates({VantelStates::Mainmenu});
    step();
  }
  // Holds a direction (menu block field) for one tick, then lets go.
  void press(float PlayerInputState::*field, float dt = 0.2f) {
    menuInput().*field = 1.0f;
    step(dt);
    menuInput().*field = 0.0f;
  }
  std::vector<std::string> log;
};

TEST_F(Menus, StacksEntriesOnOccupiedCells) {
  VantelMenu menu;
  for (int expected : {0, 1, 2})
    EXPECT_EQ(menu.addEntry(new LogEntry(&log, "x"), 0, 0), expected);
  std::vector<std::pair<int, int>> cells;
  for (auto& e : menu.entries)
    cells.emplace_back(e->cellX, e->cellY);
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(menu.maxCellY, 2);
  EXPECT_EQ(menu.getSelectedEntry(), nullptr);
}

TEST_F(Menus, NavigatesGridsByDirection) {
  struct Case {
    std::vector<std::pair<int, int>> cells;
    std::vector<int> disabled;
    int start;
    float PlayerInputState::*direction;
    int expected; // -1: stays
  };
  const Case cases[] = {
      {{{0, 0}, {0, 1}, {0, 2}}, {1}, 0, &PlayerInputState::down, 2},      // skips a disabled entry
      {{{0, 0}, {0, 1}, {0, 2}}, {}, 2, &PlayerInputState::down, -1},      // bottom: stays
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}, 0, &PlayerInputState::right, 1},
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}, 1, &PlayerInputState::down, 3}, // same column first
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}, 3, &PlayerInputState::left, 2},
      {{{0, 0}, {0, 1}, {0, 2}}, {}, 2, &PlayerInputState::up, 1},           // the nearest one up
      {{{0, 0}, {2, 1}, {1, 2}}, {}, 0, &PlayerInputState::down, 2},         // smallest column distance
      {{{0, 0}, {0, 1}}, {}, 0, &PlayerInputState::left, -1},
  };
  for (const Case& c : cases) {
    log.clear();
    VantelMenu menu;
    build(menu, c.cells);
    for (int d : c.disabled)
      menu.entries[std::size_t(d)]->setEnabled(false);
    menu.setSelectedEntry(unsigned(c.start));
    ASSERT_EQ(menu.getSelectedIndex(), c.start);
    step(0.2f); // let the show delay run out
    press(c.direction);
    EXPECT_EQ(menu.getSelectedIndex(), c.expected == -1 ? c.start : c.expected) << c.start;
    for (std::size_t i = 0; i < menu.entries.size(); ++i)
      EXPECT_EQ(static_cast<LogEntry*>(menu.entries[i].GetPtr())->lit, int(i) == menu.getSelectedIndex());
  }
}

TEST_F(Menus, ShowingHighlightsTheFirstEnabledEntryAndHidingHidesAll) {
  VantelMenu menu;
  menu.addEntry(new LogEntry(&log, "0"), 0, 0);
  menu.addEntry(new LogEntry(&log, "1"), 0, 1);
  menu.entries[0]->setEnabled(false);
  menu.addMenuVisibleGlobalStateSlot({VantelStates::Mainmenu});
  EXPECT_FALSE(menu.isShown());
  setStates({VantelStates::Mainmenu});
  step();
  EXPECT_TRUE(menu.isShown());
  EXPECT_EQ(menu.getSelectedIndex(), 1);
  EXPECT_TRUE(Vantel::VantelCallback2.IsRegistered(&menu));
  setStates({VantelStates::Shop});
  step();
  EXPECT_FALSE(menu.isShown());
  EXPECT_EQ(log, (std::vector<std::string>{"hide 0", "hide 1"}));
  EXPECT_FALSE(Vantel::VantelCallback2.IsRegistered(&menu));
}

TEST_F(Menus, HeldDirectionsRepeatAndAcceptWaitsAfterAMove) {
  VantelMenu menu;
  build(menu, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
  EventCount bottom(menu.onMoveDownBlocked);
  step(0.2f);
  // Hold down in 1/60 s frames: a move at once, then one each time the
  // 0.15 s repeat delay has run out (every 10th frame at this rate).
  menuInput().down = 1.0f;
  std::vector<int> moves;
  int last = menu.getSelectedIndex();
  for (int frame = 0; frame < 36; ++frame) {
    step();
    if (menu.getSelectedIndex() != last) {
      moves.push_back(frame);
      last = menu.getSelectedIndex();
    }
  }
  menuInput().down = 0.0f;
  EXPECT_EQ(moves, (std::vector<int>{0, 10, 20, 30}));
  EXPECT_EQ(menu.getSelectedIndex(), 4);
  // Accept in the same tick as a move does nothing.
  menuInput().down = 1.0f;
  menuInput().acceptPressed = 1.0f;
  step(0.2f);
  menuInput().down = 0.0f;
  menuInput().acceptPressed = 0.0f;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(menu.getSelectedIndex(), 5);
  press(&PlayerInputState::down);
  EXPECT_EQ(bottom.n, 1);
  // Accept alone selects; not while loading.
  step(0.2f);
  setStates({VantelStates::Mainmenu, VantelStates::Loading});
  step();
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(log.empty());
  setStates({VantelStates::Mainmenu});
  step();
  press(&PlayerInputState::acceptPressed);
  EXPECT_EQ(log, (std::vector<std::string>{"select 5"}));
  // An inserted input acts without any device.
  step(0.2f);
  menu.insertInput(InputActions::AcceptPressed);
  step();
  EXPECT_EQ(log.size(), 2u);
  menu.entries[5]->setBlocked(true);
  step(0.2f);
  menu.insertInput(InputActions::AcceptPressed);
  step();
  EXPECT_EQ(log.size(), 2u); // a blocked entry is not selected
}

// One press of a direction through the whole input path (the key down and
// up on the keyboard, the input frame, the input manager's blocks, the menu
// tick) moves one entry when it is shorter than the 0.15 s repeat delay, and
// one more for each further 0.15 s it is held, at any frame rate and wherever
// the press falls between two frames.
TEST_F(Menus, APressMovesByItsLengthAtAnyFrameRate) {
  VantelInputManager& input = VantelInputManager::GlobalManager();
  input.initInputMaps();
  Vantel::VantelCallback1.RegisterCallback(&input);
  VInputBackendVirtual& keys = VInputService::virtualInput();
  constexpr unsigned kDown = 103;
  VantelMenu menu;
  build(menu, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}});
  // A frame as the application runs one: the input frame first, then the
  // game's callbacks.
  auto frame = [&](float dt) {
    VInputService::instance().beginFrame();
    step(dt);
  };
  struct Press {
    float seconds;
    int moves;
  };
  const Press presses[] = {{0.01f, 1}, {0.05f, 1}, {0.1f, 1}, {0.14f, 1}, {0.22f, 2}, {0.4f, 3}};
  for (float fps : {30.0f, 60.0f, 120.0f, 240.0f}) {
    const float dt = 1.0f / fps;
    // The first frame after the key goes down comes at once or half a frame
    // later.
    for (float phase : {0.0f, 0.5f}) {
      for (const Press& press : presses) {
        menu.setSelectedEntry(0u);
        for (int i = 0; i < 20; ++i)
          frame(dt);
        ASSERT_EQ(menu.getSelectedIndex(), 0);
        keys.setKey(kDown, true);
        bool released = false;
        for (int k = 0;; ++k) {
          const float t = (float(k) + phase) * dt;
          if (!released && t >= press.seconds) {
            keys.setKey(kDown, false);
            released = true;
          }
          if (released && t >= press.seconds + 0.3f)
            break;
          frame(dt);
        }
        EXPECT_EQ(menu.getSelectedIndex(), press.moves)
            << press.seconds << " s at " << fps << " frames a second, phase " << phase;
      }
    }
  }
  Vantel::VantelCallback1.DeregisterCallback(&input);
}

TEST_F(Menus, ListMenuPlacesRowsAndScrollsItsWindow) {
  VantelTorvalenMenu list;
  list.init("textures/gui/menu_ingame.dds", 300, ScreenEdge::Top, 0);
  list.addMenuVisibleGlobalState({VantelStates::Mainmenu});
  for (int i = 0; i < 4; ++i)
    list.addMenuEntry(VantelLocalizedStrings::ERR_StringID, 0, ("row " + std::to_string(i)).c_str(), 0, 0,
                      VantelFont::Small, VString());
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(list.getEntry(unsigned(i))->getPositionY(), 325.0f + 70.0f * float(i));
  list.clearEntries();

  // A long list: 12 rows, 5 at a time.
  list.initSlider(1500, 200, 5);
  for (int i = 0; i < 12; ++i)
    list.addMenuEntry(VantelLocalizedStrings::ERR_StringID, 0, ("row " + std::to_string(i)).c_str(), 0, 0,
                      VantelFont::Small, VString());
  list.setActive(true);
  setStates({VantelStates::Mainmenu});
  steps(2);
  list.updateVisibleEntries();
  step(0.3f);
  auto shownRows = [&]() {
    std::vector<std::string> out;
    for (auto& r : list.visibleRows)
      out.push_back(r->dynamicLabel.text.getLine(0));
    return out;
  };
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
  for (int i = 0; i < 4; ++i)
    press(&PlayerInputState::down);
  EXPECT_EQ(list.getCurrentYIndex(), 4);
  const float before = list.slider.getPercentageY();
  press(&PlayerInputState::down); // at the window's bottom: the knob moves
  steps(2);
  EXPECT_GT(list.slider.getPercentageY(), before);
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"row 1", "row 2", "row 3", "row 4", "row 5"}));
  EXPECT_EQ(list.menu.getSelectedEntry(), list.getEntry(5).GetPtr());
  // Off-window rows are disabled and off screen.
  EXPECT_FALSE(list.getEntry(0)->isEnabled());
  EXPECT_EQ(list.getEntry(0)->getPositionX(), 10000.0f);
  // Up past the first row puts the knob at the top; a blocked row stops it.
  list.slider.setSliderPosY(1.0f);
  steps(2);
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"row 7", "row 8", "row 9", "row 10", "row 11"}));
  list.getEntry(6)->setBlocked(true);
  list.menu.setSelectedEntry(list.getEntry(7).GetPtr());
  step(0.3f);
  press(&PlayerInputState::up);
  steps(2);
  EXPECT_EQ(shownRows().front(), "row 7");
}

TEST_F(Menus, SliderFollowsTheWheelAndIgnoresInputWhileBlocked) {
  VantelTorvalenMenu list;
  list.init(nullptr, 100, ScreenEdge::Top, 0);
  list.initSlider(1500, 200, 5);
  step();
  list.slider.setSliderPosY(0.0f);
  const float top = list.slider.knob.y;
  list.slider.setSliderPosY(0.5f);
  step();
  const float middle = list.slider.knob.y;
  Vision::Mouse.addWheel(3);
  Vision::Mouse.latchFrame();
  step();
  EXPECT_EQ(Vision::Mouse.GetWheelPosition(), 3);
  EXPECT_NEAR(list.slider.knob.y, middle - 15.0f, 1e-3); // 3 clicks x 5 pixels
  list.setSliderBlocked(true);
  EXPECT_EQ(list.slider.knob.y, top);
  Vision::Mouse.addWheel(-3);
  Vision::Mouse.latchFrame();
  step();
  EXPECT_EQ(list.slider.knob.y, top);
  steps(40);
  EXPECT_EQ(list.slider.knob.color.a, 127);
}

TEST_F(Menus, ArrowEntryRunsItsSideActionsOncePerPress) {
  VantelMenu menu;
  VSmartPtr<VantelMenuItemSimpleEntry> entry = new VantelMenuItemSimpleEntry(VantelMenuItemSimpleType::Arrows);
  int left = 0, right = 0;
  entry->setLeftAction(new CountAction(&left));
  entry->setRightAction(new CountAction(&right));
  entry->setArrowEnabledState(false, true);
  entry->setScreenrelativePos(ScreenEdge::Center, ScreenEdge::Top, -320, 400);
  menu.addEntry(entry, 0, 0);
  menu.addMenuVisibleGlobalStateSlot({VantelStates::OptionsMenu});
  setStates({VantelStates::OptionsMenu});
  steps(30);
  EXPECT_EQ(entry->leftImage.color.a, 127); // disabled arrow at half opacity
  EXPECT_EQ(entry->rightImage.color.a, 255);
  menuInput().leftPressed = 1.0f;
  step();
  menuInput().leftPressed = 0.0f;
  menuInput().rightPressed = 1.0f;
  step();
  menuInput().rightPressed = 0.0f;
  steps(3);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);

  VSmartPtr<VantelMenuItemSimpleEntry> tick = new VantelMenuItemSimpleEntry(VantelMenuItemSimpleType::TickBox);
  int checked = 0;
  tick->setCheckedAction(new CountAction(&checked));
  tick->select();
  tick->select(); // no unchecked action: stays checked
  EXPECT_TRUE(tick->checked);
  EXPECT_EQ(checked, 1);
}

// An options row shows its whole localised label, every line of it, and
// fetches it again when it appears after the language changed.
TEST_F(Menus, SimpleEntriesShowEveryLineOfTheirLabel) {
  VantelStringLocalizationManager& loc = VantelStringLocalizationManager::GlobalManager();
  loc.changeLanguage(VantelLanguages::German);
  const auto id = VantelLocalizedStrings::Options_Gamma;
  loc.updateLocalizedString(id, "Helligkeit\n(Gamma)", false);
  VSmartPtr<VantelMenuItemSimpleEntry> entry = new VantelMenuItemSimpleEntry(VantelMenuItemSimpleType::Button);
  entry->setStringID(id);
  ASSERT_EQ(entry->label.text.getLineCount(), 2);
  EXPECT_STREQ(entry->label.text.getLine(0), "Helligkeit");
  EXPECT_STREQ(entry->label.text.getLine(1), "(Gamma)");
  loc.changeLanguage(VantelLanguages::English);
  loc.updateLocalizedString(id, "Brightness\n(gamma)\nof the picture", false);
  entry->highlight(); // appears again
  ASSERT_EQ(entry->label.text.getLineCount(), 3);
  EXPECT_STREQ(entry->label.text.getLine(2), "of the picture");
}

TEST_F(Menus, DecoratedRowsAreHalfOpaqueWhenDisabledAndBlockedRowsRunNothing) {
  using Row = VantelMenuItemSoundDecorator<VantelTextAndHighlightImageMenuEntry>;
  VSmartPtr<Row> row = new Row();
  row->initText(VantelFont::Small, VantelLocalizedStrings::ERR_StringID, 550, "Row");
  row->initHighlightBackgroundImage("textures/gui/elements/selection_mainmenu.dds", 548);
  row->setScreenRelativePos(0, 300, ScreenEdge::Center, ScreenEdge::Top);
  int runs = 0;
  row->addSelectedAction(new CountAction(&runs));
  row->highlight();
  step(0.3f);
  EXPECT_FALSE(row->highlightedNow && !row->active);
  EXPECT_EQ(row->dynamicLabel.getDrawColor().a, 255);
  EXPECT_EQ(row->highlightImage.getDrawColor().a, 255);
  row->unHighlight();
  step(0.3f);
  EXPECT_EQ(row->highlightImage.getDrawColor().a, 0);
  row->setEnabled(false);
  step();
  EXPECT_EQ(row->label.alpha, 0.5f);
  row->setBlocked(true);
  row->select();
  EXPECT_EQ(runs, 0);
  row->setBlocked(false);
  row->select();
  EXPECT_EQ(runs, 1);
  row->hide();
  steps(20);
  EXPECT_EQ(row->dynamicLabel.getDrawColor().a, 0);
}
