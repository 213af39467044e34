/*
 * Builds the help pages from a fixed table and pages through them on the frame callback. The
 * constructor turns each table row into a HelpPage with a centred huge-font title and its
 * small-font labels. Entering Shown registers for VantelCallback2 and shows page 0. On each frame,
 * onFrame reads the PlayerNumber::Both input to turn pages or leave. Leaving restores the pause
 * menu's global states when InGame is set, else resets to the main menu; entering Hidden hides
 * every page and stops the frame callback. Resolution changes recentre every page's background.
 */
#include "screens/HelpScreen.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;
using L = VantelLocalizedStrings;

namespace {
// Shorthand for the global state machine; every state query and change below goes through it.
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

// One label of a page: its string, its position in layout pixels, its alignment and its wrap
// width, passed unchanged to HelpPage::addText.
struct PageText {
  L::Enum id;
  float x, y;
  TextAlignment::Enum alignment;
  float wrapWidth;
};

constexpr TextAlignment::Enum kLeft = TextAlignment::Left;
constexpr TextAlignment::Enum kCentre = TextAlignment::Center;

// A page's background texture, its title string and its labels; the constructor places the title
// the same way on every page.
struct PageInfo {
  const char* background;
  L::Enum title;
  std::vector<PageText> texts;
};

// The pages in the order they show.
const std::vector<PageInfo>& pageTable() {
  // A function-local static, built on the first call and kept for the program's life; its four
  // rows match PageCount in the header.
  static const std::vector<PageInfo> pages = {
      {"textures/gui/help/help_controls_bg.dds",
       L::Help_Title,
       {{L::Input_Accelerate, 1285, 225, kLeft, 950},
        {L::Input_Brake, 824, 200, kLeft, 950},
        {L::Input_Boost, 1312, 314, kLeft, 950},
        {L::Input_ShareTorvalen, 1374, 406, kLeft, 450},
        {L::Input_FireSecondary, 1348, 585, kLeft, 450},
        {L::Input_FirePrimary, 1262, 722, kLeft, 950},
        {L::Input_Steering, 764, 675, kLeft, 950}}},
      {"textures/gui/help/help_controls_keyboard_bg.dds",
       L::Help_Title,
       {{L::Input_Accelerate, 1240, 223, kCentre, 950},
        {L::Input_Brake, 1240, 358, kCentre, 950},
        {L::Input_Boost, 1240, 512, kCentre, 950},
        {L::Input_ShareTorvalen, 1240, 680, kCentre, 450},
        {L::Input_FireSecondary, 1240, 592, kCentre, 950},
        {L::Input_FirePrimary, 1240, 436, kCentre, 950},
        {L::Input_Steering, 1240, 292, kCentre, 950}}},
      {"textures/gui/help/help_intro_bg.dds", L::Help_Help, {{L::Help_HowTo, 720, 160, kLeft, 950}}},
      {"textures/gui/help/help_torvalen_bg.dds",
       L::Help_Help,
       {{L::Help_Torvalen, 830, 160, kLeft, 950}, {L::Help_Hint, 750, 660, kLeft, 950}}},
  };
  return pages;
}
} // namespace

HelpPage::HelpPage(const char* backgroundFile) {
  // The background fills the screen; its fade time of zero makes page switches instant, like the
  // zero fade time set on each text.
  FrontEndScreen::placeFullScreen(background, backgroundFile);
  background.fadeTime = 0.0f;
}

void HelpPage::addText(L::Enum id, float x, float y, TextAlignment::Enum alignment, VantelFont::Enum font,
                       bool titleColour, float wrapWidth) {
  VSmartPtr<Text> text = new Text(100);
  text->setFont(font);
  // Position and wrap width are given in layout pixels and are scaled to the current resolution.
  text->scaleWithResolution = true;
  text->fadeTime = 0.0f;
  text->wrapFont = font;
  text->wrapWidth = wrapWidth;
  text->wrapWidthScaled = true;
  text->setStringID(id);
  text->setAlignment(alignment);
  text->setRelativeXPos(ScreenEdge::Absolute, x);
  text->setRelativeYPos(ScreenEdge::Top, y);
  // Titles take the shared title colour; labels keep the text's default colour.
  if (titleColour)
    text->color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  texts.push_back(text);
}

void HelpPage::show(bool show) {
  // Background and texts fade together; with the zero fade times set above, the change is
  // immediate.
  FrontEndScreen::fade(background, show ? FrontEndScreen::Fade::In : FrontEndScreen::Fade::Out);
  for (auto& text : texts) {
    if (show) {
      // The string as the language has it now, wrapped for this text: the
      // cache may hold it wrapped for another page's width.
      if (VantelStringLocalizationManager::sGlobalManager)
        VantelStringLocalizationManager::GlobalManager().emptyCachedString(text->stringID);
      // Setting the same ID again makes the text fetch and wrap its string anew after the cache
      // entry was emptied; without a localization manager the cache step is skipped, but the text
      // still re-reads.
      text->setStringID(text->stringID);
      text->fadeIn();
    } else {
      text->fadeOut();
    }
  }
}

