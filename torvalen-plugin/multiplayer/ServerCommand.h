/*
 * Command codes a server sends to a client in a ServerCommandMessage, kept inside a struct so that
 * each is written ServerCommand::Name and still converts to int.
 */
#pragma once

// Commands of a ServerCommandMessage (server to client).
struct ServerCommand {
  // Each value is written out, 0 to 26 without gaps, so that adding or reordering an enumerator
  // cannot shift the number the other machine reads for an existing command.
  enum Enum : int {
    SpawnPlayer2Buggy = 0,
    SpawnPlayer1Buggy = 1,
    SpawnNetworkPrefab = 2,
    JoinAccepted = 3,
    LevelNumber = 4,
    Difficulty = 5,
    StartGame = 6,
    LevelCompleteScreenContinue = 7,
    ReadyToStartLevel = 8,
    NotReadyToStartLevel = 9,
    StartNextLevel = 10,
    Pause = 11,
    UnPause = 12,
    BackToShop = 13,
    RestartLevel = 14,
    StartCutsceneBeforeLevel = 15,
    SkipCutscene = 16,
    PlayerGlobalState = 17,
    GoToShop = 18,
    QuitIntro = 19,
    ServerShutdown = 20,
    PlayerLevelStates = 21,
    LevelComplete = 22,
    EndbossDead = 23,
    PlayerDeInit = 24,
    AllPlayerGlobalStates = 25,
    LevelReady = 26,
  };
};
