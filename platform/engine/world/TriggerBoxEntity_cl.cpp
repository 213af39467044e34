/*
 * Detects observed entities entering and leaving oriented boxes. Every box shares two process-wide
 * lists: the observed entities and all constructed boxes, the second letting RemoveObservedEntity
 * purge an entity from every box's inside list. Each think step compares the current containment
 * of each observed entity with the box's remembered inside list and fires OnObjectEnter or
 * OnObjectLeave on a change. Serialize appends a version byte and the half extents after the base
 * entity's data.
 */
#include "engine/world/TriggerBoxEntity_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(TriggerBoxEntity_cl, VisBaseEntity_cl, &gEngineModule)
V_REGISTER_VARIABLES(TriggerBoxEntity_cl)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;

std::vector<VisBaseEntity_cl*>& observed() {
  static std::vector<VisBaseEntity_cl*> list;
  return list;
}
std::vector<TriggerBoxEntity_cl*>& boxes() {
  static std::vector<TriggerBoxEntity_cl*> list;
  return list;
}
} // namespace

void TriggerBoxEntity_cl::TriggerBoxEntity_cl_BuildVarList(VisVariableList_cl* vars) {
  vars->AddVector("HalfExtents", &TriggerBoxEntity_cl::m_vHalfExtents, "1,1,1",
                  "Half the box's size along its own axes");
}

TriggerBoxEntity_cl::TriggerBoxEntity_cl() {
  boxes().push_back(this);
}

TriggerBoxEntity_cl::~TriggerBoxEntity_cl() {
  auto& list = boxes();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TriggerBoxEntity_cl::AddObservedEntity(VisBaseEntity_cl* entity) {
  // Null and already observed entities are ignored, so the list has no duplicates.
  if (entity && !IsObservedEntity(entity))
    observed().push_back(entity);
}

void TriggerBoxEntity_cl::RemoveObservedEntity(VisBaseEntity_cl* entity) {
  auto& list = observed();
  list.erase(std::remove(list.begin(), list.end(), entity), list.end());
  // Each box drops the entity from its inside list without firing a leave.
  for (TriggerBoxEntity_cl* box : boxes())
    box->forget(entity);
}

bool TriggerBoxEntity_cl::IsObservedEntity(const VisBaseEntity_cl* entity) {
  const auto& list = observed();
  return std::find(list.begin(), list.end(), entity) != list.end();
}

void TriggerBoxEntity_cl::forget(const VisBaseEntity_cl* entity) {
  m_inside.erase(std::remove(m_inside.begin(), m_inside.end(), entity), m_inside.end());
}

bool TriggerBoxEntity_cl::IsInside(const VisBaseEntity_cl* entity) const {
  // The transposed rotation takes the offset into the box's own axes; with half extents (1, 1, 1)
  // and no rotation, an entity 1.2 above the centre is outside.
  const hkvVec3 local = GetRotationMatrix().getTransposed() * (entity->GetPosition() - GetPosition());
  return std::fabs(local.x) <= m_vHalfExtents.x && std::fabs(local.y) <= m_vHalfExtents.y &&
         std::fabs(local.z) <= m_vHalfExtents.z;
}

void TriggerBoxEntity_cl::ThinkFunction() {
  // A copy: handlers may change the observed list.
  const std::vector<VisBaseEntity_cl*> candidates = observed();
  for (VisBaseEntity_cl* entity : candidates) {
    // A handler fired earlier in this loop may have removed the entity, so its membership is
    // checked again.
    if (!IsObservedEntity(entity))
      continue;
    const bool wasInside = std::find(m_inside.begin(), m_inside.end(), entity) != m_inside.end();
    // An entity flagged as being removed counts as outside, so it gets a leave if it was inside.
    const bool inside = !entity->IsObjectFlagSet(OBJECTFLAG_BEING_REMOVED) && IsInside(entity);
    if (inside == wasInside)
      continue;
    if (inside) {
      // The inside list changes before the callback, so handlers see the new state.
      m_inside.push_back(entity);
      VisTriggerBoxDataObject_cl data(&OnObjectEnter, this, entity);
      OnObjectEnter.TriggerCallbacks(&data);
    } else {
      forget(entity);
      VisTriggerBoxDataObject_cl data(&OnObjectLeave, this, entity);
      OnObjectLeave.TriggerCallbacks(&data);
    }
  }
}

void TriggerBoxEntity_cl::DeInitFunction() {
  // Empties the inside list without firing any leave.
  m_inside.clear();
  VisBaseEntity_cl::DeInitFunction();
}

void TriggerBoxEntity_cl::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << m_vHalfExtents;
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  if (!ar.hasError() && version != kArchiveVersion) {
    ar.fail("TriggerBoxEntity_cl: unknown version %u", version);
    return;
  }
  hkvVec3 extents;
  // Reading into a temporary means a failed read leaves the current extents unchanged.
  ar >> extents.x >> extents.y >> extents.z;
  if (!ar.hasError())
    m_vHalfExtents = extents;
}