void HelpPage::recentre() {
  // Run on resolution changes so the full-screen background is fitted again; the texts scale with
  // the resolution on their own.
  FrontEndScreen::recentreFullScreen(background);
}

HelpScreen::HelpScreen() : FrontEndScreen(Hidden) {
  continueButton.scaled = true;
  continueButton.init(ButtonPlateType::Short, 12, L::MainMenu_Continue, ScreenEdge::Right,
                      ScreenEdge::Bottom);
  // Two button states for the HelpScreen state, at the same place 370 by 150 from the bottom-right
  // corner: alpha 0 when hidden, alpha 1 when shown; enterLocalState forces one or the other.
  buttonHidden = continueButton.addState({S::HelpScreen}, 370.0f, 150.0f, 0.0f, Vantel::MenuBlendTime, false);
  buttonShown = continueButton.addState({S::HelpScreen}, 370.0f, 150.0f, 1.0f, Vantel::MenuBlendTime, true);

  for (const PageInfo& info : pageTable()) {
    auto page = std::make_unique<HelpPage>(info.background);
    // Every page gets its title at x 1240, y 30 in the huge font with the title colour, wrapped at
    // 950 layout pixels.
    page->addText(info.title, 1240, 30, kCentre, VantelFont::Huge, true, 950);
    // The texts in the small slot: the pages' labels sit close to each
    // other and the how-to texts are long; in the large slot they would run
    // into each other and off the screen.
    for (const PageText& t : info.texts)
      page->addText(t.id, t.x, t.y, t.alignment, VantelFont::Small, false, t.wrapWidth);
    // The vector index equals the table index, which is what currentPage walks.
    pages.push_back(std::move(page));
  }

  setDefaultLocalState(Hidden);
  // Maps the global HelpScreen state to Shown, with Hidden as the fallback.
  addStateSlot({S::HelpScreen}, Shown, Hidden);
  // Registered for the screen's whole life, unlike the frame callback, so pages recentre even
  // while hidden.
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

HelpScreen::~HelpScreen() {
  // The frame callback is deregistered here too, in case the screen is destroyed while still
  // shown.
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  pages.clear();
}

void HelpScreen::showPage(int page) {
  // Callers pass an index below pages.size(); the previous page is not hidden here, which onFrame
  // does before calling this.
  currentPage = page;
  pages[std::size_t(page)]->show(true);
}

void HelpScreen::enterLocalState(int n) {
  if (n == Shown) {
    // Showing starts the per-frame input polling, always from the first page, and puts the button
    // at full alpha at once.
    Vantel::VantelCallback2.RegisterCallback(this);
    showPage(0);
    continueButton.forceState(buttonShown);
  } else if (n == Hidden) {
    Vantel::VantelCallback2.DeregisterCallback(this);
    // Every page is hidden, not just the current one, so none stays visible whichever page was
    // open.
    for (auto& page : pages)
      page->show(false);
    continueButton.forceState(buttonHidden);
  }
}

void HelpScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2) {
    // A frame tick runs onFrame only while Shown, so a tick arriving after the state changed does
    // nothing.
    if (currentLocalState == Shown)
      onFrame();
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    // All pages recentre, hidden ones too, so a later page is already fitted when it shows.
    for (auto& page : pages)
      page->recentre();
  }
}

void HelpScreen::onFrame() {
  // Over a running game the game stays paused while the pages show, even
  // when something unpaused it meanwhile. Over the main menu there is no
  // game to pause (and the menus' game clock must keep running).
  IVTimer* timer = Vision::GetTimer();
  // The time-scale check avoids pausing again while the timer already stands at zero; without a
  // timer, no pause is attempted.
  if (machine().isStateSet(S::InGame) && timer && timer->GetTimeScale() != 0.0f)
    Vantel::pauseGame();
  if (!VantelInputManager::sGlobalManager)
    return;
  const PlayerInputState& input = VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both);
  // Back wins over accept in the same frame: the screen leaves from any page without showing the
  // next.
  if (input.backPressed != 0.0f) {
    leave();
    return;
  }
  // No accept and no left click: nothing changes this frame.
  if (input.acceptPressed == 0.0f && input.leftMousePressed == 0.0f)
    return;
  pages[std::size_t(currentPage)]->show(false);
  // Example with four pages: on index 3, 3 + 1 >= 4, so the screen leaves instead of showing a
  // fifth page; on index 1 it shows index 2.
  if (currentPage + 1 >= int(pages.size())) {
    leave();
    return;
  }
  showPage(currentPage + 1);
}

void HelpScreen::leave() {
  // In a game, MenuVisible is set again and HelpScreen and DisableGUI are cleared; outside a game,
  // the state machine is reset to Mainmenu alone.
  if (machine().isStateSet(S::InGame)) {
    machine().setState(S::MenuVisible);
    machine().unSetStates({S::DisableGUI, S::HelpScreen});
    swallowPauseKey();
  } else {
    machine().resetStates({S::Mainmenu});
  }
}
