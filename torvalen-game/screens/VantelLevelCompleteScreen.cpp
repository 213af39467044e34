/*
 * Runs the level-complete tally for one or two players. setLocalState and enterLocalState react to
 * the global states: a tally starts with startResults, which reads the frozen level figures, works
 * out stars and ratings, and builds labels, stars and rating texts on offset timelines. Each build
 * step pushes forward one shared delay, d. While a tally runs, the per-frame callback drives
 * update, which counts the values up, fades in the background and handles continue: a press during
 * the tally makes it run faster, and a press after it ends fires the level-complete callback.
 * Per-tally objects live in tallyObjects until clearTimelines releases them, either on Idle or
 * when the next tally is built.
 */
#include "screens/VantelLevelCompleteScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Vision.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VisFont_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/FrontEndNetwork.h"
#include "screens/LevelCompleteRules.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"

using S = VantelStates;

namespace {

// The counter sound becomes one event instance per tally, started and stopped once for each row.
// The star sound is triggered once for each star that sounds.
constexpr const char* kStarSound = "audio/SFX/levelcompletescreen/highscore_star";
constexpr const char* kCounterSound = "audio/SFX/levelcompletescreen/highscorecounter";
constexpr const char* kSmallStar = "textures/gui/levelcompletescreen_star_small.dds";
constexpr const char* kLargeStar = "textures/gui/levelcompletescreen_star_large.dds";
// Vertical offsets of the rows from the screen centre in layout pixels, indexed by Row and 56
// apart. Negative values lie above the centre, toward where the title moves.
constexpr float kRowY[VantelLevelCompleteScreen::RowCount] = {-220.0f, -164.0f, -108.0f, -52.0f};
// Seconds of counting per unit of each row's value.
constexpr float kRate[VantelLevelCompleteScreen::RowCount] = {1.0f / 300.0f, 0.02f, 0.00666667f, 0.001f};
// Indexed by Row, so it must keep the enum's order.
const VantelLocalizedStrings::Enum kRowLabel[VantelLevelCompleteScreen::RowCount] = {
    VantelLocalizedStrings::LevelCompleteScreen_TimeSpent,
    VantelLocalizedStrings::LevelCompleteScreen_EnemiesDefeated,
    VantelLocalizedStrings::LevelCompleteScreen_CoinsCollected,
    VantelLocalizedStrings::LevelCompleteScreen_Score};
// The tally's two text sizes: the rows, and the title and rating. Fonts of
// the screen's width, so that a smaller screen shows a smaller plate with
// the same layout.
constexpr VantelFont::Enum kRowFont = VantelFont::Small;
constexpr VantelFont::Enum kHeadingFont = VantelFont::Medium;
// One player: the labels' place, and the places of the values and the
// stars when the longest label and the widest value leave them room; the
// stars' step.
constexpr float kOnePlayerLabelX = -390.0f;
constexpr float kOnePlayerValueX = 40.0f;
constexpr float kOnePlayerStarsX = 255.0f;
constexpr float kOnePlayerStarStep = 40.0f;
// Two players: each row's label in the middle, each player's value beside
// it and the player's stars outside. For one or two players, all within the
// plate less this margin, the gaps between label and value (a space's
// width and a little more) and between value and stars; the step of two
// players' small stars and their width.
constexpr float kPlateMargin = 20.0f;
constexpr float kLabelGap = 14.0f;
constexpr float kStarGap = 10.0f;
constexpr float kTwoPlayerStarStep = 36.0f;
constexpr float kSmallStarWidth = 32.0f;
// Their ratings side by side, in the rows' font.
constexpr float kTwoPlayerRatingX = 200.0f;
// The continue button's top: below the one player's verdict (y 150 in the
// larger font), the plate's lower edge (310) below the button.
constexpr float kContinueY = 225.0f;

// The global state machine whose states choose this screen's local state through the slots set in
// the constructor.
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

// Screen pixels per layout pixel. buildTimelines multiplies layout distances by it, and
// rowTextWidth divides measured widths by it.
float fx() {
  return VantelScreenManager::sXResolutionFactor;
}
float fy() {
  return VantelScreenManager::sYResolutionFactor;
}

// The width of a text in the rows' font at scale 1, in layout pixels.
float rowTextWidth(const char* text) {
  // Without a font manager or font, every width is 0, so both layouts fall back to their usual
  // places at scale 1.
  VisFont_cl* font =
      VantelFontManager::sGlobalManager ? VantelFontManager::sGlobalManager->getFont(kRowFont) : nullptr;
  VRectanglef dim;
  if (!font || !text || !font->GetTextDimension(text, dim))
    return 0.0f;
  // The font is sized to the screen, so the measured width is in screen pixels. At a factor of
  // 1.5, a text 300 pixels wide is 200 layout pixels.
  return (dim.m_vMax.x - dim.m_vMin.x) / fx();
}

// Centre-anchored, in layout pixels scaled to the screen.
void centred(VantelGUIObjectOffsetPolicy& p, float x, float y) {
  p.scaleWithResolution = true;
  p.setRelativeXEdge(ScreenEdge::Center);
  p.setRelativeYEdge(ScreenEdge::Center);
  p.x = x;
  p.y = y;
  // Every object starts invisible; appear and the timelines raise its alpha.
  p.alpha = 0.0f;
}

} // namespace

