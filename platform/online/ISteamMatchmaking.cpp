/*
 * Creates, lists, joins and leaves lobbies, and reads and writes their data and member limits, in
 * the hub database shared by every process. CreateLobby, RequestLobbyList and JoinLobby are
 * asynchronous: each hands the service a producer lambda that builds the answer event from the
 * `failed` flag it is given and sets `ioFailure` for the service. The synchronous calls check the
 * id's kind, then the hub record, then ownership, and log each refusal. Lobby lists and member
 * lists are cached per call and read back by index. Read lobby data is kept per lobby and key so
 * that returned pointers stay valid.
 */
#include "online/ISteamMatchmaking.h"
#include "online/SteamEvents.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/OnlineService.h"
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// Signal 0 only tests whether the pid exists and delivers nothing. EPERM means a process with that
// pid exists but belongs to another user, so it still counts as alive. Negative pids count as
// dead.
bool processAlive(std::int64_t pid) {
  if (pid <= 0)
    return pid == 0; // 0: a fixture, owned by no process
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string idText(CSteamID id) {
  return std::to_string(id.ConvertToUint64());
}

} // namespace

SteamAPICall_t ISteamMatchmaking::CreateLobby(ELobbyType, int maxMembers) {
  std::uint64_t owner = m_service.self().GetAccountNumber();
  // The creator's pid is stored with the lobby so that a later listing can drop the lobby once
  // this process has ended.
  std::int64_t pid = ::getpid();
  return m_service.ask<LobbyCreated_t>(
      OnlineRequest::CreateLobby, [this, owner, pid, maxMembers](bool failed, bool& ioFailure) {
        LobbyCreated_t event;
        // The size is checked inside the producer, so a bad size still yields an answer event,
        // with no lobby id and ioFailure set.
        if (maxMembers < 1 || maxMembers > kMaxMembers) {
          online::OnlineLog::write("a lobby of " + std::to_string(maxMembers) + " members cannot be created");
          failed = true;
        }
        std::optional<std::uint64_t> lobby;
        if (!failed)
          lobby = m_service.hub().createLobby(owner, pid, maxMembers);
        if (lobby) {
          event.result = k_EResultOK;
          event.lobby = CSteamID::Lobby(*lobby);
        }
        ioFailure = !lobby;
        return event;
      });
}

SteamAPICall_t ISteamMatchmaking::RequestLobbyList() {
  return m_service.ask<LobbyMatchList_t>(OnlineRequest::LobbyList, [this](bool failed, bool& ioFailure) {
    // The cache is cleared even when the request fails, so after a failed list GetLobbyByIndex
    // returns an invalid id for every index.
    m_list.clear();
    LobbyMatchList_t event;
    ioFailure = failed;
    if (failed)
      return event;
    online::HubDatabase& hub = m_service.hub();
    for (const online::HubDatabase::Lobby& lobby : hub.lobbies()) {
      // Listing also cleans up: a lobby whose owner pid is gone is removed from the hub itself, so
      // it disappears for every process and not only from this list.
      if (!processAlive(lobby.ownerPid)) { // its owner ended without leaving it
        hub.removeLobby(lobby.id);
        continue;
      }
      m_list.push_back(CSteamID::Lobby(lobby.id));
    }
    event.lobbiesMatching = static_cast<std::uint32_t>(m_list.size());
    return event;
  });
}

CSteamID ISteamMatchmaking::GetLobbyByIndex(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
    return CSteamID();
  return m_list[static_cast<std::size_t>(index)];
}

const char* ISteamMatchmaking::GetLobbyData(CSteamID lobby, const char* key) {
  if (!key || !lobby.IsValid() || !lobby.IsLobby())
    return "";
  std::string value = m_service.hub().lobbyData(lobby.GetAccountNumber(), key).value_or("");
  // The slot is keyed by the full lobby id and the key text. Each read overwrites it, which is why
  // an older pointer for the same pair can see a new value.
  std::string& kept = m_dataRead[{lobby.ConvertToUint64(), key}];
  kept = std::move(value);
  return kept.c_str();
}

bool ISteamMatchmaking::SetLobbyData(CSteamID lobby, const char* key, const char* value) {
  if (!key || !value || !lobby.IsValid() || !lobby.IsLobby())
    return false;
  std::string k = key, v = value;
  // A key of exactly 255 bytes passes and 256 bytes fails. An empty value is allowed; an empty key
  // is not.
  if (k.empty() || k.size() > kMaxKeyLength || v.size() > kMaxValueLength) {
    online::OnlineLog::write(
        "lobby data: a key of 1 to 255 bytes and a value of at most 8192 bytes are needed");
    return false;
  }
  online::HubDatabase& hub = m_service.hub();
  auto record = hub.lobby(lobby.GetAccountNumber());
  if (!record) {
    online::OnlineLog::write("lobby data: lobby " + idText(lobby) + " does not exist");
    return false;
  }
  // Ownership is decided by account number alone, so any process running as the owning account may
  // write.
  if (record->owner != m_service.self().GetAccountNumber()) {
    online::OnlineLog::write("lobby data: only the owner may write the data of lobby " + idText(lobby));
    return false;
  }
  return hub.setLobbyData(record->id, k, v);
}

