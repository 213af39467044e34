/*
 * Runs the in-game HUD: two player panels (health and torvalen bars, combi meter needle, score,
 * gold, secondary weapon), the boss health bar, the level progress bar with checkpoint markers, a
 * message stack per player, full-screen slides and a subtitle. Engine callbacks drive it: the
 * per-frame callback calls update with the menu time step, level unload drops what belongs to the
 * level, and scene load reads where the level finishes. init must run before update does anything,
 * and it builds the panels and static images only once. The bars show smoothed values that trail
 * the player manager's state through the follow rule.
 */
#include "presentation/gui/VantelInGameGUI.h"

#include <algorithm>
#include <cmath>

#include "combat/VantelDamageInfoProperty.h"
#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelTriggerOnPlayerProgress.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelScreenManager.h"

// Starts null; the pick-up images and the panels' counters check it before they reach the HUD.
VantelInGameGUI* VantelInGameGUI::sGlobalManager = nullptr;

namespace {
// Multiplies an angle in degrees to get radians for VantelImage::angle.
constexpr float kDegrees = 3.14159265f / 180.0f;
// Player messages stand this far (pixels) from their screen edge.
constexpr float kPlayerMessageX = 40.0f;
// The subtitle's widest line at most (layout pixels): it stands between the
// players' secondary weapon icons, which reach 138 layout pixels in from
// either edge of the screen.
constexpr float kSubtitleWidth = 1600.0f;
// The key of a level's finish: the progress trigger whose event completes
// the level.
constexpr const char* kFinishKey = "level_end";

// Smoothstep on 0..1: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with zero slope at both ends, so
// blends ease in and out.
float smooth3(float x) {
  return (3.0f - 2.0f * x) * x * x;
}

// The number a score or gold value shows as: rounded to the nearest whole
// number, held inside the int range (whatever a record from a save or a
// peer holds); a non-number shows as 0.
int shownNumber(float value) {
  // A NaN would make the clamp and the cast meaningless, so it is caught first.
  if (std::isnan(value))
    return 0;
  // Adds 0.5 before the truncating cast: 12.4 becomes 12.9 and shows 12, and 12.5 becomes 13.0 and
  // shows 13.
  const double rounded = static_cast<double>(value) + 0.5;
  // Clamping in double before the cast keeps a huge or infinite value from overflowing int; 1e20
  // shows as 2147483647.
  return static_cast<int>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

// Sets the texture rectangle in texels of the image's texture.
template <class Image> void setTexels(Image& image, float u0, float u1, float v0, float v1) {
  // uvRect is kept in drawn pixels, so texels are scaled by drawn size over texture size. A
  // 200-texel texture drawn 100 wide gives sx 0.5, and texel 50 lands at 25. Without a reference
  // size the texels are used as they are.
  const float sx = image.referenceWidth > 0 ? image.width / image.referenceWidth : 1.0f;
  const float sy = image.referenceHeight > 0 ? image.height / image.referenceHeight : 1.0f;
  image.uvRect[0] = u0 * sx;
  image.uvRect[1] = u1 * sx;
  image.uvRect[2] = v0 * sy;
  image.uvRect[3] = v1 * sy;
}

// Sets the rotation centre in texels of the image's texture (the image may
// be drawn smaller than its texture on a smaller screen).
template <class Image> void setPivot(Image& image, float x, float y) {
  // The same texel-to-drawn-pixel factor as setTexels; the rotation in renderImage also multiplies
  // the pivot by the draw scale.
  image.pivotX = x * (image.referenceWidth > 0 ? image.width / image.referenceWidth : 1.0f);
  image.pivotY = y * (image.referenceHeight > 0 ? image.height / image.referenceHeight : 1.0f);
}

void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(name, 1.0f, nullptr);
}

// The follow rule of the panel's values: a loss shows at once, a gain fills
// in at `rate` of the remaining difference per second.
float follow(float shown, float actual, float rate, float dt) {
  // With dt*rate below 1, a loss (negative d) takes d itself and jumps to the target at once. A
  // gain takes the smaller step: shown 0.2, actual 0.6, rate 1.5 and dt 0.1 give 0.26.
  const float d = actual - shown;
  return shown + std::min(d, d * dt * rate);
}
} // namespace

// --- player panel ---

void VantelHUDPlayerPanel::placePivots() {
  // Player 2's textures are mirrored, so the warning icons turn about the matching point from the
  // other side.
  const bool p1 = player == 0;
  setPivot(needle, 24.0f, 24.0f);
  setPivot(torvalenWarning, p1 ? 10.0f : 180.0f, 26.0f);
  setPivot(healthWarning, p1 ? 9.0f : 185.0f, 65.0f);
}

