/*
 * Runs the leaderboard screen and also uploads scores. The constructor lays out ten rows of rank,
 * name and score texts, the headers, the boxes and an options menu whose entries call back into
 * the screen through small action objects. Each option changes the view state (campaign,
 * difficulty, firstRank, friends filter), asks the platform adapter for scores and refreshes the
 * option texts. Answers come back later on HighscoreDownloadedCallback, and onAnswer fills the
 * rows and sets total and firstRank, which paging depends on. Level completions are received
 * whether or not the screen is shown.
 */
#include "screens/TorvalenHighscore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "online/SteamApi.h"
#include "players/VantelPlayerManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/SharedMenuActions.h"

using S = VantelStates;
using L = VantelLocalizedStrings;

namespace {

// Positions are pixels of the 1920 x 1080 layout. Row i sits at kRowY + kRowStep * i, so row 9
// lands at 374 + 57 * 9 = 887.
constexpr float kHeaderY = 269.0f;
constexpr float kRankX = 394.0f;
constexpr float kNameX = 524.0f;
constexpr float kScoreX = 904.0f;
constexpr float kRowY = 374.0f;
constexpr float kRowStep = 57.0f;
constexpr float kEntryX = 1210.0f;

// The list's texts: in the game's font the large slot would not fit the
// 57-pixel rows and the 130-pixel rank column.
template <class Widget> void placeText(Widget& text, float x, float y) {
  text.scaleWithResolution = true;
  text.fadeTime = Vantel::MenuBlendTime;
  text.setFont(VantelFont::Small);
  text.setRelativeXPos(ScreenEdge::Absolute, x);
  text.setRelativeYPos(ScreenEdge::Top, y);
}

template <class Image> void scaledImage(Image& image, const char* texture, float x, float y) {
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
  image.fadeTime = Vantel::MenuBlendTime;
  image.loadTexture(texture);
  image.setRelativeXPos(ScreenEdge::Absolute, x);
  image.setRelativeYPos(ScreenEdge::Top, y);
}

// The number of UTF-8 characters of a text.
int characterCount(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (top bits 10), so each multibyte
  // character counts once. For example, "aé" is three bytes and counts 2.
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80)
      ++count;
  return count;
}

// The text without its last UTF-8 character.
std::string withoutLastCharacter(const std::string& text) {
  // Walks back from the end to the last lead byte and cuts there, so a multibyte character is
  // removed whole. For "aé" (bytes a, C3, A9) it stops at C3 and returns "a". An empty text
  // returns empty.
  std::size_t end = text.size();
  while (end > 0) {
    --end;
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80)
      break;
  }
  return text.substr(0, end);
}

} // namespace

// --- HighscoreRow ----------------------------------------------------------------

void HighscoreRow::place(int index) {
  // The three texts of a row share one y and differ only by their column x.
  const float y = kRowY + kRowStep * float(index);
  for (auto [text, x] : {std::pair{&rank, kRankX}, std::pair{&name, kNameX}, std::pair{&score, kScoreX}}) {
    text->setLayerNumber(550);
    placeText(*text, x, y);
  }
}

void HighscoreRow::fadeIn() {
  rank.fadeIn();
  name.fadeIn();
  score.fadeIn();
}

void HighscoreRow::fadeOut() {
  rank.fadeOut();
  name.fadeOut();
  score.fadeOut();
}

// A null name shows as empty text. The name is laid out first so that its width can be measured
// below.
void HighscoreRow::setEntry(const char* playerName, int rankValue, int scoreValue) {
  name.setText(playerName ? playerName : "");
  rank.setFormattedText("%i", rankValue);
  score.setFormattedText("%i", scoreValue);
  name.updateLayout();
  // The limits are pixels of the 1920 x 1080 layout; the measured line is
  // in pixels of the font the screen's size uses (smaller on a smaller
  // screen, where unscaled limits let the name run into the score).
  const float f = VantelScreenManager::sXResolutionFactor;
  if (name.getLineWidth(0) <= NameWidthLimit * f)
    return;
  // Cutting starts again from the full name and drops one character per pass until the line is at
  // most NameCutWidth wide. At a factor of 1.0, a 250-pixel name goes above 240 and is shortened
  // until it is 230 or less, then gets "...". At least one character is always kept.
  std::string cut = playerName ? playerName : "";
  while (name.getLineWidth(0) > NameCutWidth * f) {
    if (characterCount(cut) < 2)
      break;
    cut = withoutLastCharacter(cut);
    name.setText(cut.c_str());
    name.updateLayout();
  }
  cut += "...";
  name.setText(cut.c_str());
  name.updateLayout();
}

// --- TorvalenHighscore -----------------------------------------------------------

