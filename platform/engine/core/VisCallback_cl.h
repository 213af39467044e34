#pragma once
#include <vector>

class IVisCallbackHandler_cl;
class IVisCallbackDataObject_cl;

// An event with an ordered list of handlers.
// - Handlers are called in ascending sorting key, equal keys in registration
//   order; a second registration of a handler is ignored.
// - Handlers may register and deregister (themselves or others) while the
//   callback fires, and firing may nest. A handler deregistered during a
//   firing is not called any more in it; one registered during a firing is
//   called from the next firing on.
class VisCallback_cl {
public:
  VisCallback_cl() = default;
  VisCallback_cl(const VisCallback_cl&) = delete;
  VisCallback_cl& operator=(const VisCallback_cl&) = delete;
  ~VisCallback_cl();

  void RegisterCallback(IVisCallbackHandler_cl* handler);
  void DeregisterCallback(IVisCallbackHandler_cl* handler);
  bool IsRegistered(const IVisCallbackHandler_cl* handler) const;
  int GetCallbackCount() const;

  // Calls every handler with `data` (may be null).
  void TriggerCallbacks(IVisCallbackDataObject_cl* data = nullptr);

private:
  struct Entry {
    IVisCallbackHandler_cl* handler;
    int key;
  };
  void insertSorted(const Entry& e);
  void compact();

  std::vector<Entry> m_entries; // null handler: removed during a firing
  std::vector<Entry> m_pending; // registered during a firing
  int m_firingDepth = 0;
  bool m_needsCompact = false;
};
