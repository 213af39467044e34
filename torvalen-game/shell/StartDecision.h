#pragma once

// How the game starts, from the settings key "start" (compared exactly) and
// the game's command line.
class StartDecision {
public:
  enum class Choice {
    Level,        // "level": the story's first level with a new save in slot 0
    Menu,         // "menu": the main menu at once
    Shop,         // "shop": the shop hub, story mode, local multiplayer
    Cutscene,     // "cutscene": the story's intro, as a new story starts it
    Coop,         // "coop": a level with two players on one machine, new save in slot 0
    ConnectLobby, // otherwise, with "connect_lobby" on the command line: join that lobby
    Intro,        // otherwise: the intro
  };

  static Choice decide(const char* start, const char* commandLine);
};
