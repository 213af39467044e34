#pragma once
#include <vector>

class VisCallback_cl;
class IVisCallbackDataObject_cl;

// Receives callback firings. A handler remembers the callbacks it is
// registered with and deregisters from all of them when destroyed.
class IVisCallbackHandler_cl {
public:
  IVisCallbackHandler_cl() = default;
  IVisCallbackHandler_cl(const IVisCallbackHandler_cl&) {}
  IVisCallbackHandler_cl& operator=(const IVisCallbackHandler_cl&) { return *this; }
  virtual ~IVisCallbackHandler_cl();

  virtual void OnHandleCallback(IVisCallbackDataObject_cl* data) = 0;
  // Handlers with lower keys are called first; equal keys keep registration
  // order. Read once, when the handler registers.
  virtual int GetCallbackSortingKey(VisCallback_cl* callback);

private:
  friend class VisCallback_cl;
  std::vector<VisCallback_cl*> m_registeredWith;
};
