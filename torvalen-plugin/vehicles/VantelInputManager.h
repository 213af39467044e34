#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelStateHolder.h"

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

private:
  int m_inputMode = 0;
};
