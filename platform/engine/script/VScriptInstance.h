#pragma once
#include <lua.hpp>

#include "engine/core/VSmartPtr.h"
#include "engine/script/IVScriptInstance.h"
#include "engine/script/VScriptResource.h"

class VScriptManager;

// A script instance on the master Lua state: the script file runs once in an
// environment table of its own (reads fall through to the globals; its
// functions and globals stay in the environment), and its functions are
// called by name from there.
class VScriptInstance : public IVScriptInstance {
public:
  VScriptInstance(VScriptManager& manager, VScriptResource* resource, VisTypedEngineObject_cl* owner);
  ~VScriptInstance() override;

  // Compiles and runs the file in the instance's environment; false (with a
  // warning naming file and line) when that fails.
  bool start();

  bool HasFunction(const char* name) const override;
  VScriptResource* GetResource() const override { return m_resource; }
  VisTypedEngineObject_cl* GetOwner() const override { return m_owner; }
  bool callFunction(const char* name, const char* format, std::span<const VScriptArg> args) override;

  // The owner left (its script component went).
  void setOwner(VisTypedEngineObject_cl* owner) { m_owner = owner; }
  // The manager shuts down: the instance lets go of the state and does
  // nothing any more.
  void detach();

private:
  struct Call;
  static int callProtected(lua_State* L);
  bool checkFormat(const char* name, const char* format, std::span<const VScriptArg> args) const;

  VScriptManager* m_manager;
  VSmartPtr<VScriptResource> m_resource;
  VisTypedEngineObject_cl* m_owner;
  int m_env = LUA_NOREF;
};
