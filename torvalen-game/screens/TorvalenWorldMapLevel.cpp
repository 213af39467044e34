/*
 * Builds and drives one world-map entry. The constructor reads the level description, its saved
 * score and its entry rule, loads the icons, fills the info texts and starts a looping pulse on
 * two icon copies. As the menu moves, the owning screen calls highlight, unHighlight and hide;
 * these fade the texts and images and set the shown and highlighted flags, and highlight also
 * reports back to the screen. select checks the network type before calling startLevel, which
 * either changes the global states for story mode or sends the shop request for free play. The
 * screen calls applyScroll every frame and relayoutTexts on a resolution change.
 */
#include "screens/TorvalenWorldMapLevel.h"

#include <cstdio>

#include "engine/Vision.h"
#include "framework/DebugManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "screens/FrontEndScreen.h"
#include "screens/ShopHubLinks.h"
#include "screens/TorvalenWorldMapScreen.h"
#include "screens/VantelShop.h"

using S = VantelStates;

namespace {
// Returns the first line of the localized string, or an empty string when the id is 0, there is no
// localization manager, or the string has no lines, so callers can always pass the result to
// snprintf.
const char* localized(int id) {
  if (id == 0 || !VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text =
      VantelStringLocalizationManager::GlobalManager().getLocalizedString(VantelLocalizedStrings::Enum(id));
  const char* line = text.getLineCount() > 0 ? text.getLine(0) : nullptr;
  return line ? line : "";
}

float videoHeight() {
  return float(Vision::Video.GetYRes());
}

void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::GlobalManager().triggerSound(name, 1.0f, nullptr);
}

// True in a network type 2 session while both Freeplay and Map are set; highlight then leaves the
// info texts hidden, matching the waiting mode that showMap enters in the same case.
bool clientInFreeplayMap() {
  VantelStateMachine& sm = VantelStateMachine::GlobalManager();
  return HubNetwork::get().netType() == 2 && sm.isStateSet(S::Freeplay) && sm.isStateSet(S::Map);
}
} // namespace

