/*
 * Turns combinations of global states into one of nine local music states and each change of local
 * state into a music command on the global sound manager. The constructor registers the state
 * slots with the base holder, which then calls setLocalState. setLocalState plays the cue stored
 * for the new state, writes the startInLoop music parameter for loading, silence and the menus,
 * and records the state. setCurrentLevelMusic replaces the level music cue and plays it at once
 * while that state is current. Every sound call is skipped while no sound manager is registered.
 */
#include "presentation/audio/VantelStateMusic.h"

#include "presentation/audio/VantelSoundManager.h"

VantelStateMusic* VantelStateMusic::sGlobalManager = nullptr;

// The table is indexed by the local state enum; the level music entry reads "Intro" until
// setCurrentLevelMusic replaces it, and the last two entries are empty, so choosing them would
// stop the music.
VantelStateMusic::VantelStateMusic()
    : m_cueNames{"Intro", "Mainmenu", "LoadingScreen", "Intro", "GameOver_Dead", "GameOver", "Elevator",
                 "",      ""} {
  using S = VantelStates;
  addStateSlot({S::Intro}, Intro, KeepPlaying);
  addStateSlot({S::Mainmenu}, MainMenu, 0);
  addStateSlot({S::GameModeMenu}, MainMenu, 0);
  addStateSlot({S::Mainmenu, S::EndSlideshow}, GameOver, 0);
  addStateSlot({static_cast<S::Enum>(17)}, GameOver, 0);
  addStateSlot({S::InGame, S::Loading}, Loading, 0);
  addStateSlot({S::InGame}, LevelMusic, 0);
  addStateSlot({S::ShopKeeperLevel}, LevelMusic, 0);
  addStateSlot({S::InGame, S::PressStart}, KeepPlaying, 0);
  addStateSlot({S::Cutscene}, Silence, 0);
  addStateSlot({S::InGame, S::MenuVisible}, InGameMenu, 0);
  addStateSlot({S::InGame, S::OptionsMenu}, InGameMenu, 0);
  addStateSlot({S::InGame, S::PlayerDead}, PlayerDead, 0);
  addStateSlot({S::InGame, S::DeathCamPlaying}, PlayerDead, 0);
  addStateSlot({S::InGame, S::LevelComplete}, GameOver, 0);
  addStateSlot({S::IntroCutscene}, Silence, 0);
}

void VantelStateMusic::playCue(const VString& cue) {
  VantelSoundManager* sound = VantelSoundManager::sGlobalManager;
  if (!sound)
    return;
  if (cue.IsEmpty())
    sound->stopMusic();
  else
    sound->triggerMusicCue(cue);
}

void VantelStateMusic::setLocalState(int localState) {
  // Out-of-range values change nothing, not even the recorded state.
  if (localState < 0 || localState > Silence)
    return;
  // KeepPlaying never plays a cue, but it is still recorded below, so the next real state always
  // counts as a change and starts its cue.
  if (localState != m_currentLocalState && localState != KeepPlaying)
    playCue(m_cueNames[localState]);
  VantelSoundManager* sound = VantelSoundManager::sGlobalManager;
  if (sound) {
    // Loading screens and cut-scenes start the next cue with its intro, the
    // menus go straight into the loop.
    if (localState == Loading || localState == Silence)
      sound->setMusicParameterValue(TorvalenFMODMusicParameters::startInLoop, 0.0f);
    else if (localState == MainMenu || localState == InGameMenu)
      sound->setMusicParameterValue(TorvalenFMODMusicParameters::startInLoop, 1.0f);
  }
  m_currentLocalState = localState;
}

void VantelStateMusic::setCurrentLevelMusic(const char* cue) {
  // A null name is stored as empty, which stops the music if level music is current.
  m_cueNames[LevelMusic] = cue ? cue : "";
  if (m_currentLocalState == LevelMusic)
    playCue(m_cueNames[LevelMusic]);
}