void VantelHUDPlayerPanel::place(VantelHUDImage& image, const char* texture, float x1, float x2plus,
                                 ScreenEdge::Enum yEdge, float y) {
  // A texture that fails to load leaves referenceWidth at its previous value, so player 2's x
  // below depends on a successful load.
  image.loadTexture(texture);
  image.scaleWithResolution = true;
  image.scaleToScreen = true;
  image.scaleToResolution();
  // Player 1 is measured from the left, player 2 from the right edge; player 2's x is the image's
  // authored width plus x2plus.
  image.setRelativeXEdge(player == 0 ? ScreenEdge::Absolute : ScreenEdge::Right);
  image.setRelativeYEdge(yEdge);
  image.x = player == 0 ? x1 : image.referenceWidth + x2plus;
  image.y = y;
  // Registered with the panel so that the panel's slide-in and slide-out states move every image
  // together.
  addOffsetAnimationObject(&image);
}

void VantelHUDPlayerPanel::setup(int playerIndex) {
  player = playerIndex;
  const bool p1 = player == 0;
  // Most of player 1's textures have no suffix; the secondary weapon textures below use n, which
  // names both players.
  const char* s = p1 ? "" : "_player2";
  const char* n = p1 ? "_player1" : "_player2";
  auto name = [](const char* base, const char* suffix) {
    return std::string("textures/gui/") + base + suffix + ".dds";
  };
  place(combiMeter, name("hud_combimeter", s).c_str(), 0, 0, ScreenEdge::Top, 0);
  place(healthGlow, name("hud_healthbar_glow", s).c_str(), 5, 5, ScreenEdge::Top, 112);
  place(healthBar, name("hud_healthbar", s).c_str(), 5, 5, ScreenEdge::Top, 120);
  place(torvalenBar, name("hud_torvalenbar", s).c_str(), 28, 28, ScreenEdge::Top, 121);
  place(torvalenGlow, name("hud_torvalenbar_glow", s).c_str(), 28, 28, ScreenEdge::Top, 109);
  place(needle, "textures/gui/hud_combimeter_needle.dds", 19, 19, ScreenEdge::Top, 65);
  place(torvalenWarning, name("hud_warning_torvalen", s).c_str(), 55, 55, ScreenEdge::Top, 220);
  place(healthWarning, name("hud_warning_health", s).c_str(), 60, 60, ScreenEdge::Top, 130);
  place(secondaryIcon, name("hud_secondaryweapon", n).c_str(), 10, 10, ScreenEdge::Bottom, 0);
  // The secondary weapon images stand on the bottom edge, raised by half their height plus a
  // margin.
  secondaryIcon.y = secondaryIcon.referenceHeight / 2 + 100;
  place(blastwave, "textures/gui/hud_secondaryweapon_blastwave.dds", 19, 0, ScreenEdge::Bottom, 0);
  blastwave.y = blastwave.referenceHeight / 2 + 68;
  if (!p1)
    blastwave.x = secondaryIcon.referenceWidth;
  place(secondaryBar, name("hud_secondaryweapon_bar", n).c_str(), 10, 10, ScreenEdge::Bottom, 0);
  place(secondaryGlow, name("hud_secondaryweapon_glow", n).c_str(), 10, 10, ScreenEdge::Bottom, 0);
  secondaryGlow.y = secondaryGlow.referenceHeight / 2 + 100;
  place(secondaryReady, name("hud_secondaryweapon_ready", n).c_str(), 10, 10, ScreenEdge::Bottom,
        secondaryGlow.y);
  placePivots();
  // These start hidden; update brings them in only by adding to their alpha offsets.
  secondaryGlow.alpha = secondaryReady.alpha = -1.0f;
  // The needle turns from needleBase to needleBase + needleSpan degrees as the combi value goes
  // from 0 to 1: -50 to 140 for player 1, and mirrored (50 to -140) for player 2.
  needleBase = p1 ? -50.0f : 50.0f;
  needleSpan = p1 ? 190.0f : -190.0f;
  warningSwing = p1 ? 90.0f : -90.0f;
  for (VantelHUDNumber* t : {&scoreText, &goldText}) {
    t->setFont(VantelFont::Font32);
    t->setAlignment(p1 ? TextAlignment::Left : TextAlignment::Right);
    t->scaleWithResolution = true;
    t->setRelativeXEdge(p1 ? ScreenEdge::Absolute : ScreenEdge::Right);
    t->setRelativeYEdge(ScreenEdge::Top);
    t->y = 18;
    addOffsetAnimationObject(t);
  }
  scoreText.x = p1 ? 250.0f : 118.0f;
  goldText.x = p1 ? 150.0f : 218.0f;
  for (VantelFactorBlenderOverTime* b : {&healthBlinker, &torvalenBlinker, &torvalenSwing, &healthSwing})
    b->setTime(0.5f);
  readyFlash.setTime(1.0f);

  // Slide in while the level runs, out for menus, level end, death and
  // while the GUI is disabled (at once then).
  using S = VantelStates;
  // The out position moves each panel 300 pixels off its own side of the screen.
  const float out = p1 ? -300.0f : 300.0f;
  // Every state of player 2's panel also requires Multiplayer, so a single-player game never shows
  // that panel.
  auto states = [p1](std::initializer_list<S::Enum> list) {
    VantelGlobalStates g(list);
    if (!p1)
      g.set(S::Multiplayer);
    return g;
  };
  // The arguments follow VantelGUIStateTarget: x, y, scale, alpha, blend time and smooth. InGame
  // alone slides the panel in over one second.
  addState(states({S::InGame}), 0, 0, 0, 1, 1.0f, 1);
  addState(states({S::InGame, S::MenuVisible}), out, 0, 0, 0, 1.0f, 1);
  addState(states({S::InGame, S::LevelComplete}), out, 0, 0, 0, 1.0f, 1);
  // A blend time of 0 hides the panel at once when the GUI is disabled.
  addState(states({S::InGame, S::DisableGUI}), out, 0, 0, 0, 0.0f, 1);
  addState(states({S::InGame, S::DeathCamPlaying}), out, 0, 0, 0, 1.0f, 1);
  addState(states({S::InGame, S::PlayerDead}), out, 0, 0, 0, 1.0f, 1);
  setDefaultState(out, 0, 0, 0, 1.0f, 1);
}

