#pragma once
// The online services of the game: start and stop, the callback pump and
// the interfaces. Everything a caller needs comes with this header.
#include "online/CSteamID.h"
#include "online/ISteamFriends.h"
#include "online/ISteamMatchmaking.h"
#include "online/ISteamNetworking.h"
#include "online/ISteamRemoteStorage.h"
#include "online/ISteamUser.h"
#include "online/ISteamUserStats.h"
#include "online/ISteamUtils.h"
#include "online/OnlineSettings.h"
#include "online/SteamCallResult.h"
#include "online/SteamCallback.h"
#include "online/SteamEvents.h"
#include "online/SteamTypes.h"

#include <string>

// Opens the hub and claims the user (see OnlineSettings). False, with a
// message, when the services are switched off, the hub cannot be opened or
// the user is already online on this hub in another process. True when
// already running.
bool SteamAPI_Init();
// Why the last SteamAPI_Init failed, as its message says (the services
// switched off, the account refused, the hub folder unusable); empty when
// it did not fail.
std::string SteamAPI_InitProblem();
// Leaves the user's lobbies, drops pending requests and closes the hub.
void SteamAPI_Shutdown();
// Delivers what is due: session requests, accepted invitations and the
// answers of earlier requests. Call once per frame on the main thread; a
// call from inside a handler does nothing.
void SteamAPI_RunCallbacks();
// `callbackId` must be the event id the object handles.
void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(SteamCallbackBase* callback);

// Null while the services are not running.
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamUserStats* SteamUserStats();
ISteamRemoteStorage* SteamRemoteStorage();
ISteamMatchmaking* SteamMatchmaking();
ISteamNetworking* SteamNetworking();
ISteamUtils* SteamUtils();
