/*
 * Runs the game's two-machine network session: it starts the RakNet peer on a free port, searches
 * for sessions on the LAN or through an online lobby, hosts or joins one, syncs the client's clock
 * before the game starts, watches the connection's quality, and ends a session with a goodbye that
 * is given time to leave before the peer-to-peer layer goes. Each frame, OnHandleCallback passes
 * on join requests, takes queued packets while searching and advances every timed wait by one
 * real-time step. m_searching and m_connectPhase decide where packets go: 0 sends them to the LAN
 * or lobby search, 2 to the connect result. The net type, packet listener and server GUID kept in
 * VRakNetManager are the state that all of this shares. deInit starts the goodbye, and a
 * shutdownRakPeer call that comes while it is on its way only marks the peer to stop once the
 * goodbye has gone.
 */
#include "multiplayer/VantelNetworkManager.h"

#include "engine/Vision.h"
#include "engine/render/VisMessage_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelSocketLayerOverride.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "net/SocketDescriptor.h"
#include "net/SocketLayer.h"
#include "online/SteamApi.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetManager.h"

#include <algorithm>
#include <vector>

VantelNetworkManager* VantelNetworkManager::sGlobalManager = nullptr;

namespace {
using S = VantelStates;

VRakNetManager& net() {
  return VRakNetManager::GlobalManager();
}

VNetType_e netType() {
  return net().GetNetType();
}

VantelStateMachine* states() {
  return VantelStateMachine::sGlobalManager;
}

// Each state helper works without a state machine: the queries answer false and the setters do
// nothing.
bool isStateSet(VantelStates::Enum state) {
  return states() && states()->isStateSet(state);
}

void setState(VantelStates::Enum state) {
  if (states())
    states()->setState(state);
}

void unSetState(VantelStates::Enum state) {
  if (states())
    states()->unSetState(state);
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

VantelLevelInfoManager* levels() {
  return VantelLevelInfoManager::sGlobalManager;
}

// False whenever no level manager exists, so a missing manager never counts as the starting level.
bool isStartingLevel(int levelId) {
  return levels() && levelId == levels()->getStartingLevelID();
}

// The current level's description, or null when its id is no known level.
const VantelLevelDescription* currentLevel() {
  if (!players() || !levels())
    return nullptr;
  const int id = players()->getCurrentLevelID();
  // Ids outside 0 to NUMBER_OF_LEVELS - 1 (for example -1 while no level is chosen) give null, so
  // getLevelDescription is never called with an id out of range.
  if (id < 0 || id >= VantelLevelInfoManager::NUMBER_OF_LEVELS)
    return nullptr;
  return &levels()->getLevelDescription(id);
}

// The first connected system's transport failure ids that end an attempt.
bool isConnectFailure(unsigned char id) {
  // These are the ids that rakNetMessageIdToString names. Any other id, such as a game message
  // that arrives during the attempt, is not a failure, so handleConnectResult ignores it and the
  // attempt keeps waiting.
  switch (id) {
  case 10:
  case 11:
  case 12:
  case 17:
  case 18:
  case 20:
  case 23:
  case 24:
  case 25:
  case 26:
  case 61:
  case 62:
  case 63:
  case 65:
    return true;
  default:
    return false;
  }
}

// The number of seconds is GOODBYE_WAIT_SECONDS, printed with no decimals.
void warnGoodbyeNotSent() {
  Vision::Error.Warning(
      "The network thread did not send the goodbye within %.0f seconds; the other machine may "
      "hear of the end only by its time-out",
      static_cast<double>(VantelNetworkManager::GOODBYE_WAIT_SECONDS));
}

// Turns a connect attempt that did not start into the text shown to the player; any result not
// listed here gets the general message.
const char* connectAttemptMessage(RakNet::ConnectionAttemptResult result) {
  switch (result) {
  case RakNet::INVALID_PARAMETER:
    return "Error: Invalid parameters!";
  case RakNet::CANNOT_RESOLVE_DOMAIN_NAME:
    return "Error: Cannot resolve domain name!";
  case RakNet::ALREADY_CONNECTED_TO_ENDPOINT:
    return "Error: Already connected to this server!";
  case RakNet::CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS:
    return "Error: Already trying to connect to this server!";
  case RakNet::SECURITY_INITIALIZATION_FAILED:
    return "Error: Security initialization failed!";
  default:
    return "Error: The connection attempt could not start!";
  }
}
} // namespace

// Gives readable names for exactly the ids that isConnectFailure accepts; any other id comes back
// as its decimal text, so 99 gives "99".
VString rakNetMessageIdToString(int id) {
  switch (id) {
  case 10:
    return "REMOTE_SYSTEM_REQUIRES_PUBLIC_KEY";
  case 11:
    return "OUR_SYSTEM_REQUIRES_SECURITY";
  case 12:
    return "PUBLIC_KEY_MISMATCH";
  case 17:
    return "CONNECTION_ATTEMPT_FAILED";
  case 18:
    return "ALREADY_CONNECTED";
  case 20:
    return "NO_FREE_INCOMING_CONNECTIONS";
  case 23:
    return "CONNECTION_BANNED";
  case 24:
    return "INVALID_PASSWORD";
  case 25:
    return "INCOMPATIBLE_PROTOCOL_VERSION";
  case 26:
    return "IP_RECENTLY_CONNECTED";
  case 61:
    return "NAT_TARGET_NOT_CONNECTED";
  case 62:
    return "NAT_TARGET_UNRESPONSIVE";
  case 63:
    return "NAT_CONNECTION_TO_TARGET_LOST";
  case 65:
    return "NAT_PUNCHTHROUGH_FAILED";
  default: {
    VString text;
    text.Format("%i", id);
    return text;
  }
  }
}

// Registers for the level-loaded and per-frame callbacks and creates the two packet listeners, the
// online session and the socket layer override. All of these live as long as the manager, and the
// online session and override both keep a reference to it.
VantelNetworkManager::VantelNetworkManager() {
  addStateSlot({S::Mainmenu}, 0, 0);
  addStateSlot({S::JoinGameScreen}, 1, 0);
  addStateSlot({S::SessionRunningScreen}, 2, 0);
  addStateSlot({S::SlotSelection}, 2, 0);
  addStateSlot({S::EndbossDead}, 3, 0);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  m_serverListener = std::make_unique<VantelPacketListenerServer>();
  m_clientListener = std::make_unique<VantelPacketListenerClient>();
  m_onlineSession = std::make_unique<VantelDirectoryServerSession>(*this);
  m_socketLayerOverride = std::make_unique<VantelSocketLayerOverride>(*this);
  // The frame's packet pass (after the main game tick) sees what arrives
  // after this manager's own look at the queue.
  net().m_searchPacketTaker = [this](RakNet::Packet& packet) { return takeSearchPacket(packet); };
}

// Undoes the constructor in an order that leaves VRakNetManager nothing pointing into this object:
// the packet taker first, then any goodbye still on its way, then the installed override, and last
// the packet listener.
VantelNetworkManager::~VantelNetworkManager() {
  net().m_searchPacketTaker = nullptr;
  // This does not wait for the goodbye; finishGoodbye only closes the peer-to-peer sessions and
  // clears the table.
  if (m_goodbye.sending)
    finishGoodbye();
  // The override belongs to this manager, so leaving it installed would leave SocketLayer holding
  // a pointer to a freed object.
  removeSocketLayerOverride();
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  VRakNetManager& manager = net();
  // The packet listener is cleared only when it is one of this manager's own, so a listener that
  // other code installed stays.
  if (manager.m_pPacketListener == m_serverListener.get() ||
      manager.m_pPacketListener == m_clientListener.get())
    manager.m_pPacketListener = nullptr;
}

// A call with the current state returns at once, so each case below runs once for each change and
// not on every call.
void VantelNetworkManager::setLocalState(int localState) {
  if (localState == m_localState)
    return;
  m_localState = localState;
  switch (localState) {
  case 0:
    // Going back to local state 0 while a search runs ends everything, including a shutdown
    // message to the other machine.
    if (m_searching)
      deInit(true, true);
    break;
  case 1:
    init();
    break;
  case 2:
    // Only the search stops; the peer and any connection stay as they are.
    m_searching = false;
    break;
  case 3:
    // With no session (VNT_None) nothing is sent.
    if (netType() == VNT_Server)
      m_serverListener->sendCommand(ServerCommand::EndbossDead, HIGH_PRIORITY);
    else if (netType() == VNT_Client)
      m_clientListener->sendCommand(ClientCommand::EndbossDead);
    break;
  default:
    break;
  }
}

void VantelNetworkManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    // A request that reaches a host once it answered one (the answered
    // joiner trying again, or someone else) while nobody has joined.
    if (isSocketLayerOverrideInstalled()) {
      // Join requests are taken every frame. A request is passed on only while this machine hosts
      // and nobody has joined yet (clientGUID is 0); any other request is dropped here.
      for (const CSteamID request : m_socketLayerOverride->takeJoinRequests()) {
        if (netType() == VNT_Server && m_serverListener->clientGUID == 0)
          m_onlineSession->onJoinRequest(request);
      }
    }
    // Queued packets are taken before the timed waits run in this frame.
    receivePackets();
    // The other machine answers in real time: its waits count real time.
    const float dt = m_waitStep.next();
    runGoodbye(dt);
    // The LAN session's waits run only while the search runs and no connect attempt is under way.
    if (m_searching && m_connectPhase == 0 && networkMode == NetworkMode::LAN)
      m_lanSession.runWaits(dt);
    m_onlineSession->runWaits(dt);
    runJoinerWaits(dt);
    checkConnection(dt);
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    // Once a level has loaded, each side sends its global state: the host sends Player1's and the
    // client sends its own.
    if (netType() == VNT_Server)
      m_serverListener->sendPlayerGlobalState(PlayerNumber::Player1);
    else if (netType() == VNT_Client)
      m_clientListener->sendPlayerGlobalState();
  }
}

