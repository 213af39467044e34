#include "EnemyPrefabs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
using Point = EnemyLayout::Point;

std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
std::string vec(const Point& p, const char* separator = " ") {
  return num(p.x) + separator + num(p.y) + separator + num(p.z);
}

// Writes indented XML lines.
struct Xml {
  std::string text;
  int depth = 0;

  void line(const std::string& s) { text += std::string(std::size_t(depth) * 2, ' ') + s + "\n"; }
  void open(const std::string& s) {
    line(s);
    ++depth;
  }
  void close(const std::string& s) {
    --depth;
    line(s);
  }
  void var(const char* name, const std::string& value) {
    line(std::string("<variable name=\"") + name + "\" value=\"" + value + "\"/>");
  }
  // A component with its variables.
  void component(const char* cls, std::initializer_list<std::pair<const char*, std::string>> vars = {}) {
    if (vars.size() == 0) {
      line(std::string("<component class=\"") + cls + "\"/>");
      return;
    }
    open(std::string("<component class=\"") + cls + "\">");
    for (const auto& [name, value] : vars)
      var(name, value);
    close("</component>");
  }
};

// Seconds between shots to bullets a second, and the bullets' speed.
float bulletSpeed(const std::string& bullet) {
  return bullet == "enemy_shell" ? 45.0f : bullet == "enemy_pellet" ? 60.0f : 55.0f;
}

// How far off (degrees either way) a shot may go: a gun on a vehicle that
// bumps along the road is the least steady.
float inaccuracy(const EnemyLayout& e) {
  return e.isGroundVehicle() ? 7.0f : 2.0f;
}

// A gun at a muzzle of the enemy's head. The head looks along its -x axis:
// turned a quarter, the gun's forward (+y) points there.
void gun(Xml& x, const EnemyLayout& e, const Point& muzzle, bool autoFire, int index) {
  x.open("<object class=\"VantelBaseEntity\" key=\"shot_pos_" + std::to_string(index) + "\" position=\"" +
         vec(muzzle) + "\" orientation=\"90 0 0\">");
  x.component("VantelShot", {{"vsBulletPrefabName", "prefabs/bullets/" + e.bullet + ".vprefab"},
                             {"vsParticleEffekt", "particles/muzzle_flash.xml"},
                             {"mBulletSpeed", num(bulletSpeed(e.bullet))},
                             // The type's rate is the whole enemy's: its guns share it.
                             {"mShootFrequency", num(e.shotsPerSecond / float(e.muzzles.size()))},
                             {"mInAccuracySpreadingAngle", num(inaccuracy(e))},
                             {"mShotSoundEventName", e.isTurret() ? "audio/sfx/weapons/turret_shot"
                                                                  : "audio/sfx/weapons/enemy_shot"},
                             {"mShootCategory", "Primary"},
                             {"mAutoTriggerShot", autoFire ? "TRUE" : "FALSE"},
                             {"mAreBulletsRecycable", "TRUE"}});
  x.close("</object>");
}

// What every enemy has: its health, its death, its rewards and its flash.
void lifeAndDeath(Xml& x, const EnemyLayout& e) {
  x.component("VantelDamageable", {{"mMaxDamage", num(e.health)},
                                   {"mDamageBitmaskSetting", "7"},
                                   {"vsParticleEffekt", "particles/damage_smoke.xml"},
                                   {"mParticleOffset", "0/0/0.6"}});
  x.component("VantelEnemy");
  x.component("VantelEnemyExplodeOnDie");
  x.component("VantelAddScoreOnDie", {{"mTorvalenPrefab", "prefabs/collectables/torvalen_fromEnemy.vprefab"},
                                      {"mAmountOfTorvalenPills", "3"},
                                      {"mAmountOfGoldPickups", "3"}});
  x.component("VantelBlinkOnDamage",
              {{"mDamageBitmaskSetting", "7"}, {"mDamageForMaxBlingBling", "20"}, {"mDamageDecrease", "60"}});
  // A sucker draws torvalen out of a buggy near it (a crystal flies over for
  // each draw) and gives all it took back when it dies. It draws once a
  // second and only within 15 m, closer than the place its orders keep ahead
  // of the players: one that cannot get ahead rides beside a buggy, out of
  // its line of fire, and drawing twice as often it emptied a tank in 20 s
  // (three of them, in a mud where the buggy crawls, in under 10 s).
  if (e.type == "sucker")
    x.component("VantelTorvalenDrain",
                {{"mDistance", "15"},
                 {"mTorvalen", e.level > 1 ? "1.5" : "1.0"},
                 {"mDrainInterval", "1.0"},
                 {"mSpeed", "10"},
                 {"mTorvalenPrefab", "prefabs/collectables/torvalen_drained.vprefab"}});
}