// Builds the parts kept across tallies: timelines, the appear states, plate, background, value
// texts, continue button, waiting text and state slots. The results' sender is the level-complete
// callback, matching how OnHandleCallback tells callbacks apart by m_pSender.
VantelLevelCompleteScreen::VantelLevelCompleteScreen() : FrontEndScreen(-1) {
  results.m_pSender = &Vantel::VantelLevelCompleteCallback;
  popTimeline = new VantelGUIOffsetAnimationTimeline();
  titleTimeline = new VantelGUIOffsetAnimationTimeline();
  boxTimeline = new VantelGUIOffsetAnimationTimeline();
  fadeInTimeline = new VantelGUIOffsetAnimationTimeline();
  fromLeftTimeline = new VantelGUIOffsetAnimationTimeline();
  fromRightTimeline = new VantelGUIOffsetAnimationTimeline();
  // Built here for the current resolution. buildResults builds them again for each tally, so a
  // later resolution change takes effect.
  buildTimelines();
  appear = new VantelGUIOffsetWithStates();
  appear->setDefaultState(0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0);
  appear->addState({S::LevelComplete}, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);

  plate.scaleToScreen = true;
  plate.loadTexture("textures/gui/levelcompletescreen_plate.dds");
  plate.scaleWithResolution = true;
  plate.setRelativeXEdge(ScreenEdge::Center);
  plate.setRelativeYEdge(ScreenEdge::Center);
  const float pw = plate.referenceWidth, ph = plate.referenceHeight;
  // Offsetting by half the plate's size puts its centre on the screen centre. By default it sits
  // 1000 pixels lower and rises into place in LevelComplete.
  plate.setDefaultState(-pw * 0.5f, -ph * 0.5f + 1000.0f, 1.0f, 0.0f, 0.0f, 0);
  plate.addState({S::LevelComplete}, -pw * 0.5f, -ph * 0.5f, 1.0f, 1.0f, 1.5f, 1, 0);
  // The background's alpha stays at 0 until update fades it in, 1.3 s into a tally.
  FrontEndScreen::placeFullScreen(background, "textures/gui/menu_bg_solo.dds");

  for (int r = 0; r < RowCount; ++r)
    for (int p = 0; p < 2; ++p) {
      // One value text per row and player, reused by every tally. The x given here is replaced by
      // buildRow's layout.
      values[r][p] = new OffsetValue(100);
      values[r][p]->setFont(kRowFont);
      centred(*values[r][p], p == 0 ? kOnePlayerValueX : 130.0f, kRowY[r]);
    }

  // On the plate's lower edge, below the verdict, at every screen size.
  continueButton.scaled = true;
  continueButton.init(ButtonPlateType::Short, 12, VantelLocalizedStrings::MainMenu_Continue,
                      ScreenEdge::Center, ScreenEdge::Center);
  const float bx = -continueButton.plate.referenceWidth * 0.5f;
  // With no global state set, the button sits off the screen below.
  continueButton.addState({}, bx, 925.0f, 0.0f, 0.5f, false);
  continueShownState = continueButton.addState({S::LevelComplete}, bx, kContinueY, 1.0f, 1.5f, true);
  // A copy of the shown state with zero alpha and active 0, appended directly to states. Its index
  // is therefore the size before the push. Idle and a waiting client force the button into it.
  ButtonState inactive = continueButton.getState(continueShownState);
  inactive.alpha = 0.0f;
  inactive.blendTime = 0.0f;
  inactive.active = 0;
  continueInactiveState = int(continueButton.states.size());
  continueButton.states.push_back(inactive);
  // The action only sets continuePressed; update decides what a press does.
  continueButton.addAction(new VantelLevelCompleteContinueButtonPressedAction(this));

  // Shown only on a network client that has pressed continue and waits for the server.
  waiting.setFont(VantelFont::Font42);
  waiting.setStringID(VantelLocalizedStrings::MultiplayerMenu_Lobby_Waiting);
  waiting.fadeTime = 0.0f;
  waiting.setRelativeXPos(ScreenEdge::Absolute, 740.0f);
  waiting.setRelativeYPos(ScreenEdge::Top, 845.0f);

  // Slots map combinations of global states to local states, with Idle for anything else. The
  // ClientContinue slot includes the continue-to-shop state that a server sets in update.
  setDefaultLocalState(Idle);
  addStateSlot({S::LevelComplete, S::SinglePlayer}, OnePlayer, Idle);
  addStateSlot({S::LevelComplete, S::Multiplayer}, TwoPlayers, Idle);
  addStateSlot({S::BossFight}, Boss, Idle);
  addStateSlot(
      {S::InGame, S::Multiplayer, S::LevelComplete, S::NetworkSessionContinueToShop, S::NetworkMultiplayer},
      ClientContinue, Idle);
  addStateSlot({S::Multiplayer, S::LevelComplete, S::NetworkLevelComplete}, ClientStart, Idle);
  // Resolution changes recentre the background through OnHandleCallback.
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelLevelCompleteScreen::~VantelLevelCompleteScreen() {
  // The per-frame callback is still registered if the screen goes away while a tally runs.
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  clearTimelines();
}

// Keys are time, x, y, scale, alpha and a flag; x and y are offsets from each object's own place.
// Objects attached to a timeline follow it from their given delay.
void VantelLevelCompleteScreen::buildTimelines() {
  // Offsets are screen pixels: the layout's distances follow the screen.
  const float x = fx(), y = fy();
  for (VantelGUIOffsetAnimationTimeline* t :
       {popTimeline.GetPtr(), titleTimeline.GetPtr(), boxTimeline.GetPtr(), fadeInTimeline.GetPtr(),
        fromLeftTimeline.GetPtr(), fromRightTimeline.GetPtr()})
    t->clearKeys();
  // Stars and rating texts overshoot at 0.2 s and settle by 0.4 s while their alpha goes from 0 to
  // 1.
  popTimeline->addKey(0.0f, 0, 0, -1.0f, 0.0f, false);
  popTimeline->addKey(0.2f, 0, 0, 0.5f, 1.0f, true);
  popTimeline->addKey(0.4f, 0, 0, 0.0f, 1.0f, true);
  // The title pops in the middle, holds until 1.0 s, then rises 315 layout pixels by 1.5 s.
  titleTimeline->addKey(0.0f, 0, 0, -1.0f, 0.0f, false);
  titleTimeline->addKey(0.25f, 0, 0, 0.5f, 1.0f, true);
  titleTimeline->addKey(0.5f, 0, 0, 0.0f, 1.0f, true);
  titleTimeline->addKey(1.0f, 0, 0, 0.0f, 1.0f, false);
  titleTimeline->addKey(1.5f, 0, -315.0f * y, 0.0f, 1.0f, false);
  // The box waits 900 layout pixels above until 1.0 s, then drops to 345 above by 1.5 s, meeting
  // the risen title.
  boxTimeline->addKey(0.0f, 0, -900.0f * y, 0.0f, 0.0f, false);
  boxTimeline->addKey(1.0f, 0, -900.0f * y, 0.0f, 0.0f, false);
  boxTimeline->addKey(1.5f, 0, -345.0f * y, 0.0f, 1.0f, true);
  fadeInTimeline->addKey(0.0f, 0, 0, 0.0f, 0.0f, false);
  fadeInTimeline->addKey(0.5f, 0, 0, 0.0f, 1.0f, false);
  // Portraits slide 400 layout pixels in over one second.
  fromLeftTimeline->addKey(0.0f, -400.0f * x, 0, 0.0f, 0.0f, false);
  fromLeftTimeline->addKey(1.0f, 0, 0, 0.0f, 1.0f, true);
  fromRightTimeline->addKey(0.0f, 400.0f * x, 0, 0.0f, 0.0f, false);
  fromRightTimeline->addKey(1.0f, 0, 0, 0.0f, 1.0f, true);
}

// Repeats of the current local state are ignored, so a state change that names the same slot again
// does nothing.
void VantelLevelCompleteScreen::setLocalState(int n) {
  if (n == currentLocalState)
    return;
  if (n == ClientStart) {
    // The client's start: the two-player results. The state machine names
    // this slot again on every later change of the global states while the
    // results run; those must not start them (and add the time bonus)
    // again.
    currentLocalState = TwoPlayers;
    // running is set by startResults and cleared only on Idle, so only the first ClientStart of a
    // tally starts it.
    if (!running)
      startResults(true);
    return;
  }
  enterLocalState(n);
  currentLocalState = n;
}

// Called once for each change of local state, before currentLocalState records it.
void VantelLevelCompleteScreen::enterLocalState(int n) {
  switch (n) {
  case Idle:
    // Idle ends any tally: it stops update by dropping the per-frame callback, hides the button
    // and waiting text, and releases the tally's objects.
    background.setAlphaNow(0.0f);
    Vantel::VantelCallback3.DeregisterCallback(this);
    running = false;
    boss = false;
    continuePressed = false;
    waiting.fadeOut();
    continueButton.locked = 0;
    continueButton.forceState(continueInactiveState);
    clearTimelines();
    break;
  case OnePlayer:
  case TwoPlayers:
    // A client starts its tally through ClientStart instead.
    if (!FrontEndNetwork::isClient())
      startResults(n == TwoPlayers);
    break;
  case ClientContinue:
    // A client reaches this slot when the server sets continue-to-shop. completed keeps the
    // callback from firing twice if the client's own update already fired it.
    if (!completed) {
      completed = true;
      fireLevelComplete();
    }
    background.setAlphaNow(0.0f);
    break;
  case Boss:
    // Set ahead of the tally. startResults also sets it from the BossFight global state.
    boss = true;
    break;
  default:
    break;
  }
}

// Detaches every tally object from the timelines and from appear before tallyObjects drops the
// references that keep them. The value texts survive, because values owns them.
void VantelLevelCompleteScreen::clearTimelines() {
  for (VantelGUIOffsetAnimationTimeline* t :
       {popTimeline.GetPtr(), titleTimeline.GetPtr(), boxTimeline.GetPtr(), fadeInTimeline.GetPtr(),
        fromLeftTimeline.GetPtr(), fromRightTimeline.GetPtr()})
    if (t)
      t->clearOffsetAnimationObjects();
  if (appear)
    appear->clearOffsetAnimationObjects();
  title = nullptr;
  tallyObjects.clear();
}

// The smart pointer in tallyObjects keeps the object until the next clearTimelines. appear shows
// it only in LevelComplete.
void VantelLevelCompleteScreen::keep(GUIBaseClass* object, VantelGUIObjectOffsetPolicy* policy) {
  tallyObjects.emplace_back(object);
  appear->addOffsetAnimationObject(policy);
}

// boss must be settled before buildResults, because the rating and the choice of rows use it.
// BossFight is cleared here, so one boss fight marks one tally.
void VantelLevelCompleteScreen::startResults(bool two) {
  twoPlayers = two;
  if (machine().isStateSet(S::BossFight)) {
    boss = true;
    machine().unSetState(S::BossFight);
  }
  buildResults(two);
  Vision::Error.SystemMessage(
      "VantelLevelCompleteScreen: level %i complete in %.2f s: %i enemies, %i coins, score %i, rating %i",
      results.levelId, double(results.time), results.enemiesDefeated, results.coinsCollected, results.score,
      results.rating);
  // Registered after building, so update never sees a half-built tally.
  Vantel::VantelCallback3.RegisterCallback(this);
  continuePressed = false;
  completed = false;
  running = true;
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound("audio/sfx/levelcompletescreen/levelcomplete", 1.0f,
                                                     nullptr);
}

// Works out the figures first and then builds the presentation. The running delay d sets when each
// object appears, and it becomes the tally's length.
void VantelLevelCompleteScreen::buildResults(bool two) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  if (!players || !info)
    return;
  rows[EnemiesRow].total = info->enemyCount;
  rows[CoinsRow].total = info->coinCount;
  FrontEndNetwork::sendLevelComplete();

  const PlayerLevelState& p1 = players->getPlayerLevelState(PlayerNumber::Player1);
  // The bonus comes from player 1's time and goes to both players in multiplayer, before the
  // figures are frozen and read.
  const float bonus = LevelCompleteRules::timeBonus(p1.levelTime, info->timeStarLimits);
  players->addToScore(PlayerNumber::Player1, bonus);
  if (machine().isStateSet(S::Multiplayer))
    players->addToScore(PlayerNumber::Player2, bonus);
  // The middle budget rises by 1000, and the other two are set to it.
  info->scoreBudget[1] += 1000;
  info->scoreBudget[0] = info->scoreBudget[2] = info->scoreBudget[1];
  // These are the level's results: the game runs on for a moment behind the
  // screen, and what happens there must not change what the level
  // completes with.
  players->freezeLevelFigures();

  // Read again after the bonus and freeze, so the score row includes the bonus.
  const PlayerLevelState* level[2] = {&players->getPlayerLevelState(PlayerNumber::Player1),
                                      &players->getPlayerLevelState(PlayerNumber::Player2)};
  const PlayerGlobalState* global[2] = {&players->getPlayerGlobalState(PlayerNumber::Player1),
                                        &players->getPlayerGlobalState(PlayerNumber::Player2)};
  for (int p = 0; p < 2; ++p) {
    rows[TimeRow].result[p] = level[p]->levelTime;
    rows[EnemiesRow].result[p] = float(level[p]->kills);
    rows[CoinsRow].result[p] = float(level[p]->coins);
    // The level's own score is the level total less the carried global score, truncated. For
    // example, 12500.7 against 10000 gives 2500.
    rows[ScoreRow].result[p] = float(int(level[p]->score - float(global[p]->score)));
  }
  // Reported totals add only the players who took part.
  const int playerCount = two ? 2 : 1;
  int enemies = 0, coins = 0, score = 0;
  for (int p = 0; p < playerCount; ++p) {
    enemies += int(rows[EnemiesRow].result[p]);
    coins += int(rows[CoinsRow].result[p]);
    score += int(rows[ScoreRow].result[p]);
  }
  results.time = level[0]->levelTime;
  results.enemiesDefeated = enemies;
  results.coinsCollected = coins;
  results.score = score;
  results.levelId = players->getCurrentLevelID();
  const VantelLevelDescription* description = findLevel(results.levelId);
  results.levelNumber = description ? description->levelNumber : 0;
  results.totalScore = int(level[0]->score) + (two ? int(level[1]->score) : 0);
  // With a total of 0, any count meets it, so the flag is 1.
  results.allCoinsCollected = coins >= rows[CoinsRow].total ? 1 : 0;
  results.allEnemiesDefeated = enemies >= rows[EnemiesRow].total ? 1 : 0;
  results.isOutro = 0;

  // Two players share the level's enemies and coins: their thresholds are
  // scaled here, for this tally only. Changing them in the level
  // information would scale them again on every later tally of the level.
  // A level that gives no factor (0, as levels built without one store)
  // keeps the one-player shares: a factor of 0 would give four stars for
  // nothing.
  float enemyShares[4], coinShares[4], scoreLimits[4];
  const bool multiplayer = machine().isStateSet(S::Multiplayer);
  const auto factor = [multiplayer](float stored) { return multiplayer && stored > 0.0f ? stored : 1.0f; };
  for (int i = 0; i < 4; ++i) {
    enemyShares[i] = info->enemyStarShares[i] * factor(info->reservedFloats[1]);
    coinShares[i] = info->coinStarShares[i] * factor(info->reservedFloats[0]);
    scoreLimits[i] = info->scoreStarLimits[i];
  }
  for (int p = 0; p < 2; ++p) {
    rows[TimeRow].stars[p] = LevelCompleteRules::timeStars(rows[TimeRow].result[p], info->timeStarLimits);
    float enemyShare = LevelCompleteRules::share(int(rows[EnemiesRow].result[p]), rows[EnemiesRow].total);
    float coinShare = LevelCompleteRules::share(int(rows[CoinsRow].result[p]), rows[CoinsRow].total);
    if (two) {
      // Each of two players is rated on double their share, capped at the whole. A player with 40
      // % of the coins is rated as 80 %.
      enemyShare = std::min(2.0f * enemyShare, 1.0f);
      coinShare = std::min(2.0f * coinShare, 1.0f);
    }
    rows[EnemiesRow].stars[p] = LevelCompleteRules::valueStars(enemyShare, enemyShares);
    rows[CoinsRow].stars[p] = LevelCompleteRules::valueStars(coinShare, coinShares);
    rows[ScoreRow].stars[p] = LevelCompleteRules::valueStars(rows[ScoreRow].result[p], scoreLimits);
    ratings[p] = LevelCompleteRules::rating(rows[TimeRow].stars[p], rows[EnemiesRow].stars[p],
                                            rows[CoinsRow].stars[p], rows[ScoreRow].stars[p], boss);
  }
  // In a two-player game, the better rating is reported.
  results.rating = two ? std::max(ratings[0], ratings[1]) : ratings[0];

  // The presentation of this tally.
  clearTimelines();
  buildTimelines();
  soundTimeline.clear();
  if (VantelSoundManager::sGlobalManager)
    counterSound = VantelSoundManager::sGlobalManager->createInstance(kCounterSound);
  background.setAlphaNow(0.0f);

  // The title pops up in the middle and moves into its box at the top; the
  // portraits come in from the sides. A narrow screen has no room for them.
  const int width = Vision::Video.GetXRes();
  if (width > kNarrowScreenWidth) {
    OffsetLabel* heading = new OffsetLabel(100);
    heading->setFont(kHeadingFont);
    heading->setAlignment(TextAlignment::Center);
    heading->color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
    heading->setStringID(VantelLocalizedStrings::LevelCompleteScreen_LevelComplete);
    centred(*heading, 0.0f, 0.0f);
    keep(heading, heading);
    titleTimeline->addOffsetAnimationObject(heading, 0.0f);
    title = heading;

    OffsetImage* box = new OffsetImage(50);
    box->scaleToScreen = true;
    box->loadTexture("textures/gui/elements/box_flat.dds");
    centred(*box, -box->referenceWidth * 0.5f, 0.0f);
    keep(box, box);
    boxTimeline->addOffsetAnimationObject(box, 0.0f);

    for (int p = 0; p < playerCount; ++p) {
      OffsetImage* portrait = new OffsetImage(50);
      portrait->scaleToScreen = true;
      portrait->loadTexture(p == 0 ? "textures/gui/levelcompletescreen_portrait_player1.dds"
                                   : "textures/gui/levelcompletescreen_portrait_player2.dds");
      // Centred on its spot left or right of the plate.
      centred(*portrait, (p == 0 ? -610.0f : 610.0f) - portrait->referenceWidth * 0.5f, -340.0f);
      keep(portrait, portrait);
      (p == 0 ? fromLeftTimeline : fromRightTimeline)->addOffsetAnimationObject(portrait, 1.25f);
    }
  }

  // The layout sets rowTextScale, valueX and starsX, which buildRow and addLabel read, so it has
  // to come first.
  if (two)
    layOutTwoPlayerRows();
  else
    layOutOnePlayerRows();
  // Rows begin at 1.75 s, after the title and box settle at 1.5 s. Each row, star and rating
  // pushes d further on.
  float d = 1.75f;
  for (int r = 0; r < RowCount; ++r) {
    if (boss && r != TimeRow) {
      // In a boss tally, rows other than time get no label or stars, and a countStart update never
      // reaches, so they never count.
      rows[r].countStart = 1e9f;
      continue;
    }
    buildRow(Row(r), two, d);
  }
  if (two) {
    addRating(d, ratings[0], -kTwoPlayerRatingX);
    addRating(d, ratings[1], kTwoPlayerRatingX);
  } else {
    addRating(d, ratings[0], 0.0f);
  }

  for (VantelGUIOffsetAnimationTimeline* t :
       {popTimeline.GetPtr(), titleTimeline.GetPtr(), boxTimeline.GetPtr(), fadeInTimeline.GetPtr(),
        fromLeftTimeline.GetPtr(), fromRightTimeline.GetPtr()}) {
    // Every timeline starts from its beginning at normal speed, undoing a speed-up from the last
    // tally.
    t->setTimeFactor(1.0f);
    t->playAnimation(false);
  }
  soundTimeline.setTimeFactor(1.0f);
  soundTimeline.play();
  elapsed = 0.0f;
  // The whole tally lasts d seconds. Until remaining drops below zero, a continue only speeds it
  // up.
  remaining = d;
  speed = 1.0f;
  continueButton.locked = 0;
  continueButton.forceState(continueShownState);
}

