#include "screens/VantelLevelCompleteScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/GUITime.h"
#include "screens/FrontEndNetwork.h"
#include "screens/LevelCompleteRules.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"

using S = VantelStates;
using Image = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;

namespace {

constexpr const char* kStarSound = "audio/SFX/levelcompletescreen/highscore_star";
constexpr const char* kCounterSound = "audio/SFX/levelcompletescreen/highscorecounter";
constexpr float kRowY[VantelLevelCompleteScreen::RowCount] = {-220.0f, -164.0f, -108.0f, -52.0f};
// Seconds of counting per unit of each row's value.
constexpr float kRate[VantelLevelCompleteScreen::RowCount] = {1.0f / 300.0f, 0.02f, 0.00666667f, 0.001f};
const VantelLocalizedStrings::Enum kRowLabel[VantelLevelCompleteScreen::RowCount] = {
    VantelLocalizedStrings::LevelCompleteScreen_TimeSpent,
    VantelLocalizedStrings::LevelCompleteScreen_EnemiesDefeated,
    VantelLocalizedStrings::LevelCompleteScreen_CoinsCollected,
    VantelLocalizedStrings::LevelCompleteScreen_Score};

VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

void centred(VantelGUIObjectAlphaBlenderPolicy& p, float x, float y) {
  p.scaleWithResolution = true;
  p.fadeTime = 0.25f;
  p.setRelativeXPos(ScreenEdge::Center, x);
  p.setRelativeYPos(ScreenEdge::Center, y);
}

std::unique_ptr<Image> starImage(const char* texture) {
  auto image = std::make_unique<Image>(100);
  image->scaleToScreen = true;
  image->loadTexture(texture);
  return image;
}

template <class T> void showAt(T& widget, float at, float elapsed) {
  if (elapsed >= at && widget.alphaBlender.target < 1.0f)
    widget.fadeIn();
}

} // namespace

