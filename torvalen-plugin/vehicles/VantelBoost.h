#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VantelBoostProperty;
class VantelFMODEventInstance;
class VantelInputProperty;
class VantelTorvalenProperty;
class VisParticleEffect_cl;
class VisParticleEffectFile_cl;
class VisVariableList_cl;

// A buggy's boost: while the driver asks for it (input record) a charge
// between 0 and 1 drains in mMaxBoostTime seconds; otherwise it refills in
// mCompleteBoostChargeTime seconds. A boost starts on a fresh press when the
// charge is above mMinChargePercent and the unit has torvalen left. The
// state goes into the unit's VantelBoostProperty, from which the chassis
// pushes; a particle effect runs while boosting and two sound events play
// (boosting, recharging) at the unit's place. The component leaves its unit
// when the unit dies.
class VantelBoost : public IVObjectComponent,
                    public IVisCallbackHandler_cl,
                    public VantelBaseComponent,
                    public VantelOnDieInterface {
  VTYPE_DECLARE(VantelBoost)
public:
  VantelBoost();
  ~VantelBoost() override;

  static void VantelBoost_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void onDie(int dieType, int source) override;

  // One update of dt seconds (the main game tick).
  void update(float dt);

  float getCharge() const { return m_charge; }
  // The player manager's development toggle; the boost itself ignores it.
  bool isCheatOn() const { return m_cheat; }
  void toggleCheat() { m_cheat = !m_cheat; }
  VisParticleEffect_cl* getParticleEffect() const { return m_particle; }
  VantelFMODEventInstance* getBoostSound() const { return m_boostSound; }
  VantelFMODEventInstance* getChargeSound() const { return m_chargeSound; }

  // Editor variables (a component made in code starts with the editor's
  // defaults).
  float mMaxBoostTime = 1.5f;            // seconds from full to empty
  float mCompleteBoostChargeTime = 4.0f; // seconds from empty to full
  float mMinChargePercent = 0.2f;        // charge needed to start (1 = 100 %)
  VString vsParticleEffekt;
  VString mBoostSoundEvent;
  VString mBoostChargeEvent;

private:
  void startBoost();
  void stopBoost();
  void placeSounds();

  VantelBaseEntity* m_owner = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelBoostProperty* m_boost = nullptr;
  VantelTorvalenProperty* m_torvalen = nullptr;
  float m_charge = 0.0f;
  VSmartPtr<VisParticleEffectFile_cl> m_particleFile;
  VSmartPtr<VisParticleEffect_cl> m_particle;
  // The two events are the boost's own (an entity takes only one sound
  // event component); they follow the unit's position.
  VSmartPtr<VantelFMODEventInstance> m_chargeSound;
  VSmartPtr<VantelFMODEventInstance> m_boostSound;
  bool m_cheat = false;
  bool m_boostReleased = true;
};