// Measures the texts the counts end on, formatted the same way update formats them, so the layout
// fits the widest text shown. Labels use only their first line, and rows skipped in a boss tally
// are not measured.
void VantelLevelCompleteScreen::measureRows(int players, float& label, float& value) const {
  label = value = 0.0f;
  VantelStringLocalizationManager* texts = VantelStringLocalizationManager::sGlobalManager;
  for (int r = 0; r < RowCount; ++r) {
    if (boss && r != TimeRow)
      continue;
    if (texts) {
      const VantelMultilineString& line = texts->getLocalizedString(kRowLabel[r]);
      if (line.getLineCount() > 0)
        label = std::max(label, rowTextWidth(line.getLine(0)));
    }
    for (int p = 0; p < players; ++p) {
      const float result = rows[r].result[p];
      const std::string shown = r == TimeRow    ? LevelCompleteRules::timeText(result)
                                : r == ScoreRow ? std::to_string(int(result))
                                                : LevelCompleteRules::countText(int(result), rows[r].total);
      value = std::max(value, rowTextWidth(shown.c_str()));
    }
  }
}

// For a label 300 wide and a value 100 wide, valueX is max(40, -76) = 40 and starsX is max(255,
// 150) = 255: the usual places.
void VantelLevelCompleteScreen::layOutOnePlayerRows() {
  float label = 0.0f, value = 0.0f;
  measureRows(1, label, value);
  // The values right of the longest label and the stars right of the
  // widest value, at their usual places where those leave room; rows too
  // wide for the plate stand closer and are drawn smaller.
  const float lastStars =
      plate.referenceWidth * 0.5f - kPlateMargin - kSmallStarWidth - 3.0f * kOnePlayerStarStep;
  rowTextScale = 1.0f;
  valueX = std::max(kOnePlayerValueX, kOnePlayerLabelX + label + kLabelGap);
  starsX = std::max(kOnePlayerStarsX, valueX + value + kStarGap);
  // If lastStars were 300 (a plate 944 wide) with a label 500 and a value 200, the scale is
  // 666/700 ≈ 0.951. Then valueX ≈ 99.7 and starsX = 300, so the stars end exactly at the margin.
  if (starsX > lastStars) {
    // The cap at 1 covers rows that are already narrow but whose usual star place lies past
    // lastStars. They keep scale 1, and the stars move in next to the value.
    rowTextScale = std::min(1.0f, (lastStars - kOnePlayerLabelX - kLabelGap - kStarGap) / (label + value));
    valueX = kOnePlayerLabelX + label * rowTextScale + kLabelGap;
    starsX = valueX + value * rowTextScale + kStarGap;
  }
}

