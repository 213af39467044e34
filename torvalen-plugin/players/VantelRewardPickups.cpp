#include "players/VantelRewardPickups.h"

#include "combat/VantelCollectable.h"
#include "engine/Vision.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisObject3D_cl.h"
#include "framework/VantelServices.h"

namespace {
int gSpawned = 0;
} // namespace

namespace VantelRewardPickups {

VisObject3D_cl* spawn(const char* prefab, const hkvVec3& position, const hkvVec3& orientation,
                      const Order& order) {
  if (!prefab || !*prefab)
    return nullptr;
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  info.m_bOutputInstances = true;
  if (!Vantel::spawnPrefabFile(info, prefab) || info.m_Instances.empty())
    return nullptr;
  ++gSpawned;
  VisObject3D_cl* first = info.m_Instances.front();
  if (auto* collectable = static_cast<VantelCollectable*>(
          first->Components().GetComponentOfType(VantelCollectable::GetClassTypeId()))) {
    collectable->mTorvalen = order.torvalen;
    collectable->mGold = order.gold;
    collectable->mHealth = order.health;
    collectable->setSharedReward(order.shared);
    collectable->addToVelocity(order.addVelocity);
    collectable->setCollectedByPlayer(static_cast<PlayerNumber::Enum>(order.receiver), true);
  }
  return first;
}

int spawnedCount() {
  return gSpawned;
}

} // namespace VantelRewardPickups