void VantelHUDPlayerPanel::update(float dt) {
  if (!VantelPlayerManager::sGlobalManager)
    return;
  const PlayerNumber::Enum who = player == 0 ? PlayerNumber::Player1 : PlayerNumber::Player2;
  const PlayerLevelState& L = VantelPlayerManager::sGlobalManager->getPlayerLevelState(who);
  const PlayerGlobalState& G = VantelPlayerManager::sGlobalManager->getPlayerGlobalState(who);

  // Health.
  healthActual = L.healthFraction;
  // Health drops at once and refills at 1.5 times the gap per second.
  healthShown = follow(healthShown, healthActual, 1.5f, dt);
  // The bar's texture spans rows 8..182 (174 rows). Cropping from the top and moving y down by the
  // same amount empties the bar from the top: at half health v0 is 95 and y is 207.
  setTexels(healthBar, 0, healthBar.referenceWidth, 8 + (1 - healthShown) * 174, 182);
  healthBar.y = 120 + (1 - healthShown) * 174;
  // Low is judged on the actual fraction, not the shown one, so the warning starts as soon as
  // damage lands.
  const bool healthNowLow = L.healthFraction < 0.25f;
  // Acting only on the change keeps the sound from playing every frame. Wrap mode makes the
  // blinker restart from 1 each time it reaches zero.
  if (healthNowLow && !healthLow) {
    healthBlinker.setTo(1.0f);
    healthBlinker.setMode(VantelBlenderMode::Wrap);
    healthBlinker.blendToZero();
    healthSwing.blendToOne();
    playSound("audio/sfx/menu/menu_high_damage");
  } else if (!healthNowLow && healthLow) {
    // Stop mode lets the blink run down to zero once instead of looping.
    healthBlinker.setMode(VantelBlenderMode::Stop);
    healthBlinker.blendToZero();
    healthSwing.blendToZero();
  }
  healthLow = healthNowLow;
  healthBlinker.update(dt);
  healthSwing.update(dt);
  // Adds 0 to the glow's alpha at blinker factor 1 and -1 at factor 0, so the glow pulses.
  healthGlow.alphaOffset += smooth3(healthBlinker.getFactor()) - 1.0f;
  const float hg = healthSwing.getFactor();
  // At swing 0 the warning is turned warningSwing degrees and fully transparent; at swing 1 it
  // stands upright and opaque.
  healthWarning.angle = (warningSwing - hg * hg * warningSwing) * kDegrees;
  healthWarning.alphaOffset += hg - 1.0f;

  // Torvalen.
  torvalenActual = L.torvalenFraction;
  // Torvalen refills much faster (rate 20) than health does.
  torvalenShown = follow(torvalenShown, torvalenActual, 20.0f, dt);
  // The same crop as health over rows 12..177 (165 rows), with y moved down to match.
  setTexels(torvalenBar, 0, torvalenBar.referenceWidth, 12 + (1 - torvalenShown) * 165, 177);
  torvalenBar.y = 121 + (1 - torvalenShown) * 165;
  const bool torvalenNowLow = L.torvalenFraction < 0.25f;
  if (torvalenNowLow && !torvalenLow) {
    torvalenBlinker.setTo(1.0f);
    torvalenBlinker.setMode(VantelBlenderMode::Wrap);
    torvalenBlinker.blendToZero();
    torvalenSwing.blendToOne();
    playSound("audio/sfx/menu/menu_low_torvalen");
  } else if (!torvalenNowLow && torvalenLow) {
    torvalenBlinker.setMode(VantelBlenderMode::Stop);
    torvalenBlinker.blendToZero();
    torvalenSwing.blendToZero();
  }
  torvalenLow = torvalenNowLow;
  torvalenBlinker.update(dt);
  torvalenSwing.update(dt);
  torvalenGlow.alphaOffset += smooth3(torvalenBlinker.getFactor()) - 1.0f;
  const float tg = torvalenSwing.getFactor();
  torvalenWarning.angle = (warningSwing - tg * tg * warningSwing) * kDegrees;
  torvalenWarning.alphaOffset += tg - 1.0f;

  // Combi meter.
  placePivots(); // the images follow the screen's size
  // The needle eases toward combiMeterValue at 10 times the gap per second.
  combiShown = follow(combiShown, combiMeterValue, 10.0f, dt);
  needle.angle = (needleBase + needleSpan * combiShown) * kDegrees;

  // Six digits of the game font are wider than the 100 layout pixels
  // between gold and score: draw them condensed, following the resolution.
  scoreText.scale = goldText.scale = 0.7f * VantelScreenManager::sXResolutionFactor;

  // Score and gold, formatted only when they change.
  const int score = shownNumber(L.score);
  // Formatting only on change; "%06i" pads to six digits, so 1234 shows as 001234.
  if (score != cachedScore) {
    scoreText.setFormattedText("%06i", score);
    cachedScore = score;
  }
  const int gold = shownNumber(L.gold);
  if (gold != cachedGold) {
    goldText.setFormattedText("%06i", gold);
    cachedGold = gold;
  }

  // Secondary weapon.
  if (G.secondaryWeaponId == 999) {
    for (VantelHUDImage* i : {&secondaryIcon, &secondaryBar, &blastwave, &secondaryGlow, &secondaryReady})
      i->alpha = -1.0f;
    return;
  }
  secondaryIcon.alpha = secondaryBar.alpha = blastwave.alpha = 0.0f;
  const float c = secondaryWeaponValue;
  // A positive value resets the ready flash and the flash count and dims the glow, and the bar
  // shows the crop below.
  if (c > 0.0f) {
    readyFlash.setTo(1.0f);
    readyFlash.blendToZero();
    secondaryGlow.alphaOffset -= 1.0f;
    readyFlashes = 0;
  } else if (readyFlashes < 2) {
    readyFlash.update(3.0f * dt);
    secondaryGlow.alphaOffset += smooth3(readyFlash.getFactor());
    if (readyFlash.isFinishedBlending()) {
      readyFlash.setMode(VantelBlenderMode::Stop);
      readyFlash.setTo(1.0f);
      readyFlash.blendToZero();
      ++readyFlashes;
    }
  }
  // Cropping cc of the bar's height from the top: a value of 0 shows the whole bar and 1 shows
  // none. y is offset by the same amount so the rest keeps its place.
  const float cc = std::clamp(c, 0.0f, 1.0f);
  setTexels(secondaryBar, 0, secondaryBar.referenceWidth, cc * secondaryBar.referenceHeight,
            secondaryBar.referenceHeight);
  secondaryBar.y = secondaryIcon.referenceHeight * 0.5f + 100 - cc * secondaryBar.referenceHeight;
  // The ready image appears once the first flash has finished; its base alpha of -1 plus 2 puts it
  // above zero.
  if (readyFlashes >= 1)
    secondaryReady.alphaOffset += 2.0f;
}

