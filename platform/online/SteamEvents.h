#pragma once
#include "online/CSteamID.h"
#include "online/SteamTypes.h"
#include <cstdint>

// The answers and notifications the online services deliver inside
// SteamAPI_RunCallbacks. Each carries the id it is registered under.

// Answer to ISteamUserStats::RequestCurrentStats.
struct UserStatsReceived_t {
  static constexpr int kCallbackId = 1101;
  EResult result = k_EResultFail;
  CSteamID user;
};

// Answer to ISteamUserStats::FindLeaderboard.
struct LeaderboardFindResult_t {
  static constexpr int kCallbackId = 1104;
  SteamLeaderboard_t leaderboard = 0;
  bool found = false;
};

// Answer to ISteamUserStats::DownloadLeaderboardEntries. The entries can be
// read with GetDownloadedLeaderboardEntry until this answer's pump ends.
struct LeaderboardScoresDownloaded_t {
  static constexpr int kCallbackId = 1105;
  SteamLeaderboard_t leaderboard = 0;
  SteamLeaderboardEntries_t entries = 0;
  int entryCount = 0;
};

// Answer to ISteamUserStats::UploadLeaderboardScore.
struct LeaderboardScoreUploaded_t {
  static constexpr int kCallbackId = 9101;
  bool success = false;
  SteamLeaderboard_t leaderboard = 0;
  int score = 0;
  bool scoreChanged = false; // the stored entry now holds this score
};

// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
  CSteamID user;
  int globalRank = 0; // 1 is the best
  int score = 0;
};

// Answer to ISteamMatchmaking::CreateLobby.
struct LobbyCreated_t {
  static constexpr int kCallbackId = 9201;
  EResult result = k_EResultFail;
  CSteamID lobby;
};

// Answer to ISteamMatchmaking::RequestLobbyList; the lobbies are then read
// with GetLobbyByIndex.
struct LobbyMatchList_t {
  static constexpr int kCallbackId = 9202;
  std::uint32_t lobbiesMatching = 0;
};

// Answer to ISteamMatchmaking::JoinLobby.
struct LobbyEnter_t {
  static constexpr int kCallbackId = 9204;
  CSteamID lobby;
  EChatRoomEnterResponse response = k_EChatRoomEnterResponseError;
};

// The user accepted an invitation of a friend to a lobby.
struct GameLobbyJoinRequested_t {
  static constexpr int kCallbackId = 9203;
  CSteamID lobby;
  CSteamID friendId; // who invited
};

// A user without a session sent peer-to-peer packets; they are held until
// ISteamNetworking::AcceptP2PSessionWithUser.
struct P2PSessionRequest_t {
  static constexpr int kCallbackId = 9301;
  CSteamID remote;
};

// The on-screen keyboard was closed.
struct GamepadTextInputDismissed_t {
  static constexpr int kCallbackId = 714;
  bool submitted = false;
  std::uint32_t submittedLength = 0;
};
