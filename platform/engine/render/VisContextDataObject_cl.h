#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

class VisRendererNode_cl;
class VisRenderContext_cl;

// Data of Vision::Callbacks.OnRenderContextSwitching: the context about to
// render and the renderer node it belongs to (null: the main list). A handler
// sets m_bSkipRendering to leave the context out of this frame.
class VisContextDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisContextDataObject_cl(VisCallback_cl* sender, VisRendererNode_cl* node, VisRenderContext_cl* context,
                          bool skip = false)
      : IVisCallbackDataObject_cl(sender), m_pRendererNode(node), m_pContext(context),
        m_bSkipRendering(skip) {}
  VisRendererNode_cl* m_pRendererNode;
  VisRenderContext_cl* m_pContext;
  bool m_bSkipRendering;
};
