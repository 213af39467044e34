#pragma once

// Second base of every interface caller (after VTypedObject): the registry
// keeps callers by this part.
class InterfaceCallerBase {
public:
  virtual ~InterfaceCallerBase() = default;
  // Registered type name of the concrete caller class.
  virtual const char* getTypeName() const = 0;
};
