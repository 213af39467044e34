/*
 * Runs the world-map level chooser and its two button actions. The constructor registers the state
 * slots, the arrow animation, the page icons and the back and play buttons, and subscribes to two
 * callbacks. setLocalState is the entry point: it builds, shows, hides or clears the map as the
 * local state changes. buildMap creates the panels, the info window, the labels and one
 * TorvalenWorldMapLevel per rule, and clearMap undoes it. Entries call back into
 * onLevelHighlighted, which moves the scroll target, picks the act title and shows or hides the
 * play button. In local states 0 and 4, each frame callback steps the scroll, repositions the
 * panels and entries, and handles mouse clicks.
 */
#include "screens/TorvalenWorldMapScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/Vision.h"
#include "engine/input/VMousePC.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/SharedMenuActions.h"
#include "screens/ShopHubLinks.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& states() {
  return VantelStateMachine::GlobalManager();
}

// Falls back to story mode when there is no player manager.
GameMode::Enum gameMode() {
  return VantelPlayerManager::sGlobalManager ? VantelPlayerManager::GlobalManager().getGameMode()
                                             : GameMode::Storymode;
}

// Skips null objects, because the map's images exist only between buildMap and clearMap.
template <class T> void fade(T* o, bool in) {
  if (o)
    in ? o->fadeIn() : o->fadeOut();
}
} // namespace

// Sets the hub state and, in any network session, withdraws this machine's ready-to-start message.
void WorldmapBackAction::executeAction() {
  states().setState(S::ChillOutArea);
  if (HubNetwork::get().netType() != 0)
    HubNetwork::get().sendReadyToStartLevelMessage(false);
}

// Feeds an accept press into the menu, so the play button takes the same path as pressing accept
// on the highlighted entry.
void WorldmapStartAction::executeAction() {
  if (screen)
    screen->menu.insertInput(InputActions::AcceptPressed);
}

TorvalenWorldMapScreen::TorvalenWorldMapScreen() {
  menu.addMenuVisibleGlobalStateSlot({S::Map});
  menu.addMenuInVisibleGlobalStateSlot({S::Map, S::QuitMessage});
  menu.setAutomaticSelectionOfFirstEntry(false);

  // Local states 0, 1, 3 and 4 appear as the second argument of these slots. State 2 is the
  // default here and also the initial localState.
  addStateSlot({S::Map}, 0, 2);
  addStateSlot({S::Map, S::QuitMessage}, 3, 2);
  addStateSlot({S::ShopKeeperLevel}, 1, 2);
  addStateSlot({S::ShopKeeperLevel, S::QuitMessage}, 3, 2);
  addStateSlot({S::ShopKeeperLevel, S::Multiplayer, S::Map, S::NetworkSessionReadyForNextLevel,
                S::NetworkMultiplayer, S::Storymode},
               4, 2);
  setDefaultLocalState(2);

  // The arrow moves to the middle key's offset at 0.5 s and back by 1 s, looping. It stays at
  // alpha 0 until showMap shows it in story mode.
  arrowTimeline = new VantelGUIOffsetAnimationTimeline();
  arrowTimeline->addKey(0.0f, 0, 0, 0, 0, true);
  arrowTimeline->addKey(0.5f, 0, 32, 0, 0, true);
  arrowTimeline->addKey(1.0f, 0, 0, 0, 0, true);
  arrowTimeline->addOffsetAnimationObject(&arrow, 0.0f);
  arrowTimeline->playAnimation(true);
  arrow.loadTexture("textures/gui/worldmap/worldmap_icon_arrow.dds");
  arrow.setRelativeXEdge(ScreenEdge::Absolute);
  arrow.setRelativeYEdge(ScreenEdge::Center);
  arrow.alpha = 0.0f;

  // The two page icons cut adjacent 64-pixel cells from one 512-pixel sheet: previous takes u 0 to
  // 64, next takes u 64 to 128, and both take v 320 to 384. They are drawn at 0.75 scale, while
  // onFrame's click test uses a 64-pixel square from the draw position.
  for (auto [icon, u, x] : {std::tuple{&previousIcon, 0.0f, 80.0f}, std::tuple{&nextIcon, 64.0f, 385.0f}}) {
    icon->width = icon->height = 512.0f;
    icon->uvRect[0] = u;
    icon->uvRect[1] = u + 64.0f;
    icon->uvRect[2] = 320.0f;
    icon->uvRect[3] = 384.0f;
    icon->scale = 0.75f;
    icon->fadeTime = Vantel::MenuBlendTime;
    icon->setRelativeXPos(ScreenEdge::Absolute, x);
    icon->setRelativeYPos(ScreenEdge::Center, -165);
  }

  backButton.scaled = true;
  backButton.selectSound = false; // its sound action plays after the way back
  backButton.init(ButtonPlateType::Short, kBackInput, VantelLocalizedStrings::Common_Back, ScreenEdge::Right,
                  ScreenEdge::Bottom);
  backButton.addState({}, 370.0f, 110.0f, 0.0f, Vantel::MenuBlendTime, false);
  backButton.addState({S::Map, S::Storymode}, 370.0f, 110.0f, 1.0f, Vantel::MenuBlendTime, true);
  backButton.addAction(new WorldmapBackAction());
  backButton.addAction(new VantelTriggerSoundAction("audio/SFX/menu/menu_select"));

  startButton.scaled = true;
  startButton.selectSound = false;
  startButton.init(ButtonPlateType::Short, InputActions::AcceptPressed,
                   VantelLocalizedStrings::WorldMap_PlayLevel, ScreenEdge::Right, ScreenEdge::Bottom);
  // The two states differ only in alpha and their last flag. forceStart switches between them, and
  // the button starts hidden.
  startHiddenState = startButton.addState({S::Map}, 720.0f, 110.0f, 0.0f, Vantel::MenuBlendTime, false);
  startShownState =
      startButton.addState({S::Map, S::Storymode}, 720.0f, 110.0f, 1.0f, Vantel::MenuBlendTime, true);
  startButton.forceState(startHiddenState);
  startButton.addAction(new WorldmapStartAction(this));
  startButton.addAction(new VantelTriggerSoundAction("audio/SFX/menu/menu_select"));

  // VantelCallback2 drives onFrame and VantelResolutionChanged drives the relayout, both through
  // OnHandleCallback; the destructor deregisters both.
  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

TorvalenWorldMapScreen::~TorvalenWorldMapScreen() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  clearMap();
  if (arrowTimeline)
    arrowTimeline->clearOffsetAnimationObjects();
}

