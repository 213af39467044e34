/*
 * Implements renderer nodes. SetFOV forwards one field of view to each context in the node's
 * container and skips holes. applyPostProcessors walks the node's components in order and lets
 * each active post-processing component add its commands to the view's draw context.
 */
#include "engine/render/VisRendererNode_cl.h"

#include "engine/core/VModule.h"
#include "engine/render/VPostProcessingBaseComponent.h"
#include "engine/render/VisRenderContext_cl.h"

VTYPE_IMPLEMENT(VisRendererNode_cl, VisTypedEngineObject_cl, &gEngineModule)

VisRendererNode_cl::VisRendererNode_cl() = default;
VisRendererNode_cl::~VisRendererNode_cl() = default;

void VisRendererNode_cl::SetFOV(float horizontal, float vertical) {
  for (int i = 0; i < m_contexts.GetLength(); ++i) {
    if (VisRenderContext_cl* context = m_contexts.GetAt(i))
      context->SetFOV(horizontal, vertical);
  }
}

void VisRendererNode_cl::applyPostProcessors(VSceneDrawContext& context) {
  VObjectComponentCollection& components = Components();
  for (int i = 0; i < components.Count(); ++i) {
    IVObjectComponent* c = components.GetAt(i);
    if (c && c->IsOfType(VPostProcessingBaseComponent::GetClassTypeId())) {
      auto* post = static_cast<VPostProcessingBaseComponent*>(c);
      if (post->IsActive())
        post->addCommands(context);
    }
  }
}