void explosionPlaces(Xml& x, const EnemyLayout& e) {
  for (const Point& p : e.explosionPlaces)
    x.line("<object class=\"VisBaseEntity_cl\" key=\"explosionPos\" position=\"" + vec(p) + "\"/>");
}

// The scripted driver that the level script gives its orders; a rammer
// boosts into the player it rams.
void driver(Xml& x, const EnemyLayout& e) {
  if (e.hovers())
    // A flyer's throttle is its speed along the track, not a push: with the
    // usual half screen between full throttle and full brake it would hang
    // back almost that far from the place its orders name. A narrow band
    // keeps it within a few metres of it.
    x.component("VantelKIInputScriptable", {{"mFrontBackDiffMax", "0.15"},
                                            {"mFrontBackDiffMin", "0.15"},
                                            {"mBoostWhenRamming", e.rams ? "TRUE" : "FALSE"}});
  else
    x.component("VantelKIInputScriptable", {{"mBoostWhenRamming", e.rams ? "TRUE" : "FALSE"}});
  if (e.rams)
    x.component("VantelBoost", {{"vsParticleEffekt", "particles/boost_flame.xml"},
                                {"mBoostSoundEvent", "audio/sfx/vehicles/boost"},
                                {"mBoostChargeEvent", "audio/sfx/vehicles/boost_charge"}});
}

void rider(Xml& x, const EnemyLayout& e);

// The head of an armed enemy that drives or flies: it aims its guns freely
// at the nearest player within reach (a ground vehicle's as far as where it
// appears, a screen ahead of the players), ahead, beside or behind the
// enemy, and the driver's orders say when they fire. A ground vehicle's
// head is torn off and thrown clear when the vehicle dies.
void gunHead(Xml& x, const EnemyLayout& e) {
  x.open("<object class=\"VantelBaseEntity\" key=\"head\" mesh=\"" + e.modelBase() + "_head.glb\" position=\"" +
         vec(e.headPlace) + "\">");
  x.component("VantelWeaponTurret", {{"mShotAngleRange", "180"},
                                     {"mViewRange", e.isGroundVehicle() ? "50" : "40"},
                                     {"mFixedZPos", "FALSE"},
                                     {"mUseViewRange", "TRUE"}});
  x.component("VantelBlinkOnDamage",
              {{"mDamageBitmaskSetting", "7"}, {"mDamageForMaxBlingBling", "20"}, {"mDamageDecrease", "60"}});
  if (e.isGroundVehicle())
    x.component("VantelOnDieDetachPhysicalize");
  int index = 0;
  for (const Point& muzzle : e.muzzles)
    gun(x, e, muzzle, false, ++index);
  x.close("</object>");
}

