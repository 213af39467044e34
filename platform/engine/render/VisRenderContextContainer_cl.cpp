/*
 * Holds render contexts by smart pointer in slots whose indices stay stable, because removal
 * empties a slot rather than shrinking the list. The per-frame passes visit the filled slots in
 * index order, asking each context's visibility collector to run before rendering and to finish
 * afterwards.
 */
#include "engine/render/VisRenderContextContainer_cl.h"

#include "engine/render/VisRenderContext_cl.h"

VisRenderContext_cl* VisRenderContextContainer_cl::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? m_contexts[std::size_t(index)].GetPtr() : nullptr;
}

// A null context is never found, so empty slots never match.
int VisRenderContextContainer_cl::Find(const VisRenderContext_cl* context) const {
  for (int i = 0; i < GetLength(); ++i) {
    if (context && m_contexts[std::size_t(i)].GetPtr() == context)
      return i;
  }
  return -1;
}

int VisRenderContextContainer_cl::AddContext(VisRenderContext_cl* context) {
  if (!context)
    return -1;
  // Adding a context that is already held returns its existing index instead of adding a
  // duplicate.
  int i = Find(context);
  if (i >= 0)
    return i;
  m_contexts.emplace_back(context);
  return GetLength() - 1;
}

bool VisRenderContextContainer_cl::RemoveContext(VisRenderContext_cl* context) {
  int i = Find(context);
  if (i < 0)
    return false;
  // Only the slot is emptied; the length and the other indices stay the same.
  m_contexts[std::size_t(i)] = nullptr;
  return true;
}

void VisRenderContextContainer_cl::PerformVisibilityTests() {
  for (int i = 0; i < GetLength(); ++i) {
    // The local smart pointer keeps the context alive during the visibility pass.
    VSmartPtr<VisRenderContext_cl> context = GetAt(i);
    if (context && context->GetRenderingEnabled() && context->GetVisibilityCollector())
      context->GetVisibilityCollector()->PerformVisibilityDetermination(context);
  }
}

void VisRenderContextContainer_cl::notifyRenderingFinished() {
  for (int i = 0; i < GetLength(); ++i) {
    VSmartPtr<VisRenderContext_cl> context = GetAt(i);
    // Runs for disabled contexts too, unlike PerformVisibilityTests.
    if (context && context->GetVisibilityCollector())
      context->GetVisibilityCollector()->PostRender();
  }
}
