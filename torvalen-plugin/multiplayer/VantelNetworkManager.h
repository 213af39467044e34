#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "framework/VantelStateHolder.h"
#include "multiplayer/NetworkMode.h"
#include "multiplayer/NetworkWaitStep.h"
#include "multiplayer/SessionAdvertisement.h"
#include "multiplayer/LobbySession.h"
#include "multiplayer/VantelLANSession.h"
#include "multiplayer/VantelPacketListenerClient.h"
#include "multiplayer/VantelPacketListenerServer.h"
#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"
#include "online/CSteamID.h"
#include "players/PlayerNumber.h"

// The two-player network session: starts the peer, finds sessions, hosts one
// or joins one, moves both machines from the lobby into a level, keeps the
// player records in step, watches the connection and ends the session when
// it degrades or the other side leaves. One machine is the server (net type
// 1), the other the client (net type 2).
class VantelDirectoryServerSession;
class VantelSocketLayerOverride;

class VantelNetworkManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  VantelNetworkManager();
  ~VantelNetworkManager() override;

  static VantelNetworkManager& GlobalManager() { return *sGlobalManager; }
  static VantelNetworkManager* sGlobalManager;

  // The identifier in front of every LAN advertisement.
  static constexpr const char* GAME_IDENTIFIER = "Torvalen_Multiplayer";
  // What the host dialog shows before anything was typed.
  static constexpr const char* PASSWORD_PLACEHOLDER = "set password";
  // The waits below count real seconds (NetworkWaitStep), not frame time.
  // The watchdog's patience with a bad connection, in seconds.
  static constexpr float WATCHDOG_SECONDS = 5.0f;
  // How long a client waits for the server's time at game start, in seconds.
  static constexpr float SERVER_TIME_WAIT_SECONDS = 10.0f;
  // How long a joiner whose connection was accepted waits for the host's
  // answer to its join, in seconds.
  static constexpr float JOIN_WAIT_SECONDS = 20.0f;
  // How long the goodbye of an ended session may take at most to go out, in
  // seconds: a tick or two of the network thread, a few milliseconds, but
  // far longer on a machine too busy to run it, or while the other machine
  // has not acknowledged what was sent before it. The game runs on
  // meanwhile; only the program's end waits for it.
  static constexpr float GOODBYE_WAIT_SECONDS = 2.0f;

  void setLocalState(int localState) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Session life.
  void deInit(bool sendShutdownMessage, bool unused = true);
  void shutDownSession(bool sendShutdownMessage, bool unused = true);
  // Stops the peer; while the goodbye of an ended session is on its way,
  // once it has gone and the other machine has closed its connection, or
  // once its wait ran out (runGoodbye): the frames go on meanwhile. A new
  // session started before then keeps the peer.
  void shutdownRakPeer();
  // The program ends: no frame comes to wait in, so the rest of the
  // goodbye's wait is spent here; then the peer stops.
  void shutdownRakPeerForExit();
  bool createSession();
  void startGame();
  void connectToGameServer(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                           CSteamID lobby);
  void connectToGameServer(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid);
  void OnConnectionAccepted(std::uint64_t serverGUID);
  void refreshSessionList();
  void setReadyToStartGame(bool ready);
  void resetPasswords();
  // An invitation on the command line ("+connect_lobby <id>"): that lobby
  // becomes the current one and the game follows the invitation alone.
  // False (nothing changed) when the command line names no lobby.
  bool connectToInvitedLobby(const VString& commandLine);

  VString getServerName() const { return serverName; }
  VString getClientName() const { return clientName; }
  VString getPlayerName() const { return playerName; }
  VString getPassword() const { return sessionPassword; }
  void setSessionName(const VString& name) { sessionName = name; }
  void setPassword(const VString& password) { sessionPassword = password; }
  void setCurrentNetworkMode(NetworkMode::Enum mode) { networkMode = mode; }
  NetworkMode::Enum getCurrentNetworkMode() const { return static_cast<NetworkMode::Enum>(networkMode); }

  // Senders of the control messages (see the listeners).
  void sendLevelCompleteScreenContinueMessage();
  void sendReadyToStartLevelMessage(bool ready);
  void sendStartNextLevel();
  void sendPauseMessage(bool pause);
  void sendBackToShopMessage();
  void sendRestartLevelMessage();
  void sendPlayerGlobalstate(PlayerNumber::Enum player);
  void sendSkipCutscene();
  void sendStartCutsceneBeforeLevel();
  void sendQuitIntro();
  void sendGoToShop();
  void sendPlayerLevelState();
  void sendLevelComplete();
  void sendPlayerDeInit(PlayerNumber::Enum player);

  // Starts the peer and the search (local state 1). False, with the reason
  // reported, when the peer cannot start.
  bool init();
  // While searching: every packet of the peer goes to discovery or to the
  // connection result.
  void receivePackets();
  // One packet while searching (discovery or the connection result): true
  // when the search took it. Also offered by the frame's packet pass, so
  // that an answer arriving after receivePackets is not lost there.
  bool takeSearchPacket(RakNet::Packet& packet);
  void handleConnectResult(RakNet::Packet* packet);
  // The watchdog, once per frame with the real time of the frame.
  void checkConnection(float dt);
  void sendShutdownMessage();
  void stopAdvertising();
  // A LAN answer: parses the advertisement and, for a session of the local
  // game mode, fires sessionFound.
  void onSessionFound(const RakNet::RakNetGUID& host, const char* advertisement, int ping,
                      const RakNet::SystemAddress& address);
  // Parses an advertisement and keeps its password part for the host.
  SessionAdvertisement parseSessionString(const char* advertisement, std::uint64_t hostGUID);
  // A lobby of the list: for a session of the local game mode, fires
  // sessionFound with the lobby (and no transport address).
  void onLobbySessionFound(const LobbySession& session, int ping, CSteamID lobby);

  // Online sessions: the peer table maps the two machines' users to fake
  // transport addresses (entry 0 the host, entry 1 the joining machine);
  // the socket-layer override carries the transport over peer-to-peer
  // packets while installed.
  void setP2PPeers(CSteamID host, CSteamID joiner);
  bool getPeerAddress(CSteamID user, RakNet::SystemAddress& address) const;
  bool getPeerUser(const RakNet::SystemAddress& address, CSteamID& user) const;
  void removeSocketLayerOverride();
  bool isSocketLayerOverrideInstalled() const;
  // Whether a transport datagram of `user` came in since the peers were
  // last set.
  bool hasTransportHeardFrom(CSteamID user) const;
  // The user of the other machine of the online session once it is in (on
  // the host the joiner has joined, on the joining machine its connection
  // to the host was accepted); invalid before that and without a session.
  CSteamID getOtherMachineIn() const;
  // From now on the override closes the peer-to-peer session of anyone but
  // the two machines whose packet comes in (see VantelSocketLayerOverride);
  // new peers end it.
  void closeStraysFromNowOn();
  // Closes the transport's connections without a goodbye.
  void closeConnections();
  // The joining machine once the host answered: the network started, the
  // peers set and the transport's connection to the host's fake address
  // started (with the password the player typed).
  void connectToHostPeer(CSteamID host, CSteamID self);
  // A join that cannot go on: the connection counts as lost.
  void failJoin();
  void setConnectPhase(int phase) { m_connectPhase = phase; }
  VantelDirectoryServerSession& getOnlineSession() { return *m_onlineSession; }
  // Whether a level id lies on the level chain (from the starting level on).
  static bool isLevelOnChain(int levelId);

  int getLocalState() const { return m_localState; }
  VantelPacketListenerServer& getServerListener() { return *m_serverListener; }
  VantelPacketListenerClient& getClientListener() { return *m_clientListener; }
  VantelLANSession& getLANSession() { return m_lanSession; }
  bool isSearching() const { return m_searching; }
  int getConnectPhase() const { return m_connectPhase; }
  float getWatchdogCountdown() const { return m_watchdogCountdown; }
  // A client's startGame waiting for the server's time.
  bool isWaitingForServerTime() const { return m_waitingForServerTime; }
  // A joiner waiting for the host's answer to its join.
  bool isWaitingForJoinAnswer() const { return m_waitingForJoinAnswer; }
  // The goodbye of an ended session is still on its way: the peer-to-peer
  // session and the override it goes through (and the peer, when it is to
  // stop) stay until it has gone.
  bool isSendingGoodbye() const { return m_goodbye.sending; }
  // The port the peer was started on (0 before).
  unsigned short getPort() const { return m_port; }
  // Ours: the first port a host may take (tests move the range off the
  // game's own so that parallel runs never meet).
  void setBasePort(unsigned short port) { m_basePort = port; }
  unsigned short getBasePort() const { return m_basePort; }
  // Ours: LAN searches on the own machine only (see VantelLANSession).
  void setLANLoopback(bool loopback) { m_lanLoopback = loopback; }

  // Fired once for every found session (VantelSessionInfoDataObject).
  VisCallback_cl sessionFound;
  // The joining player's typed password; an empty string for sessions
  // without one.
  VString enteredPassword = PASSWORD_PLACEHOLDER;
  VString serverName;
  VString clientName;
  int networkMode = NetworkMode::LAN;
  VString sessionName;
  VString sessionPassword;
  VString playerName;
  // The other machine has loaded the story's starting level.
  bool levelReady = false;
  // The lobby of the running online session.
  CSteamID currentLobby;

