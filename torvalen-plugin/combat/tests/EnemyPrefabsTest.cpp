// The built enemies: every armed enemy turns its guns in a head towards the
// nearest player, so that one driving ahead of a player fights back; a
// ground vehicle's head is torn off at its death. A racing tub with a
// player behind it shoots the player.
#include <filesystem>
#include <string>
#include <vector>

#include "WeaponWorld.h"
#include "combat/VantelOnDieDetachPhysicalize.h"
#include "combat/VantelShot.h"
#include "combat/VantelWeaponTurret.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "vehicles/VantelHavokChassis.h"

namespace {

class EnemyPrefabsTest : public WeaponWorld {
protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    dataBuilt = useBuiltData("prefabs/vehicles/racingtub_lvl1.vprefab");
  }
  void TearDown() override {
    Vision::DeInitWorld();
    leaveBuiltData(dataBuilt);
    WeaponWorld::TearDown();
  }
  // The enemy's objects, root first.
  static std::vector<VisObject3D_cl*> spawn(const std::string& prefab, const hkvVec3& at) {
    VPrefabInstanceInfo info;
    info.m_vInstancePos = at;
    EXPECT_TRUE(Vantel::spawnPrefabFile(info, prefab.c_str())) << prefab;
    return info.m_Instances;
  }
  static std::vector<std::string> builtPrefabs(const char* folder) {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(std::string(TORVALEN_BUILD_DATA_DIR) + "/" + folder))
      if (file.path().extension() == ".vprefab")
        names.push_back(std::string(folder) + "/" + file.path().filename().string());
    return names;
  }

  bool dataBuilt = false;
};

} // namespace

TEST_F(EnemyPrefabsTest, EveryArmedEnemyTurnsItsGunsInAHead) {
  if (!dataBuilt)
    GTEST_SKIP() << "the enemies are not built in this build";
  std::vector<std::string> prefabs = builtPrefabs("prefabs/vehicles");
  for (const std::string& turret : builtPrefabs("prefabs/turrets"))
    prefabs.push_back(turret);
  int armed = 0, armedOnWheels = 0;
  for (const std::string& prefab : prefabs) {
    SCOPED_TRACE(prefab);
    const std::vector<VisObject3D_cl*> objects = spawn(prefab, hkvVec3(0, 0, 50));
    ASSERT_FALSE(objects.empty());
    const bool onWheels = objects.front()->Components().GetComponentOfType<VantelHavokChassis>() != nullptr;
    int guns = 0;
    for (VisObject3D_cl* o : objects) {
      if (!o->Components().GetComponentOfType<VantelShot>())
        continue;
      ++guns;
      VisObject3D_cl* head = o->GetParent();
      ASSERT_NE(head, nullptr);
      ASSERT_NE(head, objects.front()) << "a gun on the body itself";
      auto* turret = head->Components().GetComponentOfType<VantelWeaponTurret>();
      ASSERT_NE(turret, nullptr);
      EXPECT_TRUE(turret->mUseViewRange);
      if (onWheels) {
        // Aims freely all round, and flies off when the vehicle dies.
        EXPECT_FALSE(turret->mFixedZPos);
        EXPECT_FLOAT_EQ(turret->mShotAngleRange, 180.0f);
        EXPECT_NE(head->Components().GetComponentOfType<VantelOnDieDetachPhysicalize>(), nullptr);
      }
    }
    armed += guns > 0;
    armedOnWheels += guns > 0 && onWheels;
    Vision::DeInitWorld();
  }
  EXPECT_GE(armed, 20);
  EXPECT_GE(armedOnWheels, 15);
}

// A racing tub facing away from a player 20 m behind it: its fire hits the
// player.
TEST_F(EnemyPrefabsTest, ARacingTubShootsAPlayerBehindIt) {
  if (!dataBuilt)
    GTEST_SKIP() << "the enemies are not built in this build";
  ground();
  DamageLog log;
  VantelBaseEntity* player = playerBuggy(PlayerNumber::Player1, hkvVec3(0, -20, 0.75f), log);
  body(player, hkvVec3(1.6f, 2.8f, 0.6f), hkpMotion::MOTION_FIXED, 1.0f, CollisionLayer::PlayerVehicle);
  const std::vector<VisObject3D_cl*> tub = spawn("prefabs/vehicles/racingtub_lvl1.vprefab", hkvVec3(0, 0, 1.2f));
  ASSERT_FALSE(tub.empty());
  auto* root = static_cast<VantelBaseEntity*>(tub.front());
  frame(30); // on its wheels
  VantelTriggerShotInterfaceCaller* trigger = nullptr;
  ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(root->getCompoundInterface(), trigger));
  for (int i = 0; i < 20 * 60 && log.hits.empty(); ++i) {
    trigger->callTriggerShot(VantelShot::Primary);
    frame();
  }
  ASSERT_FALSE(log.hits.empty()) << "the tub never hit the player behind it";
  EXPECT_GT(root->GetPosition().y, player->GetPosition().y + 15.0f) << "the player came to the tub";
}
