/*
 * Reports the process's own id from the service and the logged-on flag stored for it in the hub.
 */
#include "online/ISteamUser.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineService.h"

CSteamID ISteamUser::GetSteamID() const {
  return m_service.self();
}

// A user the hub has no record of counts as not logged on.
bool ISteamUser::BLoggedOn() const {
  auto record = m_service.hub().user(m_service.self().GetAccountNumber());
  return record && record->loggedOn;
}