void TorvalenWorldMapScreen::buildMap() {
  // Builds only once until clearMap resets built. Other modes, or a missing level or player
  // manager, leave the map unbuilt, and later steps skip the null images.
  if (built)
    return;
  const GameMode::Enum mode = gameMode();
  if ((mode != GameMode::Storymode && mode != GameMode::Freeplay) ||
      !VantelLevelInfoManager::sGlobalManager || !VantelPlayerManager::sGlobalManager)
    return;
  const VantelLevelInfoManager& levels = VantelLevelInfoManager::GlobalManager();
  const VantelPlayerManager& pm = VantelPlayerManager::GlobalManager();
  HubProfiles& profiles = HubProfiles::get();
  const bool client = HubNetwork::get().netType() == 2;

  vignette = new Image(31);
  vignette->loadTexture("textures/gui/vignette.dds");
  vignette->setSize(1280, 720);
  vignette->fadeTime = Vantel::MenuBlendTime;
  // Panels are placed every 1024 pixels, spanning 6144; onFrame adds the scroll offset to these x
  // positions.
  for (int n = 0; n < kPanels; ++n) {
    char name[64];
    std::snprintf(name, sizeof(name), "textures/gui/worldmap/worldmap_bg%i.dds", n + 1);
    panels[n] = new Image(10);
    panels[n]->loadTexture(name);
    panels[n]->x = float(n * kPanelWidth);
    panels[n]->fadeTime = Vantel::MenuBlendTime;
  }
  window = new Image(50);
  window->loadTexture("textures/gui/worldmap/worldmap_window.dds");
  window->fadeTime = Vantel::MenuBlendTime;
  window->setRelativeXPos(ScreenEdge::Absolute, 0);
  window->setRelativeYPos(ScreenEdge::Center, -290);
  previousIcon.setRelativeYPos(ScreenEdge::Center, -165);
  nextIcon.setRelativeYPos(ScreenEdge::Center, -165);
  // Parks the arrow off screen; only a selected story-mode entry moves it onto the map.
  arrow.y = -1500.0f;

  WorldMapProgress progress;
  progress.mode = mode;
  progress.currentLevelId = pm.getCurrentLevelID();
  progress.profileLevelId = profiles.currentProfileLevel();
  progress.globalLevelId = profiles.globalProfileLevel();
  // Story scores are the current profile's, but a client's are the global
  // profile's; free play always reads the global profile.
  const bool globalScores = mode == GameMode::Freeplay || client;
  const auto rules = WorldMapRules::buildEntries(
      levels, progress, [&](int id) { return profiles.findScore(globalScores, id); });
  // Each rule becomes one entry in menu column rule.column. Both entries and the menu hold it, and
  // clearMap empties both. The selected rule fixes the starting index and jumps the scroll
  // straight there, with value equal to target and speed 0.
  for (const WorldMapEntryRule& rule : rules) {
    const VantelLevelDescription& level = *WorldMapRules::findLevel(levels, rule.levelId);
    VSmartPtr<TorvalenWorldMapLevel> entry =
        new TorvalenWorldMapLevel(this, level, profiles.findScore(globalScores, rule.levelId), rule);
    entries.push_back(entry);
    const int index = menu.addEntry(entry, rule.column, 0);
    entry->setEnabled(rule.enabled);
    if (mode == GameMode::Freeplay)
      entry->levelId = rule.levelId;
    if (rule.selected) {
      selectedIndex = index;
      scroll.value = scroll.target = WorldMapRules::scrollTargetFor(level.worldmapX, Vision::Video.GetXRes());
      scroll.speed = 0.0f;
      if (mode == GameMode::Storymode) {
        arrow.x = float(level.worldmapX) - arrow.getSizeX() * 0.5f;
        // The arrow sits below the level's spot, 48 pixels for isLevelType2 levels and 32
        // otherwise, less 360 for the centre-anchored y edge; for example, worldmapY 400 gives y
        // 72.
        arrow.y = float(level.worldmapY) + (level.isLevelType2 ? 48.0f : 32.0f) - 360.0f;
      }
    }
  }

  static const int actTitleIds[3] = {VantelLocalizedStrings::Levels_Act1, VantelLocalizedStrings::Levels_Act2,
                                     VantelLocalizedStrings::Levels_Act3};
  for (int i = 0; i < 3; ++i) {
    actTitles[i] = new LocalizedText(100);
    actTitles[i]->setFont(VantelFont::Font42);
    actTitles[i]->setAlignment(TextAlignment::Center);
    actTitles[i]->setStringID(VantelLocalizedStrings::Enum(actTitleIds[i]));
    actTitles[i]->fadeTime = Vantel::MenuBlendTime;
    actTitles[i]->setRelativeXPos(ScreenEdge::Absolute, 260);
    actTitles[i]->setRelativeYPos(ScreenEdge::Center, -262);
  }
  const std::pair<int, float> labels[4] = {
      {VantelLocalizedStrings::LevelCompleteScreen_EnemiesDefeated, -10.0f},
      {VantelLocalizedStrings::LevelCompleteScreen_CoinsCollected, 30.0f},
      {VantelLocalizedStrings::LevelCompleteScreen_Score, 70.0f},
      {VantelLocalizedStrings::LevelCompleteScreen_TimeSpent, 110.0f}};
  for (int i = 0; i < 4; ++i) {
    statLabels[i] = new LocalizedText(100);
    statLabels[i]->setFont(VantelFont::Font32);
    statLabels[i]->setStringID(VantelLocalizedStrings::Enum(labels[i].first));
    statLabels[i]->fadeTime = Vantel::MenuBlendTime;
    statLabels[i]->setRelativeXPos(ScreenEdge::Absolute, TorvalenWorldMapLevel::ResultLabelX);
    statLabels[i]->setRelativeYPos(ScreenEdge::Center, labels[i].second);
  }
  backdrop = new Image(9);
  backdrop->loadTexture("plainwhite.dds");
  backdrop->setSize(2000, 1200);
  backdrop->color = VColorRef(0, 0, 0, 0);
  backdrop->fadeTime = Vantel::MenuBlendTime;
  // From the left edge, a little beyond it, whatever the screen's width.
  backdrop->setRelativeXPos(ScreenEdge::Absolute, -60);
  backdrop->setRelativeYPos(ScreenEdge::Center, -600);
  built = true;
  // Runs once everything exists, to place all parts for the current screen height.
  onResolutionChanged();
}

