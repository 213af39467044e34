/*
 * By default an action cannot be copied: the call is reported and returns null.
 */
#include "physics/kit/hkpAction.h"

#include "engine/Vision.h"

hkpAction* hkpAction::clone(const std::vector<hkpEntity*>&) const {
  Vision::Error.Warning("Physics: the action \"%s\" cannot be cloned", getName());
  return nullptr;
}
