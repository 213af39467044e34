/*
 * Builds and drives the game-over overlay. The constructor lays out a dimming plane, a centred
 * panel, the title, a tip picture and tip text, and a three-entry menu whose selections set or
 * unset global states. It then adds the slots that map those states to local states.
 * enterLocalState pauses or unpauses the game, fades the widgets and enables or disables menu
 * entries for the current game. For the quit question it hands the confirmation box its yes
 * actions.
 */
#include "screens/DeadMenu.h"

#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/FrontEndNetwork.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

using S = VantelStates;

namespace {
// The dimming plane's opacity while the overlay shows. The quit question keeps it, since only
// Hidden fades the plane out.
constexpr float kDimmed = 0.4f;

// Gives a picture the menus' fade time and makes it scale with the screen and the resolution, then
// loads its texture.
void scaled(VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy>& image, const char* texture) {
  FrontEndScreen::useMenuFadeTime(image);
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
  image.loadTexture(texture);
}
} // namespace

DeadMenu::DeadMenu(TorvalenQuitConfirmationMessage& box) : FrontEndScreen(Hidden), quitBox(box) {
  scaled(panel, "textures/gui/menu_ingame.dds");
  scaled(tipImage, "textures/gui/menu_ingame_tip_torvalen.dds");
  const float w = panel.referenceWidth, h = panel.referenceHeight;
  panel.setRelativeXPos(ScreenEdge::Center, -w * 0.5f);
  panel.setRelativeYPos(ScreenEdge::Center, -130.0f);
  placeDimmingPlane(dimmingPlane);

  useMenuFadeTime(title);
  title.scaleWithResolution = true;
  // The font of the screen's width, 58 pixels at 1920 x 1080: the title's
  // line ends above the first entry's highlight at every size (a fixed
  // 58-pixel font ran its descenders into it on smaller screens).
  title.setFont(VantelFont::Medium);
  title.setAlignment(TextAlignment::Center);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  title.setStringID(VantelLocalizedStrings::Common_GameOver);
  title.setRelativeXPos(ScreenEdge::Center, 0.0f);
  title.setRelativeYPos(ScreenEdge::Center, -80.0f);

  useMenuFadeTime(tipText);
  tipText.scaleWithResolution = true;
  tipText.setFont(VantelFont::Small);
  tipText.wrapFont = VantelFont::Small;
  // 400 rather than 450: the tip starts 130 right of the panel's edge, and
  // 450 ran its lines to within 20 pixels of the screen's edge.
  tipText.wrapWidth = 400.0f;
  tipText.wrapWidthScaled = true;
  tipText.setStringID(VantelLocalizedStrings::HelpInGame_Torvalen);
  // The tip starts an eighth of the panel's height below the panel's top (-130). For example, h =
  // 800 gives tipY = 100 - 130 = -30, and the text sits 90 lower, at 60.
  const float tipY = h * 0.125f - 130.0f;
  // The tip picture overlaps the panel's right edge by 30 pixels, and the text starts 160 pixels
  // further right.
  tipImage.setRelativeXPos(ScreenEdge::Center, w * 0.5f - 30.0f);
  tipImage.setRelativeYPos(ScreenEdge::Center, tipY);
  tipText.setRelativeXPos(ScreenEdge::Center, w * 0.5f + 130.0f);
  tipText.setRelativeYPos(ScreenEdge::Center, tipY + 90.0f);

  menu.init("", 0.0f, ScreenEdge::Center, 0.0f);
  const VString highlight("textures/gui/elements/selection_ingamemenu.dds");
  // entries keeps the index that addMenuEntry returns for each Entry, so later calls name entries
  // by enum.
  entries[RestartLevel] = menu.addMenuEntry(VantelLocalizedStrings::InGameMenu_RestartLevel, 0.0f, nullptr,
                                            0.0f, 0.0f, VantelFont::Medium, highlight);
  entries[BackToShop] = menu.addMenuEntry(VantelLocalizedStrings::InGameMenu_BackToShop, 0.0f, nullptr, 0.0f,
                                          0.0f, VantelFont::Medium, highlight);
  entries[BackToMainMenu] = menu.addMenuEntry(VantelLocalizedStrings::InGameMenu_BackToMainMenu, 0.0f,
                                              nullptr, 0.0f, 0.0f, VantelFont::Medium, highlight);
  menu.addSelectedAction(entries[RestartLevel],
                         new VantelSetStatesAction({S::RestartCurrentLevel, S::Loading}));
  menu.addSelectedAction(
      entries[RestartLevel],
      new VantelUnSetStatesAction({S::BossFight, S::MenuVisible, S::PlayerDead, S::DeathCamPlaying}));
  menu.addSelectedAction(entries[RestartLevel], new VantelRestartLevelAction());
  menu.addSelectedAction(entries[BackToShop], new VantelBackToShopAction());
  // This only raises QuitMessage. Together with PlayerDead it selects the quit-question slot
  // below, and the menu's invisible-state set hides the menu while the question is asked.
  menu.addSelectedAction(entries[BackToMainMenu], new VantelSetStatesAction({S::QuitMessage}));
  menu.addMenuVisibleGlobalState({S::PlayerDead});
  menu.addMenuInVisibleGlobalState({S::PlayerDead, S::QuitMessage});
  menu.setActive(true);

  // PlayerDead shows the overlay, the death camera keeps it hidden, and PlayerDead with
  // QuitMessage asks the quit question.
  setDefaultLocalState(Hidden);
  addStateSlot({S::PlayerDead}, Shown, Hidden);
  addStateSlot({S::DeathCamPlaying}, Hidden, Hidden);
  addStateSlot({S::PlayerDead, S::QuitMessage}, QuitQuestion, Hidden);
}

