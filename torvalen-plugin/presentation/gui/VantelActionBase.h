#pragma once
#include "engine/core/VRefCounter.h"

// A reference-counted menu action; owners hold it through smart pointers.
class VantelActionBase : public VRefCounter {
public:
  ~VantelActionBase() override = default;
  virtual void executeAction() = 0;
};
