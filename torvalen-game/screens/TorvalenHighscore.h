#pragma once
#include <array>

#include "engine/core/VSmartPtr.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelMenuEntries.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"
#include "screens/TorvalenHighscorePlatformAdapter.h"

// One line of the highscore list: rank, player name, score.
class HighscoreRow {
public:
  using Text = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;
  // A name line wider than this is cut ...
  static constexpr float NameWidthLimit = 240.0f;
  // ... until it is at most this wide, and gets "...".
  static constexpr float NameCutWidth = 230.0f;

  void place(int index);
  void fadeIn();
  void fadeOut();
  void setEntry(const char* name, int rank, int score);

  Text rank{0};
  Text name{0};
  Text score{0};
};

// The leaderboard screen: ten rows of one of the six online boards (three
// difficulties, single-player or multiplayer campaign), with a box of
// options beside it (campaign, difficulty, page, the player's own rank,
// friends only) and a back button to the main menu. Shown while the global
// state Highscore is set.
//
// It is also the game's only uploader of scores: after every story-mode
// level it posts the players' total score to the board of the current
// difficulty (the multiplayer board unless SinglePlayer is set), keeping
// the best. Completions the outro trigger or a debug start made up (no
// level time) upload nothing.
class TorvalenHighscore : public FrontEndScreen {
public:
  enum LocalState { Shown = 0, Hidden = 1 };
  static constexpr int RowCount = 10;

  TorvalenHighscore();
  ~TorvalenHighscore() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void updateMenuTexts();
  void requestScores(int type, int difficulty, int first, int last, bool singlePlayer);
  // The page number shown for a first rank.
  static int pageOf(int firstRank);

  // What the option actions do.
  void switchSingleMultiplayer();
  void switchDifficulty(bool next);
  void switchPage(bool next);
  void showMyScore();
  void showOnlyFriends(bool onlyFriends);

  TorvalenHighscorePlatformAdapter& getAdapter() { return adapter; }

  HighscoreRow rows[RowCount];
  using Header = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  Header rankHeader{550};
  Header nameHeader{550};
  Header scoreHeader{550};
  Header heading{100};
  Header status{550};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> listBox{49};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> optionsBox{30};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{20};
  VantelMenu menu;
  VSmartPtr<VantelMenuItemSimpleEntry> modeEntry, difficultyEntry, pageEntry, myScoreEntry, friendsEntry;
  TorvalenGUIButton backButton{50};
  int difficulty = 0;
  bool singlePlayerBoards = true;
  int firstRank = 1;
  int total = 1;
  bool friendsOnly = false;

protected:
  void enterLocalState(int n) override;

private:
  std::array<VantelGUIObjectAlphaBlenderPolicy*, 3> boxes() { return {&listBox, &optionsBox, &background}; }
  void onAnswer(const OnHighscoreDownloadedDataObject& answer);
  void upload(IVisCallbackDataObject_cl* data);
  int requestType() const { return friendsOnly ? TorvalenHighscorePlatformAdapter::Friends : 0; }

  TorvalenHighscorePlatformAdapter adapter;
};

class VantelSwitchSingleMultiplayerAction : public VantelActionBase {
public:
  explicit VantelSwitchSingleMultiplayerAction(TorvalenHighscore* screen) : screen(screen) {}
  void executeAction() override { screen->switchSingleMultiplayer(); }
  TorvalenHighscore* screen;
};

class VantelHighscoreSwitchDifficultyAction : public VantelActionBase {
public:
  VantelHighscoreSwitchDifficultyAction(TorvalenHighscore* screen, bool next) : screen(screen), next(next) {}
  void executeAction() override { screen->switchDifficulty(next); }
  TorvalenHighscore* screen;
  bool next;
};

class VantelHighscoreSwitchPageAction : public VantelActionBase {
public:
  VantelHighscoreSwitchPageAction(TorvalenHighscore* screen, bool next) : screen(screen), next(next) {}
  void executeAction() override { screen->switchPage(next); }
  TorvalenHighscore* screen;
  bool next;
};

class VantelHighscoreShowMyScoreAction : public VantelActionBase {
public:
  explicit VantelHighscoreShowMyScoreAction(TorvalenHighscore* screen) : screen(screen) {}
  void executeAction() override { screen->showMyScore(); }
  TorvalenHighscore* screen;
};

class VantelHighscoreSwitchShowOnlyFriendsAction : public VantelActionBase {
public:
  VantelHighscoreSwitchShowOnlyFriendsAction(TorvalenHighscore* screen, bool onlyFriends)
      : screen(screen), onlyFriends(onlyFriends) {}
  void executeAction() override { screen->showOnlyFriends(onlyFriends); }
  TorvalenHighscore* screen;
  bool onlyFriends;
};