VantelLevelCompleteScreen::VantelLevelCompleteScreen() : FrontEndScreen(-1) {
  results.m_pSender = &Vantel::VantelLevelCompleteCallback;
  FrontEndScreen::placeFullScreen(background, "textures/gui/menu_bg_solo.dds");
  plate.scaleToScreen = true;
  plate.loadTexture("textures/gui/levelcompletescreen_plate.dds");
  centred(plate, -plate.referenceWidth * 0.5f, -plate.referenceHeight * 0.5f);
  // The texts keep their sizes on a 1920-pixel screen and shrink with the
  // plate on smaller ones (fonts of fixed size would crowd it there).
  title.setFont(VantelFont::Medium);
  title.setAlignment(TextAlignment::Center);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  title.setStringID(VantelLocalizedStrings::LevelCompleteScreen_LevelComplete);
  // Inside the plate, clear of its rim.
  centred(title, 0.0f, -300.0f);

  for (int r = 0; r < RowCount; ++r) {
    RowWidgets& row = rows[r];
    row.label =
        std::make_unique<VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>>(
            100);
    row.label->setFont(VantelFont::Small);
    row.label->setStringID(kRowLabel[r]);
    for (int p = 0; p < 2; ++p) {
      row.value[p] =
          std::make_unique<VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>>(
              100);
      row.value[p]->setFont(VantelFont::Small);
      for (auto& star : row.starImages[p])
        star = starImage("textures/gui/levelcompletescreen_star_small.dds");
    }
  }
  for (int p = 0; p < 2; ++p) {
    ratingCaption[p] = std::make_unique<RatingText>(100);
    ratingText[p] = std::make_unique<RatingText>(100);
    ratingCaption[p]->setFont(VantelFont::Small);
    ratingCaption[p]->setAlignment(TextAlignment::Center);
    ratingCaption[p]->setStringID(VantelLocalizedStrings::LevelCompleteScreen_OverallRating);
    ratingText[p]->setFont(VantelFont::Small);
    ratingText[p]->setAlignment(TextAlignment::Center);
    for (auto& star : ratingStars[p])
      star = starImage("textures/gui/levelcompletescreen_star_large.dds");
  }

  continueButton.init(ButtonPlateType::Short, 12, VantelLocalizedStrings::MainMenu_Continue,
                      ScreenEdge::Center, ScreenEdge::Center);
  const float bx = -continueButton.plate.referenceWidth * 0.5f;
  continueButton.addState({}, bx, 925.0f, 0.0f, 0.5f, false);
  continueShownState = continueButton.addState({S::LevelComplete}, bx, 205.0f, 1.0f, 1.5f, true);
  ButtonState inactive = continueButton.getState(continueShownState);
  inactive.alpha = 0.0f;
  inactive.blendTime = 0.0f;
  inactive.active = 0;
  continueInactiveState = int(continueButton.states.size());
  continueButton.states.push_back(inactive);
  continueButton.addAction(new VantelLevelCompleteContinueButtonPressedAction(this));

  waiting.setFont(VantelFont::Font42);
  waiting.setStringID(VantelLocalizedStrings::MultiplayerMenu_Lobby_Waiting);
  waiting.fadeTime = 0.0f;
  waiting.setRelativeXPos(ScreenEdge::Absolute, 740.0f);
  waiting.setRelativeYPos(ScreenEdge::Top, 845.0f);

  setDefaultLocalState(Idle);
  addStateSlot({S::LevelComplete, S::SinglePlayer}, OnePlayer, Idle);
  addStateSlot({S::LevelComplete, S::Multiplayer}, TwoPlayers, Idle);
  addStateSlot({S::BossFight}, Boss, Idle);
  addStateSlot(
      {S::InGame, S::Multiplayer, S::LevelComplete, S::NetworkSessionContinueToShop, S::NetworkMultiplayer},
      ClientContinue, Idle);
  addStateSlot({S::Multiplayer, S::LevelComplete, S::NetworkLevelComplete}, ClientStart, Idle);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelLevelCompleteScreen::~VantelLevelCompleteScreen() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

void VantelLevelCompleteScreen::setLocalState(int n) {
  if (n == currentLocalState)
    return;
  if (n == ClientStart) {
    // The client's start: the two-player results. The state machine names
    // this slot again on every later change of the global states while the
    // results run; those must not start them (and add the time bonus)
    // again.
    currentLocalState = TwoPlayers;
    if (!running)
      startResults(true);
    return;
  }
  enterLocalState(n);
  currentLocalState = n;
}

void VantelLevelCompleteScreen::enterLocalState(int n) {
  switch (n) {
  case Idle:
    background.setAlphaNow(0.0f);
    Vantel::VantelCallback3.DeregisterCallback(this);
    running = false;
    boss = false;
    continuePressed = false;
    waiting.fadeOut();
    continueButton.forceState(continueInactiveState);
    hideAll();
    soundTimeline.clear();
    break;
  case OnePlayer:
  case TwoPlayers:
    if (!FrontEndNetwork::isClient())
      startResults(n == TwoPlayers);
    break;
  case ClientContinue:
    if (!completed) {
      completed = true;
      fireLevelComplete();
    }
    background.setAlphaNow(0.0f);
    break;
  case Boss:
    boss = true;
    break;
  default:
    break;
  }
}

void VantelLevelCompleteScreen::hideAll() {
  plate.setAlphaNow(0.0f);
  title.setAlphaNow(0.0f);
  for (RowWidgets& row : rows) {
    row.label->setAlphaNow(0.0f);
    for (int p = 0; p < 2; ++p) {
      row.value[p]->setAlphaNow(0.0f);
      for (auto& star : row.starImages[p])
        star->setAlphaNow(0.0f);
    }
  }
  for (int p = 0; p < 2; ++p) {
    ratingCaption[p]->setAlphaNow(0.0f);
    ratingText[p]->setAlphaNow(0.0f);
    for (auto& star : ratingStars[p])
      star->setAlphaNow(0.0f);
  }
}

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
  Vantel::VantelCallback3.RegisterCallback(this);
  continuePressed = false;
  completed = false;
  running = true;
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound("audio/sfx/levelcompletescreen/levelcomplete", 1.0f,
                                                     nullptr);
}

