#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/audio/VantelSoundVelocity.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

class VantelChassisInfoProperty;
class VantelInputProperty;
class VantelTorvalenProperty;
class VisVariableList_cl;

// The engine sound of a vehicle: a looping event whose "speed" parameter
// follows the chassis speed over full speed and whose "load" follows the
// throttle while the vehicle has torvalen. It fades in over 3 s, pauses with
// the game and ends with the vehicle. A second event (a wheel effect zone's
// drive-through sound) may ride along with the same speed.
class VantelMotorSoundComponent : public IVObjectComponent,
                                  public VantelBaseComponent,
                                  public IVisCallbackHandler_cl,
                                  public VantelOnDieInterface {
  VTYPE_DECLARE(VantelMotorSoundComponent)
public:
  VantelMotorSoundComponent();
  ~VantelMotorSoundComponent() override;

  static void VantelMotorSoundComponent_BuildVarList(VisVariableList_cl* vars);

  // Keeps a reference to a second event driven like the engine sound
  // (releasing one held before).
  void addAdditionalSound(VantelFMODEventInstance* instance);
  void removeAdditionalSound();

  VantelFMODEventInstance* getEngineInstance() const { return m_engine; }
  VantelFMODEventInstance* getAdditionalInstance() const { return m_additional; }

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VString mEngineSoundIdentifier;
  float mSpeedHigh = 120.0f; // km/h: full speed without boost

private:
  void soundUpdate();

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelChassisInfoProperty* m_chassis = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelTorvalenProperty* m_torvalen = nullptr;
  VantelFMODEventInstancePtr m_engine;
  VantelFMODEventInstancePtr m_additional;
  VantelSoundVelocity m_velocity;
  VantelFactorBlenderOverTime m_fade;
};
