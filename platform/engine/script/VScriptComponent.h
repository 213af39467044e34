#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/script/IVScriptInstance.h"
#include "engine/world/IVObjectComponent.h"

class VisVariableList_cl;

// The script of an entity: a component holding the script file's name
// (editor variable "ScriptFile", a Lua file relative to the data
// directories). While it is attached to an entity and the script manager
// runs, it holds the entity's script instance; the entity knows it as its
// script component. One per entity; any number of additional scripts
// (SetEntityScript(false)) may run for the entity beside it.
class VScriptComponent : public IVObjectComponent {
  VTYPE_DECLARE(VScriptComponent)
public:
  VScriptComponent();
  ~VScriptComponent() override;

  static void VScriptComponent_BuildVarList(VisVariableList_cl* vars);

  // Sets the file; an attached component starts a new instance of it (the
  // old one goes; an empty name leaves none).
  void SetScriptFile(const char* filename);
  const char* GetScriptFile() const { return ScriptFile.AsChar(); }
  // Null when not attached, without file, when the file failed to load or
  // while no script manager runs.
  IVScriptInstance* GetScriptInstance() const { return m_instance; }

  // False before attaching: the script runs for its entity but is not the
  // entity's script component (GetScriptComponent, the script manager's
  // GetScriptInstance), so it may join an entity that has one. Such scripts
  // are reached through their component.
  void SetEntityScript(bool entityScript) { m_bEntityScript = entityScript; }
  bool IsEntityScript() const { return m_bEntityScript; }

  // The script component of an object (an entity's); null when it has none.
  static VScriptComponent* GetScriptComponent(VisTypedEngineObject_cl* object);

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // Only entities, and one entity script each.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // Archive: the component's data, then version byte 1 and the file name.
  void Serialize(VArchive& ar) override;

  VString ScriptFile;

private:
  void restartInstance();
  void dropInstance();

  VSmartPtr<IVScriptInstance> m_instance;
  bool m_bEntityScript = true;
};