void TorvalenWorldMapScreen::fadeInfo(bool in) {
  fade(window.GetPtr(), in);
  for (auto& t : actTitles)
    fade(t.GetPtr(), in);
  for (auto& t : statLabels)
    fade(t.GetPtr(), in);
  fade(vignette.GetPtr(), in);
}

void TorvalenWorldMapScreen::showMap() {
  buildMap();
  for (auto& p : panels)
    fade(p.GetPtr(), true);
  fade(window.GetPtr(), true);
  for (auto& t : statLabels)
    fade(t.GetPtr(), true);
  fade(vignette.GetPtr(), true);
  // Local state 3 keeps the selection it already had, so the remembered index is reapplied only in
  // the other states.
  if (selectedIndex >= 0 && localState != 3)
    menu.setSelectedEntry(unsigned(selectedIndex));
  arrow.alpha = gameMode() == GameMode::Storymode ? 1.0f : 0.0f;
  fade(backdrop.GetPtr(), true);
  previousIcon.fadeIn();
  nextIcon.fadeIn();
  clientWaiting = false;
  VantelStateMachine& sm = states();
  // A type 2 client in free play only watches. The info window, labels, page icons and first act
  // title fade out, and clientWaiting stops onLevelHighlighted from bringing act titles back.
  if (HubNetwork::get().netType() == 2 && sm.isStateSet(S::Freeplay) && sm.isStateSet(S::Map)) {
    fade(window.GetPtr(), false);
    for (auto& t : statLabels)
      fade(t.GetPtr(), false);
    previousIcon.fadeOut();
    nextIcon.fadeOut();
    fade(actTitles[0].GetPtr(), false);
    clientWaiting = true;
    return;
  }
  // The map takes the player's choice from now on.
  Vision::Error.SystemMessage("TorvalenWorldMapScreen: the map shows");
}

