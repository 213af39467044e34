#include "presentation/camera/VantelFollowTargetCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/math/hkvMath.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "presentation/camera/VantelCameraTargetPoint.h"

namespace {
const hkvVec3 kDefaultDirection(0.0f, -0.7f, -1.0f);
constexpr float kTiny = 1e-6f;
} // namespace

void VantelFollowTargetCamera::createRigEntities() {
  m_pivot = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0.0f, 0.0f, 0.0f));
  if (m_pivot)
    m_pivot->SetDirection(hkvVec3(1.0f, 0.0f, 0.0f));
  m_camera = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(-1.0f, 0.0f, 0.0f));
  if (m_camera) {
    if (m_pivot)
      m_camera->AttachToParent(m_pivot);
    m_camera->SetDirection(hkvVec3(1.0f, 0.0f, 0.0f));
  }
}

void VantelFollowTargetCamera::reset() {
  m_camera = nullptr;
  m_pivot = nullptr;
  m_zones.clear();
  m_targets.clear();
}

void VantelFollowTargetCamera::clear() {
  reset();
  m_zones.shrink_to_fit();
  m_targets.shrink_to_fit();
}

void VantelFollowTargetCamera::addTargetPoint(VantelCameraTargetPoint* point) {
  m_targets.push_back(point);
}

void VantelFollowTargetCamera::removeTargetPoint(VantelCameraTargetPoint* point) {
  auto it = std::find(m_targets.begin(), m_targets.end(), point);
  if (it != m_targets.end())
    m_targets.erase(it);
}

void VantelFollowTargetCamera::addZone(const VantelCameraZone& zone) {
  m_zones.push_back(zone);
}

hkvVec3 VantelFollowTargetCamera::getTargetCentre() const {
  if (m_targets.empty())
    return hkvVec3(0.0f, 0.0f, 0.0f);
  hkvVec3 c = m_targets.front()->getPosition();
  for (std::size_t i = 1; i < m_targets.size(); ++i)
    c += (m_targets[i]->getPosition() - c) * 0.5f;
  return c;
}

void VantelFollowTargetCamera::getPositionAndRotation(hkvVec3& position, hkvMat3& rotation) {
  const hkvVec3 c = getTargetCentre();

  // A zone reaches the centre strictly inside its radius, with weight
  // (1 - d / radius)^2; a radius of 0 (or less) reaches nothing, so the ratio
  // never divides by 0.
  auto weightOf = [&c](const VantelCameraZone& z) {
    const float dist = (hkvVec3(z.posX, z.posY, z.posZ) - c).getLength();
    if (!(dist < z.radius))
      return 0.0f;
    const float f = 1.0f - dist / z.radius;
    return f * f;
  };
  float total = 0.0f;
  for (const VantelCameraZone& z : m_zones)
    total += weightOf(z);
  hkvVec3 d(0.0f, 0.0f, 0.0f);
  float distance = 0.0f, lookAhead = 0.0f, height = 0.0f;
  if (!(total > 0.0f)) {
    d = kDefaultDirection;
    distance = kDefaultDistance;
    lookAhead = kDefaultLookAhead;
  } else {
    for (const VantelCameraZone& z : m_zones) {
      const float k = weightOf(z) / total;
      if (k == 0.0f)
        continue;
      d += hkvVec3(z.dirX, z.dirY, z.dirZ) * k;
      distance += z.scaleX * 10.0f * k;
      lookAhead += z.lookAhead * k;
      height += z.posZ * k;
    }
  }
  // Zones looking in opposite directions can cancel out: the default
  // direction then stands in.
  if (!(d.getLength() > kTiny))
    d = kDefaultDirection;

  // The look-ahead runs along the horizontal part of the direction; a
  // direction straight up or down has none and gets no look-ahead.
  hkvVec3 h(d.x, d.y, 0.0f);
  const float hLength = h.getLength();
  h = hLength > kTiny ? h / hLength : hkvVec3(0.0f, 0.0f, 0.0f);

  const hkvVec3 pivotPos(c.x + h.x * lookAhead, c.y + h.y * lookAhead, height);
  const hkvVec3 dir = d / d.getLength();
  if (m_pivot && m_camera && m_camera->GetParent() == m_pivot) {
    m_pivot->SetPosition(pivotPos);
    m_pivot->SetDirection(dir);
    m_camera->SetLocalPosition(hkvVec3(-distance, 0.0f, 0.0f));
    position = m_camera->GetPosition();
    rotation = m_camera->GetRotationMatrix();
    return;
  }
  // Without rig entities (no camera parent yet) the same pose, computed.
  rotation.setFromEulerAngles(hkvMath::radToDeg(std::atan2(dir.y, dir.x)),
                              hkvMath::radToDeg(std::asin(hkvMath::clamp(-dir.z, -1.0f, 1.0f))), 0.0f);
  position = pivotPos - dir * distance;
}
