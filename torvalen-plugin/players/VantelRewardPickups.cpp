#include "players/VantelRewardPickups.h"

#include <cstdio>

#include "engine/Vision.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisObject3D_cl.h"
#include "framework/VantelServices.h"

namespace {
int gSpawned = 0;

void setNumber(IVObjectComponent* component, const char* name, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  component->SetVariable(name, text);
}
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
  // The pick-up learns its values through its editor variables, the same
  // values a level designer sets on a placed one. It stays free for whoever
  // comes near: handing it to order.receiver needs the collectable's own
  // claim, which tells the collectable manager.
  if (IVObjectComponent* collectable = first->Components().GetComponentOfType("VantelCollectable")) {
    setNumber(collectable, "mTorvalen", order.torvalen);
    setNumber(collectable, "mGold", order.gold);
    setNumber(collectable, "mHealth", order.health);
  }
  return first;
}

int spawnedCount() {
  return gSpawned;
}

} // namespace VantelRewardPickups