// Two waits are run independently. The join-answer wait ends quietly as soon as this machine is no
// longer a client or the join has been confirmed. The server-time wait ends by starting the game.
// Each wait adds every frame's dt to its counter, and the session is lost once the counter reaches
// its limit.
void VantelNetworkManager::runJoinerWaits(float dt) {
  if (m_waitingForJoinAnswer) {
    if (netType() != VNT_Client || isStateSet(S::NetworkSessionPlayerJoined)) {
      m_waitingForJoinAnswer = false;
    } else if ((m_joinWait += dt) >= JOIN_WAIT_SECONDS) {
      m_waitingForJoinAnswer = false;
      VString reason;
      reason.Format("the host did not answer the join within %.0f seconds", static_cast<double>(JOIN_WAIT_SECONDS));
      loseSession(reason.AsChar());
      // loseSession has already cleared the server-time wait (deInit calls shutDownSession), so
      // nothing is left to run here.
      return;
    }
  }
  if (m_waitingForServerTime) {
    // The server's time may also have come through ProcessPackages since the
    // last frame: every one taken since the wait began counts.
    if (net().SyncToServerTime() || (VRakNetManager::serverTimesTaken() > m_serverTimesBeforeWait &&
                                     VRakNetManager::isSyncedToServerTime())) {
      // finishStartGame clears m_waitingForServerTime, so this wait ends here.
      finishStartGame();
    } else if ((m_serverTimeWait += dt) >= SERVER_TIME_WAIT_SECONDS) {
      VString reason;
      reason.Format("the server's time did not arrive within %.0f seconds",
                    static_cast<double>(SERVER_TIME_WAIT_SECONDS));
      setState(S::DisableGUI);
      loseSession(reason.AsChar());
    }
  }
}

// The warning comes first, then a full deInit that sends the shutdown message, and only then the
// ConnectionLost state, so the state is set after the session has gone.
void VantelNetworkManager::loseSession(const char* reason) {
  Vision::Error.Warning("The network session ends: %s", reason);
  deInit(true, true);
  setState(S::ConnectionLost);
}

