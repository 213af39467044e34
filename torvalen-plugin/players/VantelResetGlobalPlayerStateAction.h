#pragma once
#include "presentation/gui/VantelActionBase.h"

// Menu action: both players' global states back to the start of a game
// (VantelPlayerManager::resetGlobalState).
class VantelResetGlobalPlayerStateAction : public VantelActionBase {
public:
  void executeAction() override;
};