void TorvalenWorldMapScreen::clearMap() {
  // highlightedEntry is cleared before the entries are released, so no raw pointer remains to a
  // dropped entry.
  if (!built)
    return;
  for (auto& p : panels)
    p = nullptr;
  vignette = window = backdrop = nullptr;
  for (auto& t : actTitles)
    t = nullptr;
  for (auto& t : statLabels)
    t = nullptr;
  highlightedEntry = nullptr;
  entries.clear();
  menu.clearEntries();
  selectedIndex = -1;
  built = false;
}

void TorvalenWorldMapScreen::onLevelHighlighted(TorvalenWorldMapLevel* entry) {
  highlightedEntry = entry;
  if (!entry)
    return;
  // The act titles swap so that only the entry's act (1 to 3) shows; an act outside that range
  // leaves none.
  scroll.target = WorldMapRules::scrollTargetFor(entry->mapX, Vision::Video.GetXRes());
  for (auto& t : actTitles)
    fade(t.GetPtr(), false);
  if (!clientWaiting && entry->act >= 1 && entry->act <= 3)
    fade(actTitles[entry->act - 1].GetPtr(), true);
  // A startable level shows the play button except on network type 2, where the button is left as
  // it was; a level that is not startable always hides it.
  if (entry->startable) {
    if (HubNetwork::get().netType() != 2)
      forceStart(true);
  } else {
    forceStart(false);
  }
}

void TorvalenWorldMapScreen::setLocalState(int state) {
  if (state == localState)
    return;
  // The entry work sees the state it comes from (the map opened again after
  // the quit question keeps the player's highlight); the new state is
  // stored after it.
  const int previous = localState;
  switch (state) {
  case 0:
    showMap();
    break;
  // State 1 builds the map but fades it all out. Coming from 2, where the map was just cleared,
  // the scroll restarts at 0 or at the remembered level.
  case 1:
    buildMap();
    if (previous == 2) {
      scroll.value = scroll.target = scroll.speed = 0.0f;
      // A map built while the hub shows opens on its remembered level.
      if (selectedIndex >= 0 && std::size_t(selectedIndex) < entries.size())
        scroll.value = scroll.target = WorldMapRules::scrollTargetFor(
            entries[std::size_t(selectedIndex)]->mapX, Vision::Video.GetXRes());
    }
    for (auto& p : panels)
      fade(p.GetPtr(), false);
    fadeInfo(false);
    fade(backdrop.GetPtr(), false);
    arrow.alpha = 0.0f;
    forceStart(false);
    previousIcon.fadeOut();
    nextIcon.fadeOut();
    break;
  // Clears the map and hides the page icons at once rather than fading them.
  case 2:
    clearMap();
    arrow.alpha = 0.0f;
    forceStart(false);
    for (auto* icon : {&previousIcon, &nextIcon})
      icon->setAlphaNow(0.0f);
    break;
  // Keeps the map and its entries but fades out the info, the arrow, the play button and the page
  // icons.
  case 3:
    fadeInfo(false);
    arrow.alpha = 0.0f;
    forceStart(false);
    previousIcon.fadeOut();
    nextIcon.fadeOut();
    break;
  // On network type 1 this re-runs the highlight work, so the play button and act title match the
  // current entry.
  case 4:
    showMap();
    if (HubNetwork::get().netType() == 1 && highlightedEntry)
      onLevelHighlighted(highlightedEntry);
    break;
  default:
    break;
  }
  localState = state;
}

