/*
 * Implements events whose handlers are kept sorted by key, with each handler holding a back-list
 * of the callbacks it is registered with, so whichever side is destroyed first detaches from the
 * other. While a firing runs, the sorted list is never resized: deregistration only nulls entries
 * and registration goes to a pending list. The outermost firing to finish compacts the list,
 * dropping nulled entries and merging pending ones in sorted order.
 */
#include "engine/core/VisCallback_cl.h"

#include <algorithm>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"

IVisCallbackHandler_cl::~IVisCallbackHandler_cl() {
  // Copy: deregistering edits m_registeredWith.
  std::vector<VisCallback_cl*> callbacks = m_registeredWith;
  for (VisCallback_cl* cb : callbacks)
    cb->DeregisterCallback(this);
}

int IVisCallbackHandler_cl::GetCallbackSortingKey(VisCallback_cl*) { return 0; }

VisCallback_cl::~VisCallback_cl() {
  // Removes this callback from each live handler's back-list, so a later handler destructor does
  // not call into a destroyed callback.
  for (auto* list : {&m_entries, &m_pending}) {
    for (Entry& e : *list) {
      if (!e.handler)
        continue;
      auto& reg = e.handler->m_registeredWith;
      reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    }
  }
}

bool VisCallback_cl::IsRegistered(const IVisCallbackHandler_cl* handler) const {
  if (!handler)
    return false;
  for (auto* list : {&m_entries, &m_pending}) {
    for (const Entry& e : *list) {
      if (e.handler == handler)
        return true;
    }
  }
  return false;
}

int VisCallback_cl::GetCallbackCount() const {
  int n = 0;
  for (auto* list : {&m_entries, &m_pending}) {
    for (const Entry& e : *list)
      n += e.handler != nullptr;
  }
  return n;
}

void VisCallback_cl::insertSorted(const Entry& e) {
  // upper_bound places a new entry after all entries with an equal key: with keys 0, 5, 5, a new 5
  // goes into the fourth slot.
  auto pos = std::upper_bound(m_entries.begin(), m_entries.end(), e.key,
                              [](int key, const Entry& other) { return key < other.key; });
  m_entries.insert(pos, e);
}

void VisCallback_cl::RegisterCallback(IVisCallbackHandler_cl* handler) {
  if (!handler || IsRegistered(handler))
    return;
  // The key is asked for once at registration, so a later change of the handler's key has no
  // effect until it registers again.
  Entry e{handler, handler->GetCallbackSortingKey(this)};
  if (m_firingDepth > 0)
    m_pending.push_back(e);
  else
    insertSorted(e);
  handler->m_registeredWith.push_back(this);
}

void VisCallback_cl::DeregisterCallback(IVisCallbackHandler_cl* handler) {
  if (!handler)
    return;
  bool found = false;
  for (auto* list : {&m_entries, &m_pending}) {
    for (Entry& e : *list) {
      if (e.handler == handler) {
        // Only nulled, not erased, so indices used by a running firing stay valid.
        e.handler = nullptr;
        found = true;
      }
    }
  }
  if (!found)
    return;
  auto& reg = handler->m_registeredWith;
  reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
  m_needsCompact = true;
  // Inside a firing, the compaction is left to the outermost TriggerCallbacks.
  if (m_firingDepth == 0)
    compact();
}

void VisCallback_cl::compact() {
  auto isRemoved = [](const Entry& e) { return e.handler == nullptr; };
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), isRemoved), m_entries.end());
  std::vector<Entry> pending;
  pending.swap(m_pending);
  for (const Entry& e : pending) {
    if (e.handler)
      insertSorted(e);
  }
  m_needsCompact = false;
}

void VisCallback_cl::TriggerCallbacks(IVisCallbackDataObject_cl* data) {
  ++m_firingDepth;
  // Entries are never erased or inserted while firing (only cleared), so
  // indices stay valid; the size is fixed at the start of this firing.
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
    IVisCallbackHandler_cl* h = m_entries[i].handler;
    if (h)
      h->OnHandleCallback(data);
  }
  --m_firingDepth;
  // Only the outermost firing compacts, so nested firings never shift the list under an outer
  // loop.
  if (m_firingDepth == 0 && (m_needsCompact || !m_pending.empty()))
    compact();
}
