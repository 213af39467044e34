#pragma once

// Commands of a ClientCommandMessage (client to server). 0, 1 and 12 are
// not used.
struct ClientCommand {
  enum Enum : int {
    Join = 2,
    ReadyToStartGame = 3,
    NotReadyToStartGame = 4,
    ReadyToStartLevel = 5,
    NotReadyToStartLevel = 6,
    Pause = 7,
    UnPause = 8,
    PlayerGlobalState = 9,
    SkipCutscene = 10,
    QuitIntro = 11,
    LevelLoaded = 13,
    EndbossDead = 14,
    LevelReady = 15,
  };
};