void VantelLevelCompleteScreen::buildResults(bool two) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  if (!players || !info)
    return;
  rows[EnemiesRow].total = info->enemyCount;
  rows[CoinsRow].total = info->coinCount;
  FrontEndNetwork::sendLevelComplete();

  const PlayerLevelState& p1 = players->getPlayerLevelState(PlayerNumber::Player1);
  const float bonus = LevelCompleteRules::timeBonus(p1.levelTime, info->timeStarLimits);
  players->addToScore(PlayerNumber::Player1, bonus);
  if (machine().isStateSet(S::Multiplayer))
    players->addToScore(PlayerNumber::Player2, bonus);
  info->scoreBudget[1] += 1000;
  info->scoreBudget[0] = info->scoreBudget[2] = info->scoreBudget[1];

  const PlayerLevelState* level[2] = {&players->getPlayerLevelState(PlayerNumber::Player1),
                                      &players->getPlayerLevelState(PlayerNumber::Player2)};
  const PlayerGlobalState* global[2] = {&players->getPlayerGlobalState(PlayerNumber::Player1),
                                        &players->getPlayerGlobalState(PlayerNumber::Player2)};
  for (int p = 0; p < 2; ++p) {
    rows[TimeRow].result[p] = level[p]->levelTime;
    rows[EnemiesRow].result[p] = float(level[p]->kills);
    rows[CoinsRow].result[p] = float(level[p]->coins);
    rows[ScoreRow].result[p] = float(int(level[p]->score - float(global[p]->score)));
  }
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
  results.allCoinsCollected = coins >= rows[CoinsRow].total ? 1 : 0;
  results.allEnemiesDefeated = enemies >= rows[EnemiesRow].total ? 1 : 0;
  results.isOutro = 0;

  // Two players share the level's enemies and coins: their thresholds are
  // scaled here, for this tally only. Changing them in the level
  // information would scale them again on every later tally of the level.
  float enemyShares[4], coinShares[4], scoreLimits[4];
  const bool multiplayer = machine().isStateSet(S::Multiplayer);
  for (int i = 0; i < 4; ++i) {
    enemyShares[i] = info->enemyStarShares[i] * (multiplayer ? info->reservedFloats[1] : 1.0f);
    coinShares[i] = info->coinStarShares[i] * (multiplayer ? info->reservedFloats[0] : 1.0f);
    scoreLimits[i] = info->scoreStarLimits[i];
  }
  for (int p = 0; p < 2; ++p) {
    rows[TimeRow].stars[p] = LevelCompleteRules::timeStars(rows[TimeRow].result[p], info->timeStarLimits);
    float enemyShare = LevelCompleteRules::share(int(rows[EnemiesRow].result[p]), rows[EnemiesRow].total);
    float coinShare = LevelCompleteRules::share(int(rows[CoinsRow].result[p]), rows[CoinsRow].total);
    if (two) {
      enemyShare = std::min(2.0f * enemyShare, 1.0f);
      coinShare = std::min(2.0f * coinShare, 1.0f);
    }
    rows[EnemiesRow].stars[p] = LevelCompleteRules::valueStars(enemyShare, enemyShares);
    rows[CoinsRow].stars[p] = LevelCompleteRules::valueStars(coinShare, coinShares);
    rows[ScoreRow].stars[p] = LevelCompleteRules::valueStars(rows[ScoreRow].result[p], scoreLimits);
    ratings[p] = LevelCompleteRules::rating(rows[TimeRow].stars[p], rows[EnemiesRow].stars[p],
                                            rows[CoinsRow].stars[p], rows[ScoreRow].stars[p], boss);
  }
  results.rating = two ? std::max(ratings[0], ratings[1]) : ratings[0];

  // The tally's timing.
  soundTimeline.clear();
  if (VantelSoundManager::sGlobalManager)
    counterSound = VantelSoundManager::sGlobalManager->createInstance(kCounterSound);
  background.setAlphaNow(0.0f);
  hideAll();
  float d = 1.75f;
  for (int r = 0; r < RowCount; ++r) {
    if (boss && r != TimeRow) {
      rows[r].labelAt = rows[r].countStart = 1e9f;
      continue;
    }
    layoutRow(Row(r), two, d);
  }
  for (int p = 0; p < playerCount; ++p) {
    const float x = two ? (p == 0 ? -200.0f : 200.0f) : 0.0f;
    d += 0.5f;
    ratingCaptionAt[p] = d;
    centred(*ratingCaption[p], x, 9.0f);
    d += 0.25f;
    ratingStarCount[p] = ratings[p];
    Image* stars[MaxStars];
    for (int i = 0; i < MaxStars; ++i)
      stars[i] = ratingStars[p][i].get();
    // The large stars centred under the caption.
    d = addStars(stars, ratings[p], x - float(ratings[p] - 1) * 32.0f, 64.0f, 64.0f, true, d,
                 ratingStarAt[p]);
    ratingText[p]->setStringID(
        VantelLocalizedStrings::Enum(VantelLocalizedStrings::LevelCompleteScreen_Rating1 + ratings[p]));
    centred(*ratingText[p], x, 150.0f);
    ratingTextAt[p] = d;
  }
  for (int p = playerCount; p < 2; ++p)
    ratingCaptionAt[p] = ratingTextAt[p] = 1e9f;
  soundTimeline.setTimeFactor(1.0f);
  soundTimeline.play();
  elapsed = 0.0f;
  remaining = d;
  speed = 1.0f;
  continueButton.locked = 0;
  continueButton.forceState(continueShownState);
}

float VantelLevelCompleteScreen::addStars(Image* const* images, int n, float x0, float y, float dx,
                                          bool sound, float d, float* times) {
  for (int i = 0; i < MaxStars; ++i) {
    times[i] = 1e9f;
    centred(*images[i], x0 + float(i) * dx - images[i]->referenceWidth * 0.5f, y);
  }
  for (int i = 0; i < n && i < MaxStars; ++i) {
    times[i] = d;
    if (sound)
      soundTimeline.addAction(d, new VantelTriggerSoundAction(kStarSound));
    d += 0.2f;
  }
  return d;
}