// Returns true at once while a search already runs. Otherwise it sets the replication intervals,
// starts the peer on a free port unless it already runs, prepares the peer and the LAN session,
// and starts searching. It returns false, and leaves m_searching unset, when there is no peer or
// no port could be taken.
bool VantelNetworkManager::init() {
  if (m_searching)
    return true;
  // A new session while the last one's goodbye is on its way keeps the peer
  // that carries it (and its port).
  m_goodbye.stopPeer = false;
  // Phase 0, so that packets go to the search handlers and not to a connect result.
  m_connectPhase = 0;
  VRakNetManager& manager = net();
  RakNet::RakPeerInterface* peer = manager.m_pRakPeer;
  if (!peer) {
    Vision::Error.Warning("VantelNetworkManager::init: no network peer; network play is not available");
    return false;
  }
  // 33 ms between updates is about 30 updates a second (1000 / 33 ≈ 30.3).
  if (manager.m_pReplicaManager)
    manager.m_pReplicaManager->SetAutoSerializeInterval(33);
  manager.m_Context.m_iUpdateIntervalMS = 33;
  manager.m_Context.m_iSyncSetting0 = 100;
  manager.m_Context.m_iSyncSetting1 = 10000;

  // A peer that still runs (for example, kept for a goodbye) keeps its port, and m_port is left as
  // it is.
  if (!peer->IsActive()) {
    // Only the ports the LAN search pings: a host outside them would never
    // be found. Another game on this machine can take a port between the
    // probe and the start, so a port lost that way moves on to the next one.
    unsigned short port = 0;
    // The result starts as "port in use", so if IsPortInUse skips every candidate and Startup is
    // never called, the failure below still reports that all ports are busy.
    RakNet::StartupResult result = RakNet::SOCKET_PORT_ALREADY_IN_USE;
    for (unsigned short i = 0; i < VantelLANSession::PORT_COUNT; ++i) {
      // Candidates are m_basePort + 0 up to m_basePort + PORT_COUNT - 1; with a base of 1000 the
      // third try is port 1002.
      const unsigned short candidate = static_cast<unsigned short>(m_basePort + i);
      if (RakNet::SocketLayer::IsPortInUse(candidate))
        continue;
      RakNet::SocketDescriptor socket(candidate, nullptr);
      result = peer->Startup(32, &socket, 1);
      if (result == RakNet::RAKNET_STARTED) {
        port = candidate;
        break;
      }
      // Any other failure is not about the port, so trying further ports would not help, and the
      // loop stops.
      if (result != RakNet::SOCKET_PORT_ALREADY_IN_USE && result != RakNet::SOCKET_FAILED_TO_BIND)
        break;
    }
    // Port 0 means no start succeeded. A last result of "in use" or "failed to bind" means every
    // port was taken; any other result is reported below as a failed start with its code.
    if (port == 0 && (result == RakNet::SOCKET_PORT_ALREADY_IN_USE || result == RakNet::SOCKET_FAILED_TO_BIND)) {
      Vision::Error.Warning("VantelNetworkManager::init: ports %u to %u are all in use; network play is "
                            "not available",
                            m_basePort, m_basePort + VantelLANSession::PORT_COUNT - 1);
      Vision::Message.Print(300, 10, 10, "Error: No free network port!");
      return false;
    }
    if (port == 0) {
      Vision::Error.Warning("VantelNetworkManager::init: the network peer did not start (result %i)",
                            static_cast<int>(result));
      Vision::Message.Print(300, 10, 10, "Error: The network could not be started!");
      return false;
    }
    m_port = port;
  }
  peer->SetOccasionalPing(true);
  // One incoming connection, because a session holds a single joiner; createSession sets this
  // again.
  peer->SetMaximumIncomingConnections(1);
  // RakNet drops unreliable messages that could not be sent within 300 ms.
  peer->SetUnreliableTimeout(300);
  m_lanSession.setup(this, peer, GAME_IDENTIFIER);
  m_lanSession.basePort = m_basePort;
  m_lanSession.loopback = m_lanLoopback;
  // The directory server is set only once, and later inits keep it.
  if (networkMode == NetworkMode::Internet && !m_onlineSession->isServerSet())
    m_onlineSession->setServer(peer, VantelDirectoryServerSession::DIRECTORY_SERVER,
                               VantelDirectoryServerSession::DIRECTORY_PORT, GAME_IDENTIFIER);
  m_searching = true;
  // Each new search begins with the full watchdog time.
  m_watchdogCountdown = WATCHDOG_SECONDS;
  return true;
}

// Takes every queued packet while the search runs. Each packet is freed right after
// takeSearchPacket, so no handler may keep it.
void VantelNetworkManager::receivePackets() {
  if (!m_searching)
    return;
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (!peer)
    return;
  while (RakNet::Packet* packet = peer->Receive()) {
    takeSearchPacket(*packet);
    peer->DeallocatePacket(packet);
    // A result may have ended the search (the joiner became a client).
    if (!m_searching)
      break;
  }
}

// Reports true for every packet while searching, whatever the phase, and false otherwise; the
// lambda in the constructor hands that answer to VRakNetManager. A packet in a phase other than 0
// or 2 is taken but ignored.
bool VantelNetworkManager::takeSearchPacket(RakNet::Packet& packet) {
  if (!m_searching)
    return false;
  if (m_connectPhase == 0) {
    if (networkMode == NetworkMode::LAN)
      m_lanSession.handlePong(&packet);
    else if (networkMode == NetworkMode::Internet)
      m_onlineSession->handlePacket(&packet);
  } else if (m_connectPhase == 2) {
    handleConnectResult(&packet);
  }
  return true;
}

// Back to phase 0, so the search goes on after the failed attempt; Connecting is cleared before
// the new state is set.
void VantelNetworkManager::failConnection(VantelStates::Enum state) {
  m_connectPhase = 0;
  unSetState(S::Connecting);
  setState(state);
}

// A packet that is neither the acceptance nor a listed failure is left alone, and the attempt
// keeps waiting.
void VantelNetworkManager::handleConnectResult(RakNet::Packet* packet) {
  if (!packet || packet->length < 1)
    return;
  const unsigned char id = packet->data[0];
  if (id == RakNet::ID_CONNECTION_REQUEST_ACCEPTED) {
    // The acceptance comes from the host, so the sender's GUID is stored as the server's.
    OnConnectionAccepted(packet->guid.g);
    return;
  }
  if (!isConnectFailure(id))
    return;
  // A refused password is the player's typing, not the network; an
  // invitation has no password to give, so its join ends as lost (which
  // leads back to the main menu).
  const bool wrongPassword = id == RakNet::ID_INVALID_PASSWORD && !m_onlineSession->isInvited();
  // For example, ID_INVALID_PASSWORD on a LAN join gives IncorrectPassword, while the same id
  // after an invitation gives ConnectionLost.
  failConnection(wrongPassword ? S::IncorrectPassword : S::ConnectionLost);
  if (networkMode == NetworkMode::Internet)
    m_onlineSession->onConnectFailed();
  Vision::Error.SystemMessage("ConnectToServerLoop failed with code: %s",
                              rakNetMessageIdToString(id).AsChar());
}

