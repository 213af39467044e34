// The flash of a hit entity: how damage builds it up and time takes it
// away, who may flash, the death, and the pass class that hands the flash
// to the materials.
#include <cstring>

#include "CombatWorld.h"
#include "combat/DamageType.h"
#include "combat/VantelBlinkOnDamage.h"
#include "combat/VantelBlinkShader.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VShaderConstantBuffer.h"
#include "engine/render/VisShaderManager_cl.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "replication-plugin/VRakNetManager.h"

namespace {

// Each blink call creates a new unit at the origin with one VantelBlinkOnDamage. hit and die go
// through the unit's compound interface callers, the same way game damage arrives. Tests that loop
// call Vision::DeInitWorld between cases so every case starts from an empty world.
class BlinkOnDamageTest : public CombatWorld {
protected:
  VantelBlinkOnDamage* blink(float cap, float decrease, int mask = 31) {
    unit = entity(hkvVec3());
    auto* b = new VantelBlinkOnDamage();
    b->mDamageForMaxBlingBling = cap;
    b->mDamageDecrease = decrease;
    // The default mask of 31 sets the five lowest bits.
    b->mDamageBitmaskSetting = mask;
    // Called because mDamageBitmaskSetting is set directly here, after the component was created.
    b->updateDamageMask();
    EXPECT_EQ(unit->AddComponent(b), 1);
    return b;
  }
  void hit(float amount, int type = DamageType::Shot) {
    VantelTakeDamageInterfaceCaller* caller = nullptr;
    ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(unit->getCompoundInterface(), caller));
    caller->callTakeDamage(amount, type, 0);
  }
  void die() {
    VantelOnDieInterfaceCaller* caller = nullptr;
    ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(unit->getCompoundInterface(), caller));
    // Reports the death with DamageType::Any and source 2.
    caller->callOnDie(DamageType::Any, 2);
  }
  VantelBaseEntity* unit = nullptr;
};

} // namespace

