#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelStateHolder.h"
#include "players/PlayerNumber.h"
#include "vehicles/PlayerInputState.h"

class VTextureObject;

// Turns keyboard, mouse and pads into the players' input blocks; its local
// state is the input mode. The devices, maps and blocks come with the input
// manager.
class VantelInputManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  VantelInputManager();
  ~VantelInputManager() override;

  static VantelInputManager& GlobalManager() { return *sGlobalManager; }
  static VantelInputManager* sGlobalManager;

  void setLocalState(int localState) override { m_inputMode = localState; }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int getInputMode() const { return m_inputMode; }

  // Set by the main program while a text entry has the keyboard.
  bool inputBlocked = false;

  // Block number per PlayerNumber::Enum, and the blocks: player 1, player 2
  // and the combined block.
  int playerToBlock[5] = {0, 1, 2, 2, 2};
  PlayerInputState blocks[3];
  // The block of a player number (the combined block for other numbers).
  PlayerInputState& getInputState(int player) {
    return blocks[player >= 0 && player < 5 ? playerToBlock[player] : 2];
  }

  // Device used last (0 pad, 1 keyboard and mouse) and its icon sheet.
  static int sLastUsedInputDevice;
  static VTextureObject* sLastUsedInputTexture;

private:
  int m_inputMode = 0;
};
