// The results of a two-player game in a real window at 1024 x 576, 1280 x
// 720 and 1920 x 1080, with the game's database texts, once the tally has
// ended: no two texts run into each other, no star stands on a text, and
// the rows and ratings stay on the plate. Set TORVALEN_GUI_SCREENSHOTS to a
// folder to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "LevelResultsSupport.h"
#include "MenuPicture.h"
#include "players/VantelLevelInfoManager.h"
#include "screens/VantelLevelCompleteScreen.h"

namespace {

using S = VantelStates;

class LevelCompletePicture : public MenuPicture {
protected:
  static void finish(PlayerNumber::Enum player, float time, int kills, int coins, float score) {
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    PlayerLevelState s = players.getPlayerLevelState(player);
    s.levelTime = time;
    s.kills = kills;
    s.coins = coins;
    s.score = score;
    players.setPlayerLevelState(player, s);
  }
};

TEST_P(LevelCompletePicture, TwoPlayersTextsStarsAndRatingsKeepClearOfEachOther) {
  setUpResultsLevel(VantelLevelInfoManager::GlobalManager());
  VantelPlayerManager::GlobalManager().setCurrentLevelID(2);
  // Player 1 found little ("Learner Driver"), player 2 everything ("Torvalen
  // Legend"): the longest verdicts side by side, values of many digits.
  finish(PlayerNumber::Player1, 599.0f, 8, 11, 4000.0f);
  finish(PlayerNumber::Player2, 599.0f, 120, 140, 48765.0f);
  VantelLevelCompleteScreen screen;
  show({S::InGame, S::Multiplayer});
  VantelStateMachine::GlobalManager().resetStates({S::InGame, S::Multiplayer, S::LevelComplete});
  step();
  ASSERT_TRUE(screen.isRunning());
  ASSERT_EQ(screen.getRating(0), 1);
  ASSERT_EQ(screen.getRating(1), 4);
  // Until the last star has popped (0.4 s each).
  while (screen.getRemaining() > -0.5f) {
    step();
    draw();
  }
  const Shot p = shoot("level_complete_two_players");
  ASSERT_EQ(p.width, GetParam().first);
  ASSERT_STREQ(screen.getShownValue(1, VantelLevelCompleteScreen::EnemiesRow), "120/120");

  const VDrawList& drawn = Vision::Renderer.getLastFrame();
  std::vector<std::pair<std::string, Box>> texts;
  for (const VDrawCommand& c : drawn.commands)
    if (c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0 && !c.text.empty())
      texts.emplace_back(c.text, boxOf(c));
  std::vector<std::string> shown;
  for (const auto& [text, box] : texts)
    shown.push_back(text);
  for (const char* expected :
       {"Time", "Enemies defeated", "Coins collected", "Score", "09:59", "008/120", "120/120", "011/140",
        "140/140", "Learner Driver", "Torvalen Legend", "Continue"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(texts[i].second.overlaps(texts[j].second))
          << "\"" << texts[i].first << "\" " << texts[i].second << " runs into \"" << texts[j].first << "\" "
          << texts[j].second;

  const Box plate = boxOf(screen.plate);
  int rowStars = 0;
  for (int player = 0; player < 2; ++player)
    for (int row = 0; row < VantelLevelCompleteScreen::RowCount; ++row)
      rowStars += screen.getStars(player, VantelLevelCompleteScreen::Row(row));
  const std::pair<const char*, int> starKinds[] = {
      {"textures/gui/levelcompletescreen_star_small.dds", rowStars},
      {"textures/gui/levelcompletescreen_star_large.dds", screen.getRating(0) + screen.getRating(1)}};
  for (const auto& [texture, count] : starKinds) {
    const auto stars = drawn.getVisibleQuads(texture);
    EXPECT_EQ(int(stars.size()), count) << texture;
    for (const VDrawCommand* star : stars) {
      const Box b = boxOf(*star);
      EXPECT_TRUE(plate.contains(b, 0.0f)) << texture << " " << b << " off " << plate;
      for (const auto& [text, box] : texts)
        EXPECT_FALSE(b.overlaps(box)) << texture << " " << b << " on \"" << text << "\" " << box;
    }
  }
  // The rows and the ratings on the plate; the title stands in its box
  // above it and the button below it.
  for (const auto& [text, box] : texts)
    if (text != "Level Complete!" && text != "Continue")
      EXPECT_TRUE(plate.contains(box, 0.0f)) << "\"" << text << "\" " << box << " off " << plate;
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelCompletePicture,
                         ::testing::Values(std::pair{1024, 576}, std::pair{1280, 720}, std::pair{1920, 1080}),
                         MenuPicture::sizeName);

} // namespace
