#pragma once

// Groups of mutually exclusive global states: setting a state clears the
// other states of its layer (see VantelStateMachine).
struct VantelStateLayer {
  enum Enum : int {
    NoLayer = 0,
    MainLayer = 1,
    InGameLayer = 2,
    MultiSinglePlayerLayer = 3,
    ShopCategoryLayer = 4,
    ShopKeeperLevelLayer = 5,
    LevelState = 6,
    MainMenuSubmenuLayer = 7,
    CutsceneLayer = 8,
    OutroLayer = 9,
    GameModeLayer = 10,
    NetworkFeedback = 11,
    LayerCount = 12
  };
};