void VantelLevelCompleteScreen::layoutRow(Row r, bool two, float& d) {
  RowWidgets& row = rows[r];
  const float y = kRowY[r];
  row.label->setAlignment(two ? TextAlignment::Center : TextAlignment::Left);
  centred(*row.label, two ? 0.0f : -400.0f, y);
  row.labelAt = d;
  row.countStart = d + 0.5f;
  float longest = 0.0f;
  for (int p = 0; p < 2; ++p) {
    auto& value = *row.value[p];
    value.setAlignment(two ? TextAlignment::Right : TextAlignment::Left);
    // One player's value leaves room for the longest label.
    centred(value, two ? (p == 0 ? -130.0f : 130.0f) : 40.0f, y);
    if (p == 1 && two)
      value.setAlignment(TextAlignment::Left);
    if (r == TimeRow)
      value.setText("00:00");
    else if (r == ScoreRow)
      value.setText("0");
    else
      value.setText(LevelCompleteRules::countText(0, row.total).c_str());
    const float duration = std::max(row.result[p], 0.0f) * kRate[r];
    row.count[p].setToZero();
    row.count[p].setTime(duration);
    if (p == 0 || two)
      longest = std::max(longest, duration);
  }
  if (counterSound) {
    soundTimeline.addAction(row.countStart, new VantelStartEventInstanceAction(counterSound));
    soundTimeline.addAction(row.countStart + longest, new VantelStopEventInstanceAction(counterSound));
  }
  d = row.countStart + longest;
  Image* p1[MaxStars];
  Image* p2[MaxStars];
  for (int i = 0; i < MaxStars; ++i) {
    p1[i] = row.starImages[0][i].get();
    p2[i] = row.starImages[1][i].get();
  }
  if (two) {
    float d1 = d;
    addStars(p1, row.stars[0], -270.0f, y + 8.0f, -40.0f, row.stars[0] >= row.stars[1], d1, row.starAt[0]);
    d = addStars(p2, row.stars[1], 230.0f, y + 8.0f, 40.0f, row.stars[1] > row.stars[0], d, row.starAt[1]);
  } else {
    d = addStars(p1, row.stars[0], 265.0f, y + 8.0f, 40.0f, true, d, row.starAt[0]);
    addStars(p2, 0, 0.0f, y, 0.0f, false, d, row.starAt[1]);
  }
}

const char* VantelLevelCompleteScreen::getShownValue(int player, Row row) {
  const VantelMultilineString& text = rows[row].value[player]->text;
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

void VantelLevelCompleteScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    update(menuTimeDifference() * speed);
  else if (data && data->m_pSender == &Vantel::VantelResolutionChanged)
    recentreFullScreen(background);
}

void VantelLevelCompleteScreen::update(float dt) {
  elapsed += dt;
  if (elapsed > 1.3f) {
    if (background.alphaBlender.target < 1.0f)
      background.fadeIn();
    Vantel::pauseGame();
  }
  showAt(plate, 0.0f, elapsed);
  showAt(title, 0.0f, elapsed);
  const int playerCount = twoPlayers ? 2 : 1;
  for (int r = 0; r < RowCount; ++r) {
    RowWidgets& row = rows[r];
    showAt(*row.label, row.labelAt, elapsed);
    for (int p = 0; p < playerCount; ++p) {
      showAt(*row.value[p], row.labelAt, elapsed);
      for (int i = 0; i < MaxStars; ++i)
        showAt(*row.starImages[p][i], row.starAt[p][i], elapsed);
      if (elapsed < row.countStart)
        continue;
      row.count[p].blendToOne();
      row.count[p].update(dt);
      const float v = row.count[p].getFactor() * row.result[p];
      auto& value = *row.value[p];
      if (r == TimeRow)
        value.setText(LevelCompleteRules::timeText(v).c_str());
      else if (r == ScoreRow)
        value.setFormattedText("%i", int(v));
      else
        value.setText(
            LevelCompleteRules::countText(int(row.count[p].getFactor() * row.result[p]), row.total).c_str());
    }
  }
  for (int p = 0; p < playerCount; ++p) {
    showAt(*ratingCaption[p], ratingCaptionAt[p], elapsed);
    showAt(*ratingText[p], ratingTextAt[p], elapsed);
    for (int i = 0; i < MaxStars; ++i)
      showAt(*ratingStars[p][i], ratingStarAt[p][i], elapsed);
  }
  remaining -= dt;
  if (!continuePressed)
    return;
  if (remaining < 0.0f) {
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
    if (FrontEndNetwork::isServer()) {
      machine().setState(S::NetworkSessionContinueToShop);
      FrontEndNetwork::sendLevelCompleteContinue();
    }
  } else {
    speed = 3.0f;
    soundTimeline.setTimeFactor(speed);
    continuePressed = false;
  }
}

void VantelLevelCompleteScreen::fireLevelComplete() {
  Vision::Error.SystemMessage("VantelLevelCompleteScreen: continue after level %i", results.levelId);
  Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&results);
}
