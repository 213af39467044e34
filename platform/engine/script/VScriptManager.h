#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/script/IVScriptManager.h"

class VScriptInstance;

// The scripting host on Lua 5.1. Its master state has the standard libraries
// base (with coroutines), table, string and math (scripts are content: no
// io, os, package or debug), the engine's module "Vision", and whatever the
// handlers of OnRegisterScriptFunctions add. Once per scene update (at
// Vision::Callbacks.OnUpdateSceneFinished) it calls "OnThink" ("*") of every
// instance that defines it, unless paused, skipping owners whose scripts are
// blocked or that are being removed.
class VScriptManager : public IVScriptManager, public IVisCallbackHandler_cl {
public:
  VScriptManager() = default;
  ~VScriptManager() override;
  VScriptManager(const VScriptManager&) = delete;
  VScriptManager& operator=(const VScriptManager&) = delete;

  // Builds the master state and fires OnRegisterScriptFunctions; becomes
  // Vision::GetScriptManager(). False (with a warning) when Lua fails.
  bool init();
  // Detaches every instance, closes the state.
  void deInit();

  lua_State* GetMasterState() const override { return m_L; }
  IVScriptInstance* GetScriptInstance(VisTypedEngineObject_cl* object) const override;
  VSmartPtr<IVScriptInstance> CreateScriptInstance(const char* filename,
                                                   VisTypedEngineObject_cl* owner) override;
  void SetPaused(bool paused) override { m_paused = paused; }
  bool IsPaused() const override { return m_paused; }

  // The per-frame script step (see above).
  void think();
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Message handler of protected calls: puts "file:line:" of the innermost
  // script function in front of a message that does not start with it.
  static int messageHandler(lua_State* L);

  // Instances register while they live.
  void addInstance(VScriptInstance* instance);
  void removeInstance(VScriptInstance* instance);

private:
  lua_State* m_L = nullptr;
  bool m_paused = false;
  std::vector<VScriptInstance*> m_instances; // null slots while thinking
  int m_thinking = 0;
  std::set<std::string> m_emptyScripts; // reported once each
};
