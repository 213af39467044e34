#pragma once
#include "online/CSteamID.h"
#include "online/SteamTypes.h"
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace online {
class OnlineService;
}

// Lobbies in the hub, seen by every process of the hub. A lobby belongs to
// the process that created it: it disappears when its owner leaves it, shuts
// down, or is found dead when lobbies are listed. Lobbies the hub tool makes
// belong to no process and stay until their owner leaves them. Other users
// join a lobby as members, up to its number of members (the owner counts);
// a member leaves it by LeaveLobby, by shutting down, or by ending (its place
// is then freed when the next user asks to join).
class ISteamMatchmaking {
public:
  static constexpr std::size_t kMaxKeyLength = 255;
  static constexpr std::size_t kMaxValueLength = 8192;
  static constexpr int kMaxMembers = 250;

  // Answered by LobbyCreated_t.
  SteamAPICall_t CreateLobby(ELobbyType type, int maxMembers);
  // Answered by LobbyMatchList_t: every lobby of the hub, oldest first.
  SteamAPICall_t RequestLobbyList();
  // A lobby of the last list; an invalid id out of range.
  CSteamID GetLobbyByIndex(int index) const;
  // "" when the lobby or the key does not exist. Valid until the same lobby
  // and key are read again.
  const char* GetLobbyData(CSteamID lobby, const char* key);
  // Only the lobby's owner may write.
  bool SetLobbyData(CSteamID lobby, const char* key, const char* value);
  // Only the lobby's owner may change its number of members (1 to 250, the
  // owner counts); members already in keep their places.
  bool SetLobbyMemberLimit(CSteamID lobby, int maxMembers);
  // 0 for a lobby that does not exist.
  int GetLobbyMemberLimit(CSteamID lobby);
  // Answered by LobbyEnter_t: joined, full, or no such lobby.
  SteamAPICall_t JoinLobby(CSteamID lobby);
  // The owner and the members (0 for a lobby that does not exist); the owner
  // is member 0.
  int GetNumLobbyMembers(CSteamID lobby);
  // A member of the last GetNumLobbyMembers of that lobby; an invalid id out of range.
  CSteamID GetLobbyMemberByIndex(CSteamID lobby, int index) const;
  // The owner's leave removes the lobby; a member's frees its place.
  void LeaveLobby(CSteamID lobby);

private:
  friend class online::OnlineService;
  explicit ISteamMatchmaking(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
  std::vector<CSteamID> m_list;
  std::map<std::pair<std::uint64_t, std::string>, std::string> m_dataRead;
  std::map<std::uint64_t, std::vector<CSteamID>> m_members; // by lobby id, as last counted
};
