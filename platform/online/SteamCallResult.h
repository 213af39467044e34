#pragma once
#include "online/SteamCallbackBase.h"

// Waits for the answer of one request: set() binds the call returned by a
// request; owner->handler(event, ioFailure) runs once when it is answered.
// ioFailure is true when the request failed as a whole. A second set()
// replaces the pending wait; cancel() and the destructor drop it.
template <class Owner, class Event> class SteamCallResult final : public SteamCallbackBase {
public:
  using Handler = void (Owner::*)(Event*, bool ioFailure);

  SteamCallResult() : SteamCallbackBase(Event::kCallbackId) {}

  void set(SteamAPICall_t call, Owner* owner, Handler handler) {
    unbindCall();
    m_owner = owner;
    m_handler = handler;
    bindCall(call);
  }
  void cancel() { unbindCall(); }
  bool isActive() const { return pendingCall() != kSteamAPICallInvalid; }

private:
  void run(void* event, bool ioFailure) override {
    (m_owner->*m_handler)(static_cast<Event*>(event), ioFailure);
  }

  Owner* m_owner = nullptr;
  Handler m_handler = nullptr;
};
