/*
 * Runs the game entity's lifecycle. The engine's init, deinit and deserialization hooks call start
 * and stop, which find or build the entity's compound registry, start or stop every registered
 * component, and call the script's OnInit. Components join through registerComponent and
 * unregisterComponent. Each switch to a new compound detaches them from the old registry and
 * attaches them to the new one. Compounds are found by walking up the parent chain and are handed
 * down to connected child entities. Engine callbacks registered in the constructor drive editor
 * removal, the export-time dependency scan and the script's level-loading notification.
 */
#include "framework/VantelBaseEntity.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptResource.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelServices.h"
#include "players/VantelLevelInfoManager.h"

VTYPE_IMPLEMENT(VantelBaseEntity, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelBaseEntity)

VisCallback_cl VantelBaseEntity::OnEntityDestroyed;

namespace {
// Written ahead of the entity's fields and checked by readVersion on load.
constexpr std::uint8_t kArchiveVersion = 1;

// Null when there is no script manager or the object has no script instance.
IVScriptInstance* scriptInstanceOf(VisTypedEngineObject_cl* object) {
  IVScriptManager* scripts = Vision::GetScriptManager();
  return scripts ? scripts->GetScriptInstance(object) : nullptr;
}
} // namespace

void VantelBaseEntity::VantelBaseEntity_BuildVarList(VisVariableList_cl* vars) {
  // Exposes mVantelConnectToParent to the editor as a bool that defaults to TRUE.
  vars->AddBool(
      "mVantelConnectToParent", &VantelBaseEntity::mVantelConnectToParent, "TRUE",
      "Soll sich diese Entity mit ihren Komponenten, Interfaces, Properties (und der ihrer Children) bei "
      "seinem Parent anmelden?");
}

// The destructor deregisters this same set of five callbacks, so no callback reaches a destroyed
// entity.
VantelBaseEntity::VantelBaseEntity() {
  Vision::Callbacks.OnBeforeSceneLoaded.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
  Vision::Callbacks.OnBeforeSceneExport.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneExport.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelBaseEntity::~VantelBaseEntity() {
  Vision::Callbacks.OnBeforeSceneLoaded.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  Vision::Callbacks.OnBeforeSceneExport.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneExport.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  // Releases this entity's reference to the shared registry; the registry is deleted when its last
  // entity lets go.
  m_compound = nullptr;
}

void VantelBaseEntity::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // Save layout: version byte, the connect flag as a 32-bit int, then the engine entity's own
    // data.
    ar << kArchiveVersion << static_cast<std::int32_t>(mVantelConnectToParent);
  } else {
    // On a version mismatch or an archive error the rest, including the base entity data, is not
    // read.
    if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelBaseEntity", ""))
      return;
    std::int32_t connect = TRUE;
    ar >> connect;
    if (ar.hasError())
      return;
    mVantelConnectToParent = connect;
  }
  VisBaseEntity_cl::Serialize(ar);
}

// During an export the resource manager's export snapshot gets the same entries as the given
// snapshot, unless the two are the same object.
void VantelBaseEntity::GetDependencies(VResourceSnapshot& snapshot) {
  VResourceSnapshot* exportSnapshot = VantelResourceManager::sGlobalManager
                                          ? &VantelResourceManager::sGlobalManager->getExportSnapshot()
                                          : nullptr;
  VisBaseEntity_cl::GetDependencies(snapshot);
  if (exportSnapshot && exportSnapshot != &snapshot)
    VisBaseEntity_cl::GetDependencies(*exportSnapshot);
  // m_exportScan is true only between OnBeforeSceneExport and OnAfterSceneExport, so the script
  // scan runs only during an export.
  if (!m_exportScan)
    return;
  VScriptComponent* script = VScriptComponent::GetScriptComponent(this);
  if (!script || !script->GetScriptInstance() || !script->GetScriptInstance()->GetResource())
    return;
  auto addToBoth = [&](const char* file) {
    // The script file and the .lua names it quotes are added to both snapshots with the same size
    // argument.
    snapshot.AddFileDependency(nullptr, file, 2048);
    if (exportSnapshot && exportSnapshot != &snapshot)
      exportSnapshot->AddFileDependency(nullptr, file, 2048);
  };
  const char* scriptFile = script->GetScriptFile();
  if (!scriptFile || !*scriptFile)
    return;
  addToBoth(scriptFile);
  for (const VString& prefab : VantelHelper::getQuotedStringsFromFile(scriptFile, ".vprefab")) {
    // Prefab names the script quotes are followed only if the file exists, and they go into the
    // given snapshot.
    if (Vision::File.Exists(prefab))
      VantelHelper::addPrefabDependenciesToResources(prefab, snapshot);
  }
  // Textures and particle effects are loaded through their managers; what
  // they need (an effect: its file and its emitters' textures) goes into
  // both snapshots.
  for (const VString& file : VantelHelper::getQuotedStringsFromFile(scriptFile, ".dds"))
    VantelHelper::addTextureDependenciesToResources(file, snapshot);
  for (const VString& file : VantelHelper::getQuotedStringsFromFile(scriptFile, ".xml"))
    VantelHelper::addParticleEffectDependenciesToResources(file, snapshot);
  for (const VString& lua : VantelHelper::getQuotedStringsFromFile(scriptFile, ".lua"))
    addToBoth(lua);
}

