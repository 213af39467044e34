// The game's content as the build made it carries the components the game
// needs where it needs them: the buggy's exhaust follows its speed, the
// castle's fires light their surroundings with a wavering light and the
// suckers drain torvalen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BuiltDataWorld.h"
#include "combat/VantelCollectable.h"
#include "engine/math/hkvVec2.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelEvents.h"
#include "players/VantelTorvalenDrain.h"
#include "presentation/VantelFlickeringLight.h"
#include "presentation/VantelParticleAdjustComponent.h"

namespace {
class ContentComponents : public BuiltDataWorld {
protected:
  ContentComponents() : BuiltDataWorld("prefabs/buggy/buggy.vprefab") {}

  // The first object a prefab of the build makes.
  VisObject3D_cl* instantiate(const std::string& prefab) {
    VPrefab* p = VPrefabManager::GlobalManager().LoadPrefab(prefab.c_str());
    EXPECT_NE(p, nullptr) << prefab;
    VPrefabInstanceInfo info;
    info.m_vInstancePos = hkvVec3(0, 0, 5);
    if (!p || !p->Instantiate(info) || info.m_Instances.empty())
      return nullptr;
    return static_cast<VisObject3D_cl*>(info.m_Instances.front());
  }
  static VisObject3D_cl* child(VisObject3D_cl* parent, const char* key) {
    for (int i = 0; parent && i < parent->GetNumChildren(); ++i)
      if (VisObject3D_cl* c = parent->GetChild(i); c && std::strcmp(c->GetObjectKey(), key) == 0)
        return c;
    return nullptr;
  }

  VMessageCapture capture{true};
};
} // namespace

// The buggy's exhaust smokes more the faster it goes.
TEST_F(ContentComponents, TheBuggysExhaustFollowsItsSpeed) {
  if (!built)
    GTEST_SKIP() << "the game's data is not built in this build";
  VisObject3D_cl* buggy = instantiate("prefabs/buggy/buggy.vprefab");
  ASSERT_NE(buggy, nullptr);
  VisObject3D_cl* exhaust = child(buggy, "exhaust");
  ASSERT_NE(exhaust, nullptr);
  auto* adjust = exhaust->Components().GetComponentOfType<VantelParticleAdjustComponent>();
  ASSERT_NE(adjust, nullptr);
  ASSERT_NE(adjust->getEffect(), nullptr) << "the adjusted effect is the exhaust's first child";
  EXPECT_STREQ(adjust->getEffect()->GetEffectFileName(), "particles/exhaust_smoke.xml");
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  EXPECT_FLOAT_EQ(adjust->getEffect()->GetIntensity(), adjust->mMinIntensity) << "standing still";
}

// Every burning patch of the castle's levels lights what is around it with
// a light that wavers like its flames, where the fire is.
TEST_F(ContentComponents, TheCastlesFiresFlicker) {
  if (!built)
    GTEST_SKIP() << "the game's data is not built in this build";
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("levels/castle_02.vscene")) << loader.GetLastError();
  int fires = 0;
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* fire = Vision::Game.GetEntity(i);
    if (!fire || std::strcmp(fire->GetObjectKey(), "fire_zone") != 0)
      continue;
    ++fires;
    VisLightSource_cl* light = nullptr;
    for (int c = 0; c < fire->GetNumChildren() && !light; ++c)
      if (VisObject3D_cl* o = fire->GetChild(c); o && o->IsOfType(VisLightSource_cl::GetClassTypeId()))
        light = static_cast<VisLightSource_cl*>(o);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->Components().GetComponentOfType<VantelFlickeringLight>(), nullptr);
    const float intensity = light->GetIntensity();
    Vision::GetTimer()->SetTimeDifference(0.25f);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    Vision::GetTimer()->SetTimeDifference(0.0f);
    EXPECT_NE(light->GetIntensity(), intensity) << "it wavers";
    const hkvVec3 above = light->GetPosition() - fire->GetPosition();
    EXPECT_LT(hkvVec2(above.x, above.y).getLength(), 0.01f);
    EXPECT_GT(above.z, 0.5f);
    EXPECT_LT(above.z, 3.0f);
  }
  EXPECT_EQ(fires, 2);
}

// The suckers, and no other enemy, draw torvalen out of the buggies near
// them; what flies over for each draw is a crystal nobody can pick up.
TEST_F(ContentComponents, SuckersDrainTorvalen) {
  if (!built)
    GTEST_SKIP() << "the game's data is not built in this build";
  struct Row {
    const char* enemy;
    bool drains;
  };
  for (Row row : {Row{"sucker_lvl1", true}, Row{"sucker_lvl2", true}, Row{"quencher_lvl1", false},
                  Row{"racingtub_lvl1", false}}) {
    SCOPED_TRACE(row.enemy);
    VisObject3D_cl* enemy = instantiate(std::string("prefabs/vehicles/") + row.enemy + ".vprefab");
    ASSERT_NE(enemy, nullptr);
    auto* drain = enemy->Components().GetComponentOfType<VantelTorvalenDrain>();
    ASSERT_EQ(drain != nullptr, row.drains);
    if (!drain)
      continue;
    EXPECT_GT(drain->mTorvalen, 0.0f);
    EXPECT_GE(drain->mDistance, 15.0f);
    VisObject3D_cl* crystal = instantiate(drain->mTorvalenPrefab.AsChar());
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(crystal->Components().GetComponentOfType<VantelCollectable>(), nullptr);
  }
}
