// Damage in a network game, each machine a process with the whole game,
// the joiner reaching the host over a link that loses some of its
// datagrams: in a story level the host spawns a unit made of parts (a body
// with health of its own and a gun, a child with its own health), hits, heals and
// kills them; the joiner's copy shows the host's health of each part and
// who is dead, and hits on the joiner's copy change nothing.
//
// The host is the test; the joiner is this test program started again with
// the filter DamageNetwork.Joiner and its ports in the environment (run on
// its own it skips).
#include <cstdio>
#include <cstring>
#include <string>

#include "TwoMachineRun.h"
#include "combat/DamageType.h"
#include "combat/VantelDamageable.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "framework/VantelServices.h"
#include "net/testing/LossyLink.h"
#include "testing/TempFolder.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_DAMAGE_JOINER_PORTS";
constexpr int kLevel = 2;
constexpr const char* kTurret = "prefabs/test/turret.vprefab";
constexpr const char* kTurretXml = R"(<prefab>
  <object class="VantelBaseEntity" key="prefabs/test/turret.vprefab" mesh="#box 2 2 1">
    <component class="VantelDamageable">
      <variable name="mMaxDamage" value="100"/>
      <variable name="mApplyMultiplayerDamageFactor" value="FALSE"/>
    </component>
    <object class="VantelBaseEntity" key="gun" mesh="#box 1 1 1" position="0 0 1">
      <variable name="mVantelConnectToParent" value="FALSE"/>
      <component class="VantelDamageable">
        <variable name="mMaxDamage" value="40"/>
        <variable name="mApplyMultiplayerDamageFactor" value="FALSE"/>
      </component>
    </object>
  </object>
</prefab>)";

// What one machine shows of the unit.
struct Shown {
  int playing = 0;
  int found = 0;
  float body = -1.0f, gun = -1.0f;
  int bodyDead = 0, gunDead = 0;
  int gunTakesDamage = -1;
  bool operator==(const Shown&) const = default;
};

std::string encode(const Shown& s) {
  char line[128];
  std::snprintf(line, sizeof line, "%d %d %g %g %d %d %d\n", s.playing, s.found, static_cast<double>(s.body),
                static_cast<double>(s.gun), s.bodyDead, s.gunDead, s.gunTakesDamage);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %g %g %d %d %d", &s.playing, &s.found, &s.body, &s.gun, &s.bodyDead,
                     &s.gunDead, &s.gunTakesDamage) == 7;
}

std::string sessionName(unsigned short base) {
  return "Damage" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(14000);
}

class DamageNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    // The unit's prefab, on both machines; the objects it was exported from
    // go with the world before the game's scenes come.
    Vision::File.AddDataDirectory(folder.path().c_str(), false);
    Vision::File.SetOutputDirectory(folder.path().c_str());
    Vision::Editor.SetInEditor(true);
    VSceneXmlSource source;
    ASSERT_TRUE(source.Load(kTurretXml, std::strlen(kTurretXml), kTurret));
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportPrefab(kTurret, source.GetObjects()));
    Vision::Editor.SetInEditor(false);
    Vision::DeInitWorld();
    TwoMachineRun::SetUp();
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(kLevel);
  }
  void TearDown() override {
    TwoMachineRun::TearDown();
    Vision::File.RemoveDataDirectory(folder.path().c_str());
  }
  static VantelDamageable* damageableOf(VisObject3D_cl* o) {
    return o ? o->Components().GetComponentOfType<VantelDamageable>() : nullptr;
  }
  static VantelDamageable* gunOf(VisObject3D_cl* unit) {
    for (int i = 0; unit && i < unit->GetNumChildren(); ++i)
      if (VantelDamageable* d = damageableOf(unit->GetChild(i)))
        return d;
    return nullptr;
  }
  static VisObject3D_cl* unit() { return Vision::Game.SearchEntity(kTurret); }
  Shown shown() const {
    Shown s;
    s.playing = levelPlays() ? 1 : 0;
    VantelDamageable* body = damageableOf(unit());
    VantelDamageable* gun = gunOf(unit());
    if (!body || !gun)
      return s;
    s.found = 1;
    s.body = body->getDamage();
    s.gun = gun->getDamage();
    s.bodyDead = body->isDead();
    s.gunDead = gun->isDead();
    s.gunTakesDamage = gun->canTakeDamage();
    return s;
  }

  TempFolder folder;
};

