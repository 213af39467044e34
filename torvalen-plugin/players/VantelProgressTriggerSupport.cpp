/*
 * Helpers that progress triggers share. They join and leave the sector map's loading, the game
 * tick and the scene export's start and end. They read an entity's progress and lateral place from
 * the global sector mapper's fast query, test for editing outside play, and gather export
 * dependencies, including files that the entity's script names in quoted strings. Callers keep the
 * finished flag: once finish has run, leaveEvents no longer touches the tick.
 */
#include "players/VantelProgressTriggerSupport.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/script/IVScriptInstance.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptResource.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelResourceManager.h"
#include "players/VantelSectorMapper.h"

namespace ProgressTriggerSupport {

void joinEvents(IVisCallbackHandler_cl* trigger) {
  VantelSectorMapper::OnLoadingSectorDataFinished.RegisterCallback(trigger);
  Vantel::VantelCallback3.RegisterCallback(trigger);
  Vision::Callbacks.OnBeforeSceneExport.RegisterCallback(trigger);
  Vision::Callbacks.OnAfterSceneExport.RegisterCallback(trigger);
}

// The tick is deregistered here only while the trigger is unfinished, because finish has already
// removed it otherwise.
void leaveEvents(IVisCallbackHandler_cl* trigger, bool finished) {
  VantelSectorMapper::OnLoadingSectorDataFinished.DeregisterCallback(trigger);
  Vision::Callbacks.OnBeforeSceneExport.DeregisterCallback(trigger);
  Vision::Callbacks.OnAfterSceneExport.DeregisterCallback(trigger);
  if (!finished)
    Vantel::VantelCallback3.DeregisterCallback(trigger);
}

// Repeated calls deregister the tick only the first time, since finished is set afterwards.
void finish(IVisCallbackHandler_cl* trigger, bool& finished) {
  if (!finished)
    Vantel::VantelCallback3.DeregisterCallback(trigger);
  finished = true;
}

void query(VisBaseEntity_cl* entity, float& progress, float& lateral, const char* warnAs) {
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  if (!mapper || !entity)
    return;
  const hkvVec3 position = entity->GetPosition();
  // Only x and y go into the lookup; the entity's height plays no part.
  const SectorInterpolationParams where =
      mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  if (where.isOnTrack()) {
    progress = where.progress;
    lateral = where.lateral;
    return;
  }
  if (warnAs)
    Vision::Error.Warning("%s hat keine sinnvolle Interpolation zurückbekommen. (liegt sie ausserhalb des "
                          "Navmeshes?) EntityPosition: %f  %f  %f",
                          warnAs, static_cast<double>(position.x), static_cast<double>(position.y),
                          static_cast<double>(position.z));
}

bool editingOutsidePlay() {
  return Vision::Editor.IsInEditor() &&
         Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}

void addScriptDependencies(VisBaseEntity_cl* entity, VResourceSnapshot& snapshot) {
  VResourceSnapshot* exportSnapshot = VantelResourceManager::sGlobalManager
                                          ? &VantelResourceManager::sGlobalManager->getExportSnapshot()
                                          : nullptr;
  // The base-class GetDependencies is called directly, bypassing any override. The entity's own
  // resources go into both snapshots, and the second call is skipped when the export snapshot is
  // the given one.
  entity->VisBaseEntity_cl::GetDependencies(snapshot);
  if (exportSnapshot && exportSnapshot != &snapshot)
    entity->VisBaseEntity_cl::GetDependencies(*exportSnapshot);
  VScriptComponent* script = VScriptComponent::GetScriptComponent(entity);
  if (!script || !script->GetScriptInstance() || !script->GetScriptInstance()->GetResource())
    return;
  const char* file = script->GetScriptFile();
  if (!file)
    return;
  // One leading separator goes (but not the first of a "\\" pair).
  if ((file[0] == '/' || file[0] == '\\') && !(file[0] == '\\' && file[1] == '\\'))
    ++file;
  // A path that was only a separator, such as "/", is empty now and is not scanned.
  if (!*file)
    return;
  // Each quoted name ending in .vprefab is added together with the prefab's own dependencies.
  for (const VString& prefab : VantelHelper::getQuotedStringsFromFile(file, ".vprefab"))
    VantelHelper::addPrefabDependenciesToResources(prefab, snapshot);
  // Textures and particle effects as the base entity takes them: loaded
  // through their managers, with what they need in turn.
  for (const VString& name : VantelHelper::getQuotedStringsFromFile(file, ".dds"))
    VantelHelper::addTextureDependenciesToResources(name, snapshot);
  for (const VString& name : VantelHelper::getQuotedStringsFromFile(file, ".xml"))
    VantelHelper::addParticleEffectDependenciesToResources(name, snapshot);
}

} // namespace ProgressTriggerSupport
