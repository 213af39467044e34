#pragma once
#include "online/CSteamID.h"
#include "online/SteamTypes.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace online {
class OnlineService;
}

// Persona names, friends and the invitation dialog.
class ISteamFriends {
public:
  // The user's own persona name; valid until SteamAPI_Shutdown.
  const char* GetPersonaName() const;
  // Any user's persona name ("" for a user the hub does not know); valid
  // until the name is read again and has changed.
  const char* GetFriendPersonaName(CSteamID user);
  // Whether the user is one of the user's own friends, when `friendFlags`
  // asks for them (k_EFriendFlagImmediate); false for anyone else.
  bool HasFriend(CSteamID user, int friendFlags);
  // The user's own friends, when `friendFlags` asks for them
  // (k_EFriendFlagImmediate; 0 otherwise), read once for the indices.
  int GetFriendCount(int friendFlags);
  // A friend of the last GetFriendCount; an invalid id out of range.
  CSteamID GetFriendByIndex(int index, int friendFlags) const;
  // There is no overlay here: every friend of the user is invited to the
  // lobby at once, as if they had been picked in the dialog. An invitation
  // waits until the invited friend accepts it (the hub tool's "accept", the
  // stand-in for the friend's overlay); only then does the friend's process
  // receive GameLobbyJoinRequested_t.
  void ActivateGameOverlayInviteDialog(CSteamID lobby);

private:
  friend class online::OnlineService;
  explicit ISteamFriends(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
  std::map<std::uint64_t, std::string> m_names;
  std::vector<CSteamID> m_friends; // as last counted
};
