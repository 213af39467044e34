#pragma once

class VType;

// Lets game code map class names found in archives to other types (for
// classes that were renamed). Answering null falls through to the normal
// lookup by name.
class IVSerializationBinder {
public:
  virtual ~IVSerializationBinder() = default;
  virtual VType* bindToType(const char* className) = 0;
};
