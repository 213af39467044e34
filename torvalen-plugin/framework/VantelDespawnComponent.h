#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"

class VisVariableList_cl;

// Ends its entity mDespawnDelay seconds after it started (or was re-armed).
// A pooled object hands the end to its pool through the despawn handler
// instead of being removed.
class VantelDespawnComponent : public IVObjectComponent,
                               public IVisCallbackHandler_cl,
                               public VantelBaseComponent {
  VTYPE_DECLARE(VantelDespawnComponent)
public:
  VantelDespawnComponent() = default;
  ~VantelDespawnComponent() override;

  static void VantelDespawnComponent_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // One game tick with the frame's time step.
  void tick(float dt);
  // The countdown starts again from mDespawnDelay (a pooled object's reuse).
  void rearm();
  // A pool's despawn: called once at expiry in place of removing the entity,
  // then forgotten until the pool links it again.
  using DespawnHandler = void (*)(void* context);
  void linkDespawnHandler(DespawnHandler handler, void* context) {
    m_handler = handler;
    m_handlerContext = context;
  }

  float GetDespawnDelay() const { return mDespawnDelay; }
  void SetDespawnDelay(float delay) { mDespawnDelay = delay; }
  float getRemainingTime() const { return m_remaining; }
  bool isExpired() const { return m_expired; }

  float mDespawnDelay = 6.0f;

private:
  VantelBaseEntity* m_owner = nullptr;
  DespawnHandler m_handler = nullptr;
  void* m_handlerContext = nullptr;
  float m_remaining = 6.0f;
  bool m_expired = false;
  bool m_registered = false;
};
