/*
 * Common base of the post-processors: it limits attaching to renderer nodes and gives a default
 * pass that adds nothing.
 */
#include "engine/render/VPostProcessingBaseComponent.h"

#include "engine/core/VModule.h"
#include "engine/core/VString.h"
#include "engine/render/VisRendererNode_cl.h"

VTYPE_IMPLEMENT_ABSTRACT(VPostProcessingBaseComponent, IVObjectComponent, &gEngineModule)

VisRendererNode_cl* VPostProcessingBaseComponent::GetOwnerNode() const {
  // Returns null when there is no owner or the owner is not a renderer node.
  return m_pOwner && m_pOwner->IsOfType(VisRendererNode_cl::GetClassTypeId())
             ? static_cast<VisRendererNode_cl*>(m_pOwner)
             : nullptr;
}

BOOL VPostProcessingBaseComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  // A null object or an object of another type is refused before the base class checks run.
  if (!object || !object->IsOfType(VisRendererNode_cl::GetClassTypeId())) {
    error = "Post-processors can only be attached to renderer nodes";
    return FALSE;
  }
  return IVObjectComponent::CanAttachToObject(object, error);
}

void VPostProcessingBaseComponent::addCommands(VSceneDrawContext&) {}