// --- boss bar ---

float VantelHUDBossBar::getFillFraction() const {
  // Before the fight (negative stage) the bar is full; after the third stage it is empty.
  if (stage < 0 || stage > 2)
    return stage < 0 ? 1.0f : 0.0f;
  // Each of the three stages owns a third of the bar. With stage 1, 200 total and 50 taken, r is 1
  // - 1/3 - 50/200/3, about 0.583.
  float r = 1.0f - float(stage) / 3.0f;
  const float total = totalMaxDamage[stage];
  if (total > 0.0f) {
    // Removed records count as fully damaged, so the bar does not climb back when one leaves the
    // list.
    float taken = removedMaxDamage[stage];
    for (const VantelDamageInfoProperty* p : stages[stage])
      taken += p->damage;
    r -= taken / total / 3.0f;
  }
  return r;
}

// --- HUD ---

VantelInGameGUI::VantelInGameGUI() {
  // Each registration must be matched in the destructor, or the engine would call back into a
  // destroyed HUD.
  Vantel::VantelCallback1.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
}

VantelInGameGUI::~VantelInGameGUI() {
  Vantel::VantelCallback1.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
}

void VantelInGameGUI::init() {
  // Guards against building the panels and the states twice.
  if (initialized)
    return;
  initialized = true;
  for (int p = 0; p < 2; ++p) {
    panels[p] = new VantelHUDPlayerPanel();
    panels[p]->setup(p);
  }
  // Boss bar.
  using S = VantelStates;
  for (auto* image : {&bossBar.fill, &bossBar.frame}) {
    image->loadTexture(image == &bossBar.fill ? "textures/gui/hud_boss_healthbar_health.dds"
                                              : "textures/gui/hud_boss_healthbar.dds");
    image->scaleWithResolution = true;
    image->scaleToScreen = true;
    image->scaleToResolution();
    image->setRelativeXEdge(ScreenEdge::Center);
    image->setRelativeYEdge(ScreenEdge::Top);
    // The boss bar images are centred by x -256 and stand at y 10 only while BossFight is set.
    // Disabled GUI hides them at once; death hides them over 2 seconds.
    image->addState({S::BossFight}, -256, 10, 1, 1, 2.0f, 1, 0);
    image->addState({S::BossFight, S::DisableGUI}, -256, -200, 1, 0, 0.0f, 1, 0);
    image->addState({S::BossFight, S::DeathCamPlaying}, -256, -200, 1, 0, 2.0f, 1, 0);
    image->addState({S::BossFight, S::PlayerDead}, -256, -200, 1, 0, 2.0f, 1, 0);
    image->setDefaultState(-256, -200, 1, 0, 2.0f, 0);
  }
  // Progress bar: in pixels on every screen, centred, clear of the panels
  // (which shrink with the screen); its marker and flags move along it in
  // its own pixels.
  progressGroup = new VantelGUIOffsetWithStates();
  // These are not scaled to the screen, so the bar stays 500 pixels long and x -250 centres it.
  for (VantelHUDImage* image : {&progressBackground, &progressMarker}) {
    image->loadTexture(image == &progressBackground ? "textures/gui/hud_levelprogressbar_bg.dds"
                                                    : "textures/gui/hud_levelprogressbar_marker.dds");
    image->setRelativeXEdge(ScreenEdge::Center);
    image->setRelativeYEdge(ScreenEdge::Top);
    image->x = -250;
    image->y = 10;
    progressGroup->addOffsetAnimationObject(image);
  }
  progressGroup->addState({S::InGame}, 0, 10, 0, 1, 1.0f, 1);
  // The progress bar leaves whenever any of these states joins InGame, including during a boss
  // fight.
  for (S::Enum s :
       {S::MenuVisible, S::BossFight, S::DisableGUI, S::DeathCamPlaying, S::PlayerDead, S::LevelComplete})
    progressGroup->addState({S::InGame, s}, 0, -100, 0, 0, 1.0f, 1);
  progressGroup->setDefaultState(0, -100, 0, 0, 1.0f, 1);
  // Subtitle.
  subtitle.setFont(VantelFont::Medium);
  subtitle.setAlignment(TextAlignment::Center);
  subtitle.scaleWithResolution = true;
  subtitle.setRelativeXPos(ScreenEdge::Center, 0);
}

