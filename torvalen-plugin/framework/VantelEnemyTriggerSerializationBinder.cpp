/*
 * Resolves class names found in archives to engine types during deserialization. Only the one old
 * trigger name is redirected, through the engine's type manager; every other name yields null.
 */
#include "framework/VantelEnemyTriggerSerializationBinder.h"

#include <cstring>

#include "engine/Vision.h"
#include "engine/core/VTypeManager.h"

VantelEnemyTriggerSerializationBinder VantelEnemyTriggerSerializationBinder::sInstance;

VType* VantelEnemyTriggerSerializationBinder::bindToType(const char* className) {
  // A null name also falls through to null.
  if (className && std::strcmp(className, "VantelTriggerOnPlayerProgressEntity") == 0)
    return Vision::GetTypeManager()->findType("VantelTriggerEnemyOnPlayerProgress");
  return nullptr;
}
