/*
 * Passes the start entity's sector mapper settings on to the global sector mapper. The component
 * exposes two display modes and the object key as editor variables and stores them behind a
 * version byte. offer copies them into the shared sInformation and hands them to the mapper.
 * onStart offers without replacing, so the first component to start fills the mapper's empty list.
 * Each variable edited in the editor offers again and overwrites that first entry.
 */
#include "players/VantelSectorMapperInformationComponent.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"

VTYPE_IMPLEMENT(VantelSectorMapperInformationComponent, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelSectorMapperInformationComponent)

SectorMapperInformation VantelSectorMapperInformationComponent::sInformation;

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
// The position in this list is the integer kept in the two mode fields: 0 off, 1 running game, 2
// editor, 3 both. Reordering the labels changes the meaning of values already saved.
constexpr const char* kDisplayModes = "deaktiviert,Build,Editor,Build+Editor";
} // namespace

void VantelSectorMapperInformationComponent::VantelSectorMapperInformationComponent_BuildVarList(
    VisVariableList_cl* vars) {
  using C = VantelSectorMapperInformationComponent;
  vars->AddEnum("mShowSectorDebugLines", &C::mShowSectorDebugLines, kDisplayModes, "deaktiviert",
                "Wo sollen die NavMesh Debug Linien angezeigt werden ?");
  vars->AddEnum("mShowVertexNumbers", &C::mShowVertexNumbers, kDisplayModes, "deaktiviert",
                "Wo sollen die NavMesh Vertecies angezeigt werden ?");
  vars->AddString("mObjectKey", &C::mObjectKey, "EMPTY", "Wie lautet der ObjectKey der NavMeshes?");
}

BOOL VantelSectorMapperInformationComponent::CanAttachToObject(VisTypedEngineObject_cl* object,
                                                               VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelSectorMapperInformationComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelSectorMapperInformationComponent::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The version byte comes first and the fields follow in the same order that the load branch
    // reads them back; both sides must change together.
    ar << kArchiveVersion << mShowSectorDebugLines << mShowVertexNumbers << mObjectKey;
  } else {
    // When the version check fails, the fields keep their current values and nothing more is read.
    if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer",
                                          "VantelSectorMapperInformationComponent", " Komponente"))
      return;
    ar >> mShowSectorDebugLines >> mShowVertexNumbers >> mObjectKey;
  }
}

void VantelSectorMapperInformationComponent::offer(bool replace) {
  // sInformation is updated before the key and mapper checks, so it holds the last values offered
  // even when they never reach the mapper.
  sInformation.lineDisplayMode = mShowSectorDebugLines;
  sInformation.numberDisplayMode = mShowVertexNumbers;
  sInformation.objectKey = mObjectKey;
  // The "EMPTY" key is the editor default from the variable list, so an unconfigured component
  // offers nothing; a missing global mapper is skipped as well.
  if (mObjectKey == "EMPTY" || !VantelSectorMapper::sGlobalManager)
    return;
  VantelSectorMapper::GlobalSectorMapper().offerInformation(sInformation, replace);
}

void VantelSectorMapperInformationComponent::onStart() {
  offer(false);
}

void VantelSectorMapperInformationComponent::OnVariableValueChanged(VisVariable_cl* variable,
                                                                    const char* value) {
  IVObjectComponent::OnVariableValueChanged(variable, value);
  offer(true);
}
