/*
 * Keeps the process-wide record of which callback objects receive which events: a list of
 * registrations, each tagged with a rising serial, and a map from each outstanding request to the
 * one object awaiting its result. bindCall and unbindCall keep that map and each object's
 * m_pendingCall in step, so clearing one side clears the other. dispatch first hands an event to
 * the waiter for its request, then to matching registrations taken from a snapshot, checking each
 * against the live list so handlers can change registrations while it runs.
 */
#include "online/internal/CallbackRegistry.h"
#include "online/SteamCallbackBase.h"
#include "online/internal/OnlineLog.h"
#include <algorithm>

namespace online {

CallbackRegistry& CallbackRegistry::instance() {
  static CallbackRegistry registry;
  return registry;
}

bool CallbackRegistry::registerCallback(SteamCallbackBase* callback, int callbackId) {
  if (!callback) {
    OnlineLog::write("a null callback object cannot be registered");
    return false;
  }
  if (callback->callbackId() != callbackId) {
    OnlineLog::write("callback registration refused: id " + std::to_string(callbackId) +
                     " given for a handler of id " + std::to_string(callback->callbackId()));
    return false;
  }
  if (isRegistered(callback))
    return true;
  // A fresh serial means an object unregistered and registered again mid-dispatch no longer
  // matches the snapshot entry, so it is not run twice for one event.
  m_callbacks.push_back({callback, m_nextSerial++});
  return true;
}

void CallbackRegistry::unregisterCallback(SteamCallbackBase* callback) {
  std::erase_if(m_callbacks, [callback](const Registration& r) { return r.callback == callback; });
}

bool CallbackRegistry::isRegistered(const SteamCallbackBase* callback) const {
  return std::any_of(m_callbacks.begin(), m_callbacks.end(),
                     [callback](const Registration& r) { return r.callback == callback; });
}

void CallbackRegistry::bindCall(SteamCallbackBase* callback, SteamAPICall_t call) {
  // Dropping any earlier request first keeps each object waiting on at most one call.
  unbindCall(callback);
  if (call == kSteamAPICallInvalid)
    return;
  auto it = m_calls.find(call);
  if (it != m_calls.end()) // one waiter per request: the newer one wins
    it->second->m_pendingCall = kSteamAPICallInvalid;
  m_calls[call] = callback;
  callback->m_pendingCall = call;
}

void CallbackRegistry::unbindCall(SteamCallbackBase* callback) {
  if (callback->m_pendingCall == kSteamAPICallInvalid)
    return;
  auto it = m_calls.find(callback->m_pendingCall);
  // The entry may already belong to a newer waiter that took the request over; only this object's
  // own entry is erased.
  if (it != m_calls.end() && it->second == callback)
    m_calls.erase(it);
  callback->m_pendingCall = kSteamAPICallInvalid;
}

void CallbackRegistry::forget(SteamCallbackBase* callback) {
  unbindCall(callback);
  unregisterCallback(callback);
}

void CallbackRegistry::dispatch(SteamAPICall_t call, int callbackId, void* event, bool ioFailure) {
  if (call != kSteamAPICallInvalid) {
    auto it = m_calls.find(call);
    if (it != m_calls.end()) {
      SteamCallbackBase* waiter = it->second;
      m_calls.erase(it);
      waiter->m_pendingCall = kSteamAPICallInvalid; // the handler may bind a new request
      waiter->run(event, ioFailure);
    }
  }

  // A copy is walked because handlers may add or erase registrations, which would invalidate
  // iteration over m_callbacks itself.
  std::vector<Registration> targets;
  for (const Registration& r : m_callbacks)
    if (r.callback->callbackId() == callbackId)
      targets.push_back(r);
  for (const Registration& target : targets) {
    // Skip objects unregistered (or destroyed) by an earlier handler of this event.
    bool still = std::any_of(m_callbacks.begin(), m_callbacks.end(), [&](const Registration& r) {
      return r.callback == target.callback && r.serial == target.serial;
    });
    if (still)
      target.callback->run(event, ioFailure);
  }
}

void CallbackRegistry::dropPendingCalls() {
  for (auto& [call, waiter] : m_calls)
    waiter->m_pendingCall = kSteamAPICallInvalid;
  m_calls.clear();
}

} // namespace online