TorvalenHighscore::TorvalenHighscore() : FrontEndScreen(Hidden) {
  for (int i = 0; i < RowCount; ++i)
    rows[i].place(i);

  placeText(rankHeader, kRankX, kHeaderY);
  rankHeader.setStringID(L::Highscore_Rank);
  placeText(nameHeader, kNameX, kHeaderY);
  nameHeader.setStringID(L::Highscore_Name);
  placeText(scoreHeader, kScoreX, kHeaderY);
  scoreHeader.setStringID(L::LevelCompleteScreen_Score);

  // The boxes use absolute pixel positions like the text columns. The background is full screen
  // and is recentred in OnHandleCallback when the resolution changes.
  scaledImage(listBox, "textures/gui/elements/superbox_highscore.dds", 304.0f, 234.0f);
  scaledImage(optionsBox, "textures/gui/elements/superbox_highscoreoptions.dds", 1170.0f, 234.0f);
  placeFullScreen(background, "textures/gui/menu_bg.dds");

  heading.scaleWithResolution = true;
  heading.fadeTime = Vantel::MenuBlendTime;
  heading.setFont(VantelFont::Huge);
  heading.setAlignment(TextAlignment::Center);
  heading.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  heading.setStringID(L::Highscore_Heading);
  heading.setRelativeXPos(ScreenEdge::Center, 80.0f);
  heading.setRelativeYPos(ScreenEdge::Top, 55.0f);

  struct EntryInfo {
    VSmartPtr<VantelMenuItemSimpleEntry>* entry;
    VantelMenuItemSimpleType::Enum type;
    float y;
  };
  // Each option is created, placed at kEntryX with y values 100 apart and given this menu as its
  // owner. The loop further down adds them to the menu in this same array order.
  const EntryInfo entries[] = {{&modeEntry, VantelMenuItemSimpleType::Arrows, 294.0f},
                               {&difficultyEntry, VantelMenuItemSimpleType::Arrows, 394.0f},
                               {&pageEntry, VantelMenuItemSimpleType::Arrows, 494.0f},
                               {&myScoreEntry, VantelMenuItemSimpleType::Button, 594.0f},
                               {&friendsEntry, VantelMenuItemSimpleType::TickBox, 694.0f}};
  for (const EntryInfo& info : entries) {
    *info.entry = new VantelMenuItemSimpleEntry(info.type);
    (*info.entry)->setScreenrelativePos(ScreenEdge::Absolute, ScreenEdge::Top, kEntryX, info.y);
    (*info.entry)->setOwnerMenu(&menu);
  }
  modeEntry->setStringID(L::MainMenu_StartSingleplayer);
  // Both arrows toggle the campaign, since there are only two.
  modeEntry->setLeftAction(new VantelSwitchSingleMultiplayerAction(this));
  modeEntry->setRightAction(new VantelSwitchSingleMultiplayerAction(this));
  difficultyEntry->setStringID(L::Common_Difficulty_Easy);
  difficultyEntry->setLeftAction(new VantelHighscoreSwitchDifficultyAction(this, false));
  difficultyEntry->setRightAction(new VantelHighscoreSwitchDifficultyAction(this, true));
  // Replaced by updateMenuTexts at the end of this setup.
  pageEntry->setText("1/1");
  pageEntry->setLeftAction(new VantelHighscoreSwitchPageAction(this, false));
  pageEntry->setRightAction(new VantelHighscoreSwitchPageAction(this, true));
  myScoreEntry->setStringID(L::Highscore_MyScore);
  myScoreEntry->setPressedAction(new VantelHighscoreShowMyScoreAction(this));
  friendsEntry->setStringID(L::Highscore_OnlyFriends);
  friendsEntry->setCheckedAction(new VantelHighscoreSwitchShowOnlyFriendsAction(this, true));
  friendsEntry->setUnCheckedAction(new VantelHighscoreSwitchShowOnlyFriendsAction(this, false));
  for (const EntryInfo& info : entries)
    menu.addEntry(info.entry->GetPtr(), 0, 0);
  menu.addMenuVisibleGlobalStateSlot({S::Highscore});

  placeText(status, 724.0f, 609.0f);
  status.setAlignment(TextAlignment::Center);

  // Starts on the single-player easy board at rank 1. enterLocalState sets the same values again
  // every time the screen is shown.
  firstRank = 1;
  total = 1;
  difficulty = 0;
  singlePlayerBoards = true;
  friendsOnly = false;
  updateMenuTexts();

  backButton.scaled = true;
  backButton.init(ButtonPlateType::MediumLeft, 13, L::InGameMenu_BackToMainMenu, ScreenEdge::Absolute,
                  ScreenEdge::Top);
  backButton.addAction(new VantelResetStatesAction(S::Mainmenu));
  backButton.addState({}, 1236.0f, 922.0f, 0.0f, 0.5f, false);
  backButton.addState({S::Highscore}, 1236.0f, 922.0f, 1.0f, 0.5f, true);

  setDefaultLocalState(Hidden);
  addStateSlot({S::Highscore}, Shown, Hidden);

  // These callbacks stay registered for the whole lifetime of the screen, so uploads and answers
  // are handled even while Hidden. onAnswer checks currentLocalState before it fades rows in.
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  HighscoreDownloadedCallback.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

// clearEntries runs in the destructor body, before any member, including the entry smart pointers,
// is destroyed.
TorvalenHighscore::~TorvalenHighscore() {
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  HighscoreDownloadedCallback.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  menu.clearEntries();
}

// Worked values: first 1 gives 0.9000…, which is page 1. First 11 gives 1.9000…, page 2. First 12
// gives 2.0000…, page 3.
int TorvalenHighscore::pageOf(int first) {
  // The page as the screen always counted it: (first + 8) times the single
  // precision 0.1, taken in double precision and rounded up, so that a
  // page starting at rank 2 already counts as page 2.
  return int(std::ceil(double(first + 8) * double(0.1f)));
}

// An out-of-range difficulty keeps the previous text. The left arrow needs firstRank above 1, and
// the right arrow needs ten more ranks within total. With total 25: at firstRank 11 the right
// arrow is on, since 21 <= 25, and the text is "2 / 3". At 21 it is off and the text reads "3 /
// 3".
void TorvalenHighscore::updateMenuTexts() {
  static const L::Enum difficulties[3] = {L::Common_Difficulty_Easy, L::Common_Difficulty_Normal,
                                          L::Common_Difficulty_Hard};
  if (difficulty >= 0 && difficulty <= 2)
    difficultyEntry->setStringID(difficulties[difficulty]);
  modeEntry->setStringID(singlePlayerBoards ? L::MainMenu_StartSingleplayer : L::MainMenu_StartMultiplayer);
  pageEntry->setArrowEnabledState(firstRank > 1, firstRank + 10 <= total);
  char text[32];
  // An empty board still shows its one (empty) page: "1 / 1", not "1 / 0".
  std::snprintf(text, sizeof text, "%i / %i", pageOf(firstRank), std::max(1, (total + 9) / 10));
  pageEntry->setText(text);
}

// The rows fade out and Loading shows as soon as the request is sent. onAnswer replaces both once
// the answer arrives.
void TorvalenHighscore::requestScores(int type, int difficultyIndex, int first, int last, bool singlePlayer) {
  adapter.downloadScores(type, difficultyIndex, first, last, singlePlayer);
  for (HighscoreRow& row : rows)
    row.fadeOut();
  status.fadeIn();
  status.setStringID(L::Loadingscreen_Loading);
}

void TorvalenHighscore::enterLocalState(int n) {
  // The answer to the request below checks the local state.
  currentLocalState = n;
  // Every show starts over on the single-player easy board at page 1 without the friends filter,
  // and asks for ranks 1 to 11.
  if (n == Shown) {
    singlePlayerBoards = true;
    firstRank = 1;
    total = 1;
    difficulty = 0;
    friendsOnly = false;
    friendsEntry->setChecked(false);
    updateMenuTexts();
    for (VantelGUIObjectAlphaBlenderPolicy* widget : boxes())
      widget->fadeIn();
    for (Header* text : {&heading, &nameHeader, &rankHeader, &scoreHeader})
      text->fadeIn();
    status.fadeOut();
    requestScores(0, 0, 1, 11, true);
  } else {
    for (VantelGUIObjectAlphaBlenderPolicy* widget : boxes())
      widget->fadeOut();
    for (Header* text : {&heading, &nameHeader, &rankHeader, &scoreHeader, &status})
      text->fadeOut();
    for (HighscoreRow& row : rows)
      row.fadeOut();
  }
}

void TorvalenHighscore::switchSingleMultiplayer() {
  // Swaps only the board and keeps the page and the filter. Outside friends mode, firstRank is
  // then replaced by the first rank in the answer.
  singlePlayerBoards = !singlePlayerBoards;
  requestScores(requestType(), difficulty, firstRank, firstRank + 10, singlePlayerBoards);
  updateMenuTexts();
}

void TorvalenHighscore::switchDifficulty(bool next) {
  // Adding 2 modulo 3 steps back without going negative: 0 becomes 2, and 1 becomes 0. A new
  // difficulty returns to rank 1 but keeps the friends filter.
  difficulty = next ? (difficulty + 1) % 3 : (difficulty + 2) % 3;
  firstRank = 1;
  requestScores(requestType(), difficulty, 1, 11, singlePlayerBoards);
  updateMenuTexts();
}

// With total 25, next moves firstRank from 11 to 21 and then stops. Back is blocked at rank 1 and
// is clamped to 1, so a firstRank of 5 (left by a my-score answer) goes back to 1.
void TorvalenHighscore::switchPage(bool next) {
  if (next) {
    if (firstRank + 10 > total)
      return;
    firstRank += 10;
  } else {
    if (firstRank < 2)
      return;
    firstRank = std::max(firstRank - 10, 1);
  }
  requestScores(requestType(), difficulty, firstRank, firstRank + 10, singlePlayerBoards);
  updateMenuTexts();
}

// The adapter itself asks for ranks -4 to 5 around the user. The friends filter is cleared, and
// the page texts change only once onAnswer runs.
void TorvalenHighscore::showMyScore() {
  firstRank = 1;
  friendsOnly = false;
  friendsEntry->setChecked(false);
  requestScores(TorvalenHighscorePlatformAdapter::AroundUser, difficulty, -4, 5, singlePlayerBoards);
}

// The filter becomes the request type. Friends pages are cut locally by the adapter, starting at
// position first, here 1.
void TorvalenHighscore::showOnlyFriends(bool onlyFriends) {
  firstRank = 1;
  friendsOnly = onlyFriends;
  requestScores(onlyFriends ? TorvalenHighscorePlatformAdapter::Friends : 0, difficulty, 1, 11,
                singlePlayerBoards);
}

void TorvalenHighscore::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // Routes by sender: a level completion uploads, a download answer fills the list, and a
  // resolution change recentres the background.
  if (data->m_pSender == &Vantel::VantelLevelCompleteCallback)
    upload(data);
  else if (data->m_pSender == &HighscoreDownloadedCallback)
    onAnswer(*static_cast<OnHighscoreDownloadedDataObject*>(data));
  else if (data->m_pSender == &Vantel::VantelResolutionChanged)
    recentreFullScreen(background);
}