class DamageNetworkHost : public JoinerHost<DamageNetwork, Shown> {
protected:
  std::string both() { return "host " + encode(shown()) + "joiner " + encode(other); }
};

} // namespace

// The joiner: joins through the link, follows the host into the level,
// hits its copy of the unit when told ('h'), reports what it shows after
// every change and ends when told ('q') or when the host is gone.
TEST_F(DamageNetwork, Joiner) {
  const char* ports = std::getenv(kJoinerVariable);
  if (!ports)
    GTEST_SKIP() << "run by DamageNetworkHost.PartsOfAUnitTakeTheHostsDamageOverALossyLink";
  unsigned base = 0, link = 0;
  ASSERT_EQ(std::sscanf(ports, "%u:%u", &base, &link), 2);
  joinSession(static_cast<unsigned short>(base), sessionName(static_cast<unsigned short>(base)),
              static_cast<unsigned short>(link));
  if (HasFatalFailure())
    return;
  serveHost([&] { return shown(); }, encode,
            [&](const std::string& told) {
              if (told.find('h') == std::string::npos)
                return;
              for (VantelDamageable* d : {damageableOf(unit()), gunOf(unit())})
                if (d)
                  d->takeDamage(50.0f, DamageType::Any, 1);
            });
}

TEST_F(DamageNetworkHost, PartsOfAUnitTakeTheHostsDamageOverALossyLink) {
  const unsigned short base = processBasePort();
  ASSERT_NO_FATAL_FAILURE(openSession(base, sessionName(base)));
  // The joiner's datagrams and the host's answers: a few lost, all late.
  RakNet::testing::Impairment bad;
  bad.drop = 0.05;
  bad.delayMs = 20;
  RakNet::testing::LossyLink link(net().getPort(), bad, bad, 29);
  ASSERT_TRUE(link.ok());
  ASSERT_NO_FATAL_FAILURE(startJoiner(*joiner, "DamageNetwork.Joiner", kJoinerVariable,
                                      std::to_string(base) + ":" + std::to_string(link.port())));
  ASSERT_TRUE(joinerReady()) << "the joiner did not join: " << m_waitEnd;
  net().getServerListener().sendLevelNumber();
  net().startGame();
  ASSERT_TRUE(runUntil([&] { return shown().playing && other.playing; })) << both() << m_waitEnd;

  // The host's unit, its gun tied to it.
  ASSERT_NE(Vantel::SpawnPrefab(hkvVec3(0, 0, 50), hkvVec3(), kTurret, 0.0f, hkvVec3(), true, false), nullptr);
  VantelDamageable* body = damageableOf(unit());
  VantelDamageable* gun = gunOf(unit());
  ASSERT_NE(body, nullptr);
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(runUntil([&] { return other.found == 1; })) << both() << m_waitEnd;
  EXPECT_EQ(other.gunTakesDamage, 0) << "the host alone decides the unit's damage";

  constexpr int Any = DamageType::Any;
  gun->takeDamage(10.0f, Any, 0);
  gun->takeDamage(5.0f, Any, 0);
  gun->heal(8.0f);
  body->takeDamage(25.0f, Any, 1);
  gun->takeDamage(12.0f, Any, 0);
  body->heal(10.0f);
  gun->takeDamage(30.0f, Any, 1); // the gun is done for
  body->takeDamage(7.0f, Any, 0);
  ASSERT_TRUE(gun->isDead());
  ASSERT_FALSE(body->isDead());
  // The joiner shows the host's figures; its gun stays deaf to hits of its own.
  Shown expected = shown();
  expected.gunTakesDamage = 0;
  ASSERT_TRUE(runUntil([&] { return other == expected; })) << both() << m_waitEnd;

  // Hits on the joiner's copy change nothing there, nor here.
  ASSERT_TRUE(joiner->tell('h'));
  // Whatever the joiner's hits did, it has shown it within its next frames.
  runUntil([&] { return !(other == expected); }, 120);
  EXPECT_EQ(other, expected) << both();
  expected.gunTakesDamage = 1;
  EXPECT_EQ(shown(), expected);
  EXPECT_GT(link.countsToTarget().dropped + link.countsFromTarget().dropped, 0u);

  endJoiner(*joiner);
}
