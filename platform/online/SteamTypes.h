#pragma once
#include <cstdint>

// Handles and enumerations of the online services, as the game uses them.

// Names one asynchronous request; its answer arrives inside SteamAPI_RunCallbacks.
using SteamAPICall_t = std::uint64_t;
// A leaderboard, as found by ISteamUserStats::FindLeaderboard.
using SteamLeaderboard_t = std::uint64_t;
// A set of downloaded leaderboard entries, readable while its answer is handled.
using SteamLeaderboardEntries_t = std::uint64_t;

// No request: what a call returns when it could not be sent.
constexpr SteamAPICall_t kSteamAPICallInvalid = 0;

enum EResult {
  k_EResultOK = 1,
  k_EResultFail = 2,
};

enum ELeaderboardUploadScoreMethod {
  // The entry keeps the better of the stored and the uploaded score.
  k_ELeaderboardUploadScoreMethodKeepBest = 1,
};

enum ELeaderboardDataRequest {
  k_ELeaderboardDataRequestGlobal = 0,           // global ranks first..last
  k_ELeaderboardDataRequestGlobalAroundUser = 1, // ranks relative to the user's own
  k_ELeaderboardDataRequestFriends = 2,          // the user and the user's friends
};

enum ELobbyType {
  k_ELobbyTypePublic = 1,
};

// How a request to join a lobby ended.
enum EChatRoomEnterResponse {
  k_EChatRoomEnterResponseSuccess = 1,
  k_EChatRoomEnterResponseDoesntExist = 2,
  k_EChatRoomEnterResponseFull = 4,
  k_EChatRoomEnterResponseError = 5,
};

// Which relationships ISteamFriends::HasFriend looks for.
enum EFriendFlags {
  k_EFriendFlagImmediate = 0x04, // a friend of the user's own
};

enum EP2PSend {
  k_EP2PSendReliable = 1,
};

enum EGamepadTextInputMode {
  k_EGamepadTextInputModeNormal = 0,
};

enum EGamepadTextInputLineMode {
  k_EGamepadTextInputLineModeSingleLine = 0,
};
