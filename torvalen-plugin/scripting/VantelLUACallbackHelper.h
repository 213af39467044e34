#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Opens the game's script module whenever the engine builds a Lua state and
// gives engine objects of game classes their script face. The module itself
// comes with the scripting subsystem.
class VantelLUACallbackHelper : public IVisCallbackHandler_cl {
public:
  VantelLUACallbackHelper();
  ~VantelLUACallbackHelper() override;
  VantelLUACallbackHelper(const VantelLUACallbackHelper&) = delete;
  VantelLUACallbackHelper& operator=(const VantelLUACallbackHelper&) = delete;

  static VantelLUACallbackHelper* sGlobalManager;
  // Allocates the single helper, which registers on the script manager's
  // callbacks, and stores it in the global pointer.
  static void createGlobalManager();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