void groundVehicle(Xml& x, const EnemyLayout& e) {
  x.component("VantelHavokRigidBody", {{"Shape_Type", "Box"},
                                       {"Shape_BoxSize", vec(e.bodySize, "/")},
                                       {"Havok_MotionType", "BoxInertia"},
                                       {"Havok_Mass", "1000"},
                                       {"Havok_Friction", "0.3"},
                                       {"Havok_Restitution", "0.1"},
                                       {"mCollisionLayer", "EnemyVehicle"}});
  x.component("VantelHavokImpactSensor", {{"mImpactThreshold", "3.0"}});
  // Boats float where the level has water: the level script that spawns one
  // on a water surface gives its buoyancy the water's height; until then the
  // plane lies far below every road. In the water the hull rides up and the
  // wheels keep a light hold on the bed.
  if (e.family == EnemyLayout::Family::Boat)
    x.component("VantelHavokBuoyancy", {{"mWaterPlaneZPos", "-10000"},
                                        {"mMaxUpForce", "100000"},
                                        {"mDepthForMaxForce", "0.5"},
                                        {"mMaxDragFactor", "300"}});
  lifeAndDeath(x, e);
  if (e.rams)
    x.component("VantelDamageOnImpact", {{"mDamageType", "Ram"},
                                         {"mMinImpact", "5"},
                                         {"mMaxImpact", "25"},
                                         {"mMinDamage", "4"},
                                         {"mMaxDamage", num(8.0f + 6.0f * float(e.level))},
                                         {"mDamageSoundEventName", "audio/sfx/impacts/ram/ram_hit"}});
  x.component("VantelMotorSoundComponent", {{"mEngineSoundIdentifier", "audio/sfx/vehicles/buggy_engine"},
                                            {"mSpeedHigh", num(e.topSpeedKmh)}});
  x.component("VantelSoundOnImpact", {{"mMinorStaticImpactSound", "audio/sfx/impacts/static/impact_minor"},
                                      {"mMediumStaticImpactSound", "audio/sfx/impacts/static/impact_medium"},
                                      {"mHeavyStaticImpactSound", "audio/sfx/impacts/static/impact_heavy"}});
  const char* names[] = {"wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"};
  for (std::size_t i = 0; i < e.wheels.size() && i < 4; ++i) {
    const bool right = i % 2 == 1;
    x.open(std::string("<object class=\"VantelBaseEntity\" key=\"") + names[i] + "\" position=\"" +
           vec(e.wheels[i]) + "\" orientation=\"" + (right ? "180" : "0") + " 0 0\">");
    x.component("VantelHavokWheelComponent", {{"mWheelSteerable", i < 2 ? "TRUE" : "FALSE"},
                                              {"mSide", right ? "Rechts" : "Links"},
                                              {"mAxle", i < 2 ? "0" : "1"},
                                              {"mRadius", num(e.wheelRadius)},
                                              {"mWidth", num(e.wheelWidth)},
                                              {"vsDustTrail", "level"}});
    x.line("<object class=\"VisBaseEntity_cl\" key=\"tyre\" mesh=\"" + e.modelBase() + "_wheel.glb\"/>");
    x.close("</object>");
  }
  if (e.hasHead())
    gunHead(x, e);
  explosionPlaces(x, e);
  driver(x, e);
  if (e.family == EnemyLayout::Family::Tub)
    rider(x, e);
  x.component("VantelHavokChassis", {{"mTopSpeed", num(e.topSpeedKmh)},
                                     {"mEngineTorque", "650"},
                                     {"mKeepUprightForce", "60"},
                                     {"mBoostForce", "300"}});
}

// The creature riding a racing tub: it sits on top of the body, idles,
// looks about, flails while the tub flies and slumps when it dies.
void rider(Xml& x, const EnemyLayout& e) {
  const Point seat{0.0f, -0.15f * e.bodySize.y, 0.5f * e.bodySize.z};
  x.open("<object class=\"VantelBaseEntity\" key=\"rider\" position=\"" + vec(seat) +
         "\" mesh=\"models/characters/zivedavede_driver.glb\">");
  x.component("VantelAnimationZivedavedeRacing", {{"mAnimNames[IdleAnim]", "idle"},
                                                  {"mAnimNames[ImpactAnim]", "impact"},
                                                  {"mAnimNames[AirborneAnim]", "airborne"},
                                                  {"mAnimNames[AggroLeftAnim]", "aggro_left"},
                                                  {"mAnimNames[AggroRightAnim]", "aggro_right"},
                                                  {"mAnimNames[LookLeftAnim]", "look_left"},
                                                  {"mAnimNames[LookRightAnim]", "look_right"},
                                                  {"mAnimNames[LookBackAnim]", "look_back"},
                                                  {"mAnimNames[OnDieAnim]", "die"}});
  x.close("</object>");
}

