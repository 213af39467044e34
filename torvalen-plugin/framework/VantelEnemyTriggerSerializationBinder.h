#pragma once
#include "engine/core/IVSerializationBinder.h"

// Maps the old class name "VantelTriggerOnPlayerProgressEntity" found in
// archives to VantelTriggerEnemyOnPlayerProgress; every other name is left
// to the engine.
class VantelEnemyTriggerSerializationBinder : public IVSerializationBinder {
public:
  VType* bindToType(const char* className) override;

  static VantelEnemyTriggerSerializationBinder sInstance;
};
