#pragma once
#include <cstdint>

#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "players/VantelSectorMapper.h"

class VisVariableList_cl;

// Put on the track's start entity: tells the sector mapper which paths form
// the road (mObjectKey names the left paths, e.g. "navmesh_L"; the right
// ones end in "R", the start entity is "navmesh_L_START") and where its
// debug lines and numbers show. The first one to start is the one used.
class VantelSectorMapperInformationComponent : public IVObjectComponent, public VantelBaseComponent {
  VTYPE_DECLARE(VantelSectorMapperInformationComponent)
public:
  VantelSectorMapperInformationComponent() = default;

  static void VantelSectorMapperInformationComponent_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  // Editor: a changed variable is offered to the mapper at once.
  void OnVariableValueChanged(VisVariable_cl* variable, const char* value) override;

  void onStart() override;
  void onStop() override {}
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  // Display modes: 0 off, 1 in the running game, 2 in the editor, 3 both.
  std::int32_t mShowSectorDebugLines = 0;
  std::int32_t mShowVertexNumbers = 0;
  VString mObjectKey;

  // The values last offered to the mapper.
  static SectorMapperInformation sInformation;

private:
  void offer(bool replace);

  VantelBaseEntity* m_ownerEntity = nullptr;
};
