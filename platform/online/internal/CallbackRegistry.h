#pragma once
#include "online/SteamTypes.h"
#include <cstdint>
#include <map>
#include <vector>

class SteamCallbackBase;

namespace online {

// Who waits for which event: registered callbacks by event id and call
// results by request. Lives for the whole process, so callback objects may be
// registered before SteamAPI_Init and destroyed after SteamAPI_Shutdown.
// Main thread only; handlers may register, unregister, bind and destroy
// callback objects (themselves included) while an event is dispatched.
class CallbackRegistry {
public:
  static CallbackRegistry& instance();

  // Refuses (with a message) a null object or an id that is not the one the
  // object handles. A second registration of one object is ignored.
  bool registerCallback(SteamCallbackBase* callback, int callbackId);
  void unregisterCallback(SteamCallbackBase* callback);
  bool isRegistered(const SteamCallbackBase* callback) const;

  void bindCall(SteamCallbackBase* callback, SteamAPICall_t call);
  void unbindCall(SteamCallbackBase* callback);
  void forget(SteamCallbackBase* callback);

  // Hands one event to the call result waiting for `call` (if any), then to
  // every callback registered for `callbackId`, in registration order.
  void dispatch(SteamAPICall_t call, int callbackId, void* event, bool ioFailure);

  // Every pending call result stops waiting (their requests will never be answered).
  void dropPendingCalls();

private:
  struct Registration {
    SteamCallbackBase* callback;
    std::uint64_t serial;
  };

  std::vector<Registration> m_callbacks;
  std::map<SteamAPICall_t, SteamCallbackBase*> m_calls;
  std::uint64_t m_nextSerial = 1;
};

} // namespace online
