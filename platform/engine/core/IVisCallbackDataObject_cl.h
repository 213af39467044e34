#pragma once

class VisCallback_cl;

// Data handed to the handlers of one callback firing; names its sender.
class IVisCallbackDataObject_cl {
public:
  explicit IVisCallbackDataObject_cl(VisCallback_cl* sender) : m_pSender(sender) {}
  virtual ~IVisCallbackDataObject_cl() = default;

  VisCallback_cl* m_pSender;
};