void VantelInGameGUI::addBossHealthBarEntry(int stage, VantelDamageInfoProperty* record) {
  // Stages outside 0..2 are ignored. A record added twice counts its maxDamage twice.
  if (stage < 0 || stage > 2 || !record)
    return;
  bossBar.stages[stage].push_back(record);
  bossBar.totalMaxDamage[stage] += record->maxDamage;
}

void VantelInGameGUI::removeBossHealthBarEntry(int stage, VantelDamageInfoProperty* record) {
  if (stage < 0 || stage > 2)
    return;
  auto& list = bossBar.stages[stage];
  // Only the first match is removed; a record that is not listed changes nothing.
  auto it = std::find(list.begin(), list.end(), record);
  if (it == list.end())
    return;
  list.erase(it);
  bossBar.removedMaxDamage[stage] += record->maxDamage;
}

void VantelInGameGUI::clearBossHealthBar() {
  for (int i = 0; i < 3; ++i) {
    bossBar.stages[i].clear();
    bossBar.totalMaxDamage[i] = bossBar.removedMaxDamage[i] = 0.0f;
  }
}

// Script stages count from 1, so script stage 1 is index 0 and script stage 0 shows a full bar.
// Stage 4 empties the bar and drops the records.
void VantelInGameGUI::setBossHUDStage(int scriptStage) {
  bossBar.stage = scriptStage - 1;
  if (scriptStage == 4)
    clearBossHealthBar();
}

