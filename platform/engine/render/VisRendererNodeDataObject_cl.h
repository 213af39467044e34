#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

class VisRendererNode_cl;

// Data of Vision::Callbacks.OnRendererNodeChanged: the node now current
// (null: none).
class VisRendererNodeDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisRendererNodeDataObject_cl(VisCallback_cl* sender, VisRendererNode_cl* node)
      : IVisCallbackDataObject_cl(sender), m_pRendererNode(node) {}
  VisRendererNode_cl* m_pRendererNode;
};