// The label is centred, so each half of the plate holds half the label, then the gap, a value, the
// gap and four small stars.
void VantelLevelCompleteScreen::layOutTwoPlayerRows() {
  // The widest label and the widest value either player's count ends on.
  float label = 0.0f, value = 0.0f;
  measureRows(2, label, value);
  // Half the plate holds half the label, a value and four stars; the texts
  // are drawn smaller when they would not fit.
  const float stars = kSmallStarWidth + 3.0f * kTwoPlayerStarStep;
  const float room = plate.referenceWidth * 0.5f - kPlateMargin - kLabelGap - kStarGap - stars;
  const float wanted = label * 0.5f + value;
  // With a plate 768 wide, room is 200. A label 200 wide and a value 150 wide want 250, giving a
  // scale of 0.8, valueX 94 and starsX 224, whose stars end 20 inside the edge. The check on
  // wanted guards against dividing by zero; a negative room gives scale 0.
  rowTextScale = wanted > room && wanted > 0.0f ? std::max(room, 0.0f) / wanted : 1.0f;
  valueX = label * 0.5f * rowTextScale + kLabelGap;
  starsX = valueX + value * rowTextScale + kStarGap;
}

void VantelLevelCompleteScreen::addLabel(float delay, VantelLocalizedStrings::Enum id, float x, float y,
                                         TextAlignment::Enum alignment) {
  OffsetLabel* label = new OffsetLabel(100);
  label->setFont(kRowFont);
  label->scale = rowTextScale;
  label->setAlignment(alignment);
  label->setStringID(id);
  centred(*label, x, y);
  keep(label, label);
  fadeInTimeline->addOffsetAnimationObject(label, delay);
}