void VantelInGameGUI::addCheckpointMarker(float progress) {
  // Before init there is no group to carry the marker, so the call does nothing.
  if (!progressGroup)
    return;
  VSmartPtr<VantelHUDImage> marker = new VantelHUDImage(51);
  marker->loadTexture("textures/gui/hud_levelprogressbar_checkpoint.dds");
  marker->setRelativeXEdge(ScreenEdge::Center);
  marker->setRelativeYEdge(ScreenEdge::Top);
  // It stands on the bar as the progress marker does: at the bar's start,
  // moved along it in the bar's own pixels every frame.
  marker->x = -250.0f;
  marker->y = 2;
  progressGroup->addOffsetAnimationObject(marker, marker);
  // checkpointMarkers and checkpointProgress are parallel: the same index holds a marker and its
  // progress.
  checkpointMarkers.push_back(marker);
  checkpointProgress.push_back(progress);
}

float VantelInGameGUI::progressBarShare(float progress) const {
  // Progress is measured against the finish, not against 1: with the finish at 0.8, progress 0.4
  // fills half the bar. The share is capped at the end.
  return std::min(progress / finishProgress, 1.0f);
}

void VantelInGameGUI::onSceneLoaded() {
  VisBaseEntity_cl* finish = Vision::Game.SearchEntity(kFinishKey);
  const float at = finish && finish->IsOfType(VantelTriggerOnPlayerProgress::GetClassTypeId())
                       ? static_cast<VantelTriggerOnPlayerProgress*>(finish)->getProgress()
                       : 1.0f;
  // Values outside (0, 1), or a missing or wrong finish entity, fall back to 1, which also keeps
  // progressBarShare from dividing by zero.
  finishProgress = at > 0.0f && at < 1.0f ? at : 1.0f;
}

void VantelInGameGUI::addPlayerMessage(VantelLocalizedStrings::Enum id, int player, float duration) {
  // Player 0 uses the left stack; any other player number goes to the right one.
  const int list = player == 0 ? 0 : 1;
  auto m = std::make_unique<VantelHUDPlayerMessage>();
  m->text.setStringID(id);
  m->text.setFont(VantelFont::Font42);
  m->text.setAlignment(list == 0 ? TextAlignment::Left : TextAlignment::Right);
  m->text.setRelativeXEdge(list == 0 ? ScreenEdge::Absolute : ScreenEdge::Right);
  m->text.setRelativeYEdge(ScreenEdge::Top);
  // A duration of 0 stands for the default of 5 seconds.
  m->remaining = duration == 0.0f ? 5.0f : duration;
  m->popIn.addOffsetAnimationObject(&m->text, 0.0f);
  // Keys are time, x, y, scale offset, alpha and smoothing. The pop-in starts half-sized and
  // transparent, peaks at 1.5 times its size at 0.25 s, and settles at 0.5 s.
  m->popIn.addKey(0.0f, 0, 0, -0.5f, 0, false);
  m->popIn.addKey(0.25f, 0, 0, 0.5f, 1, true);
  m->popIn.addKey(0.5f, 0, 0, 0, 1, true);
  m->leave.addOffsetAnimationObject(&m->text, 0.0f);
  m->leave.addKey(0.0f, 0, 0, 0, 0, false);
  // Leaving slides 300 pixels off toward the message's own edge and fades out over one second.
  m->leave.addKey(1.0f, list == 0 ? -300.0f : 300.0f, 0, 0, -1, true);
  // In pixels, as its font's size is, so that the stack's lines keep their
  // room on every screen; clear of the screen's edge also while the text
  // pops up to 1.5 times its size.
  m->text.x = kPlayerMessageX;
  // The message starts below every entry, leaving ones included; restack then moves it into the
  // first free slot. With one of two leaving, it starts at 420 and glides to 370.
  m->text.y = 320.0f + 50.0f * float(messages[list].size());
  m->startY = m->targetY = m->text.y;
  // A finished move blend means the message stays put until restack starts a move.
  m->move.setTo(1.0f);
  m->popIn.playAnimation(false);
  messages[list].push_back(std::move(m));
  restack(list);
}

