#pragma once
#include "online/CSteamID.h"

namespace online {
class OnlineService;
}

// The user this process runs as.
class ISteamUser {
public:
  CSteamID GetSteamID() const;
  // Whether the user is logged on (the hub's flag, which the hub tool can change while the game runs).
  bool BLoggedOn() const;

private:
  friend class online::OnlineService;
  explicit ISteamUser(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
};
