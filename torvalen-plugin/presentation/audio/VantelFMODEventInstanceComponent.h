#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/audio/VantelSoundVelocity.h"

class VisVariableList_cl;

// One sound event on an entity: the event moves with its owner; scripts
// start, stop and steer it. The event is made on start, not played.
class VantelFMODEventInstanceComponent : public IVObjectComponent,
                                         public VantelBaseComponent,
                                         public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelFMODEventInstanceComponent)
public:
  VantelFMODEventInstanceComponent() = default;
  ~VantelFMODEventInstanceComponent() override;

  static void VantelFMODEventInstanceComponent_BuildVarList(VisVariableList_cl* vars);

  // Stores the event path; an existing event is replaced by one of the new
  // path (the old one stops), which is not started.
  void setEventIdentifier(const char* path);

  // What scripts call; nothing happens without an event.
  void start();
  void stop();
  void pause();
  void unPause();
  void setVolume(float volume);
  void setPitch(float pitch);
  void setParameter(const char* name, float value);

  VantelFMODEventInstance* getInstance() const { return m_instance; }

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VString mEventIdentifier;

private:
  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelFMODEventInstancePtr m_instance;
  VantelSoundVelocity m_velocity;
};