void TorvalenHighscore::upload(IVisCallbackDataObject_cl* data) {
  auto* done = static_cast<VantelLevelCompleteCallbackDataObject*>(data);
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // Only story-mode completions are posted.
  if (!players || players->getGameMode() != GameMode::Storymode)
    return;
  // The outro trigger's and a debug start's completions were not played.
  if (done->isOutro || done->time <= 0.0f)
    return;
  // The board comes from the player manager's difficulty and from whether SinglePlayer is set, so
  // a two-player run posts to a multiplayer board. If the board is not known yet, or Steam user
  // stats are missing, nothing is uploaded.
  const bool single = VantelStateMachine::GlobalManager().isStateSet(S::SinglePlayer);
  const SteamLeaderboard_t board =
      adapter.getBoard(TorvalenHighscorePlatformAdapter::boardIndex(int(players->getDifficulty()), single));
  ISteamUserStats* stats = SteamUserStats();
  if (board == TorvalenHighscorePlatformAdapter::UnknownBoard || !stats)
    return;
  // KeepBest leaves the stored entry in place when the new total is lower.
  stats->UploadLeaderboardScore(board, k_ELeaderboardUploadScoreMethodKeepBest, done->totalScore, nullptr, 0);
}

void TorvalenHighscore::onAnswer(const OnHighscoreDownloadedDataObject& answer) {
  // On failure, the rows stay faded out as requestScores left them, and total and firstRank are
  // kept.
  if (answer.failed) {
    status.fadeIn();
    status.setStringID(L::Highscore_LoadFailed);
    return;
  }
  if (answer.entryCount < 1) {
    // A total of 0 disables the right page arrow.
    total = 0;
    for (HighscoreRow& row : rows)
      row.fadeOut();
    status.fadeIn();
    status.setStringID(L::Highscore_NoEntries);
    updateMenuTexts();
    return;
  }
  // Each row fades out first so that rows beyond entryCount stay hidden. Filled rows fade in only
  // while Shown.
  for (int i = 0; i < RowCount; ++i) {
    rows[i].fadeOut();
    if (i < answer.entryCount) {
      const auto& entry = answer.entries[i];
      rows[i].setEntry(entry.name.AsChar(), entry.globalRank, entry.score);
      if (currentLocalState == Shown)
        rows[i].fadeIn();
    }
  }
  total = answer.total;
  // An around-user answer starting at rank 37 makes firstRank 37, so paging continues from 37 and
  // then 47. Friends pages keep firstRank, because their entries carry global ranks rather than
  // positions in the friends list.
  if (!friendsOnly)
    firstRank = answer.entries[0].globalRank;
  status.fadeOut();
  updateMenuTexts();
}
