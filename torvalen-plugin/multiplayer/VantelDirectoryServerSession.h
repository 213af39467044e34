#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "framework/VantelStateHolder.h"
#include "multiplayer/LobbySession.h"
#include "multiplayer/RefusalLog.h"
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
  // Joins the lobby as its member, then asks its host (its "serverID") to
  // let this machine join. A host answers only members of its lobby, and a
  // lobby has room for one besides its host: a second joiner finds it full
  // while a join is under way.
  void joinLobby(CSteamID lobby);
  // The joined lobby's game mode, level and difficulty into the player
  // manager; false (and nothing changed) when its data is no session of ours.
  bool readLobbyGameSettings();
  // Packets of the searching loop: nothing online needs them.
  void handlePacket(RakNet::Packet*) {}
  // One frame of the handshake (while polling).
  void handleP2PPackets();
  // A join request that reached the host: answered when it comes from a
  // member of the host's lobby and no other join is under way (the joiner
  // answered before asks again: the answer is sent again, nothing else
  // changes); refused otherwise.
  void onJoinRequest(CSteamID joiner);
  // The waits of a join, once per frame with the frame's real time: the
  // joining machine's for the host's answer, the host's for the answered
  // joiner's connection.
  void runWaits(float dt);
  // Forgets the lobby flags and stops waiting for the handshake.
  void clearLobbyFlags();

  bool isPolling() const { return m_polling; }
  bool isJoining() const { return m_joining; }
  bool isInvited() const { return m_invited; }
  // The user the host answered and waits for (invalid when none).
  CSteamID getAnsweredJoiner() const { return m_answered; }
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

  // How long a joining machine waits for the host's answer, and how long a
  // host waits for the joiner it answered to join (counted again from each
  // of its new tries, such as one with a retyped password; then the host
  // advertises a new lobby, so that nobody can hold its only place), in
  // real seconds.
  static constexpr float ANSWER_WAIT_SECONDS = 20.0f;
  static constexpr float ANSWERED_JOINER_WAIT_SECONDS = 60.0f;

private:
  void onLobbyCreated(LobbyCreated_t* event, bool ioFailure);
  void onLobbyEntered(LobbyEnter_t* event, bool ioFailure);
  // The host lets this joining user in: the peers set, the answer sent.
  void answerJoinRequest(CSteamID joiner);
  bool isMemberOfOwnLobby(CSteamID user);
  // A join of this machine that cannot go on: the reason logged, the lobby
  // left and the connection counted as lost.
  void abandonJoin(const char* reason);
  void onLobbyList(LobbyMatchList_t* event, bool ioFailure);
  void onP2PSessionRequest(P2PSessionRequest_t* event);
  void onLobbyJoinRequested(GameLobbyJoinRequested_t* event);
  void startPolling();
  void stopPolling();

  VantelNetworkManager& m_owner;
  SteamCallResult<VantelDirectoryServerSession, LobbyCreated_t> m_lobbyCreated;
  SteamCallResult<VantelDirectoryServerSession, LobbyMatchList_t> m_lobbyList;
  SteamCallResult<VantelDirectoryServerSession, LobbyEnter_t> m_lobbyEnter;
  SteamCallback<VantelDirectoryServerSession, P2PSessionRequest_t> m_p2pSessionRequest;
  SteamCallback<VantelDirectoryServerSession, GameLobbyJoinRequested_t> m_lobbyJoinRequested;
  CSteamID m_hostId;
  CSteamID m_joinedLobby;
  std::optional<LobbySession> m_joinedSession;
  bool m_lobbyListReceived = false;
  bool m_invited = false;
  bool m_joining = false;
  bool m_polling = false;
  float m_joinWait = 0.0f;     // the joining machine's wait for the answer
  CSteamID m_answered;         // the host's answered joiner
  float m_answeredWait = 0.0f; // the host's wait for it
  RefusalLog m_refusedRequests;
  int m_localState = 0;
  RakNet::RakPeerInterface* m_peer = nullptr;
  RakNet::TimeMS m_pingStartTime = 0;
  VString m_endpoint;
  unsigned short m_port = 0;
  VString m_identifier;
  bool m_serverSet = false;
  LobbySettings m_lobbySettings;
};
