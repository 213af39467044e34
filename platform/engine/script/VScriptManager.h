#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptResource.h"

class VScriptInstance;

// The scripting host on Lua 5.1. Its master state has the standard libraries
// base (with coroutines), table, string and math (scripts are content: no
// io, os, package or debug), the engine's module "Vision", and whatever the
// handlers of OnRegisterScriptFunctions add. Once per scene update (at
// Vision::Callbacks.OnUpdateSceneFinished) it calls "OnThink" ("*") of every
// instance that defines it, unless paused, skipping owners whose scripts are
// blocked or that are being removed.
//
// A script file is read once while a scene is loaded: every instance made
// from it and every Vision.Include of it share the text read first, until
// the scene is unloaded (a level's scripts are many components running the
// level's one file).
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

  // The script file's text for the loaded scene (read now when it is not
  // yet). Null with the reason when the file is missing or cannot be read;
  // `refusedBefore`, when given, tells a file found but refused earlier
  // while the same scene is loaded.
  VScriptResource* loadScript(const char* filename, std::string& error, bool* refusedBefore = nullptr);

  // Instances register while they live.
  void addInstance(VScriptInstance* instance);
  void removeInstance(VScriptInstance* instance);

private:
  lua_State* m_L = nullptr;
  bool m_paused = false;
  std::vector<VScriptInstance*> m_instances; // null slots while thinking
  int m_thinking = 0;
  std::set<std::string> m_emptyScripts; // reported once each
  // Script files read for the loaded scene, by their paths on the disk (so
  // that one file named in two ways is read once); a null resource with the
  // reason for a file that was found but refused.
  struct LoadedScript {
    VSmartPtr<VScriptResource> resource;
    std::string error;
  };
  std::map<std::string, LoadedScript> m_scripts;
};