void VantelBaseEntity::InitFunction() {
  VisBaseEntity_cl::InitFunction();
  // While the editor is still loading a played level, start is skipped here.
  // OnDeserializationCallback also calls start, and m_started turns a second call into a no-op.
  if (!Vantel::isInEditorPlayingAndStillLoading())
    start();
}

void VantelBaseEntity::DeInitFunction() {
  stop();
  VisBaseEntity_cl::DeInitFunction();
}

void VantelBaseEntity::start() {
  // In the editor, components start only in play-in-game mode, so editing a scene never runs game
  // logic.
  if (Vision::Editor.IsInEditor() &&
      Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME)
    return;
  if (m_started)
    return;
  SetTraceAccuracy(TRACE_BOX);
  // Gives m_compound a value before any component starts, because setCompoundInterface attaches
  // every listed component.
  findOrCreateCompoundInterface(this);
  // Index loop: components may join while others start.
  for (std::size_t i = 0; i < m_components.size(); ++i)
    m_components[i]->onStart();
  // Set after the loop, so a component that registers during it is only appended (no onStart
  // there). The index loop then reaches it and starts it once.
  m_started = true;
  if (IVScriptInstance* script = scriptInstanceOf(this))
    script->CallFunction("OnInit", "*");
}

void VantelBaseEntity::stop() {
  if (!m_started)
    return;
  {
    // Listeners see the entity before its components stop; the data object lives only for this
    // block.
    VantelEntityDestroyCallbackData data(&OnEntityDestroyed, this);
    OnEntityDestroyed.TriggerCallbacks(&data);
  }
  if (VantelLevelInfoManager::sGlobalManager)
    VantelLevelInfoManager::sGlobalManager->addStoppedEntity(this);
  // The compound stays attached, so a restarted entity keeps its registry.
  for (std::size_t i = 0; i < m_components.size(); ++i)
    m_components[i]->onStop();
  m_started = false;
}

void VantelBaseEntity::registerComponent(VantelBaseComponent* component) {
  // Null and already-listed components are ignored, so each component appears at most once.
  if (!component || std::find(m_components.begin(), m_components.end(), component) != m_components.end())
    return;
  if (m_compound)
    component->attachToCompound(m_compound);
  // A late joiner is attached and started at once, matching what start did for the others.
  if (m_started)
    component->onStart();
  m_components.push_back(component);
}

void VantelBaseEntity::unregisterComponent(VantelBaseComponent* component) {
  auto it = std::find(m_components.begin(), m_components.end(), component);
  if (it == m_components.end())
    return;
  // Detach runs before onStop, the reverse of the order in registerComponent.
  component->detachFromCompound(m_compound);
  if (m_started)
    component->onStop();
  // Look again: onStop may have changed the list.
  it = std::find(m_components.begin(), m_components.end(), component);
  if (it != m_components.end())
    m_components.erase(it);
}

void VantelBaseEntity::setCompoundInterface(VantelCompoundInterface* compound) {
  if (compound == m_compound)
    return;
  VSmartPtr<VantelCompoundInterface> keep = compound; // alive while the components move over
  // Each component leaves the old registry before joining the new one.
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    if (m_compound)
      m_components[i]->detachFromCompound(m_compound);
    if (compound)
      m_components[i]->attachToCompound(compound);
  }
  m_compound = compound; // drops the old one (which goes with its last entity)
  // Connected child entities follow, so the whole unit shares one registry.
  propagateCompoundInterface(this, compound);
}

