#pragma once
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VisObject3D_cl;
class VisVariableList_cl;

// Blows an enemy vehicle up at its death (once): its drive, AI and sounds
// go, explosions (with scorch marks and fire trails) appear at its
// "explosionPos" children (or at the enemy itself), water enemies splash,
// pool bombers blast their surroundings, and the wreck is flung into the
// air on the debris layer and removed 8 seconds later.
class VantelEnemyExplodeOnDie : public IVObjectComponent,
                                public VantelBaseComponent,
                                public VantelOnDieInterface {
  VTYPE_DECLARE(VantelEnemyExplodeOnDie)
public:
  static constexpr float DespawnDelay = 8.0f;
  // The damage of a pool bomber's blast (level 1, level 2) to everything
  // within 10 m: heavy, but less than a player's buggy has (100) at full
  // health, so that killing a bomber close by is never a sure death.
  static constexpr float BomberBlastDamage[2] = {40.0f, 50.0f};

  // The enemy types whose deaths differ, told by the enemy's object key.
  enum class EnemyType { Other, Jacuzzi, Gunboat, Poolbomber1, Poolbomber2 };
  static EnemyType enemyTypeFromKey(const char* key);

  VantelEnemyExplodeOnDie() = default;
  ~VantelEnemyExplodeOnDie() override = default;

  static void VantelEnemyExplodeOnDie_BuildVarList(VisVariableList_cl*) {}

  // Engine object.
  void Serialize(VArchive& ar) override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // VantelBaseComponent.
  void onStart() override {}
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }
  void onDie(int dieType, int source) override;

  bool isDone() const { return m_done; }
  // The places the last death made its explosion sets.
  int getExplosionSetCount() const { return m_explosionSets; }

private:
  void spawnExplosionEffects(VisObject3D_cl* at);

  VantelBaseEntity* m_owner = nullptr;
  bool m_done = false;
  int m_explosionSets = 0;
};
