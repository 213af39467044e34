#pragma once
#include "engine/render/VisRenderContextContainer_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/world/VisTypedEngineObject_cl.h"

struct VSceneDrawContext;

// A renderer node: a set of render contexts the renderer renders together
// (slots of Vision::Renderer). A node owns its post-processors as
// components (VPostProcessingBaseComponent subclasses such as
// VPostProcessDepthOfField); each view of a node's context gets them, in
// component order, after its 3D scene and before the user interface.
class VisRendererNode_cl : public VisTypedEngineObject_cl {
  VTYPE_DECLARE(VisRendererNode_cl)
public:
  VisRendererNode_cl();
  ~VisRendererNode_cl() override;

  bool GetRenderingEnabled() const { return m_enabled; }
  void SetRenderingEnabled(bool enabled) { m_enabled = enabled; }
  VisRenderContextContainer_cl* GetContextContainer() { return &m_contexts; }
  // Field of view of every context of the node (vertical 0: derived).
  void SetFOV(float horizontal, float vertical = 0.0f);

  // Adds the commands of the node's active post-processors for a view.
  void applyPostProcessors(VSceneDrawContext& context);

private:
  bool m_enabled = true;
  VisRenderContextContainer_cl m_contexts;
};