// d advances 0.2 s for each star, whether or not it sounds. With n at 0, nothing is added and d is
// unchanged.
void VantelLevelCompleteScreen::addStars(float& d, int n, float x0, float y, float dx, bool sound,
                                         const char* texture) {
  for (int i = 0; i < n; ++i) {
    OffsetImage* star = new OffsetImage(100);
    star->scaleToScreen = true;
    star->loadTexture(texture);
    centred(*star, x0 + float(i) * dx, y);
    keep(star, star);
    popTimeline->addOffsetAnimationObject(star, d);
    if (sound)
      soundTimeline.addAction(d, new VantelTriggerSoundAction(kStarSound));
    d += 0.2f;
  }
}

void VantelLevelCompleteScreen::addRating(float& d, int rating, float x) {
  // Two players' ratings stand side by side: in the larger font they run
  // into each other.
  const VantelFont::Enum font = twoPlayers ? kRowFont : kHeadingFont;
  // The caption comes 0.5 s after the last row's stars, and the large stars 0.25 s after the
  // caption.
  d += 0.5f;
  OffsetLabel* caption = new OffsetLabel(100);
  caption->setFont(font);
  caption->setAlignment(TextAlignment::Center);
  caption->setStringID(VantelLocalizedStrings::LevelCompleteScreen_OverallRating);
  centred(*caption, x, 9.0f);
  keep(caption, caption);
  popTimeline->addOffsetAnimationObject(caption, d);
  d += 0.25f;
  // Large stars start rating × 32 left of x in steps of 64. For rating 3 at x 0, they start at
  // -96, -32 and 32.
  addStars(d, rating, x - float(rating) * 32.0f, 74.0f, 64.0f, true, kLargeStar);
  OffsetLabel* verdict = new OffsetLabel(100);
  verdict->setFont(font);
  verdict->setAlignment(TextAlignment::Center);
  // The offset is clamped to 0–4, so any rating picks one of the five texts counted from Rating1.
  verdict->setStringID(VantelLocalizedStrings::Enum(VantelLocalizedStrings::LevelCompleteScreen_Rating1 +
                                                    std::clamp(rating, 0, 4)));
  centred(*verdict, x, 150.0f);
  keep(verdict, verdict);
  // The verdict pops at the d left after the last large star.
  popTimeline->addOffsetAnimationObject(verdict, d);
}