TorvalenWorldMapLevel::TorvalenWorldMapLevel(TorvalenWorldMapScreen* owner,
                                             const VantelLevelDescription& level, const WorldMapScore& record,
                                             const WorldMapEntryRule& rule)
    : screen(owner) {
  mapX = level.worldmapX;
  mapY = level.worldmapY;
  act = level.actId;
  bossLevel = level.isLevelType2;
  startable = rule.startable;
  // Any nonzero cutscene id makes startLevel enter the cutscene states before the level.
  cutsceneFirst = level.cutsceneBeforeId != 0;

  selectionImage.loadTexture(bossLevel ? "textures/gui/worldmap/worldmap_icon_boss_selected.dds"
                                       : "textures/gui/worldmap/worldmap_icon_level_selected.dds");
  selectionImage.fadeTime = 0.5f;
  overlayImage.fadeTime = 0.5f;
  if (rule.overlay)
    overlayImage.loadTexture(rule.overlay);
  // Both images are centred on the level's map spot; for example, a 64-pixel image at mapX 400
  // gets x 368. applyScroll later recomputes this with the scroll offset and the screen height.
  for (auto* image : {&selectionImage, &overlayImage}) {
    image->x = float(mapX) - image->getSizeX() * 0.5f;
    image->y = float(mapY) - image->getSizeY() * 0.5f;
  }

  char text[256];
  if (bossLevel)
    std::snprintf(text, sizeof(text), "%s", localized(VantelLocalizedStrings::Common_Boss));
  else
    std::snprintf(text, sizeof(text), "%s %i", localized(VantelLocalizedStrings::Common_Level),
                  level.levelNumber);
  title.setText(text);
  // The description is quoted; when its id is 0 the text is cleared instead, so empty quotes never
  // show.
  std::snprintf(text, sizeof(text), "\"%s\"", localized(level.descriptionStringID));
  description.setText(level.descriptionStringID != 0 ? text : "");
  std::snprintf(text, sizeof(text), "%i", record.enemiesDefeated);
  enemiesDefeated.setText(text);
  std::snprintf(text, sizeof(text), "%i", record.coinsCollected);
  coinsCollected.setText(text);
  std::snprintf(text, sizeof(text), "%i", record.score);
  score.setText(text);
  bestTime.setText(WorldMapRules::formatBestTime(record.bestTime).c_str());

  for (Text* t : {&title, &description}) {
    t->setFont(VantelFont::Font42);
    t->setAlignment(TextAlignment::Center);
    t->setRelativeXPos(ScreenEdge::Absolute, 265);
  }
  title.setRelativeYPos(ScreenEdge::Center, -155);
  description.setRelativeYPos(ScreenEdge::Center, -105);
  FrontEndScreen::fitToRoom(description, DescriptionRoom);
  // Each value is right-aligned at ResultValueX on the same vertical offsets the screen uses for
  // its stat labels, so each label and its value share a row.
  const std::pair<Text*, float> results[] = {
      {&enemiesDefeated, -10.0f}, {&coinsCollected, 30.0f}, {&score, 70.0f}, {&bestTime, 110.0f}};
  for (auto [t, y] : results) {
    t->setFont(VantelFont::Font32);
    t->setAlignment(TextAlignment::Right);
    t->setRelativeXPos(ScreenEdge::Absolute, ResultValueX);
    t->setRelativeYPos(ScreenEdge::Center, y);
  }
  for (Text* t : texts)
    t->fadeTime = Vantel::MenuBlendTime;

  // The timeline loops from no offset at 0 s to the second key at 0.5 s; the second icon runs 0.1
  // s behind the first, so the copies pulse out of step. Both start at alpha 0 and only highlight
  // makes them visible.
  pulse = new VantelGUIOffsetAnimationTimeline();
  for (auto& icon : pulseIcons) {
    icon.loadTexture(bossLevel ? "textures/gui/worldmap/worldmap_icon_boss.dds"
                               : "textures/gui/worldmap/worldmap_icon_level.dds");
    icon.x = float(mapX) - icon.getSizeX() * 0.5f;
    icon.y = float(mapY) - icon.getSizeY() * 0.5f;
    icon.alpha = 0.0f;
  }
  pulse->addKey(0.0f, 0, 0, 0, 0, true);
  pulse->addKey(0.5f, 0, 0, 0.5f, -1.0f, true);
  pulse->addOffsetAnimationObject(&pulseIcons[0], 0.0f);
  pulse->addOffsetAnimationObject(&pulseIcons[1], 0.1f);
  pulse->playAnimation(true);
}

// Detaches the pulse icons from the timeline before they are destroyed along with this entry.
TorvalenWorldMapLevel::~TorvalenWorldMapLevel() {
  if (pulse)
    pulse->clearOffsetAnimationObjects();
}

void TorvalenWorldMapLevel::highlight() {
  // The switch sound plays only when moving onto a shown but unhighlighted entry, never on the
  // first highlight after construction or hide.
  if (shown && !highlighted)
    playSound("audio/SFX/menu/menu_switch");
  if (!clientInFreeplayMap())
    for (Text* t : texts)
      t->fadeIn();
  if (screen)
    screen->onLevelHighlighted(this);
  selectionImage.fadeIn();
  overlayImage.fadeIn();
  for (auto& icon : pulseIcons)
    icon.alpha = 1.0f;
  shown = highlighted = true;
}

// Unlike hide, this fades the overlay in, so the overlay stays visible on entries that are on
// screen but not highlighted.
void TorvalenWorldMapLevel::unHighlight() {
  selectionImage.fadeOut();
  for (Text* t : texts)
    t->fadeOut();
  overlayImage.fadeIn();
  for (auto& icon : pulseIcons)
    icon.alpha = 0.0f;
  shown = true;
  highlighted = false;
}

void TorvalenWorldMapLevel::hide() {
  selectionImage.fadeOut();
  overlayImage.fadeOut();
  for (Text* t : texts)
    t->fadeOut();
  for (auto& icon : pulseIcons)
    icon.alpha = 0.0f;
  shown = highlighted = false;
}

void TorvalenWorldMapLevel::select() {
  // Network type 2 never starts a level from here. Type 1 starts one only once the session is
  // ready for the next level or in free play. Any other type goes straight on.
  const int net = HubNetwork::get().netType();
  if (net == 2)
    return;
  if (net == 1) {
    const bool freeplay = VantelPlayerManager::sGlobalManager &&
                          VantelPlayerManager::GlobalManager().getGameMode() == GameMode::Freeplay;
    if (!VantelStateMachine::GlobalManager().isStateSet(S::NetworkSessionReadyForNextLevel) && !freeplay)
      return;
  }
  startLevel(screen);
}