void VantelBaseEntity::propagateCompoundInterface(VisTypedEngineObject_cl* object,
                                                  VantelCompoundInterface* compound) {
  auto* object3D = object && object->IsOfType(VisObject3D_cl::GetClassTypeId())
                       ? static_cast<VisObject3D_cl*>(object)
                       : nullptr;
  if (!object3D)
    return;
  // Recursion runs through every child, connected or not, before the child itself is updated.
  // Example: P with connected child C and connected grandchild G. G is set first, then C, and C's
  // own propagation finds G already on the compound and returns early.
  for (int i = 0; i < object3D->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object3D->GetChild(i);
    if (!child)
      continue;
    propagateCompoundInterface(child, compound);
    if (child->IsOfType(VantelBaseEntity::GetClassTypeId())) {
      auto* entity = static_cast<VantelBaseEntity*>(child);
      if (entity->mVantelConnectToParent)
        entity->setCompoundInterface(compound);
    }
  }
}

// Worked case: connected entity E under a plain object O whose parent entity R holds compound X. E
// finds no compound of its own and asks O; O asks R, which returns X; E then adopts X.
VantelCompoundInterface* VantelBaseEntity::findOrCreateCompoundInterface(VisTypedEngineObject_cl* object) {
  if (!object)
    return nullptr;
  VantelBaseEntity* entity =
      object->IsOfType(VantelBaseEntity::GetClassTypeId()) ? static_cast<VantelBaseEntity*>(object) : nullptr;
  if (entity) {
    if (entity->m_compound)
      return entity->m_compound;
    // An entity that does not connect to its parent gets its own registry and never walks up.
    if (!entity->mVantelConnectToParent) {
      VantelCompoundInterface* own = new VantelCompoundInterface();
      entity->setCompoundInterface(own);
      return own;
    }
  }
  VantelCompoundInterface* fromParent = nullptr;
  if (object->IsOfType(VisObject3D_cl::GetClassTypeId())) {
    if (VisObject3D_cl* parent = static_cast<VisObject3D_cl*>(object)->GetParent())
      fromParent = findOrCreateCompoundInterface(parent);
  }
  // A plain object returns whatever its parent chain yields, which is null at the top.
  if (!entity)
    return fromParent;
  if (!fromParent)
    fromParent = new VantelCompoundInterface();
  entity->setCompoundInterface(fromParent);
  return fromParent;
}

void VantelBaseEntity::OnAttachedToParent(VisObject3D_cl* parent) {
  VisBaseEntity_cl::OnAttachedToParent(parent);
  if (!mVantelConnectToParent)
    return;
  // Adopting the parent's compound may create one for the parent chain first.
  if (VantelCompoundInterface* compound = findOrCreateCompoundInterface(parent))
    setCompoundInterface(compound);
}

void VantelBaseEntity::ModSysNotifyFunctionOnDisconnect() {
  // An entity that shared its parent's unit gets one of its own; one with its
  // own unit keeps it (replacing it would delete the callers that may be
  // running this very detach, a part's death for one).
  if (m_started && mVantelConnectToParent)
    setCompoundInterface(new VantelCompoundInterface());
  VisBaseEntity_cl::ModSysNotifyFunctionOnDisconnect();
}

void VantelBaseEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnEditorModeChanged) {
    auto* mode = static_cast<VisEditorModeChangedDataObject_cl*>(data);
    // Leaving play-in-game back to plain editing removes entities created during play.
    if (mode->m_eOldMode == VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME &&
        mode->m_eNewMode == VisEditorManager_cl::EDITORMODE_NONE)
      Remove();
  } else if (data->m_pSender == &Vision::Callbacks.OnBeforeSceneExport) {
    m_exportScan = true;
  } else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneExport) {
    m_exportScan = false;
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    // Runs the script's OnLevelLoadingFinished on every entity when the loading-finished event
    // fires.
    if (IVScriptInstance* script = scriptInstanceOf(this))
      script->CallFunction("OnLevelLoadingFinished", "*");
  }
}

VArchive& operator>>(VArchive& ar, VantelBaseEntity*& entity) {
  // Reads an object reference and yields a VantelBaseEntity pointer.
  entity = ar.ReadObjectT<VantelBaseEntity>();
  return ar;
}
