#pragma once

class VResourceSnapshot;
class VisBaseEntity_cl;

// What the entities placed along the track to fire on the players' progress
// share: their place on the sector map, the editor test and the export of
// the files their script names.
namespace ProgressTriggerSupport {

// Fast sector query at the entity's x and y. When the point lies on the
// map, progress and lateral take the answer; otherwise they keep their
// values and, with a class name given, a warning names the entity's place.
void query(VisBaseEntity_cl* entity, float& progress, float& lateral, const char* warnAs);

// True inside the editor in any mode but playing the game.
bool editingOutsidePlay();

// During a scene export: the entity's own dependencies and the prefabs,
// textures and particle files its script names, into the snapshot and into
// the game's export snapshot.
void addScriptDependencies(VisBaseEntity_cl* entity, VResourceSnapshot& snapshot);

} // namespace ProgressTriggerSupport