private:
  struct PeerEntry {
    RakNet::SystemAddress address;
    CSteamID user;
  };
  // Starts the transport's connection attempt to a host; false (with the
  // message shown and the connection lost) when it cannot start.
  bool startConnectAttempt(const RakNet::SystemAddress& address, const char* password);
  void finishStartGame();
  void failConnection(VantelStates::Enum state);
  // Ends the session as lost: the reason in the log, the session shut down
  // and the global state ConnectionLost, which leads back to the menu.
  void loseSession(const char* reason);
  // The per-frame waits of a joiner: for the host's answer to the join and
  // for the server's time at game start.
  void runJoinerWaits(float dt);
  // Once per frame while a goodbye is on its way: when it has gone (or its
  // wait ran out), finishGoodbye, and the peer stops when it was asked to.
  void runGoodbye(float dt);
  // After the goodbye: closes the peer-to-peer session with the other
  // machine and removes the override and the peer table.
  void finishGoodbye();

  std::unique_ptr<VantelPacketListenerServer> m_serverListener;
  std::unique_ptr<VantelPacketListenerClient> m_clientListener;
  VantelLANSession m_lanSession;
  std::unique_ptr<VantelDirectoryServerSession> m_onlineSession;
  std::unique_ptr<VantelSocketLayerOverride> m_socketLayerOverride;
  std::array<PeerEntry, 2> m_peers;
  // Whether lobbies of the list need a password, by lobby id.
  std::map<std::uint64_t, bool> m_lobbyPasswordNeeded;
  // The password of an online join, used once the host has answered.
  std::string m_joinPassword;
  // Advertised password parts by host GUID, for the join that follows.
  std::map<std::uint64_t, std::pair<bool, std::string>> m_advertisedPasswords;
  int m_localState = 0;
  bool m_searching = false;
  int m_connectPhase = 0;
  float m_watchdogCountdown = WATCHDOG_SECONDS;
  bool m_waitingForServerTime = false;
  float m_serverTimeWait = 0.0f;
  std::uint64_t m_serverTimesBeforeWait = 0; // server times taken when the wait began
  bool m_waitingForJoinAnswer = false;
  float m_joinWait = 0.0f;
  struct Goodbye {
    bool sending = false;
    bool stopPeer = false;  // shutdownRakPeer came while it was on its way
    std::uint64_t mark = 0; // the transport's mark taken after it was asked for
    float waited = 0.0f;    // real seconds
  };
  Goodbye m_goodbye;
  NetworkWaitStep m_waitStep; // the real time of a frame for the waits above
  unsigned short m_basePort = VantelLANSession::BASE_PORT;
  bool m_lanLoopback = false;
  unsigned short m_port = 0;
};

// The log name of a transport connection-failure id ("%i" for others).
VString rakNetMessageIdToString(int id);
