/*
 * Keeps six editor-set Lua file names, turns each non-empty one into a runtime script component on
 * the owner entity at onStart, and switches between them one frame late. activateStage only
 * records m_pendingStage and registers for Vantel::VantelCallback1. OnHandleCallback then drops
 * the current stage's script and calls OnEnterStage in the pending one, so several requests in one
 * frame collapse into the last. On a server each request is also sent as a four-byte big-endian
 * data block, which MessageFunction on the receiving side decodes and feeds back into
 * activateStage. m_pendingStage doubles as the registration flag: it is -1 exactly when no
 * callback is registered.
 */
#include "scripting/VantelStageScripts.h"

#include <cstdint>
#include <cstring>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/net/VNetworkViewContext.h"
#include "engine/script/VScriptComponent.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "multiplayer/NetworkDataBlock.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelStageScripts, IVObjectComponent, &gTorvalenModule)

namespace {
// Written first by Serialize and checked again by readVersion on load; it must change whenever the
// saved layout changes.
constexpr std::uint8_t kArchiveVersion = 2;
}

// Registers each name field as an editor string with a .lua file picker and an empty default, so
// an unset stage keeps an empty name and onStart gives it no script.
void VantelStageScripts::VantelStageScripts_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("mStage0ScriptName", &VantelStageScripts::mStage0ScriptName, "",
                  "In diesem Script wird bei activateState(0) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
  vars->AddString("mStage1ScriptName", &VantelStageScripts::mStage1ScriptName, "",
                  "In diesem Script wird bei activateState(1) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
  vars->AddString("mStage2ScriptName", &VantelStageScripts::mStage2ScriptName, "",
                  "In diesem Script wird bei activateState(2) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
  vars->AddString("mStage3ScriptName", &VantelStageScripts::mStage3ScriptName, "",
                  "In diesem Script wird bei activateState(3) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
  vars->AddString("mStage4ScriptName", &VantelStageScripts::mStage4ScriptName, "",
                  "In diesem Script wird bei activateState(4) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
  vars->AddString("mStage5ScriptName", &VantelStageScripts::mStage5ScriptName, "",
                  "In diesem Script wird bei activateState(5) die Funktion enterStage aufgerufen.",
                  "filepicker(.lua)");
}
V_REGISTER_VARIABLES(VantelStageScripts)

VantelStageScripts::~VantelStageScripts() {
  // Deregisters from Vantel::VantelCallback1 if a switch is still pending, so the callback list
  // keeps no pointer to this component once it is gone.
  cancelPending();
}

// Maps 0..5 onto the six named fields; anything else, -1 included, gives nullptr, which
// getStageScriptName turns into an empty string.
VString* VantelStageScripts::stageName(int stage) {
  VString* names[STAGE_COUNT] = {&mStage0ScriptName, &mStage1ScriptName, &mStage2ScriptName,
                                 &mStage3ScriptName, &mStage4ScriptName, &mStage5ScriptName};
  return stage >= 0 && stage < STAGE_COUNT ? names[stage] : nullptr;
}

const char* VantelStageScripts::getStageScriptName(int stage) const {
  // The const_cast only reuses the non-const lookup; the name is read, not changed.
  VString* name = const_cast<VantelStageScripts*>(this)->stageName(stage);
  return name ? name->AsChar() : "";
}

VScriptComponent* VantelStageScripts::getStageScript(int stage) const {
  return stage >= 0 && stage < STAGE_COUNT ? m_scripts[stage].GetPtr() : nullptr;
}

BOOL VantelStageScripts::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelStageScripts::SetOwner(VisTypedEngineObject_cl* owner) {
  // m_ownerEntity is handed to changeOwner, the only call in this file that can set it, before the
  // base class records the new owner; onStart and activateStage depend on it.
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelStageScripts::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Once the base part has failed, nothing of this class is read or written.
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Save layout is one version byte, then the names of stages 0 to 5 in order; the load branch
    // reads them in the same order.
    ar << kArchiveVersion;
    for (int i = 0; i < STAGE_COUNT; ++i)
      ar << *stageName(i);
    return;
  }
  // When readVersion rejects the stored version, no name is read.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelStageScripts", " Komponente"))
    return;
  // Stops at the first read error, so later names are not filled from a broken stream.
  for (int i = 0; i < STAGE_COUNT && !ar.hasError(); ++i)
    ar >> *stageName(i);
}

void VantelStageScripts::onStart() {
  for (int i = 0; i < STAGE_COUNT; ++i) {
    // Removing first lets a second start replace the scripts instead of adding a second set, and
    // it restores stages left since the last start.
    removeStageScript(i);
    // Without an owner entity or a file name the stage keeps no script, so activating it later
    // only clears the current stage.
    if (!m_ownerEntity || stageName(i)->IsEmpty())
      continue;
    VSmartPtr<VScriptComponent> script = new VScriptComponent();
    script->SetEntityScript(false);
    script->SetComponentFlags(script->GetComponentFlags() | IVObjectComponent::COMPONENTFLAG_RUNTIME_ONLY);
    script->SetScriptFile(stageName(i)->AsChar());
    // Only a component the entity accepted (AddComponent returned 1) is kept; otherwise the stage
    // stays without a script.
    if (m_ownerEntity->AddComponent(script) == 1)
      m_scripts[i] = script;
  }
  // No stage counts as entered until the first switch runs, even though every stage script is
  // already attached.
  m_currentStage = -1;
}

void VantelStageScripts::onStop() {
  // Drops a switch still waiting for the next frame, so it cannot run against the scripts removed
  // below.
  cancelPending();
  for (int i = 0; i < STAGE_COUNT; ++i)
    removeStageScript(i);
  m_currentStage = -1;
}

void VantelStageScripts::removeStageScript(int stage) {
  // The local reference keeps the component alive through RemoveComponent after the slot has been
  // cleared.
  VSmartPtr<VScriptComponent> script = m_scripts[stage];
  m_scripts[stage] = nullptr;
  if (script && script->GetOwner())
    script->GetOwner()->RemoveComponent(script);
}

void VantelStageScripts::cancelPending() {
  // Deregisters only when registered, since activateStage registers only on the change from -1 to
  // a stage.
  if (m_pendingStage != -1)
    Vantel::VantelCallback1.DeregisterCallback(this);
  m_pendingStage = -1;
}

bool VantelStageScripts::activateStage(int stage) {
  if (stage < 0 || stage >= STAGE_COUNT) {
    Vision::Error.Warning("VantelStageScripts: Stage %d gibt es nicht (0 bis 5)", stage);
    return false;
  }
  // One registration per frame: a second request in the same frame only overwrites the stage, so
  // the last one wins.
  if (m_pendingStage == -1)
    Vantel::VantelCallback1.RegisterCallback(this);
  else
    Vision::Error.Warning("VantelStageScripts: wurde im selben Frame zweimal eine andere Stage gesetzt? Könnte "
                          "zu Problemen führen...");
  m_pendingStage = stage;
  // Only the server broadcasts, so a client reaching this from MessageFunction does not send the
  // change back.
  if (VRakNetManager::GlobalManager().GetNetType() == VNT_Server && m_ownerEntity) {
    // Big-endian packing, e.g. stage 3 gives {0, 0, 0, 3}; MessageFunction reverses it.
    unsigned char block[4] = {static_cast<unsigned char>(static_cast<std::uint32_t>(stage) >> 24),
                              static_cast<unsigned char>(static_cast<std::uint32_t>(stage) >> 16),
                              static_cast<unsigned char>(static_cast<std::uint32_t>(stage) >> 8),
                              static_cast<unsigned char>(stage)};
    VRakNetManager::GlobalManager().SendDataBlockMessage(m_ownerEntity, NetworkDataBlock::StageIndex, block,
                                                         sizeof(block), 0, false, nullptr);
  }
  return true;
}

void VantelStageScripts::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // Read before cancelPending, which resets m_pendingStage to -1.
  const int pending = m_pendingStage;
  cancelPending();
  // The current stage's script is removed for good. Re-activating the current stage, e.g. 2 while
  // in 2, therefore removes its script, finds none below and leaves m_currentStage at -1.
  if (m_currentStage != -1) {
    removeStageScript(m_currentStage);
    m_currentStage = -1;
  }
  VScriptComponent* script = getStageScript(pending);
  if (!script)
    return;
  // Set only when the new stage has a script; otherwise no stage is current after the switch.
  m_currentStage = pending;
  // A script whose file failed to load has no instance: nothing to call.
  if (IVScriptInstance* instance = script->GetScriptInstance())
    instance->CallFunction("OnEnterStage", "*i", pending);
}

void VantelStageScripts::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  // The base class sees every message first; only data blocks with a payload pointer go further.
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  if (id != VRAKNET_MSG_DATABLOCK || paramA == 0)
    return;
  const auto* block = reinterpret_cast<const DataBlockInfo*>(paramA);
  if (block->m_iBlockID != NetworkDataBlock::StageIndex)
    return;
  // Exactly four bytes are needed for the 32-bit stage, so any other size is dropped.
  if (block->m_iSize != 4 || !block->m_pData) {
    Vision::Error.Warning("VantelStageScripts: stage block of %u bytes ignored (4 expected)", block->m_iSize);
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(block->m_pData);
  // Rebuilds the server's big-endian value, e.g. {0, 0, 0, 4} gives 4. activateStage refuses
  // out-of-range values with a warning.
  const std::int32_t stage = static_cast<std::int32_t>((std::uint32_t(bytes[0]) << 24) |
                                                       (std::uint32_t(bytes[1]) << 16) |
                                                       (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]));
  activateStage(stage);
}