void VantelInGameGUI::restack(int list) {
  int i = 0;
  for (auto& m : messages[list]) {
    // Leaving messages keep their place while they slide out and take no slot.
    if (m->leaving)
      continue;
    m->startY = m->text.y;
    // Each remaining message glides over one second from where it is now to its slot: 320 plus 50
    // pixels per message above it.
    m->targetY = 320.0f + 50.0f * float(i++);
    m->move.setTime(1.0f);
    m->move.setTo(0.0f);
    m->move.blendToOne();
  }
}

void VantelInGameGUI::updateMessages(int list, float dt) {
  bool anyLeft = false;
  for (auto it = messages[list].begin(); it != messages[list].end();) {
    VantelHUDPlayerMessage& m = **it;
    m.remaining -= dt;
    if (!m.move.isFinishedBlending()) {
      m.move.update(dt);
      m.text.y = m.startY + (m.targetY - m.startY) * smooth3(m.move.getFactor());
    }
    if (m.remaining < 0.0f && !m.leaving) {
      m.leave.playAnimation(false);
      m.leaving = true;
      // The leaving flag already blocks a second start; the large value keeps the timer from going
      // negative again.
      m.remaining = 9999.0f;
      anyLeft = true;
    }
    // A message is removed only once its leave animation has played through, so the slide-out
    // stays visible.
    if (m.leaving && !m.leave.isPlaying() && m.leave.isAnimationFinished())
      it = messages[list].erase(it);
    else
      ++it;
  }
  // Restacking right away lets the remaining messages close the gap while the leaver slides out.
  if (anyLeft)
    restack(list);
}

void VantelInGameGUI::setSubtitle(VantelLocalizedStrings::Enum id, float duration) {
  subtitle.setStringID(id);
  const int lines = subtitle.getText().getLineCount();
  // Raised 80 pixels per line above a 40-pixel margin from the bottom, so longer subtitles still
  // stay on screen.
  subtitle.setRelativeYPos(ScreenEdge::Bottom, float(lines) * 80.0f + 40.0f);
  subtitleRemaining = duration == 0.0f ? 5.0f : duration;
  subtitle.fadeIn();
}

void VantelInGameGUI::fitSubtitle() {
  VisFont_cl* font = subtitle.getFontObject();
  const VantelMultilineString& text = subtitle.getText();
  float widest = 0.0f;
  for (int i = 0; font && i < text.getLineCount(); ++i) {
    VRectanglef dim;
    if (font->GetTextDimension(text.getLine(i), dim))
      widest = std::max(widest, dim.m_vMax.x - dim.m_vMin.x);
  }
  // A 2000-pixel line at factor 1 gives 1600 / 2000 = 0.8; lines that fit keep scale 1.
  const float room = kSubtitleWidth * VantelScreenManager::sXResolutionFactor;
  const float scale = widest > room ? room / widest : 1.0f;
  // Marking the text changed only when the scale really changes avoids relaying it out every
  // frame.
  if (scale != subtitle.scale) {
    subtitle.scale = scale;
    subtitle.changed = true;
  }
}

void VantelInGameGUI::addSlide(const char* texture, float duration, bool fadeIn, bool fadeOut) {
  // A missing file or a failed load adds no slide.
  if (!texture || !Vision::File.Exists(texture))
    return;
  auto slide = std::make_unique<VantelHUDSlide>();
  // Set before loading, because loadTexture stretches the image right after the texture loads.
  slide->image.stretch = true;
  if (!slide->image.loadTexture(texture))
    return;
  slide->image.setRelativeXPos(ScreenEdge::Absolute, 0);
  slide->image.setRelativeYPos(ScreenEdge::Top, 0);
  slide->image.stretchToFillScreen();
  if (fadeIn)
    slide->image.fadeIn();
  else
    slide->image.setAlphaNow(1.0f);
  slide->remaining = duration;
  slide->fadeIn = fadeIn;
  slide->fadeOut = fadeOut;
  slides.push_back(std::move(slide));
}

