#pragma once
// The combat world with the player and level managers: players' buggies and
// live enemies whose damage and deaths are logged, for the weapons and
// hazards that look for their victims through the managers.
#include <vector>

#include "CombatWorld.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"

class WeaponWorld : public CombatWorld {
protected:
  void SetUp() override {
    CombatWorld::SetUp();
    VantelPlayerManager::sGlobalManager = &players;
    VantelLevelInfoManager::sGlobalManager = &levels;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    CombatWorld::TearDown();
  }
  static VantelCompoundInterface* compound(VantelBaseEntity* e) {
    return VantelBaseEntity::findOrCreateCompoundInterface(e);
  }
  static void logDamage(VantelBaseEntity* e, DamageLog& log) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound(e))
        ->listeners.AppendOnce(&log);
  }
  static void logDeaths(VantelBaseEntity* e, DeathLog& log) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound(e))
        ->listeners.AppendOnce(&log);
  }
  static VantelPlayerProperty* playerRecord(VantelBaseEntity* e, int player) {
    auto* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound(e));
    p->belongsToPlayer = player >= 0;
    if (player >= 0)
      p->playerNumber = static_cast<PlayerNumber::Enum>(player);
    return p;
  }
  // A player's buggy (no body) whose damage is logged.
  VantelBaseEntity* playerBuggy(PlayerNumber::Enum player, const hkvVec3& at, DamageLog& log) {
    VantelBaseEntity* b = entity(at);
    players.initPlayer(player, b);
    playerRecord(b, player);
    logDamage(b, log);
    return b;
  }
  // A live enemy of the level (no body) whose damage is logged.
  VantelBaseEntity* enemy(const hkvVec3& at, DamageLog& log) {
    VantelBaseEntity* e = entity(at);
    levels.addEnemy(e);
    logDamage(e, log);
    return e;
  }

  VantelPlayerManager players;
  VantelLevelInfoManager levels;
};
