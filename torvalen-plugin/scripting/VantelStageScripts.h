#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/script/VScriptComponent.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisVariableList_cl;

// Splits the scripting of one entity into up to six stages, each with a
// script file of its own. All stage scripts run beside the entity's own
// script from onStart on; activating a stage removes the current stage's
// script on the next frame (Vantel::VantelCallback1) and raises
// "OnEnterStage" ("*i": the entity, the stage) in the new stage's script. A
// stage once left cannot be entered again until the component starts anew.
// In a network game the server sends each stage change to the clients as
// the entity's data block NetworkDataBlock::StageIndex (a 32-bit big-endian
// stage); clients follow it.
class VantelStageScripts : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelStageScripts)
public:
  static constexpr int STAGE_COUNT = 6;

  VantelStageScripts() = default;
  ~VantelStageScripts() override;

  static void VantelStageScripts_BuildVarList(VisVariableList_cl* vars);

  // Requests the switch to `stage` (0 to 5) on the next frame; the server
  // tells the clients. Another stage number is refused with a warning
  // (false).
  bool activateStage(int stage);

  int getCurrentStage() const { return m_currentStage; }
  int getPendingStage() const { return m_pendingStage; }
  // The script component of a stage; null when the stage has none (left, or
  // without file, or not started).
  VScriptComponent* getStageScript(int stage) const;
  const char* getStageScriptName(int stage) const;

  // Engine component.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  // Archive: version byte 2, then the six file names.
  void Serialize(VArchive& ar) override;
  // The server's stage change (data block 0 with exactly four bytes).
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;

  // Game component.
  void onStart() override;
  // Removes the stage scripts from the entity, so they never run twice.
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  // The switch (Vantel::VantelCallback1, only while one is pending).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Editor variables.
  VString mStage0ScriptName, mStage1ScriptName, mStage2ScriptName, mStage3ScriptName, mStage4ScriptName,
      mStage5ScriptName;

private:
  VString* stageName(int stage);
  void removeStageScript(int stage);
  void cancelPending();

  VantelBaseEntity* m_ownerEntity = nullptr;
  VSmartPtr<VScriptComponent> m_scripts[STAGE_COUNT];
  int m_currentStage = -1;
  int m_pendingStage = -1;
};
