#pragma once

// Second base of every property record (after VTypedObject): plain data
// shared by the components of one unit through its VantelCompoundInterface.
class VantelPropertyBase {
public:
  virtual ~VantelPropertyBase() = default;
  // Registered type name of the concrete record class.
  virtual const char* getTypeName() const = 0;
};
