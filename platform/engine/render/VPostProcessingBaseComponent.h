#pragma once
#include "engine/world/IVObjectComponent.h"

struct VSceneDrawContext;
class VisRendererNode_cl;

// Base of the post-processors a renderer node owns as components. An active
// post-processor adds its pass to every view of the node's contexts after
// the 3D scene (VisRendererNode_cl::applyPostProcessors); it can only be
// attached to a renderer node.
class VPostProcessingBaseComponent : public IVObjectComponent {
  VTYPE_DECLARE(VPostProcessingBaseComponent)
public:
  VPostProcessingBaseComponent() = default;

  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }
  VisRendererNode_cl* GetOwnerNode() const;

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // Appends the pass's draw command for one view.
  virtual void addCommands(VSceneDrawContext& context);

protected:
  bool m_bActive = true;
};