bool ISteamMatchmaking::SetLobbyMemberLimit(CSteamID lobby, int maxMembers) {
  if (!lobby.IsValid() || !lobby.IsLobby())
    return false;
  if (maxMembers < 1 || maxMembers > kMaxMembers) {
    online::OnlineLog::write("a lobby of " + std::to_string(maxMembers) + " members cannot be made");
    return false;
  }
  online::HubDatabase& hub = m_service.hub();
  auto record = hub.lobby(lobby.GetAccountNumber());
  // A missing lobby and a caller who is not the owner get the same message and the same false.
  if (!record || record->owner != m_service.self().GetAccountNumber()) {
    online::OnlineLog::write("lobby members: only the owner of lobby " + idText(lobby) +
                             " may change its places");
    return false;
  }
  return hub.setLobbyMemberLimit(record->id, maxMembers);
}

int ISteamMatchmaking::GetLobbyMemberLimit(CSteamID lobby) {
  if (!lobby.IsValid() || !lobby.IsLobby())
    return 0;
  auto record = m_service.hub().lobby(lobby.GetAccountNumber());
  return record ? record->maxMembers : 0;
}

SteamAPICall_t ISteamMatchmaking::JoinLobby(CSteamID lobby) {
  const std::uint64_t self = m_service.self().GetAccountNumber();
  const std::int64_t pid = ::getpid();
  return m_service.ask<LobbyEnter_t>(
      OnlineRequest::JoinLobby, [this, lobby, self, pid](bool failed, bool& ioFailure) {
        LobbyEnter_t event;
        event.lobby = lobby;
        ioFailure = failed;
        if (failed)
          return event;
        if (!lobby.IsValid() || !lobby.IsLobby()) {
          event.response = k_EChatRoomEnterResponseDoesntExist;
          return event;
        }
        // The liveness test is handed to the hub, so the hub can check recorded pids while it
        // decides the outcome of the join.
        switch (m_service.hub().joinLobby(lobby.GetAccountNumber(), self, pid, processAlive)) {
        case online::HubDatabase::JoinOutcome::Joined:
          event.response = k_EChatRoomEnterResponseSuccess;
          break;
        case online::HubDatabase::JoinOutcome::NoLobby:
          event.response = k_EChatRoomEnterResponseDoesntExist;
          break;
        case online::HubDatabase::JoinOutcome::Full:
          event.response = k_EChatRoomEnterResponseFull;
          break;
        case online::HubDatabase::JoinOutcome::Failed:
          event.response = k_EChatRoomEnterResponseError;
          break;
        }
        return event;
      });
}

int ISteamMatchmaking::GetNumLobbyMembers(CSteamID lobby) {
  // The slot for this lobby is created and cleared even for an invalid id. An index read
  // afterwards therefore finds an empty list rather than a stale one.
  std::vector<CSteamID>& members = m_members[lobby.ConvertToUint64()];
  members.clear();
  if (lobby.IsValid() && lobby.IsLobby())
    for (std::uint64_t account : m_service.hub().lobbyMembers(lobby.GetAccountNumber()))
      members.push_back(CSteamID::Individual(account));
  return static_cast<int>(members.size());
}

CSteamID ISteamMatchmaking::GetLobbyMemberByIndex(CSteamID lobby, int index) const {
  const auto it = m_members.find(lobby.ConvertToUint64());
  if (it == m_members.end() || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
    return CSteamID();
  return it->second[static_cast<std::size_t>(index)];
}

void ISteamMatchmaking::LeaveLobby(CSteamID lobby) {
  if (!lobby.IsValid() || !lobby.IsLobby())
    return;
  online::HubDatabase& hub = m_service.hub();
  auto record = hub.lobby(lobby.GetAccountNumber());
  if (!record)
    return;
  // When the owner leaves, the whole lobby is removed for everyone; anyone else gives up only
  // their member place. Leaving a lobby that no longer exists does nothing.
  if (record->owner == m_service.self().GetAccountNumber())
    hub.removeLobby(record->id);
  else
    hub.leaveLobbyAsMember(record->id, m_service.self().GetAccountNumber());
}
