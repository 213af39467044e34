#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

// Data of Vantel::VantelLevelCompleteCallback: the level-complete record.
// The main program fills it from its level-complete screen; the script
// service that ends a level fills levelId (and isOutro).
class VantelLevelCompleteCallbackDataObject : public IVisCallbackDataObject_cl {
public:
  explicit VantelLevelCompleteCallbackDataObject(VisCallback_cl* sender)
      : IVisCallbackDataObject_cl(sender) {}

  float time = 0.0f;       // player 1's level time
  int enemiesDefeated = 0; // both players
  int score = 0;           // gained in the level by both players
  int coinsCollected = 0;  // both players
  int rating = 0;          // 0 to 4, the level's trophy
  int levelId = 0;         // the completed level
  int levelNumber = 0;
  int totalScore = 0; // both players' total scores after the level
  int allCoinsCollected = 0;
  int allEnemiesDefeated = 0;
  int isOutro = 0;
};
