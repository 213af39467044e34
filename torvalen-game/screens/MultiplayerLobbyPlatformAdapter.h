#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The front end's way into an internet game of its own (a private match).
// It does no lobby work itself: it switches the network manager to the
// internet back-end once and moves the front end into the hosting screens,
// where the multiplayer menu and the online session take over. It listens
// on the console-room event, which nothing raises here.
class MultiplayerLobbyPlatformAdapter : public IVisCallbackHandler_cl {
public:
  // The one instance, created on the first call.
  static MultiplayerLobbyPlatformAdapter& GlobalManager();
  // The instance when one was created, else null.
  static MultiplayerLobbyPlatformAdapter* existing() { return sGlobalManager; }
  // Deletes the instance, if any, and clears the pointer.
  static void destroy();

  ~MultiplayerLobbyPlatformAdapter() override;
  MultiplayerLobbyPlatformAdapter(const MultiplayerLobbyPlatformAdapter&) = delete;
  MultiplayerLobbyPlatformAdapter& operator=(const MultiplayerLobbyPlatformAdapter&) = delete;

  // Switches to the internet back-end (the first time only) and shows the
  // screens of a session run as server.
  void startPrivateMatch();
  // Only the switch to the internet back-end, the first time it is asked.
  void requestInternetMode();

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}
  int GetCallbackSortingKey(VisCallback_cl*) override { return 0; }

  // Set once the network mode was switched; never cleared.
  bool requested = false;

private:
  MultiplayerLobbyPlatformAdapter();
  static MultiplayerLobbyPlatformAdapter* sGlobalManager;
};
