#pragma once

class IVisCallbackHandler_cl;
class VResourceSnapshot;
class VisBaseEntity_cl;

// What the entities placed along the track to fire on the players' progress
// share: their place on the sector map, the editor test and the export of
// the files their script names.
namespace ProgressTriggerSupport {

// The events every progress trigger listens to: the sector map's loading
// (its place on the track), the main game tick (until it has finished) and
// the scene export's start and end.
void joinEvents(IVisCallbackHandler_cl* trigger);
// Leaving them again; the tick only when the trigger has not finished.
void leaveEvents(IVisCallbackHandler_cl* trigger, bool finished);
// The trigger is done: it leaves the tick, once.
void finish(IVisCallbackHandler_cl* trigger, bool& finished);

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
