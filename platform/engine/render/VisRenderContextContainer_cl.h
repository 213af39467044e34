#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"

class VisRenderContext_cl;

// An ordered list of render contexts (the renderer's main list, or a renderer
// node's). Removing a context leaves a hole, so indices stay valid while the
// list is walked.
class VisRenderContextContainer_cl {
public:
  int GetLength() const { return int(m_contexts.size()); }
  // Null for a hole or an index out of range.
  VisRenderContext_cl* GetAt(int index) const;
  // Appends (once); returns the context's index.
  int AddContext(VisRenderContext_cl* context);
  bool RemoveContext(VisRenderContext_cl* context);
  int Find(const VisRenderContext_cl* context) const;
  void Clear() { m_contexts.clear(); }
  // Lets the visibility collector of every enabled context find what it sees.
  void PerformVisibilityTests();
  // Tells the visibility collector of every context that rendering ended.
  void notifyRenderingFinished();

private:
  std::vector<VSmartPtr<VisRenderContext_cl>> m_contexts;
};