void hoveringVehicle(Xml& x, const EnemyLayout& e) {
  x.component("VantelHavokRigidBody",
              {{"Shape_Type", "Box"},
               {"Shape_BoxSize", vec(e.bodySize, "/")},
               {"Havok_MotionType", "BoxInertia"},
               {"Havok_Mass", e.family == EnemyLayout::Family::Blimp ? "1500" : "600"},
               {"Havok_LinearDamping", "0.5"},
               {"Havok_AngularDamping", "2.0"},
               {"mCollisionLayer", "EnemyVehicle"},
               {"mGravityFactor", "0"}});
  x.component("VantelHavokImpactSensor", {{"mImpactThreshold", "3.0"}});
  lifeAndDeath(x, e);
  // Flies along the track by the driver's throttle and steering, fast
  // enough to keep up with the players' buggies at about half throttle. The height to hold comes
  // from the level script where it spawns the flyer; the flyer's own script
  // keeps it that high over the road below and brings it down when it dies.
  x.component("VantelSimpleSectorMovement", {{"mMaxFrontbackVelocity", "60"}, {"mMaxLeftRightVelocity", "20"}});
  x.component("VantelTriggerOnDieScriptComponent");
  x.line("<script file=\"scripts/flyer.lua\"/>");
  driver(x, e);
  if (e.hasHead())
    gunHead(x, e);
  explosionPlaces(x, e);
}

void turret(Xml& x, const EnemyLayout& e) {
  x.component("VantelHavokRigidBody", {{"Shape_Type", "Box"},
                                       {"Shape_BoxSize", vec(e.bodySize, "/")},
                                       {"Havok_MotionType", "Fixed"},
                                       {"mCollisionLayer", "EnemyVehicle"}});
  lifeAndDeath(x, e);
  // The whole turret goes at its death (its guns fire on their own).
  x.component("VantelOnDieRemove");
  x.open("<object class=\"VantelBaseEntity\" key=\"head\" mesh=\"" + e.modelBase() +
         "_head.glb\" position=\"" + vec(e.headPlace) + "\">");
  x.component("VantelWeaponTurret", {{"mShotAngleRange", "150"},
                                     {"mAnglePerSecond", num(e.level == 1 ? 60.0f : 80.0f)},
                                     {"mViewRange", "45"},
                                     {"mFixedZPos", "TRUE"},
                                     {"mUseViewRange", "TRUE"}});
  x.component("VantelBlinkOnDamage",
              {{"mDamageBitmaskSetting", "7"}, {"mDamageForMaxBlingBling", "20"}, {"mDamageDecrease", "60"}});
  int index = 0;
  for (const Point& muzzle : e.muzzles)
    gun(x, e, muzzle, true, ++index);
  x.close("</object>");
  explosionPlaces(x, e);
}
} // namespace

namespace EnemyPrefabs {

Source build(const EnemyLayout& e) {
  Xml x;
  x.line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  x.line("<!-- Enemy " + e.key + " (written by torvalen-modelgen from the enemy type table). -->");
  x.open("<prefab>");
  // The blimp's key names its kind; the others keep their type key, which
  // their death reads.
  const std::string key = e.type == "blimp" ? "blimp" : e.key;
  x.open("<object class=\"VantelBaseEntity\" key=\"" + key + "\" mesh=\"" + e.modelBase() + ".glb\">");
  if (e.isTurret())
    turret(x, e);
  else if (e.hovers())
    hoveringVehicle(x, e);
  else
    groundVehicle(x, e);
  x.close("</object>");
  x.close("</prefab>");
  return {e.prefabName(), x.text};
}

std::vector<Source> buildAll() {
  std::vector<Source> sources;
  for (const EnemyLayout& e : EnemyLayout::all())
    sources.push_back(build(e));
  return sources;
}

bool writeAll(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  for (const Source& s : buildAll()) {
    fs::path path = fs::path(folder) / (s.name.substr(0, s.name.size() - 8) + ".xml");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << s.xml;
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

} // namespace EnemyPrefabs
