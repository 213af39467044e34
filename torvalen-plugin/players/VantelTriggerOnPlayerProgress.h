#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/VisBaseEntity_cl.h"

class VisVariableList_cl;

// A point of the track with a script: when the players' furthest progress
// passes it, its script hears "OnPlayerProgress" (the entity, its progress,
// its lateral position) once. Fires on every machine.
class VantelTriggerOnPlayerProgress : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelTriggerOnPlayerProgress)
public:
  VantelTriggerOnPlayerProgress();
  ~VantelTriggerOnPlayerProgress() override;

  static void VantelTriggerOnPlayerProgress_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One game tick.
  void tick();
  // Sets progress and lateral from the sector map (warns when off the map).
  void placeOnTrack(bool warn);

  float getProgress() const { return m_progress; }
  float getLateral() const { return m_lateral; }
  bool isDone() const { return m_done; }
  // The players passed it (it did not give up).
  bool hasFired() const { return m_fired; }

  BOOL mActive = TRUE;

private:
  void finish();
  // Warns (once) when the trigger's script cannot take the progress: the
  // trigger then passes without an event and still counts as done.
  void checkScript();

  float m_progress = 999.0f;
  float m_lateral = 0.0f;
  bool m_done = false;
  bool m_fired = false;
  bool m_exporting = false;
  bool m_scriptChecked = false;
};
