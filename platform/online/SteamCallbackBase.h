#pragma once
#include "online/SteamTypes.h"

namespace online {
class CallbackRegistry;
}

// Base of the objects that receive callbacks (SteamCallback) and call results
// (SteamCallResult). Answers are dispatched only inside SteamAPI_RunCallbacks,
// on the thread that calls it. Destroying the object withdraws its
// registration and any pending call, also from inside its own handler.
class SteamCallbackBase {
public:
  SteamCallbackBase(const SteamCallbackBase&) = delete;
  SteamCallbackBase& operator=(const SteamCallbackBase&) = delete;
  virtual ~SteamCallbackBase();

  // Id of the event this object handles (the event's kCallbackId).
  int callbackId() const { return m_callbackId; }

protected:
  explicit SteamCallbackBase(int callbackId) : m_callbackId(callbackId) {}

  // Call-result side: waits for the answer of one request (replacing any
  // earlier wait). An invalid call binds nothing.
  void bindCall(SteamAPICall_t call);
  void unbindCall();
  SteamAPICall_t pendingCall() const { return m_pendingCall; }

private:
  friend class online::CallbackRegistry;
  virtual void run(void* event, bool ioFailure) = 0;

  int m_callbackId;
  SteamAPICall_t m_pendingCall = kSteamAPICallInvalid;
};
