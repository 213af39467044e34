/*
 * Hands each registration change of a callback object to the process-wide CallbackRegistry:
 * destruction forgets the object, and binding and unbinding set its pending call.
 */
#include "online/SteamCallbackBase.h"
#include "online/internal/CallbackRegistry.h"

SteamCallbackBase::~SteamCallbackBase() {
  online::CallbackRegistry::instance().forget(this);
}

void SteamCallbackBase::bindCall(SteamAPICall_t call) {
  online::CallbackRegistry::instance().bindCall(this, call);
}

void SteamCallbackBase::unbindCall() {
  online::CallbackRegistry::instance().unbindCall(this);
}
