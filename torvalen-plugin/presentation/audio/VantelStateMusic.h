#pragma once
#include "engine/core/VString.h"
#include "framework/VantelStateHolder.h"

// Music that follows the global states: nine local music states, each with a
// cue name; every change of the local state starts its cue through the sound
// manager, stops the music (an empty name) or keeps what plays (state 7).
class VantelStateMusic : public VantelStateHolder {
public:
  // The local states.
  enum {
    Intro = 0,
    MainMenu = 1,
    Loading = 2,
    LevelMusic = 3, // the current level's cue, chosen by the level script
    PlayerDead = 4,
    GameOver = 5,
    InGameMenu = 6,
    KeepPlaying = 7,
    Silence = 8,
  };

  VantelStateMusic();
  ~VantelStateMusic() override = default;

  static VantelStateMusic& GlobalManager() { return *sGlobalManager; }
  static VantelStateMusic* sGlobalManager;

  void setLocalState(int localState) override;
  // The level scripts' SetCurrentLevelMusic: the cue of the level music
  // state, started at once while that state is current (an empty name stops
  // the music).
  void setCurrentLevelMusic(const char* cue);

  int getCurrentLocalState() const { return m_currentLocalState; }
  const VString& getCueName(int localState) const { return m_cueNames[localState]; }

private:
  void playCue(const VString& cue);

  VString m_cueNames[9];
  int m_currentLocalState = KeepPlaying; // so the first choice always acts
};
