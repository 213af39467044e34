/*
 * Answers persona, friend and invitation queries for the process's own user by reading the hub
 * database through the owning service. Friend lookups follow a count-then-read order:
 * GetFriendCount rebuilds the cached friend list and GetFriendByIndex only reads that cache, so an
 * index is meaningful only against the latest count. Persona names are kept per id in a map so
 * that the returned pointers outlive the call.
 */
#include "online/ISteamFriends.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/OnlineService.h"

const char* ISteamFriends::GetPersonaName() const {
  return m_service.persona().c_str();
}

const char* ISteamFriends::GetFriendPersonaName(CSteamID user) {
  std::string name;
  if (user.IsValid() && user.IsIndividual())
    if (auto record = m_service.hub().user(user.GetAccountNumber()))
      name = record->persona;
  // The map slot is created on the first read of an id, so unknown or invalid ids also get a slot
  // holding "". Assigning only on a change leaves the buffer, and so earlier pointers, untouched.
  std::string& kept = m_names[user.ConvertToUint64()];
  if (kept != name) // an unchanged name keeps its pointer
    kept = name;
  return kept.c_str();
}

bool ISteamFriends::HasFriend(CSteamID user, int friendFlags) {
  if ((friendFlags & k_EFriendFlagImmediate) == 0 || !user.IsValid() || !user.IsIndividual())
    return false;
  return m_service.hub().areFriends(m_service.self().GetAccountNumber(), user.GetAccountNumber());
}

int ISteamFriends::GetFriendCount(int friendFlags) {
  m_friends.clear();
  if ((friendFlags & k_EFriendFlagImmediate) != 0)
    for (std::uint64_t account : m_service.hub().friendsOf(m_service.self().GetAccountNumber()))
      m_friends.push_back(CSteamID::Individual(account));
  return static_cast<int>(m_friends.size());
}

CSteamID ISteamFriends::GetFriendByIndex(int index, int friendFlags) const {
  if ((friendFlags & k_EFriendFlagImmediate) == 0 || index < 0 ||
      static_cast<std::size_t>(index) >= m_friends.size())
    return CSteamID();
  return m_friends[static_cast<std::size_t>(index)];
}

void ISteamFriends::ActivateGameOverlayInviteDialog(CSteamID lobby) {
  online::HubDatabase& hub = m_service.hub();
  if (!lobby.IsValid() || !lobby.IsLobby() || !hub.lobby(lobby.GetAccountNumber())) {
    online::OnlineLog::write("invitation dialog: lobby " + std::to_string(lobby.ConvertToUint64()) +
                             " does not exist; nobody was invited");
    return;
  }
  std::uint64_t self = m_service.self().GetAccountNumber();
  // The count grows only when the hub accepts an invitation, so the logged number can be lower
  // than the number of friends.
  int invited = 0;
  for (std::uint64_t friendAccount : hub.friendsOf(self))
    if (hub.addInvitation(lobby.GetAccountNumber(), self, friendAccount))
      ++invited;
  online::OnlineLog::write("invitation dialog: " + std::to_string(invited) + " friend(s) invited to lobby " +
                           std::to_string(lobby.ConvertToUint64()));
}
