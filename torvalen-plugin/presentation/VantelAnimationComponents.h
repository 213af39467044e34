#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelImpactInterface.h"
#include "framework/VantelOnDieInterface.h"

class VDynamicMesh;
class VisSkeletalAnimControl_cl;
class VisVariableList_cl;
class VantelChassisInfoProperty;

// The animations of a creature riding a vehicle: it idles, now and then
// looks or threatens to a side (after mChangeIdleTime +/- mTimerOffset
// seconds, chosen by the weights), loops its airborne animation while the
// vehicle flies, reacts when a player's buggy hits it and plays its death
// when its unit dies. A started animation runs at least once through before
// another replaces it, unless the creature died.
class VantelAnimationZivedavedeRacing : public IVObjectComponent,
                                        public VantelBaseComponent,
                                        public VantelImpactInterface,
                                        public VantelOnDieInterface,
                                        public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelAnimationZivedavedeRacing)
public:
  enum Slot {
    IdleAnim = 0,
    ImpactAnim,
    AirborneAnim,
    AggroLeftAnim,
    AggroRightAnim,
    LookLeftAnim,
    LookRightAnim,
    LookBackAnim,
    OnDieAnim,
    SlotCount,
    NoSlot = 10
  };

  VantelAnimationZivedavedeRacing() = default;
  ~VantelAnimationZivedavedeRacing() override;

  static void VantelAnimationZivedavedeRacing_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onImpact(const VantelImpactInfo* impact) override;
  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Plays a slot (see the class comment for when it is refused).
  void play(int slot, bool loop);
  // One tick at the engine's current time.
  void tick();
  int getCurrentSlot() const { return m_currentSlot; }
  bool isDead() const { return m_dead; }
  VisSkeletalAnimControl_cl* getControl(int slot) const;

  float mChangeIdleTime = 3.0f;
  std::int32_t mTimerOffset = 1;
  std::int32_t mChanceToPlayImpactAnim = 60;
  std::int32_t mChanceToPlayAggroLeftAnim = 30;
  std::int32_t mChanceToPlayAggroRightAnim = 30;
  std::int32_t mChanceToPlayLookLeftAnim = 20;
  std::int32_t mChanceToPlayLookRightAnim = 20;
  std::int32_t mChanceToPlayLookBackAnim = 20;
  VString mAnimNames[SlotCount];

private:
  VantelBaseEntity* m_owner = nullptr;
  VantelChassisInfoProperty* m_chassis = nullptr;
  bool m_dead = false;
  float m_lastLookTime = 0.0f;
  float m_animationStartTime = 0.0f;
  int m_currentSlot = NoSlot;
  VSmartPtr<VisSkeletalAnimControl_cl> m_controls[SlotCount];
  VSmartPtr<VDynamicMesh> m_mesh;
};

// A figure that idles and now and then plays one of its animations whose
// names begin with mRandomPrefix: mInitAnim first (when set), then the idle
// again and again, and after mMinIdleLoopsUntilRandom to
// mMaxIdleLoopsUntilRandom - 1 idle runs a random animation. With a maximum
// not above the minimum the random animation follows the minimum number of
// runs (at least one); without random animations the idle just repeats.
class VantelAnimationRandom : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelAnimationRandom)
public:
  // End events of the animations it starts.
  enum EndEvent { IdleEnded = 0, OtherEnded = 1 };

  VantelAnimationRandom() = default;
  ~VantelAnimationRandom() override;

  static void VantelAnimationRandom_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  // Plays the named animation once at once; the idle follows it.
  void overrideCurrentAnim(const char* name);

  const std::vector<VString>& getRandomNames() const { return m_randomNames; }
  int getIdleLoopsLeft() const { return m_idleLoopsLeft; }
  const VString& getPlaying() const { return m_playing; }
  // How many animations it has started so far.
  int getStartedCount() const { return m_startedCount; }

  VString mInitAnim;
  VString mIdleAnim;
  VString mRandomPrefix = "R_";
  std::int32_t mMinIdleLoopsUntilRandom = 1;
  std::int32_t mMaxIdleLoopsUntilRandom = 5;

private:
  void playOnce(const char* name, int endEvent);
  void drawIdleLoops();
  void stopListening();

  VantelBaseEntity* m_owner = nullptr;
  std::vector<VString> m_randomNames;
  int m_idleLoopsLeft = 3;
  bool m_idleFound = false;
  VString m_playing;
  int m_startedCount = 0;
  VSmartPtr<VisSkeletalAnimControl_cl> m_control;
};
