/*
 * Follows player 1's wreck after a death for good. frame() notes where the buggy was on the first
 * dead frame and then, on later frames, builds a line with describe() once a second. It stops for
 * good after ReportSeconds lines, or at once when the play stops. describe() reads the wreck's
 * speed from its rigid body and casts a ray straight down against static geometry only, to find
 * the ground under it.
 */
#include "shell/DriveWreck.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Vision.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "physics/binding/VisPhysicsRaycastBase_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"

namespace {
// The first level geometry along a ray; bodies are passed through.
struct GroundRay : VisPhysicsRaycastBase_cl {
  // A hit on anything but static geometry returns true, so the cast goes on past it. The first
  // static hit stores its height and returns false, which ends the cast.
  bool onHit(const VisPhysicsHit_cl& hit) override {
    if (!hit.isStaticGeometry)
      return true;
    hitGround = true;
    ground = hit.vImpactPoint.z;
    return false;
  }
  bool hitGround = false;
  float ground = 0.0f;
};
} // namespace

void DriveWreck::frame(VisBaseEntity_cl* buggy, bool dead, bool playStopped, float dt) {
  // Once m_followed is set, nothing is done again, so the final line is logged once.
  if (!dead || !buggy || m_followed)
    return;
  const hkvVec3 position = buggy->GetPosition();
  // The first dead frame only records the position and logs nothing, so m_since starts adding on
  // the next frame.
  if (!m_dead) {
    m_dead = true;
    m_diedAt = position;
    return;
  }
  m_since += dt;
  // Example: with m_reported 0 a line comes when m_since reaches 1 s, then at 2, 3 and 4 s. A
  // stopped play skips the wait.
  if (!playStopped && m_since < static_cast<float>(m_reported + 1))
    return;
  const std::string where = describe(*buggy);
  if (!playStopped) {
    ++m_reported;
    Vision::Error.SystemMessage("drive: player 1's wreck %d s after the death at %s", m_reported,
                                where.c_str());
  }
  // The fourth line and the final line come in the same frame. A stop before that logs only the
  // final line.
  if (playStopped || m_reported >= ReportSeconds) {
    m_followed = true;
    Vision::Error.SystemMessage("drive: player 1's wreck followed for %.1f s: at %s",
                                static_cast<double>(m_since), where.c_str());
  }
}

std::string DriveWreck::describe(VisBaseEntity_cl& buggy) const {
  const hkvVec3 position = buggy.GetPosition();
  float speed = 0.0f;
  if (const auto* body = static_cast<const vHavokRigidBody*>(
          buggy.Components().GetComponentOfBaseType(vHavokRigidBody::GetClassTypeId())))
    speed = body->GetLinearVelocity().getLength();
  char ground[32] = "none";
  if (vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance()) {
    GroundRay ray;
    // The ray starts 1 m above the higher of the death point and the wreck, so a wreck that sank
    // below the death height still finds the ground it passed through.
    const float top = std::max(m_diedAt.z, position.z);
    ray.vRayStart.set(position.x, position.y, top + 1.0f);
    ray.vRayEnd.set(position.x, position.y, top - ReachBelow);
    // Only the static geometry layer is tested.
    ray.iCollisionBitmask = vHavokPhysicsModule::StaticGeometryLayer;
    physics->PerformRaycast(&ray);
    // Without a hit, or without a physics module, the text stays "none".
    if (ray.hitGround)
      std::snprintf(ground, sizeof ground, "%.2f", static_cast<double>(ray.ground));
  }
  char text[160];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f, %.1f m/s, ground %s", static_cast<double>(position.x),
                static_cast<double>(position.y), static_cast<double>(position.z), static_cast<double>(speed),
                ground);
  return text;
}