// Closes every connection the peer holds, without a disconnection notice, on channel 0 at low
// priority; with no peer it does nothing.
void VantelNetworkManager::closeConnections() {
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (!peer)
    return;
  std::vector<RakNet::SystemAddress> addresses;
  std::vector<RakNet::RakNetGUID> guids;
  peer->GetSystemList(addresses, guids);
  for (const RakNet::RakNetGUID& guid : guids)
    peer->CloseConnection(RakNet::AddressOrGUID(guid), false, 0, LOW_PRIORITY);
}

// Needs a running peer (from init) and turns this machine into the host. It sets the name,
// password and advertisement, makes the net type server, installs the server listener and ends the
// search.
bool VantelNetworkManager::createSession() {
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (!peer || !peer->IsActive()) {
    Vision::Error.Warning("VantelNetworkManager::createSession: the network peer is not running");
    return false;
  }
  // A connection still open belongs to an earlier session (a joiner whose
  // goodbye never came, or one that vanished): it would hold the one place
  // of this session until the transport's time-out and refuse every joiner.
  closeConnections();
  peer->SetMaximumIncomingConnections(1);
  if (sessionName.IsEmpty())
    sessionName = "Unnamed_Session";
  // The dialog's placeholder text and an empty text both mean no password.
  if (sessionPassword == PASSWORD_PLACEHOLDER || sessionPassword.IsEmpty())
    sessionPassword = "";
  // Freeplay sessions always start at the starting level.
  if (players() && levels() && players()->getGameMode() == GameMode::Freeplay)
    players()->setCurrentLevelID(levels()->getStartingLevelID());
  // The host checks the password when the joiner connects; the
  // advertisement says only whether one is needed.
  VString password = sessionPassword;
  // Both sides upper-case the password (connectToGameServer does the same to enteredPassword), so
  // "abc" and "ABC" are accepted alike.
  password.ToUpper();
  peer->SetIncomingPassword(password.AsChar(), password.GetLength());
  if (networkMode == NetworkMode::LAN)
    m_lanSession.setAdvertisement(sessionName.AsChar(), !password.IsEmpty());
  else if (networkMode == NetworkMode::Internet)
    m_onlineSession->createLobby(sessionName.AsChar(), !password.IsEmpty());
  VRakNetManager& manager = net();
  manager.SetNetType(VNT_Server);
  manager.BroadcastServerTime();
  if (manager.m_pReplicaManager)
    manager.m_pReplicaManager->SetAutoManageConnections(true, false);
  manager.m_pPacketListener = m_serverListener.get();
  setState(S::NetworkLobbyRunningAsServer);
  // The search ends, so packets no longer go to the search handlers; the server listener now
  // handles them.
  m_searching = false;
  Vision::Error.SystemMessage("Session '%s' created on port %u, %s", sessionName.AsChar(), unsigned(m_port),
                              password.IsEmpty() ? "open to everyone" : "with a password");
  return true;
}

// Decides whether the typed password is sent, using what the session advertised: lobbies are
// looked up by lobby id and LAN hosts by their GUID. A session that was never seen counts as
// needing a password. A LAN host that advertised the password itself is refused here without any
// connect attempt.
void VantelNetworkManager::connectToGameServer(const RakNet::SystemAddress& address,
                                               const RakNet::RakNetGUID& guid, CSteamID lobby) {
  // Upper-cased to match the host's form (see createSession).
  enteredPassword.ToUpper();
  const bool internet = networkMode == NetworkMode::Internet;
  bool passwordNeeded = true;
  if (internet) {
    const auto advertised = m_lobbyPasswordNeeded.find(lobby.ConvertToUint64());
    if (advertised != m_lobbyPasswordNeeded.end())
      passwordNeeded = advertised->second;
  } else {
    const auto advertised = m_advertisedPasswords.find(guid.g);
    if (advertised != m_advertisedPasswords.end()) {
      passwordNeeded = advertised->second.first;
      // A host that advertises the password itself is checked here as well.
      if (!advertised->second.second.empty() && advertised->second.second != enteredPassword.AsChar()) {
        setState(S::IncorrectPassword);
        return;
      }
    }
  }
  setState(S::Connecting);
  // The dialog's untouched text is no password.
  VString placeholder = PASSWORD_PLACEHOLDER;
  placeholder.ToUpper();
  // Example: a host that needs a password and the text "SECRET" sends "SECRET"; a host that needs
  // none gets "" even when something was typed.
  const char* password = passwordNeeded && enteredPassword != placeholder ? enteredPassword.AsChar() : "";
  if (internet) {
    // The host checks the password once its answer has let the transport
    // through (connectToHostPeer).
    m_joinPassword = password;
    m_onlineSession->joinLobby(lobby);
    return;
  }
  // Reached when neither LAN nor Internet is chosen; the join fails at once.
  if (networkMode != NetworkMode::LAN) {
    Vision::Error.Warning("VantelNetworkManager: no network mode is chosen");
    failConnection(S::ConnectionLost);
    return;
  }
  startConnectAttempt(address, password);
}

// On success phase 2 is set, so takeSearchPacket sends the answer to handleConnectResult. On
// failure the player sees the message, a warning is logged and the search goes back to phase 0.
bool VantelNetworkManager::startConnectAttempt(const RakNet::SystemAddress& address, const char* password) {
  const RakNet::ConnectionAttemptResult result = m_lanSession.connect(address, password);
  if (result == RakNet::CONNECTION_ATTEMPT_STARTED) {
    m_connectPhase = 2;
    return true;
  }
  const char* message = connectAttemptMessage(result);
  Vision::Message.Print(300, 10, 10, "%s", message);
  Vision::Error.Warning("VantelNetworkManager: %s", message);
  failConnection(S::ConnectionLost);
  return false;
}

// The LAN form: it passes an invalid lobby id, which the LAN branch never reads.
void VantelNetworkManager::connectToGameServer(const RakNet::SystemAddress& address,
                                               const RakNet::RakNetGUID& guid) {
  connectToGameServer(address, guid, CSteamID());
}

