#pragma once
#include "online/SteamCallbackBase.h"

// Calls owner->handler(event) for every event of type Event while registered
// with SteamAPI_RegisterCallback(this, Event::kCallbackId). The destructor
// unregisters it.
template <class Owner, class Event> class SteamCallback final : public SteamCallbackBase {
public:
  using Handler = void (Owner::*)(Event*);

  SteamCallback(Owner* owner, Handler handler)
      : SteamCallbackBase(Event::kCallbackId), m_owner(owner), m_handler(handler) {}

private:
  void run(void* event, bool) override { (m_owner->*m_handler)(static_cast<Event*>(event)); }

  Owner* m_owner;
  Handler m_handler;
};