DeadMenu::~DeadMenu() = default;

void DeadMenu::enterLocalState(int n) {
  switch (n) {
  case Shown: {
    // The game stays paused through the quit question too, because only Hidden unpauses it.
    Vantel::pauseGame();
    dimmingPlane.fadeTo(kDimmed);
    title.fadeIn();
    panel.fadeIn();
    // Restart is enabled again on each showing, because the network-client check below may have
    // disabled it the last time.
    menu.enableMenuEntry(entries[RestartLevel]);
    VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
    VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
    // Back to the shop is off only in story mode on the starting level. If either manager is
    // missing, it stays enabled.
    const bool startingLevel = players && levels && players->getGameMode() == GameMode::Storymode &&
                               players->getCurrentLevelID() == levels->getStartingLevelID();
    if (startingLevel)
      menu.disableMenuEntry(entries[BackToShop]);
    else
      menu.enableMenuEntry(entries[BackToShop]);
    // True when either player is dead with no torvalen left. Without a player manager it stays
    // false and the tip fades out.
    bool ranOut = false;
    if (players)
      for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
        const PlayerLevelState& state = players->getPlayerLevelState(p);
        ranOut = ranOut || (state.isDead && state.torvalenFraction == 0.0f);
      }
    fade(tipImage, ranOut ? Fade::In : Fade::Out);
    fade(tipText, ranOut ? Fade::In : Fade::Out);
    // A network client can neither restart nor go back to the shop. This check runs after the ones
    // above, so it overrides their enabling.
    if (VantelStateMachine::GlobalManager().isStateSet(S::NetworkMultiplayer) &&
        FrontEndNetwork::isClient()) {
      menu.disableMenuEntry(entries[BackToShop]);
      menu.disableMenuEntry(entries[RestartLevel]);
    }
    menu.setSelectedToFirstElement();
    break;
  }
  case Hidden:
    Vantel::unpauseGame();
    dimmingPlane.fadeOut();
    tipImage.fadeOut();
    tipText.fadeOut();
    title.fadeOut();
    panel.fadeOut();
    break;
  // The dimming plane is not faded here, so the quit box shows over the dimmed game. The yes
  // actions are set again each time this state is entered.
  case QuitQuestion:
    // Back to the main menu, keeping the game mode.
    quitBox.setYesActions(
        {new VantelSetStatesAction({S::Mainmenu, S::Loading, S::NetworkShutDown}),
         new VantelUnSetStatesAction({S::InGame, S::Multiplayer, S::BossFight, S::MenuVisible, S::PlayerDead,
                                      S::DeathCamPlaying, S::NetworkMultiplayer, S::QuitMessage}),
         new VantelQuitNetworkAction()});
    panel.fadeOut();
    tipImage.fadeOut();
    tipText.fadeOut();
    title.fadeOut();
    break;
  default:
    break;
  }
}