// Ends the search and makes this machine the client of serverGUID: it sets the states, net type,
// server GUID and client listener, sends the join with the player's name, and starts the
// join-answer wait from zero.
void VantelNetworkManager::OnConnectionAccepted(std::uint64_t serverGUID) {
  m_connectPhase = 0;
  m_searching = false;
  setState(S::SessionRunningScreen);
  setState(S::NetworkLobbyRunningAsClient);
  unSetState(S::JoinGameScreen);
  unSetState(S::Connecting);
  VRakNetManager& manager = net();
  manager.SetNetType(VNT_Client);
  manager.m_iServerGUID = serverGUID;
  manager.m_pPacketListener = m_clientListener.get();
  m_clientListener->sendJoin(playerName.AsChar());
  m_waitingForJoinAnswer = true;
  m_joinWait = 0.0f;
}

void VantelNetworkManager::refreshSessionList() {
  if (networkMode == NetworkMode::LAN)
    m_lanSession.searchSessions();
  else if (networkMode == NetworkMode::Internet)
    m_onlineSession->requestLobbyList();
}

bool VantelNetworkManager::connectToInvitedLobby(const VString& commandLine) {
  const CSteamID lobby = lobbyOfCommandLine(commandLine.AsChar());
  if (!lobby.IsValid()) {
    Vision::Error.Warning("VantelNetworkManager: the command line names no lobby to join (%s)",
                          echoOf(commandLine.AsChar()).c_str());
    return false;
  }
  m_onlineSession->acceptInvitation(lobby);
  return true;
}

// The password flag is recorded for every lobby, even one that is not listed below. Lobbies of
// another game mode are not reported.
void VantelNetworkManager::onLobbySessionFound(const LobbySession& session, int ping, CSteamID lobby) {
  const SessionAdvertisement& parsed = session.advertisement;
  m_lobbyPasswordNeeded[lobby.ConvertToUint64()] = parsed.passwordSet;
  const int localMode = players() ? players()->getGameMode() : 0;
  if (parsed.gameMode != localMode)
    return;
  VantelSessionInfoDataObject data(&sessionFound);
  data.sessionName = parsed.name.c_str();
  data.ping = ping;
  data.languageTextId = parsed.languageTextId;
  data.difficultyTextId = parsed.difficultyTextId;
  data.difficultyIndex = parsed.difficultyIndex;
  data.levelId = parsed.levelId;
  data.passwordSet = parsed.passwordSet;
  data.lobby = lobby;
  sessionFound.TriggerCallbacks(&data);
}

// Follows followingLevelId from the starting level. It takes at most levels.size() steps, so a
// cycle cannot loop forever, and an id of 0 or an id outside the table ends the chain. Example:
// with 1 → 2 → 3 → 0, asking for 3 finds it on the third step, and asking for 4 returns false.
bool VantelNetworkManager::isLevelOnChain(int levelId) {
  VantelLevelInfoManager* info = levels();
  if (!info || levelId <= 0 || levelId >= static_cast<int>(info->levels.size()))
    return false;
  int id = info->getStartingLevelID();
  for (std::size_t steps = 0; steps < info->levels.size() && id > 0 && id < static_cast<int>(info->levels.size());
       ++steps) {
    if (id == levelId)
      return true;
    id = info->getLevelDescription(id).followingLevelId;
  }
  return false;
}

void VantelNetworkManager::setP2PPeers(CSteamID host, CSteamID joiner) {
  // A new session does not wait for the goodbye of the last one (it still
  // waits only while the other machine does not answer).
  if (m_goodbye.sending)
    finishGoodbye();
  // The network threads read the table only through the override: it is
  // written while no override is installed.
  removeSocketLayerOverride();
  // Each session starts with nobody heard and the other-machine flag off, until
  // closeStraysFromNowOn turns it on.
  m_socketLayerOverride->forgetHeard();
  m_socketLayerOverride->setOtherMachineIn(false);
  const CSteamID users[2] = {host, joiner};
  for (std::size_t i = 0; i < m_peers.size(); ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.0.0.0", static_cast<unsigned>(i + 1));
    m_peers[i].address = RakNet::SystemAddress(text, 256);
    m_peers[i].user = users[i];
  }
  // The override is installed only after the table is complete.
  RakNet::SocketLayer::SetSocketLayerOverride(m_socketLayerOverride.get());
}

// An invalid user never matches, so a cleared table finds nobody.
bool VantelNetworkManager::getPeerAddress(CSteamID user, RakNet::SystemAddress& address) const {
  for (const PeerEntry& entry : m_peers) {
    if (user.IsValid() && entry.user == user) {
      address = entry.address;
      return true;
    }
  }
  return false;
}

// Entries without a valid user are skipped, so a cleared table, whose addresses are all default,
// matches no address.
bool VantelNetworkManager::getPeerUser(const RakNet::SystemAddress& address, CSteamID& user) const {
  for (const PeerEntry& entry : m_peers) {
    if (entry.user.IsValid() && entry.address == address) {
      user = entry.user;
      return true;
    }
  }
  return false;
}

bool VantelNetworkManager::hasTransportHeardFrom(CSteamID user) const {
  return m_socketLayerOverride && m_socketLayerOverride->hasHeardFrom(user);
}

// The host reports the joiner's entry once a client has joined, and the client reports the host's
// entry once it knows the server's GUID. Otherwise, or when the override is not installed, it
// returns an invalid id.
CSteamID VantelNetworkManager::getOtherMachineIn() const {
  if (!isSocketLayerOverrideInstalled())
    return CSteamID();
  if (netType() == VNT_Server && m_serverListener->clientGUID != 0)
    return m_peers[1].user;
  if (netType() == VNT_Client && net().m_iServerGUID != 0)
    return m_peers[0].user;
  return CSteamID();
}

// Turns the override's other-machine flag on; setP2PPeers turns it off again for each new session.
void VantelNetworkManager::closeStraysFromNowOn() {
  m_socketLayerOverride->setOtherMachineIn(true);
}

// Counts as installed only when SocketLayer's current override is this manager's own.
bool VantelNetworkManager::isSocketLayerOverrideInstalled() const {
  return m_socketLayerOverride && RakNet::SocketLayer::GetSocketLayerOverride() == m_socketLayerOverride.get();
}