void VantelLevelCompleteScreen::buildRow(Row r, bool two, float& d) {
  // Fades the row's label in at d and counts from 0.5 s later. It leaves d where the row's stars
  // end, so the next row follows.
  RowData& row = rows[r];
  const float y = kRowY[r];
  if (two)
    addLabel(d, kRowLabel[r], 0.0f, y, TextAlignment::Center);
  else
    addLabel(d, kRowLabel[r], kOnePlayerLabelX, y, TextAlignment::Left);
  row.countStart = d + 0.5f;
  float longest = 0.0f;
  for (int p = 0; p < 2; ++p) {
    OffsetValue& value = *values[r][p];
    value.scale = rowTextScale;
    // Two players mirror each other about the centred label: player 1 is right-aligned at -valueX
    // and player 2 left-aligned at +valueX.
    if (two) {
      value.setAlignment(p == 0 ? TextAlignment::Right : TextAlignment::Left);
      centred(value, p == 0 ? -valueX : valueX, y);
    } else {
      value.setAlignment(TextAlignment::Left);
      centred(value, valueX, y);
    }
    // Each count starts from a zero text in the same format that update writes.
    if (r == TimeRow)
      value.setText("00:00");
    else if (r == ScoreRow)
      value.setText("0");
    else
      value.setText(LevelCompleteRules::countText(0, row.total).c_str());
    // A count lasts result × the row's rate. A time of 90 s counts for 0.3 s, 10 enemies for 0.2
    // s, and a score of 3000 for 3 s.
    const float duration = std::max(row.result[p], 0.0f) * kRate[r];
    row.count[p].setToZero();
    row.count[p].setTime(duration);
    // A lone player's second value is attached to nothing, so it keeps the zero alpha that centred
    // gave it. Only the values shown set the row's length.
    if (p == 0 || two) {
      longest = std::max(longest, duration);
      appear->addOffsetAnimationObject(&value);
      fadeInTimeline->addOffsetAnimationObject(&value, d);
    }
  }
  if (counterSound) {
    soundTimeline.addAction(row.countStart, new VantelStartEventInstanceAction(counterSound));
    // One counter instance runs from the row's start until its longest count ends.
    soundTimeline.addAction(row.countStart + longest, new VantelStopEventInstanceAction(counterSound));
  }
  d = row.countStart + longest;
  // The small stars stand on the row's text line.
  const float starY = y + 6.0f;
  if (two) {
    float d1 = d;
    // Both players' stars start at the same moment. d1 is a copy, so only player 2's stars advance
    // d. The sound goes to the player with more stars, or to player 1 on a tie, so the stars sound
    // for one player only.
    addStars(d1, row.stars[0], -starsX - kSmallStarWidth, starY, -kTwoPlayerStarStep,
             row.stars[0] >= row.stars[1], kSmallStar);
    addStars(d, row.stars[1], starsX, starY, kTwoPlayerStarStep, row.stars[1] > row.stars[0], kSmallStar);
  } else {
    addStars(d, row.stars[0], starsX, starY, kOnePlayerStarStep, true, kSmallStar);
  }
}

