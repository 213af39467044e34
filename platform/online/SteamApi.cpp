/*
 * Forwards the flat entry points of the online services to OnlineService and to the process-wide
 * CallbackRegistry. Start, the problem text, stop and the pump are OnlineService's static
 * functions. Each interface accessor asks OnlineService::current() and returns the address of the
 * matching member of that service, so a pointer is null while no service is current and otherwise
 * points into the running one.
 */
#include "online/SteamApi.h"
#include "online/internal/CallbackRegistry.h"
#include "online/internal/OnlineService.h"

using online::OnlineService;

bool SteamAPI_Init() {
  return OnlineService::start();
}

std::string SteamAPI_InitProblem() {
  return OnlineService::startProblem();
}

void SteamAPI_Shutdown() {
  OnlineService::stop();
}

void SteamAPI_RunCallbacks() {
  OnlineService::runCallbacks();
}

void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int callbackId) {
  online::CallbackRegistry::instance().registerCallback(callback, callbackId);
}

// A null object is dropped here and never reaches the registry.
void SteamAPI_UnregisterCallback(SteamCallbackBase* callback) {
  if (callback)
    online::CallbackRegistry::instance().unregisterCallback(callback);
}

ISteamUser* SteamUser() {
  OnlineService* s = OnlineService::current();
  return s ? &s->user : nullptr;
}

ISteamFriends* SteamFriends() {
  OnlineService* s = OnlineService::current();
  return s ? &s->friends : nullptr;
}

ISteamUserStats* SteamUserStats() {
  OnlineService* s = OnlineService::current();
  return s ? &s->userStats : nullptr;
}

ISteamRemoteStorage* SteamRemoteStorage() {
  OnlineService* s = OnlineService::current();
  return s ? &s->remoteStorage : nullptr;
}

ISteamMatchmaking* SteamMatchmaking() {
  OnlineService* s = OnlineService::current();
  return s ? &s->matchmaking : nullptr;
}

ISteamNetworking* SteamNetworking() {
  OnlineService* s = OnlineService::current();
  return s ? &s->networking : nullptr;
}

ISteamUtils* SteamUtils() {
  OnlineService* s = OnlineService::current();
  return s ? &s->utils : nullptr;
}