void VantelNetworkManager::removeSocketLayerOverride() {
  if (isSocketLayerOverrideInstalled())
    RakNet::SocketLayer::SetSocketLayerOverride(nullptr);
}

// init keeps a peer that already runs. The table must exist before the address lookup, and the
// attempt uses the password that connectToGameServer stored.
void VantelNetworkManager::connectToHostPeer(CSteamID host, CSteamID self) {
  if (!init()) {
    failJoin();
    return;
  }
  setP2PPeers(host, self);
  RakNet::SystemAddress address;
  getPeerAddress(host, address);
  startConnectAttempt(address, m_joinPassword.c_str());
}

void VantelNetworkManager::failJoin() {
  failConnection(S::ConnectionLost);
  Vision::Error.SystemMessage("The online session could not be joined");
}

// For the client side: the states and the command sent to the host always change together.
void VantelNetworkManager::setReadyToStartGame(bool ready) {
  if (ready) {
    setState(S::NetworkSessionPlayerJoined);
    setState(S::NetworkSessionClientReadyToStartGame);
    m_clientListener->sendCommand(ClientCommand::ReadyToStartGame);
  } else {
    unSetState(S::NetworkSessionClientReadyToStartGame);
    m_clientListener->sendCommand(ClientCommand::NotReadyToStartGame);
  }
}

// The peer also stops asking joiners for a password.
void VantelNetworkManager::resetPasswords() {
  sessionPassword = "";
  enteredPassword = "";
  if (RakNet::RakPeerInterface* peer = net().m_pRakPeer)
    peer->SetIncomingPassword(nullptr, 0);
}

// Level states are always reset; the global state is reset only at the start of a story or in
// Freeplay. The host sends both players' global state, then StartGame, then its time, and starts
// at once. The client starts only once its clock is the server's.
void VantelNetworkManager::startGame() {
  if (VantelPlayerManager* p = players()) {
    p->resetLevelstates();
    const bool story = p->getGameMode() == GameMode::Storymode;
    if ((story && isStartingLevel(p->getCurrentLevelID())) || p->getGameMode() == GameMode::Freeplay)
      p->resetGlobalState();
  }
  if (netType() == VNT_Server) {
    m_serverListener->sendPlayerGlobalState(PlayerNumber::Both);
    m_serverListener->sendCommand(ServerCommand::StartGame, HIGH_PRIORITY);
    // The client waits for the server's time before it loads; the next
    // regular one would come only after this machine's own load.
    net().BroadcastServerTime();
    finishStartGame();
  } else if (netType() == VNT_Client) {
    // The clock must be the server's before the level starts; the wait runs
    // across frames (see OnHandleCallback) and ends the session when the
    // time never comes.
    m_serverTimesBeforeWait = VRakNetManager::serverTimesTaken();
    if (net().SyncToServerTime()) {
      finishStartGame();
    } else {
      m_waitingForServerTime = true;
      m_serverTimeWait = 0.0f;
    }
  }
}

// Chooses the whole set of states for the start. In story mode the starting level opens with the
// intro cutscene, a level of type 2 adds BossFight, and any other level goes straight in game.
// Freeplay opens on the shopkeeper's map. Without a player manager or a state machine, or in any
// other mode, nothing changes.
void VantelNetworkManager::finishStartGame() {
  m_waitingForServerTime = false;
  VantelPlayerManager* p = players();
  if (!p || !states())
    return;
  const int level = p->getCurrentLevelID();
  const VantelLevelDescription* description = currentLevel();
  const bool bossLevel = description && description->isLevelType2;
  if (p->getGameMode() == GameMode::Storymode) {
    if (isStartingLevel(level))
      states()->resetStates(
          {S::Multiplayer, S::Loading, S::IntroCutscene, S::NetworkMultiplayer, S::Storymode});
    else if (bossLevel)
      states()->resetStates(
          {S::Multiplayer, S::InGame, S::Loading, S::BossFight, S::NetworkMultiplayer, S::Storymode});
    else
      states()->resetStates({S::Multiplayer, S::InGame, S::Loading, S::NetworkMultiplayer, S::Storymode});
  } else if (p->getGameMode() == GameMode::Freeplay) {
    states()->resetStates(
        {S::Multiplayer, S::ShopKeeperLevel, S::Map, S::Loading, S::NetworkMultiplayer, S::Freeplay});
  }
}

// The host broadcasts ServerShutdown to every connection (an id byte and an int32, reliable and
// ordered, on channel 3). A client instead closes its connection to the server with a notice.
// Nothing is sent without a peer or, for a client, without a known server.
void VantelNetworkManager::sendShutdownMessage() {
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (!peer)
    return;
  if (netType() == VNT_Server) {
    RakNet::BitStream stream(5);
    stream.Write(static_cast<unsigned char>(ServerCommandMessage));
    stream.Write(static_cast<std::int32_t>(ServerCommand::ServerShutdown));
    peer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 3, RakNet::UNASSIGNED_SYSTEM_ADDRESS, true);
  } else if (netType() == VNT_Client && net().m_iServerGUID != 0) {
    peer->CloseConnection(RakNet::AddressOrGUID(RakNet::RakNetGUID(net().m_iServerGUID)), true, 0,
                          LOW_PRIORITY);
  }
}

void VantelNetworkManager::stopAdvertising() {
  m_lanSession.stopAdvertising();
  m_onlineSession->leaveLobby();
}

// Only with a session does it send the shutdown and stop advertising. The net type, listener,
// GUIDs, waits and ready state are reset in every case.
void VantelNetworkManager::shutDownSession(bool sendShutdown, bool) {
  VRakNetManager& manager = net();
  if (manager.GetNetType() != VNT_None) {
    if (sendShutdown)
      sendShutdownMessage();
    m_lanSession.stopAdvertising();
    m_onlineSession->leaveLobby();
  }
  manager.SetNetType(VNT_None);
  manager.m_pPacketListener = nullptr;
  manager.m_iServerGUID = 0;
  m_serverListener->clientGUID = 0;
  m_waitingForServerTime = false;
  m_waitingForJoinAnswer = false;
  unSetState(S::NetworkSessionClientReadyToStartGame);
}

