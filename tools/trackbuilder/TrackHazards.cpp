#include "TrackHazards.h"

#include <cstdio>

namespace {
using Variables = std::vector<std::pair<std::string, std::string>>;

std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

void add(TrackDescription::Entity& e, const char* cls, Variables vars) {
  TrackDescription::Component c;
  c.className = cls;
  c.variables = std::move(vars);
  e.components.push_back(std::move(c));
}

// The blast of a barrel or a mine: it hurts players and enemies alike.
void explosion(TrackDescription::Entity& e, const char* trigger, float radius, float force, float damage,
               const char* effect, const char* sound, float markScale) {
  add(e, "VantelTriggerExplosion",
      {{"mTriggerOnImpact", trigger},
       {"mRadius", num(radius)},
       {"mCollisionLayer", "All"},
       {"mForce", num(force)},
       {"mSplashDamage", num(damage)},
       {"mParticleEffect", effect},
       {"mWallmark", "textures/effects/decal_explosion.dds"},
       {"mWallmarkScale", num(markScale)},
       {"mExplodeSound", sound}});
  add(e, "VantelOnDieRemove", {});
}
} // namespace

namespace TrackHazards {

const std::vector<std::string>& kinds() {
  static const std::vector<std::string> names = {"barrel", "mine", "acid", "fire"};
  return names;
}

bool fill(const std::string& kind, float damage, TrackDescription::Entity& e, std::string& error) {
  if (damage < 0.0f) {
    error = "a hazard's damage must not be negative";
    return false;
  }
  const bool zone = kind == "acid" || kind == "fire";
  e.className = "VantelBaseEntity";
  if (kind == "barrel") {
    // Stands on its origin; the body reaches below the ground to cover the
    // model whatever the road's slope.
    e.mesh = "models/props/barrel_explosive.glb";
    e.hazardReach = 0.45f;
    if (e.key.empty())
      e.key = "explosive_barrel";
    add(e, "VantelHavokRigidBody",
        {{"Shape_Type", "Box"},
         {"Shape_BoxSize", "0.9/0.9/2.2"},
         {"Havok_MotionType", "Fixed"},
         {"mCollisionLayer", "StaticDestructable"}});
    // Rams, shots and other blasts break it.
    add(e, "VantelDamageable", {{"mMaxDamage", "15"}, {"mDamageBitmaskSetting", "3"}});
    explosion(e, "NoImpacts", 7.0f, 6000.0f, damage > 0.0f ? damage : 40.0f, "particles/explosion.xml",
              "audio/sfx/explosions/explosion_big", 3.0f);
  } else if (kind == "mine") {
    // The first body that touches it sets it off (a shot does as well). The
    // body reaches up to a buggy's underside: wheels alone touch nothing.
    e.mesh = "models/props/mine.glb";
    e.hazardReach = 0.6f;
    if (e.key.empty())
      e.key = "mine";
    add(e, "VantelHavokRigidBody",
        {{"Shape_Type", "Box"},
         {"Shape_BoxSize", "1.2/1.2/1.6"},
         {"Havok_MotionType", "Fixed"},
         {"mCollisionLayer", "StaticDestructable"}});
    add(e, "VantelHavokImpactSensor", {{"mImpactThreshold", "0"}});
    add(e, "VantelDamageable", {{"mMaxDamage", "5"}, {"mDamageBitmaskSetting", "2"}});
    explosion(e, "DynamicsOnly", 5.0f, 9000.0f, damage > 0.0f ? damage : 30.0f, "particles/explosion_small.xml",
              "audio/sfx/explosions/explosion_medium", 2.0f);
  } else if (zone) {
    const bool acid = kind == "acid";
    // The models are drawn at the zones' sizes.
    const float side = acid ? 8.0f : 6.0f;
    e.hazardReach = 0.5f * side;
    e.mesh = acid ? "models/props/acid_pool.glb" : "models/props/fire_pit.glb";
    if (e.key.empty())
      e.key = acid ? "acid_zone" : "fire_zone";
    // The box is centred on the road: it reaches 2 m up, over a buggy's roof.
    add(e, "VantelTriggerBox",
        {{"mShape", "Box"},
         {"mShapeSizeX", num(side)},
         {"mShapeSizeY", num(side)},
         {"mShapeSizeZ", "4"},
         {"mDebug", "FALSE"}});
    add(e, "VantelDamageZone",
        {{"mDamageInterval", "0.5"}, {"mDamage", num(damage > 0.0f ? damage : acid ? 6.0f : 10.0f)}});
    e.effects.push_back(acid ? "particles/zone_acid.xml" : "particles/zone_fire.xml");
    // A fire lights what is around it, wavering with its flames.
    if (!acid) {
      TrackDescription::FlickeringLight flame;
      flame.height = 1.5f;
      flame.color = "255/150/60/255";
      flame.intensity = 2.5f;
      flame.radius = 12.0f;
      flame.strength = 0.3f;
      flame.frequency = 6.0f;
      flame.zOffset = 0.2f;
      e.lights.push_back(flame);
    }
  } else {
    error = "unknown hazard '" + kind + "' (known: barrel, mine, acid, fire)";
    return false;
  }
  return true;
}

} // namespace TrackHazards