void TorvalenWorldMapLevel::startLevel(TorvalenWorldMapScreen* owner) {
  // Entries whose rule made them not startable do nothing, not even the sound.
  if (!startable || !VantelPlayerManager::sGlobalManager)
    return;
  playSound("audio/SFX/menu/menu_select");
  VantelPlayerManager& pm = VantelPlayerManager::GlobalManager();
  VantelStateMachine& sm = VantelStateMachine::GlobalManager();
  HubNetwork& net = HubNetwork::get();
  if (pm.getGameMode() == GameMode::Storymode) {
    // With a nonzero factor, story mode skips playing. Each player gets the level's gold times the
    // factor (200 gold at factor 1.5 gives 300 each; none for isLevelType2 levels), and the
    // level-complete callbacks fire for the profile's current level, not this entry. The owner
    // then goes to local state 2 and then 1, which clears the map and builds it again hidden.
    if (DebugManager::JustGimmeTheMoneyFactor != 0.0f && VantelLevelInfoManager::sGlobalManager) {
      pm.resetLevelstates();
      const VantelLevelDescription* d = WorldMapRules::findLevel(VantelLevelInfoManager::GlobalManager(),
                                                                 HubProfiles::get().currentProfileLevel());
      if (!d)
        return;
      if (!d->isLevelType2) {
        const float gold = float(d->levelGold) * DebugManager::JustGimmeTheMoneyFactor;
        pm.addToGold(PlayerNumber::Player1, gold);
        pm.addToGold(PlayerNumber::Player2, gold);
      }
      VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
      data.levelId = d->id;
      Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
      if (owner) {
        owner->setLocalState(2);
        owner->setLocalState(1);
      }
      return;
    }
    // Story mode leaves the shop-keeper states and layer and sets the loading states; the network
    // message matches the branch taken.
    sm.unSetStates({S::ShopKeeperLevel, S::NetworkSessionReadyForNextLevel});
    sm.unSetLayer(VantelStateLayer::ShopKeeperLevelLayer);
    if (cutsceneFirst) {
      sm.setStates({S::Cutscene, S::Loading, S::CutsceneBeforeLevel});
      net.sendStartCutsceneBeforeLevel();
    } else {
      sm.setStates({S::InGame, S::PressStart, S::Loading});
      net.sendStartNextLevel();
    }
    return;
  }
  // Every other mode goes to the shop for this entry's levelId, which buildMap sets only in free
  // play and which otherwise stays 0.
  sm.setState(S::Shop);
  sm.unSetState(S::Map);
  pm.resetGlobalState();
  pm.setCurrentLevelID(levelId);
  net.sendLevelNumber();
  net.sendGoToShop();
}

// Called each frame with the integer scroll offset. The y formula re-centres the 720-pixel layout
// on the screen: at height 1080 an image sits 180 pixels lower than at 720.
void TorvalenWorldMapLevel::applyScroll(int s) {
  const float h = videoHeight();
  for (auto* image : {&selectionImage, &overlayImage}) {
    image->x = float(mapX + s) - image->getSizeX() * 0.5f;
    image->y = float(mapY) - 360.0f + h * 0.5f - image->getSizeY() * 0.5f;
    image->changed = true;
  }
  for (auto& icon : pulseIcons) {
    icon.xOffset += float(s);
    icon.y = float(mapY) - 360.0f + h * 0.5f - icon.getSizeY() * 0.5f;
  }
}

// Re-anchors the six texts on the screen centre with the constructor's offsets; at height 720 the
// title lands at y 205.
void TorvalenWorldMapLevel::relayoutTexts() {
  const float h = videoHeight() * 0.5f;
  const std::pair<Text*, float> ys[] = {
      {&title, -155.0f},        {&description, -105.0f}, {&enemiesDefeated, -10.0f},
      {&coinsCollected, 30.0f}, {&score, 70.0f},         {&bestTime, 110.0f}};
  for (auto [t, y] : ys) {
    t->y = h + y;
    t->changed = true;
  }
}
