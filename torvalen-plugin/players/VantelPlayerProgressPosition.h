#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "players/PlayerLevelState.h"

class VisVariableList_cl;

// Keeps its entity at the players' common progress along the track: at the
// one living player on the track, or between both (never more than three
// track units ahead of the rear one), eased towards the middle of the road.
// Every update also writes the player manager's current and maximum
// progress, which the progress triggers and the HUD read.
class VantelPlayerProgressPosition : public IVObjectComponent,
                                     public VantelBaseComponent,
                                     public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelPlayerProgressPosition)
public:
  VantelPlayerProgressPosition() = default;
  ~VantelPlayerProgressPosition() override;

  static void VantelPlayerProgressPosition_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The common place of the players: progress, eased lateral position and
  // height. `counts` is false when no player counts (nothing moves then).
  struct Common {
    bool counts = false;
    float progress = 0.0f;
    float lateral = 0.5f;
    float height = 0.0f;
  };
  // `present` tells whether each player's buggy exists; a player counts with
  // a buggy, alive and on the track.
  static Common commonPlace(const PlayerLevelState states[2], const bool present[2],
                            float inverseTrackLength);
  // The lateral easing: 0.25 at the left edge, 0.5 in the middle, 0.75 at
  // the right edge.
  static float easeLateral(float lateral);

  // Runs one update (what the after-physics event does).
  void update();

  BOOL mSetTimeOfDayToProgress = FALSE;

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_registered = false;
};
