#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackDataObject_cl.h"

// Data of a callback fired through the callback sender queue: the value it
// was queued with and whether the firing came from another machine.
class VQueuedCallbackDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VQueuedCallbackDataObject_cl(VisCallback_cl* sender, std::uint32_t id, std::int32_t value, bool remote)
      : IVisCallbackDataObject_cl(sender), m_iCallbackID(id), m_iValue(value), m_bRemote(remote) {}

  std::uint32_t m_iCallbackID;
  std::int32_t m_iValue;
  bool m_bRemote;
};
