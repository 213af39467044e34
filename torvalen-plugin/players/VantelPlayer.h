#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"
#include "framework/VantelTakeDamageInterface.h"
#include "players/PlayerNumber.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

class VantelBaseEntity;
class VantelBoostProperty;
class VantelChassisInfoProperty;
class VantelDamageInfoProperty;
class VantelInputProperty;
class VantelOnDieInterfaceCaller;
class VantelPhysicalProperty;
class VantelPlayerProperty;
class VantelTorvalenProperty;
class VantelTakeDamageInterfaceCaller;
class VisVariableList_cl;

// Makes a buggy a player's buggy: registers it with the player manager,
// runs the torvalen resource (it drains while the buggy drives; five seconds
// after it ran out the player dies), passes torvalen to the partner in a
// co-op game, mirrors position, track progress, health and torvalen into the
// player's level state after every physics step, handles falls out of the
// level, turns a dead buggy into a wreck and plays the driver's voice lines.
// In a network game the host decides torvalen and falls and sends them to
// the client as data blocks 600 to 602.
class VantelPlayer : public IVObjectComponent,
                     public VantelBaseComponent,
                     public IVisCallbackHandler_cl,
                     public VantelTakeDamageInterface,
                     public VantelOnDieInterface {
  VTYPE_DECLARE(VantelPlayer)
public:
  VantelPlayer();
  ~VantelPlayer() override;

  static void VantelPlayer_BuildVarList(VisVariableList_cl* vars);

  // Data: VantelPlayerDataObject (this component, 0).
  static VisCallback_cl OnPlayerDied;
  // No data object.
  static VisCallback_cl OnPlayerDeathByZ;
  // Data: VantelPlayerDataObject (the sharing component, the amount).
  static VisCallback_cl OnTorvalenShared;

  // Engine component.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;

  // Game component.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  // After every physics step (Vantel::VantelAfterHavokUpdateCallback).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Listener interfaces.
  void takeDamage(float amount, int damageType, int source) override;
  void heal(float) override {}
  void onDie(int dieType, int source) override;

  // Adds delta to the torvalen, clamped to 0..maximum (nothing on a client
  // or while the torvalen is negative); the host reports the value to the
  // client at most once per update interval.
  void changeTorvalen(float delta);
  // Switches the death camera's close-up of the buggy's children.
  void SetDeathCamCloseUpEnabled(bool enabled);
  // A fall with a respawn at `position` (not on a client; the host tells
  // the client).
  void dieTemporarilyAndReset(float penalty, const hkvVec3& position);
  // A fall below the death height with a respawn on the track at `progress`
  // (not on a client; the host tells the client).
  void fallBelowDeathHeight(float penalty, float progress, float respawnHeight);

  // The step's parts, for the manager and tests.
  void physicsStep(float dt);

  VantelBaseEntity* getOwnerEntity() const { return m_owner; }
  bool isAlive() const { return m_alive; }
  bool isTemporarilyDead() const { return m_temporarilyDead; }
  bool isTorvalenDecreaseSuspended() const { return m_torvalenDecreaseSuspended; }
  void setTorvalenDecreaseSuspended(bool suspended) { m_torvalenDecreaseSuspended = suspended; }
  VantelTorvalenProperty* getTorvalenProperty() const { return m_torvalen; }
  VantelDamageInfoProperty* getDamageInfo() const { return m_damageInfo; }
  const VantelFactorBlenderOverTime& getEmptyTorvalenBlender() const { return m_emptyTorvalenBlender; }
  // The two values handed to this player's HUD panel every physics step: the
  // boost charge with a little jitter, and the secondary weapon's gauge.
  float getCombiMeterValue() const { return m_combiMeterValue; }
  float getSecondaryWeaponValue() const { return m_secondaryWeaponValue; }

  // Editor variable: which player drives this buggy.
  PlayerNumber::Enum mPlayerNumber = PlayerNumber::Player1;

private:
  // Where a fall respawns the buggy.
  struct FallRespawn {
    bool onTrack = false;
    hkvVec3 position;   // with onTrack false
    float progress = 0; // with onTrack true
    float height = 0;
  };
  void handleFall(float penalty, const FallRespawn& respawn);
  void torvalenStep(float dt);
  void shareStep(float dt);
  void mirrorLevelState(float dt);
  int otherPlayer() const;
  void sendTorvalenValue();
  void handleDataBlock(unsigned int blockId, const void* data, unsigned int size);

  VantelBaseEntity* m_owner = nullptr;
  VantelPhysicalProperty* m_physical = nullptr;
  VantelDamageInfoProperty* m_damageInfo = nullptr;
  VantelBoostProperty* m_boost = nullptr;
  VantelPlayerProperty* m_playerProperty = nullptr;
  VantelTorvalenProperty* m_torvalen = nullptr;
  VantelInputProperty* m_input = nullptr;
  VantelChassisInfoProperty* m_chassisInfo = nullptr;
  VantelOnDieInterfaceCaller* m_onDieCaller = nullptr;
  VantelTakeDamageInterfaceCaller* m_takeDamageCaller = nullptr;
  VantelFactorBlenderOverTime m_emptyTorvalenBlender;
  bool m_alive = false;
  bool m_torvalenDecreaseSuspended = true;
  bool m_temporarilyDead = false;
  float m_shareTimer = 0.0f;
  float m_shareAmount = 0.0f;
  float m_speedLag = 0.0f;
  float m_wreckFriction = 0.0f;
  float m_lastRantTime = 0.0f;
  std::int32_t m_lastAirborne = 0;
  std::int64_t m_lastTorvalenSendTime = 0;
  float m_combiMeterValue = 0.0f;
  float m_secondaryWeaponValue = 0.0f;
};