void TorvalenWorldMapScreen::onFrame() {
  // The frame time is split into four equal sub-steps, so 0.02 s becomes four steps of 0.005 s.
  const float dt = (Vantel::frameTime()) / 4.0f;
  for (int i = 0; i < 4; ++i)
    scroll.step(dt);
  // Integer offset: panel n is drawn at n times 1024 plus s, so panel 2 at s = -1500 lands at x
  // 548.
  const int s = int(scroll.value);
  const float w = float(Vision::Video.GetXRes()), h = float(Vision::Video.GetYRes());
  for (int n = 0; n < kPanels; ++n) {
    if (!panels[n])
      continue;
    panels[n]->x = float(n * kPanelWidth + s);
    panels[n]->y = h * 0.5f - panels[n]->getSizeY() * 0.5f;
    panels[n]->changed = true;
  }
  if (vignette) {
    vignette->x = 0.0f;
    vignette->y = h * 0.5f - 360.0f;
    vignette->setSize(w, 720.0f);
  }
  for (auto& e : entries)
    e->applyScroll(s);
  arrow.xOffset += scroll.value;
  VantelStateMachine& sm = states();
  // In a networked story session that is not yet ready for the next level, this keeps the play
  // button hidden every frame, overriding onLevelHighlighted.
  if (gameMode() == GameMode::Storymode && sm.isStateSet(S::NetworkMultiplayer) &&
      !sm.isStateSet(S::NetworkSessionReadyForNextLevel))
    forceStart(false);

  // A click on a page icon moves the menu left or right. Otherwise the first enabled entry whose
  // selection image contains the click gets selected, and disabled entries are skipped.
  if (Vision::Mouse.IsLeftButtonPressed()) {
    auto cellClicked = [](const VantelInputImage<VantelGUIObjectAlphaBlenderPolicy>& icon) {
      const float x = icon.getDrawX(), y = icon.getDrawY();
      return VantelHelper::hasMouseClickedRectangle(y, x, y + 64.0f, x + 64.0f);
    };
    if (cellClicked(previousIcon)) {
      menu.insertInput(InputActions::Left);
    } else if (cellClicked(nextIcon)) {
      menu.insertInput(InputActions::Right);
    } else {
      for (auto& e : entries) {
        const VantelImage<VantelGUIObjectAlphaBlenderPolicy>& img = e->selectionImage;
        const float x = img.getDrawX(), y = img.getDrawY();
        if (e->isEnabled() &&
            VantelHelper::hasMouseClickedRectangle(y, x, y + img.getSizeY(), x + img.getSizeX())) {
          menu.setSelectedEntry(e.GetPtr());
          break;
        }
      }
    }
  }
}

// Does nothing before buildMap. Re-centres the parts vertically on the new height, and the scroll
// target follows the new width.
void TorvalenWorldMapScreen::onResolutionChanged() {
  if (!built)
    return;
  const float h = float(Vision::Video.GetYRes());
  if (backdrop) {
    // Through the anchor, so that the policy's own re-layout keeps it.
    backdrop->setRelativeXPos(ScreenEdge::Absolute, 0.0f);
    backdrop->setRelativeYPos(ScreenEdge::Absolute, h * 0.5f - backdrop->getSizeY() * 0.5f);
  }
  if (window)
    window->y = h * 0.5f - window->getSizeY() * 0.5f;
  for (auto& t : actTitles)
    if (t)
      t->y = h * 0.5f - 275.0f;
  const float offsets[4] = {-10.0f, 30.0f, 70.0f, 110.0f};
  for (int i = 0; i < 4; ++i)
    if (statLabels[i])
      statLabels[i]->y = h * 0.5f + offsets[i];
  for (auto& e : entries)
    e->relayoutTexts();
  // A wider screen shows more of the map: the highlighted level's offset
  // follows the new width.
  if (highlightedEntry)
    scroll.target = WorldMapRules::scrollTargetFor(highlightedEntry->mapX, Vision::Video.GetXRes());
}

void TorvalenWorldMapScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    onResolutionChanged();
    return;
  }
  // Frames advance the map only in local states 0 and 4, the two that call showMap.
  if (data->m_pSender == &Vantel::VantelCallback2 && (localState == 0 || localState == 4))
    onFrame();
}