void VantelInGameGUI::updateBossBar() {
  VantelImage<VantelGUIObjectStateAnimationPolicy>& fill = bossBar.fill;
  const float h = fill.referenceHeight;
  // The whole texture shows before the fight. For the stages, the width runs from 76 texels at
  // zero fill to 504 at full fill, always 88 rows tall; with fill 0.5 it is 290.
  if (bossBar.stage == -1)
    setTexels(fill, 0, fill.referenceWidth, 0, h);
  else if (bossBar.stage >= 3 || bossBar.stage < -1)
    setTexels(fill, 0, 0, 0, 0);
  else
    setTexels(fill, 0, 76.0f + 428.0f * std::max(0.0f, bossBar.getFillFraction()), 0, 88);
}

void VantelInGameGUI::updateSlides(float dt) {
  for (auto it = slides.begin(); it != slides.end();) {
    VantelHUDSlide& s = **it;
    s.remaining -= dt;
    // The fade starts once. A slide with zero duration starts fading on its first update.
    if (s.remaining < 0.0f && !s.fading) {
      s.fading = true;
      if (s.fadeOut) {
        s.image.fadeTime = 0.5f;
        s.image.fadeOut();
      } else {
        s.image.setAlphaNow(0.0f);
      }
    }
    // The slide is removed once it is fully transparent, after a fade or at once.
    if (s.fading && s.image.color.a == 0)
      it = slides.erase(it);
    else
      ++it;
  }
}

void VantelInGameGUI::update(float dt) {
  if (!initialized)
    return;
  // Panels first, so the values they read are this frame's before the other parts update.
  for (auto& panel : panels)
    if (panel)
      panel->update(dt);
  updateMessages(0, dt);
  updateMessages(1, dt);
  updateBossBar();
  // xOffset is added to; subtracting half the marker's width centres the marker on its point along
  // the 500-pixel bar.
  if (VantelPlayerManager::sGlobalManager)
    progressMarker.xOffset +=
        progressBarShare(VantelPlayerManager::sGlobalManager->getMaximumProgress()) * 500.0f -
        progressMarker.referenceWidth * 0.5f;
  for (std::size_t i = 0; i < checkpointMarkers.size(); ++i)
    checkpointMarkers[i]->xOffset +=
        progressBarShare(checkpointProgress[i]) * 500.0f - checkpointMarkers[i]->referenceWidth * 0.5f;
  updateSlides(dt);
  // The subtitle is measured only while it shows.
  if (subtitle.color.a > 0)
    fitSubtitle();
  if (subtitleRemaining > 0.0f) {
    subtitleRemaining -= dt;
    // The timer passes below zero only once, so fadeOut is called a single time for each subtitle.
    if (subtitleRemaining < 0.0f)
      subtitle.fadeOut();
  }
}

void VantelInGameGUI::onBeforeLevelUnload() {
  clearBossHealthBar();
  if (progressGroup) {
    // Removing every object also drops the checkpoint markers; the bar's own two images are
    // registered again so the next level still shows the bar.
    progressGroup->clearOffsetAnimationObjects();
    progressGroup->addOffsetAnimationObject(&progressBackground);
    progressGroup->addOffsetAnimationObject(&progressMarker);
  }
  checkpointMarkers.clear();
  checkpointProgress.clear();
  // What the level said ("Checkpoint!") goes with it.
  messages[0].clear();
  messages[1].clear();
  slides.clear();
  // Hidden at once, and with the timer at 0 no fade-out follows.
  subtitle.setAlphaNow(0.0f);
  subtitleRemaining = 0.0f;
}

void VantelInGameGUI::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // The frame callback updates with the menu time step; the other two callbacks handle the level's
  // end and start.
  if (data->m_pSender == &Vantel::VantelCallback1)
    update(menuTimeDifference());
  else if (data->m_pSender == &Vantel::VantelBeforeLevelUnload)
    onBeforeLevelUnload();
  else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneLoaded)
    onSceneLoaded();
}

int VantelInGameGUI::GetCallbackSortingKey(VisCallback_cl* callback) {
  // The key by which the engine orders handlers of a callback: 100 on the per-frame callback, 0 on
  // the others.
  return callback == &Vantel::VantelCallback1 ? 100 : 0;
}