const char* VantelLevelCompleteScreen::getShownValue(int player, Row row) {
  const VantelMultilineString& text = values[row][player]->text;
  // Gives an empty string when the value has no text yet.
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

void VantelLevelCompleteScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // The per-frame callback feeds update with menu time scaled by speed. A speed-up therefore
  // hurries the counts as well as the timelines.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(menuTimeDifference() * speed);
  else if (data && data->m_pSender == &Vantel::VantelResolutionChanged)
    recentreFullScreen(background);
}

// elapsed and remaining run on this scaled clock.
void VantelLevelCompleteScreen::update(float dt) {
  elapsed += dt;
  // From 1.3 s onward, the game stays paused every frame; until then, it runs on behind the
  // screen. Checking target starts the background fade only once.
  if (elapsed > 1.3f) {
    if (background.alphaBlender.target < 1.0f)
      background.fadeIn();
    Vantel::pauseGame();
  }
  const int playerCount = twoPlayers ? 2 : 1;
  for (int r = 0; r < RowCount; ++r) {
    RowData& row = rows[r];
    // Rows wait for their countStart; a boss tally's skipped rows never reach it.
    if (elapsed < row.countStart)
      continue;
    for (int p = 0; p < playerCount; ++p) {
      // The factor rises from 0 to 1 over the time buildRow set. A score of 2500 at factor 0.4
      // shows 1000.
      row.count[p].blendToOne();
      row.count[p].update(dt);
      const float f = row.count[p].getFactor();
      const float v = f * row.result[p];
      OffsetValue& value = *values[r][p];
      if (r == TimeRow)
        value.setText(LevelCompleteRules::timeText(v).c_str());
      else if (r == ScoreRow)
        value.setFormattedText("%i", int(v));
      else
        value.setText(LevelCompleteRules::countText(int(v), row.total).c_str());
    }
  }
  remaining -= dt;
  if (!continuePressed)
    return;
  // Once the tally is over, a press completes the level.
  if (remaining < 0.0f) {
    // A client's press does not complete anything. continuePressed stays set, so the button stays
    // hidden and the waiting text shown each frame until the server's continue-to-shop reaches
    // ClientContinue.
    if (FrontEndNetwork::isClient()) {
      continueButton.locked = 0;
      continueButton.forceState(continueInactiveState);
      waiting.fadeIn();
      return;
    }
    // One continue completes the level once, also on a server that waits
    // for the client to follow.
    continuePressed = false;
    if (completed)
      return;
    completed = true;
    fireLevelComplete();
    // The server also moves its state on and tells the client, which then fires its own callback
    // in ClientContinue.
    if (FrontEndNetwork::isServer()) {
      machine().setState(S::NetworkSessionContinueToShop);
      FrontEndNetwork::sendLevelCompleteContinue();
    }
  } else {
    // A press during the tally runs everything left three times faster. The tally keeps running,
    // and a later press still has to wait for remaining to pass zero.
    speed = 3.0f;
    for (VantelGUIOffsetAnimationTimeline* t :
         {popTimeline.GetPtr(), titleTimeline.GetPtr(), boxTimeline.GetPtr(), fadeInTimeline.GetPtr(),
          fromLeftTimeline.GetPtr(), fromRightTimeline.GetPtr()})
      t->setTimeFactor(speed);
    soundTimeline.setTimeFactor(speed);
    continuePressed = false;
  }
}

// Logs the level and sends the results to every receiver of the level-complete callback.
void VantelLevelCompleteScreen::fireLevelComplete() {
  Vision::Error.SystemMessage("VantelLevelCompleteScreen: continue after level %i", results.levelId);
  Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&results);
}
