/*
 * Registers with the game events through ProgressTriggerSupport on construction and leaves them on
 * destruction. OnHandleCallback routes the per-tick callback to tick, the end of sector loading to
 * placeOnTrack, and the scene export start and end to m_exporting, which gates GetDependencies.
 * Loading reads only mActive behind a version byte, then places the trigger without a warning and
 * finishes an inactive one at once. tick compares the player manager's start and maximum progress
 * with the trigger's progress: if the start is already past it, the trigger finishes silently;
 * once the maximum passes it, the script is called and the trigger finishes.
 */
#include "players/VantelTriggerOnPlayerProgress.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptResource.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelResourceManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelProgressTriggerSupport.h"
#include "players/VantelSectorMapper.h"

VTYPE_IMPLEMENT(VantelTriggerOnPlayerProgress, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTriggerOnPlayerProgress)

namespace {
// Written before mActive; on load any other value is a fatal error and fails the archive, so a
// change to the layout needs a new value and a new export.
constexpr std::uint8_t kArchiveVersion = 0;
} // namespace

void VantelTriggerOnPlayerProgress::VantelTriggerOnPlayerProgress_BuildVarList(VisVariableList_cl* vars) {
  vars->AddBool("mActive", &VantelTriggerOnPlayerProgress::mActive, "TRUE",
                "Aktiviert (true) / Deaktiviert (false) den Trigger");
}

VantelTriggerOnPlayerProgress::VantelTriggerOnPlayerProgress() {
  ProgressTriggerSupport::joinEvents(this);
}

VantelTriggerOnPlayerProgress::~VantelTriggerOnPlayerProgress() {
  ProgressTriggerSupport::leaveEvents(this, m_done);
}

void VantelTriggerOnPlayerProgress::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mActive);
    return;
  }
  std::uint8_t version = 0;
  // The defaults matter only until the error check below, which returns before mActive is
  // overwritten.
  std::int32_t active = TRUE;
  ar >> version >> active;
  if (ar.hasError())
    return;
  if (version != kArchiveVersion) {
    Vision::Error.FatalError(
        "Fehler beim laden einer VantelTriggerOnPlayerProgress! Der Export wurde mit einer "
        "alten Version gemacht, es muss neu exportiert werden!");
    ar.fail("VantelTriggerOnPlayerProgress: version %u instead of %u", version, kArchiveVersion);
    return;
  }
  mActive = active;
}

void VantelTriggerOnPlayerProgress::OnDeserializationCallback() {
  VisBaseEntity_cl::OnDeserializationCallback();
  // A null name places the trigger without a warning; placeOnTrack(true) after sector loading
  // passes the class name so that it warns.
  ProgressTriggerSupport::query(this, m_progress, m_lateral, nullptr);
  // A finished trigger stops at the m_done check in tick, so an inactive one never fires.
  if (!mActive)
    finish();
}

void VantelTriggerOnPlayerProgress::placeOnTrack(bool warn) {
  ProgressTriggerSupport::query(this, m_progress, m_lateral,
                                warn ? "VantelTriggerOnPlayerProgress" : nullptr);
}

void VantelTriggerOnPlayerProgress::finish() {
  ProgressTriggerSupport::finish(this, m_done);
}

void VantelTriggerOnPlayerProgress::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Null data is ignored. Senders are compared by address, and unknown senders do nothing.
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3)
    tick();
  else if (data->m_pSender == &VantelSectorMapper::OnLoadingSectorDataFinished)
    placeOnTrack(true);
  else if (data->m_pSender == &Vision::Callbacks.OnBeforeSceneExport)
    m_exporting = true;
  else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneExport)
    m_exporting = false;
}

void VantelTriggerOnPlayerProgress::checkScript() {
  // Set before any check, so the warning appears at most once per trigger, even when there is no
  // component.
  m_scriptChecked = true;
  VScriptComponent* component = VScriptComponent::GetScriptComponent(this);
  if (!component)
    return; // placed without a script: it only marks a place
  const IVScriptInstance* script = component->GetScriptInstance();
  if (script && script->HasFunction("OnPlayerProgress"))
    return;
  Vision::Error.Warning("The progress trigger '%s' gets no event: its script %s %s.",
                        GetObjectKey() ? GetObjectKey() : "", component->GetScriptFile(),
                        script ? "has no function OnPlayerProgress" : "does not run");
}

void VantelTriggerOnPlayerProgress::tick() {
  if (m_done || ProgressTriggerSupport::editingOutsidePlay() || !VantelPlayerManager::sGlobalManager)
    return;
  if (!m_scriptChecked)
    checkScript();
  const VantelPlayerManager& manager = *VantelPlayerManager::sGlobalManager;
  // Example: the start is at 120 and the trigger at 100. The trigger lies behind the start, so it
  // finishes without firing and m_fired stays false.
  if (manager.getStartProgress() > m_progress) {
    finish();
    return;
  }
  // Written as a negation so that equality waits: a maximum of 100 against a trigger at 100 does
  // not fire yet.
  if (!(manager.getMaximumProgress() > m_progress))
    return;
  IVScriptManager* scripts = Vision::GetScriptManager();
  // With no script manager or no instance, nothing is called, yet the trigger still counts as
  // fired and finishes.
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(this) : nullptr)
    script->CallFunction("OnPlayerProgress", "*ff", m_progress, m_lateral);
  m_fired = true;
  finish();
}

void VantelTriggerOnPlayerProgress::GetDependencies(VResourceSnapshot& snapshot) {
  // Script dependencies are added only between the before- and after-export callbacks.
  if (!m_exporting)
    return;
  ProgressTriggerSupport::addScriptDependencies(this, snapshot);
}
