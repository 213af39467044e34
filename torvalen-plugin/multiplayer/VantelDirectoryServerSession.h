#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "framework/VantelStateHolder.h"
#include "multiplayer/LobbySession.h"
#include "net/GetTime.h"
#include "net/RakPeerInterface.h"
#include "online/SteamApi.h"

class VantelNetworkManager;

// The online back-end of the network manager: the host's lobby that
// advertises its session, the lobby list of searching machines, invitations
// (from a friend's invitation or the command line) and the peer-to-peer
// handshake that lets a joining machine reach the host. Once the host has
// answered, both machines carry the transport over peer-to-peer packets
// (VantelSocketLayerOverride) and the session runs as on the LAN.
class VantelDirectoryServerSession : public IVisCallbackHandler_cl, public VantelStateHolder {
public:
  // The endpoint of the directory server, stored by setServer. Nothing
  // connects to it: lobbies and peer-to-peer need no server of our own.
  static constexpr const char* DIRECTORY_SERVER = "127.0.0.1";
  static constexpr unsigned short DIRECTORY_PORT = 61111;

  explicit VantelDirectoryServerSession(VantelNetworkManager& owner);
  ~VantelDirectoryServerSession() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void setLocalState(int localState) override;

  void setServer(RakNet::RakPeerInterface* peer, const char* endpoint, unsigned short port, const char* identifier);
  // Asks for the lobby list; the lobbies come in as found sessions (or the
  // invited lobby is joined) when the answer arrives.
  void requestLobbyList();
  // The host's lobby: leaves the current one, asks for a new one and starts
  // waiting for a joining machine's request.
  void createLobby(const char* sessionName, bool passwordSet);
  void leaveLobby();
  // Asks the host of the lobby (its "serverID") to let this machine join.
  void joinLobby(CSteamID lobby);
  // The joined lobby's game mode, level and difficulty into the player
  // manager; false (and nothing changed) when its data is no session of ours.
  bool readLobbyGameSettings();
  // Packets of the searching loop: nothing online needs them.
  void handlePacket(RakNet::Packet*) {}
  // One frame of the handshake (while polling).
  void handleP2PPackets();
  // The host lets this joining user in: the peers set, the answer sent.
  void answerJoinRequest(CSteamID joiner);
  // Forgets the lobby flags and stops waiting for the handshake.
  void clearLobbyFlags();

  bool isPolling() const { return m_polling; }
  bool isJoining() const { return m_joining; }
  bool isInvited() const { return m_invited; }
  bool wasLobbyListReceived() const { return m_lobbyListReceived; }
  bool isServerSet() const { return m_serverSet; }
  CSteamID getHostId() const { return m_hostId; }
  CSteamID getJoinedLobby() const { return m_joinedLobby; }
  // The joined lobby's session as it was read when the host answered (the
  // host leaves its lobby once the join is done).
  const std::optional<LobbySession>& getJoinedSession() const { return m_joinedSession; }
  int getLocalState() const { return m_localState; }
  // What the own lobby advertises (set by createLobby).
  const LobbySettings& getLobbySettings() const { return m_lobbySettings; }

  // An invitation accepted (from a friend or the command line): the lobby
  // becomes the current one and the game follows it alone.
  void acceptInvitation(CSteamID lobby);

private:
  void onLobbyCreated(LobbyCreated_t* event, bool ioFailure);
  void onLobbyList(LobbyMatchList_t* event, bool ioFailure);
  void onP2PSessionRequest(P2PSessionRequest_t* event);
  void onLobbyJoinRequested(GameLobbyJoinRequested_t* event);
  void startPolling();
  void stopPolling();

  VantelNetworkManager& m_owner;
  SteamCallResult<VantelDirectoryServerSession, LobbyCreated_t> m_lobbyCreated;
  SteamCallResult<VantelDirectoryServerSession, LobbyMatchList_t> m_lobbyList;
  SteamCallback<VantelDirectoryServerSession, P2PSessionRequest_t> m_p2pSessionRequest;
  SteamCallback<VantelDirectoryServerSession, GameLobbyJoinRequested_t> m_lobbyJoinRequested;
  CSteamID m_hostId;
  CSteamID m_joinedLobby;
  std::optional<LobbySession> m_joinedSession;
  bool m_lobbyListReceived = false;
  bool m_invited = false;
  bool m_joining = false;
  bool m_polling = false;
  int m_localState = 0;
  RakNet::RakPeerInterface* m_peer = nullptr;
  RakNet::TimeMS m_pingStartTime = 0;
  VString m_endpoint;
  unsigned short m_port = 0;
  VString m_identifier;
  bool m_serverSet = false;
  LobbySettings m_lobbySettings;
};