TEST_F(BlinkOnDamageTest, AHitFlashesAndTheFlashFades) {
  struct Case {
    const char* what;
    float cap, decrease, damage, strength, fadeSeconds;
  };
  // Strength is the accumulated damage over the cap, and the damage is held at the cap; fading
  // takes that damage divided by the decrease per second. In the first case 8 is held at 1, so
  // fading takes 1 / 2 = 0.5 s; in the third, 15 / 30 gives 0.5 and 15 / 20 gives 0.75 s.
  const Case cases[] = {
      {"defaults: any hit of 1 or more gives full strength", 1.0f, 2.0f, 8.0f, 1.0f, 0.5f},
      {"a small hit with the defaults", 1.0f, 2.0f, 0.25f, 0.25f, 0.125f},
      {"cap 30, decrease 20: a hit of 15 gives half", 30.0f, 20.0f, 15.0f, 0.5f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantelBlinkOnDamage* b = blink(c.cap, c.decrease);
    hit(c.damage);
    EXPECT_FLOAT_EQ(b->getFlashStrength(), c.strength);
    // Half the fade time halves the strength. The extra 1e-4 s afterwards makes sure float
    // rounding still ends at exactly 0.
    b->fade(c.fadeSeconds * 0.5f);
    EXPECT_NEAR(b->getFlashStrength(), c.strength * 0.5f, 1e-5f);
    b->fade(c.fadeSeconds * 0.5f + 1e-4f);
    EXPECT_FLOAT_EQ(b->getFlashStrength(), 0.0f);
    Vision::DeInitWorld();
  }
}

TEST_F(BlinkOnDamageTest, TheMainTickFadesTheFlashByTheFrameTime) {
  VantelBlinkOnDamage* b = blink(30.0f, 20.0f);
  hit(15.0f);
  frame(30); // half a second: 10 of the 15 gone
  // The accumulated damage is checked instead of the strength, so the expected value does not
  // depend on the cap.
  EXPECT_NEAR(b->getAccumulatedDamage(), 5.0f, 1e-3f);
}

TEST_F(BlinkOnDamageTest, OnlyTheMaskedKindsOfDamageFlash) {
  // A decrease of 0 keeps damage from fading between hits. Only Ram is in the mask, so Shot adds
  // nothing, while Ram and Any add 10 each.
  VantelBlinkOnDamage* b = blink(100.0f, 0.0f, 1 << DamageType::Ram);
  hit(10.0f, DamageType::Shot);
  EXPECT_FLOAT_EQ(b->getAccumulatedDamage(), 0.0f);
  hit(10.0f, DamageType::Ram);
  hit(10.0f, DamageType::Any); // always passes
  EXPECT_FLOAT_EQ(b->getAccumulatedDamage(), 20.0f);
}

TEST_F(BlinkOnDamageTest, AnInvincibleEntityFlashesOnlyOnANetworkClient) {
  VantelBlinkOnDamage* b = blink(10.0f, 0.0f);
  ASSERT_NE(info(unit), nullptr);
  info(unit)->canTakeDamage = false;
  hit(5.0f);
  EXPECT_FLOAT_EQ(b->getFlashStrength(), 0.0f);
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  hit(5.0f);
  // The net type is reset before the check, so a failing expectation cannot leave later tests
  // running as a client.
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  // The client hit gives 5 / 10 = 0.5.
  EXPECT_FLOAT_EQ(b->getFlashStrength(), 0.5f);
}

TEST_F(BlinkOnDamageTest, DeathDarkensItForGoodUnlessItShouldKeepBlinking) {
  for (BOOL stopWhenDead : {TRUE, FALSE}) {
    SCOPED_TRACE(stopWhenDead);
    VantelBlinkOnDamage* b = blink(10.0f, 1.0f);
    b->mStopBlinkingWhenDead = stopWhenDead;
    hit(5.0f);
    die();
    // Without the stop, no time passes between steps, so 0.5 remains after death and the second
    // hit raises it to 10 / 10 = 1.
    EXPECT_FLOAT_EQ(b->getFlashStrength(), stopWhenDead ? 0.0f : 0.5f);
    hit(5.0f);
    EXPECT_FLOAT_EQ(b->getFlashStrength(), stopWhenDead ? 0.0f : 1.0f);
    Vision::DeInitWorld();
  }
}

TEST_F(BlinkOnDamageTest, ACapOfZeroNeverFlashes) {
  // Caps of 0 and below are both checked, so neither a zero nor a negative divisor produces a
  // flash.
  for (float cap : {0.0f, -5.0f}) {
    VantelBlinkOnDamage* b = blink(cap, 2.0f);
    hit(10.0f);
    b->fade(0.1f);
    EXPECT_FLOAT_EQ(b->getFlashStrength(), 0.0f);
    Vision::DeInitWorld();
  }
}

TEST_F(BlinkOnDamageTest, ThePassWritesEachDrawnObjectsFlash) {
  // Both effects use VantelBlinkShader as their pass class, but only "blinking" declares
  // FlashStrength; "plain" checks a pass that does not have the constant.
  const char* library = R"(<shaderlib>
    <effect name="blinking" passclass="VantelBlinkShader">
      <param name="FlashColor" value="1,1,1,1"/>
      <param name="FlashStrength" value="0.25"/>
    </effect>
    <effect name="plain" passclass="VantelBlinkShader">
      <param name="FlashColor" value="1,1,1,1"/>
    </effect>
  </shaderlib>)";
  ASSERT_TRUE(Vision::Shaders.LoadShaderLibraryFromText("blink.ShaderLib", library, std::strlen(library)));
  VSmartPtr<VCompiledTechnique> blinking = Vision::Shaders.CreateTechnique("blinking", "");
  VSmartPtr<VCompiledTechnique> plain = Vision::Shaders.CreateTechnique("plain", "");
  ASSERT_NE(blinking, nullptr);
  ASSERT_NE(plain, nullptr);
  auto* pass = dynamic_cast<VantelBlinkShader*>(blinking->GetShader(0));
  ASSERT_NE(pass, nullptr);

  blink(20.0f, 0.0f);
  hit(5.0f);
  VantelBaseEntity* calm = entity(hkvVec3());
  const auto drawn = [&](VCompiledShaderPass* p, VisTypedEngineObject_cl* object) {
    // The buffer is copied, so each call starts from the pass's own constants. The default of -1
    // separates a missing register from a written 0.
    VShaderConstantBuffer constants = *p->GetConstantBuffer(1);
    p->UpdateObjectConstants(object, constants);
    return constants.GetFloat("FlashStrength", -1.0f);
  };
  // The unit's flash is 5 / 20 = 0.25; an entity without the component and a null object both get
  // 0.
  EXPECT_FLOAT_EQ(drawn(pass, unit), 0.25f);
  EXPECT_FLOAT_EQ(drawn(pass, calm), 0.0f);
  EXPECT_FLOAT_EQ(drawn(pass, nullptr), 0.0f);
  // A pass without the constant draws unchanged.
  auto* plainPass = dynamic_cast<VantelBlinkShader*>(plain->GetShader(0));
  ASSERT_NE(plainPass, nullptr);
  // A register of -1 means the pass has no FlashStrength constant, so updating the object
  // constants leaves the buffer without it.
  EXPECT_EQ(plainPass->getFlashStrengthRegister(), -1);
  VShaderConstantBuffer constants = *plainPass->GetConstantBuffer(1);
  plainPass->UpdateObjectConstants(unit, constants);
  EXPECT_EQ(constants.GetRegisterByName("FlashStrength"), -1);
}