// leftLobby and the host's GUID are read before shutDownSession, because it clears both the net
// type and the server GUID.
void VantelNetworkManager::deInit(bool sendShutdown, bool unused) {
  // A joiner that leaves its host's lobby before the game started: the host
  // advertises its session again, which the next search waits for.
  const bool leftLobby = networkMode == NetworkMode::LAN && netType() == VNT_Client &&
                         net().m_iServerGUID != 0 && !isStateSet(S::NetworkMultiplayer);
  const RakNet::RakNetGUID host(net().m_iServerGUID);
  shutDownSession(sendShutdown, unused);
  m_searching = false;
  m_connectPhase = 0;
  m_lanSession.stopFollowUps();
  if (leftLobby)
    m_lanSession.expectHost(host);
  m_onlineSession->leaveLobby();
  m_joinPassword.clear();
  m_onlineSession->clearLobbyFlags();
  // The goodbye (the shutdown message or the disconnect notice) must be on
  // its way before the peer-to-peer session and the override go: the other
  // machine then hears of the end at once instead of by its time-out. It
  // waits behind what the other machine has not acknowledged yet, for as
  // long as that machine does not answer: the frames go on meanwhile
  // (runGoodbye).
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  // A peer that does not run can send nothing, so the peer-to-peer session ends at once.
  if (!peer || !peer->IsActive()) {
    finishGoodbye();
    return;
  }
  // The mark is taken after the shutdown message has been queued, so waiting on it covers the
  // goodbye. A second deInit during a goodbye moves the mark but keeps the time already waited.
  m_goodbye.mark = peer->markOutgoing();
  if (!m_goodbye.sending) {
    m_goodbye.sending = true;
    m_goodbye.waited = 0.0f;
  }
}

// Polls with a wait of 0 each frame. It keeps waiting until everything up to the mark has gone
// and, when the peer is to stop, until no connection is left. After GOODBYE_WAIT_SECONDS it warns
// and goes on anyway. Then it ends the peer-to-peer session and stops the peer if that was asked
// for.
void VantelNetworkManager::runGoodbye(float dt) {
  if (!m_goodbye.sending)
    return;
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  const bool running = peer && peer->IsActive();
  const bool sent = !running || peer->waitOutgoing(m_goodbye.mark, 0);
  // A peer that is to stop waits also for the other machine to close its
  // connection (it heard the goodbye): its shutdown then has nobody left to
  // wait for, and holds no frame.
  const bool heard = sent && (!running || !m_goodbye.stopPeer || peer->NumberOfConnections() == 0);
  if (!heard) {
    if ((m_goodbye.waited += dt) < GOODBYE_WAIT_SECONDS)
      return;
    if (!sent)
      warnGoodbyeNotSent();
    else
      Vision::Error.Warning(
          "The other machine did not close its connection within %.0f seconds of the goodbye; "
          "the network stops without waiting for it",
          static_cast<double>(GOODBYE_WAIT_SECONDS));
  }
  // Read before finishGoodbye, which resets m_goodbye, clearing stopPeer.
  const bool stopPeer = m_goodbye.stopPeer;
  finishGoodbye();
  if (stopPeer && running) {
    // Once the wait ran out the other machine does not answer: the shutdown
    // does not wait for its acknowledgements either.
    peer->Shutdown(heard ? 100 : 0, 0, LOW_PRIORITY);
    // The recorded port is cleared along with the peer.
    m_port = 0;
  }
}

// Resets the goodbye, closes the peer-to-peer session with each user in the table except this
// machine's own user, then removes the override and clears the table.
void VantelNetworkManager::finishGoodbye() {
  m_goodbye = Goodbye();
  Vision::Error.SystemMessage("closeP2PSession");
  // The other machine's peer-to-peer session, then the override and the
  // table: a later session starts from nothing.
  ISteamUser* user = SteamUser();
  ISteamNetworking* networking = SteamNetworking();
  for (const PeerEntry& entry : m_peers) {
    if (networking && entry.user.IsValid() && (!user || entry.user != user->GetSteamID()))
      networking->CloseP2PSessionWithUser(entry.user);
  }
  removeSocketLayerOverride();
  m_peers = {};
}

// While a goodbye is on its way the shutdown is only marked, and runGoodbye carries it out.
// Otherwise the peer stops now, with 100 ms for what it still has to send.
void VantelNetworkManager::shutdownRakPeer() {
  if (m_goodbye.sending) {
    // The peer carries the goodbye: it stops once that has gone (runGoodbye).
    m_goodbye.stopPeer = true;
    return;
  }
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (peer && peer->IsActive())
    peer->Shutdown(100, 0, LOW_PRIORITY);
  m_port = 0;
}

// Blocks for the rest of the goodbye's time before stopping. For example, with a 3-second limit
// and 1.2 s already waited, it waits up to 1800 ms.
void VantelNetworkManager::shutdownRakPeerForExit() {
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (m_goodbye.sending) {
    const float left = std::max(0.0f, GOODBYE_WAIT_SECONDS - m_goodbye.waited);
    const auto waitMs = static_cast<unsigned>(left * 1000.0f);
    if (peer && peer->IsActive() && !peer->waitOutgoing(m_goodbye.mark, waitMs))
      warnGoodbyeNotSent();
    finishGoodbye();
  }
  if (peer && peer->IsActive())
    peer->Shutdown(100, 0, LOW_PRIORITY);
  m_port = 0;
}

