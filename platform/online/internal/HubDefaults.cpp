/*
 * Holds the fixed names of the game's statistics, achievements and leaderboards that a new hub is
 * filled with. Each list is a function-local static, built on the first call and returned by
 * reference, so every caller shares one copy for the life of the program.
 */
#include "online/internal/HubDefaults.h"

namespace online {

const std::vector<std::string>& HubDefaults::statistics() {
  static const std::vector<std::string> names = {"defeated_enemies", "falling_death"};
  return names;
}

const std::vector<std::string>& HubDefaults::achievements() {
  static const std::vector<std::string> names = {
      "FinishedEasy",  "FinishedNormal",    "FinishedHard",   "MantisDefeated", "TrainDefeated",
      "CountDefeated", "FinishedCoop",      "WithoutPrimary", "ZeroTorvalen",   "AllCoins",
      "KingOfAir",     "AllEnemies",        "FriendHelper",   "NoDeath",        "Beginner",
      "HighestBuggy",  "FallingFromBridge", "LikeABoss",      "ManyEnemies",    "MultiKill",
      "UltraKill",     "MonsterKill"};
  return names;
}

const std::vector<std::string>& HubDefaults::leaderboards() {
  // These strings serve as the leaderboard names, so renaming one gives a new hub a different
  // board.
  static const std::vector<std::string> names = {"Highscore storymode easy",
                                                 "Highscore storymode normal",
                                                 "Highscore storymode absurd",
                                                 "Highscore storymode easy multiplayer",
                                                 "Highscore storymode normal multiplayer",
                                                 "Highscore storymode absurd multiplayer"};
  return names;
}

} // namespace online
