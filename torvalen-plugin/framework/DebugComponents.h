#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VantelChassisInfoProperty;
class VisVariableList_cl;

// Development aids a level designer attaches to an entity.

// Moves its entity in the ground plane with the keypad's arrows (8 and 2
// along y, 6 and 4 along x) at mSpeed units per second.
class DebugMovement : public IVObjectComponent, public IVisCallbackHandler_cl, public VantelBaseComponent {
  VTYPE_DECLARE(DebugMovement)
public:
  DebugMovement() = default;
  ~DebugMovement() override;

  static void DebugMovement_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One frame with its time step, reading the keys as they are now.
  void tick(float dt);

  float mSpeed = 3.0f;

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_registered = false;
};

// Drives its entity along the track in track coordinates (keypad 8 and 2
// along, 6 and 4 across; key 2 held for the fast pace; keypad + and - turn
// it) and prints beside it how well the exact track query maps the world
// position back to those coordinates.
class DebugMovementOnSectorGrid : public IVObjectComponent,
                                  public IVisCallbackHandler_cl,
                                  public VantelBaseComponent {
  VTYPE_DECLARE(DebugMovementOnSectorGrid)
public:
  DebugMovementOnSectorGrid() = default;
  ~DebugMovementOnSectorGrid() override;

  static void DebugMovementOnSectorGrid_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  // Takes the track coordinates of where the entity stands, when it stands
  // on the track, and the pace of 25 units per second.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void tick(float dt);

  float getProgress() const { return m_progress; }
  float getLateral() const { return m_lateral; }
  float getProgressSpeed() const { return m_progressSpeed; }

private:
  VantelBaseEntity* m_owner = nullptr;
  float m_progress = 0.0f;
  float m_lateral = 0.5f;
  float m_progressSpeed = 0.0075f;
  float m_lateralSpeed = 0.25f;
  bool m_registered = false;
};

// Prints its buggy's speed (km/h) and whether it is airborne at a fixed
// screen position.
class DebugVehicleHUD : public IVObjectComponent, public IVisCallbackHandler_cl, public VantelBaseComponent {
  VTYPE_DECLARE(DebugVehicleHUD)
public:
  DebugVehicleHUD() = default;
  ~DebugVehicleHUD() override;

  static void DebugVehicleHUD_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface*) override { m_chassis = nullptr; }
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Prints the line for this frame (nothing without the buggy's record).
  void tick();

  std::int32_t mPosX = 10;
  std::int32_t mPosY = 10;

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelChassisInfoProperty* m_chassis = nullptr;
  bool m_registered = false;
};
