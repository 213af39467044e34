#pragma once
#include <vector>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisBaseEntity_cl.h"

class TriggerBoxEntity_cl;
class VisVariableList_cl;

// Data of TriggerBoxEntity_cl::OnObjectEnter and OnObjectLeave: the box and
// the observed entity that came in or went out.
class VisTriggerBoxDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisTriggerBoxDataObject_cl(VisCallback_cl* sender, TriggerBoxEntity_cl* box, VisBaseEntity_cl* entity)
      : IVisCallbackDataObject_cl(sender), m_pTriggerBox(box), m_pEntity(entity) {}
  TriggerBoxEntity_cl* m_pTriggerBox;
  VisBaseEntity_cl* m_pEntity;
};

// A box in the scene that watches the observed entities: one list for the
// whole game, which entities join and leave (AddObservedEntity,
// RemoveObservedEntity). Every think step each box tests which observed
// entities stand inside it (their positions, in the box's own axes, within
// its half extents around its position) and fires OnObjectEnter for those
// that came in and OnObjectLeave for those that went out. An entity that
// leaves the list or the scene is forgotten without a leave.
class TriggerBoxEntity_cl : public VisBaseEntity_cl {
  VTYPE_DECLARE(TriggerBoxEntity_cl)
public:
  TriggerBoxEntity_cl();
  ~TriggerBoxEntity_cl() override;

  static void TriggerBoxEntity_cl_BuildVarList(VisVariableList_cl* vars);

  static void AddObservedEntity(VisBaseEntity_cl* entity);
  static void RemoveObservedEntity(VisBaseEntity_cl* entity);
  static bool IsObservedEntity(const VisBaseEntity_cl* entity);

  void ThinkFunction() override;
  void DeInitFunction() override;
  // Archive: the entity's data, then version byte 0 and the half extents.
  void Serialize(VArchive& ar) override;

  bool IsInside(const VisBaseEntity_cl* entity) const;
  // The observed entities inside at the last think step.
  const std::vector<VisBaseEntity_cl*>& GetEntitiesInside() const { return m_inside; }

  VisCallback_cl OnObjectEnter;
  VisCallback_cl OnObjectLeave;

  hkvVec3 m_vHalfExtents{1.0f, 1.0f, 1.0f};

private:
  void forget(const VisBaseEntity_cl* entity);

  std::vector<VisBaseEntity_cl*> m_inside;
};
