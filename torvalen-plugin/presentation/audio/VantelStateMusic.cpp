#include "presentation/audio/VantelStateMusic.h"

VantelStateMusic* VantelStateMusic::sGlobalManager = nullptr;

VantelStateMusic::VantelStateMusic()
    : m_cueNames{"Intro", "Mainmenu", "LoadingScreen", "Intro", "GameOver_Dead", "GameOver", "Elevator",
                 "",      ""} {
  using S = VantelStates;
  addStateSlot({S::Intro}, 0, 7);
  addStateSlot({S::Mainmenu}, 1, 0);
  addStateSlot({S::GameModeMenu}, 1, 0);
  addStateSlot({S::Mainmenu, S::EndSlideshow}, 5, 0);
  addStateSlot({static_cast<S::Enum>(17)}, 5, 0);
  addStateSlot({S::InGame, S::Loading}, 2, 0);
  addStateSlot({S::InGame}, 3, 0);
  addStateSlot({S::ShopKeeperLevel}, 3, 0);
  addStateSlot({S::InGame, S::PressStart}, 7, 0);
  addStateSlot({S::Cutscene}, 8, 0);
  addStateSlot({S::InGame, S::MenuVisible}, 6, 0);
  addStateSlot({S::InGame, S::OptionsMenu}, 6, 0);
  addStateSlot({S::InGame, S::PlayerDead}, 4, 0);
  addStateSlot({S::InGame, S::DeathCamPlaying}, 4, 0);
  addStateSlot({S::InGame, S::LevelComplete}, 5, 0);
  addStateSlot({S::IntroCutscene}, 8, 0);
}

void VantelStateMusic::setLocalState(int localState) {
  m_currentLocalState = localState;
}
