#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/VColorRef.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisBaseEntity_cl;
class VisVariableList_cl;
class hkpCachingShapePhantom;

// An invisible volume (sphere, box or triangular prism) on a game entity that
// notices which game entities overlap it. Every game tick it asks the
// physics world for the bodies inside and reports per entity "enter",
// "stay" and "leave", as script events on its entity and as three callbacks
// for the entity's other components. A static box far from the players'
// progress sleeps. In a multiplayer game it can wait for the last player or
// for both players.
class VantelTriggerBox : public IVObjectComponent, public VantelBaseComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelTriggerBox)
public:
  enum Shape { Sphere = 0, Box = 1, Triangle3D = 2 };
  enum UpdatePositionMode { None = 0, Update = 1, UpdateFast = 2 };
  enum TriggerBehaviour { Default = 0, LastPlayerToEnter = 1, BothPlayersInZone = 2 };

  VantelTriggerBox() = default;
  ~VantelTriggerBox() override;

  static void VantelTriggerBox_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  // Editor: a layer other than Custom fixes the filter to that layer's group.
  void GetVariableAttributes(VisVariable_cl* variable, VVariableAttributeInfo& info) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One game tick.
  void tick();

  // Data: VantelBaseEntityDataObject naming the entity.
  VisCallback_cl enterCallback;
  VisCallback_cl stayCallback;
  VisCallback_cl leaveCallback;

  bool isActive() const { return m_active; }
  bool isRegistered() const { return m_registered; }
  float getWindowStart() const { return m_windowStart; }
  float getWindowEnd() const { return m_windowEnd; }
  // The entities inside (without the empty slots).
  std::vector<VisBaseEntity_cl*> getEntitiesInside() const;

  std::int32_t mShape = Box;
  float mRadius = 5.0f;
  float mShapeSizeX = 20.0f;
  float mShapeSizeY = 10.0f;
  float mShapeSizeZ = 5.0f;
  BOOL mDebug = TRUE;
  VColorRef mDebugColor{255, 0, 0, 255};
  std::int32_t mHavokCollisionLayer = 1;
  std::int32_t mHavokCollisionGroup = 0;
  std::int32_t mHavokSubSystemId = 0;
  std::int32_t mHavokSubSystemDontCollideWith = 0;
  std::int32_t mCollisionLayer = 8; // TriggerBox
  std::int32_t mUpdatePositionMode = None;
  BOOL mTriggerOnlyOnce = FALSE;
  std::int32_t mTriggerBehaviour = Default;

private:
  void buildPhantom();
  void removePhantom();
  void computeWindow();
  void deactivate();
  bool behaviourPasses() const;
  void raise(const char* scriptEvent, VisCallback_cl& callback, VisBaseEntity_cl* entity);
  void drawDebugShape() const;
  void forget(VisBaseEntity_cl* entity);

  VantelBaseEntity* m_owner = nullptr;
  hkpCachingShapePhantom* m_phantom = nullptr;
  bool m_active = false;
  bool m_registered = false;
  bool m_waitingForSectors = false;
  std::int32_t m_enteredPlayerCount = 0;
  std::int32_t m_lastEnteredPlayer = -1;
  float m_windowStart = -1.0f;
  float m_windowEnd = -1.0f;
  std::vector<VisBaseEntity_cl*> m_inside; // empty slots are null
};