// Runs only in game, with a session, and not while loading, waiting for a player or after the
// connection was lost. A frame counts as good when at most 20 messages are waiting for resend and
// the ping is known and at most 500 ms; each good frame restores the full countdown. Each bad
// frame takes dt off the countdown and logs it, so the session is lost only after WATCHDOG_SECONDS
// of unbroken bad frames.
void VantelNetworkManager::checkConnection(float dt) {
  if (netType() == VNT_None || !isStateSet(S::InGame) || isStateSet(S::ConnectionLost) ||
      isStateSet(S::Loading) || isStateSet(S::WaitingForPlayer))
    return;
  RakNet::RakPeerInterface* peer = net().m_pRakPeer;
  if (!peer)
    return;
  // The first connected system, which is the only one a session of one joiner can have.
  const RakNet::SystemAddress address = peer->GetSystemAddressFromIndex(0);
  const int ping = peer->GetAveragePing(address);
  RakNet::RakNetStatistics* statistics = peer->GetStatistics(address);
  // Without statistics the resend count is 0, so only the ping decides.
  const int resend = statistics ? static_cast<int>(statistics->messageInResendBuffer) : 0;
  if (resend <= 20 && ping != -1 && ping <= 500) {
    m_watchdogCountdown = WATCHDOG_SECONDS;
    return;
  }
  m_watchdogCountdown -= dt;
  Vision::Error.SystemMessage(
      "About to disconnect! Remaining time: %f; Messages in resend buffer: %i; Ping: %i",
      static_cast<double>(m_watchdogCountdown), resend, ping);
  if (m_watchdogCountdown <= 0.0f) {
    VString reason;
    reason.Format("the connection stayed too poor for %.0f seconds (ping %i ms, %i messages waiting for "
                  "their acknowledgement)",
                  static_cast<double>(WATCHDOG_SECONDS), ping, resend);
    loseSession(reason.AsChar());
  }
}

// Stores whether the host needs a password and the password it advertised, keyed by the host's
// GUID, for connectToGameServer's LAN check; a newer advertisement replaces the older one.
SessionAdvertisement VantelNetworkManager::parseSessionString(const char* advertisement,
                                                              std::uint64_t hostGUID) {
  SessionAdvertisement parsed = ::parseSessionString(advertisement);
  m_advertisedPasswords[hostGUID] = {parsed.passwordSet, parsed.password};
  return parsed;
}

// Empty advertisements are ignored. The password data is recorded before the game-mode filter, and
// the LAN entry carries the host's GUID and address for connectToGameServer.
void VantelNetworkManager::onSessionFound(const RakNet::RakNetGUID& host, const char* advertisement, int ping,
                                          const RakNet::SystemAddress& address) {
  if (!advertisement || !*advertisement)
    return;
  const SessionAdvertisement parsed = parseSessionString(advertisement, host.g);
  const int localMode = players() ? players()->getGameMode() : 0;
  if (parsed.gameMode != localMode)
    return;
  VantelSessionInfoDataObject data(&sessionFound);
  data.hostGUID = host;
  data.hostAddress = address;
  data.sessionName = parsed.name.c_str();
  data.ping = ping;
  data.languageTextId = parsed.languageTextId;
  data.difficultyTextId = parsed.difficultyTextId;
  data.difficultyIndex = parsed.difficultyIndex;
  data.levelId = parsed.levelId;
  data.passwordSet = parsed.passwordSet;
  sessionFound.TriggerCallbacks(&data);
}

// --- Senders ------------------------------------------------------------------------

void VantelNetworkManager::sendLevelCompleteScreenContinueMessage() {
  // Goes out through the server listener without checking the net type.
  m_serverListener->sendCommand(ServerCommand::LevelCompleteScreenContinue, HIGH_PRIORITY);
}

// Each sender picks the listener by net type and sends nothing without a session. Host commands go
// at HIGH_PRIORITY, and client commands use the listener's default priority.
void VantelNetworkManager::sendReadyToStartLevelMessage(bool ready) {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(
        ready ? ServerCommand::ReadyToStartLevel : ServerCommand::NotReadyToStartLevel, HIGH_PRIORITY);
  else if (netType() == VNT_Client)
    m_clientListener->sendCommand(ready ? ClientCommand::ReadyToStartLevel
                                        : ClientCommand::NotReadyToStartLevel);
}

void VantelNetworkManager::sendStartNextLevel() {
  if (netType() != VNT_Server)
    return;
  // The level number goes out before the command that starts the level.
  m_serverListener->sendLevelNumber();
  m_serverListener->sendCommand(ServerCommand::StartNextLevel, HIGH_PRIORITY);
}

void VantelNetworkManager::sendPauseMessage(bool pause) {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(pause ? ServerCommand::Pause : ServerCommand::UnPause, HIGH_PRIORITY);
  else if (netType() == VNT_Client)
    m_clientListener->sendCommand(pause ? ClientCommand::Pause : ClientCommand::UnPause);
}

// Host only; a client does nothing.
void VantelNetworkManager::sendBackToShopMessage() {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(ServerCommand::BackToShop, HIGH_PRIORITY);
}

void VantelNetworkManager::sendRestartLevelMessage() {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(ServerCommand::RestartLevel, HIGH_PRIORITY);
}

void VantelNetworkManager::sendPlayerGlobalstate(PlayerNumber::Enum player) {
  if (netType() == VNT_Server)
    m_serverListener->sendPlayerGlobalState(player);
  else if (netType() == VNT_Client)
    m_clientListener->sendPlayerGlobalState();
}

void VantelNetworkManager::sendSkipCutscene() {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(ServerCommand::SkipCutscene, HIGH_PRIORITY);
  else if (netType() == VNT_Client)
    m_clientListener->sendCommand(ClientCommand::SkipCutscene);
}

void VantelNetworkManager::sendStartCutsceneBeforeLevel() {
  if (netType() != VNT_Server)
    return;
  m_serverListener->sendLevelNumber();
  m_serverListener->sendCommand(ServerCommand::StartCutsceneBeforeLevel, HIGH_PRIORITY);
}

void VantelNetworkManager::sendQuitIntro() {
  if (netType() == VNT_Server)
    m_serverListener->sendCommand(ServerCommand::QuitIntro, HIGH_PRIORITY);
  else if (netType() == VNT_Client)
    m_clientListener->sendCommand(ClientCommand::QuitIntro);
}

void VantelNetworkManager::sendGoToShop() {
  // Host only, and only in Freeplay.
  if (netType() == VNT_Server && players() && players()->getGameMode() == GameMode::Freeplay)
    m_serverListener->sendCommand(ServerCommand::GoToShop, HIGH_PRIORITY);
}

void VantelNetworkManager::sendPlayerLevelState() {
  m_serverListener->sendPlayerLevelStates();
}

void VantelNetworkManager::sendLevelComplete() {
  // Sent at MEDIUM_PRIORITY, unlike the HIGH_PRIORITY of the other host commands.
  m_serverListener->sendCommand(ServerCommand::LevelComplete, MEDIUM_PRIORITY);
}

void VantelNetworkManager::sendPlayerDeInit(PlayerNumber::Enum player) {
  m_serverListener->sendPlayerDeInit(player);
}
