#include "multiplayer/VantelDirectoryServerSession.h"

#include <algorithm>

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/P2PHandshake.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
using S = VantelStates;

VantelStateMachine* states() {
  return VantelStateMachine::sGlobalManager;
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

std::string lobbyText(CSteamID lobby) {
  return std::to_string(lobby.ConvertToUint64());
}

// The data of one lobby as the online services give it.
LobbyDataReader dataOf(CSteamID lobby) {
  return [lobby](const char* key) {
    ISteamMatchmaking* matchmaking = SteamMatchmaking();
    return std::string(matchmaking ? matchmaking->GetLobbyData(lobby, key) : "");
  };
}

} // namespace

bool VantelDirectoryServerSession::sendHandshake(CSteamID to, std::int32_t message) {
  ISteamNetworking* networking = SteamNetworking();
  if (!networking)
    return false;
  // Sending opens the session with the user.
  m_openedSessions.insert(to);
  const std::vector<unsigned char> bytes = P2PHandshake::encode(message);
  return networking->SendP2PPacket(to, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                   k_EP2PSendReliable, 0);
}

VantelDirectoryServerSession::VantelDirectoryServerSession(VantelNetworkManager& owner)
    : m_owner(owner), m_p2pSessionRequest(this, &VantelDirectoryServerSession::onP2PSessionRequest),
      m_lobbyJoinRequested(this, &VantelDirectoryServerSession::onLobbyJoinRequested) {
  addStateSlot({S::InvitationAccepted}, 1, 0);
  SteamAPI_RegisterCallback(&m_p2pSessionRequest, P2PSessionRequest_t::kCallbackId);
  SteamAPI_RegisterCallback(&m_lobbyJoinRequested, GameLobbyJoinRequested_t::kCallbackId);
  Vantel::VantelClientLeft.RegisterCallback(this);
}

VantelDirectoryServerSession::~VantelDirectoryServerSession() {
  stopPolling();
  Vantel::VantelClientLeft.DeregisterCallback(this);
}

void VantelDirectoryServerSession::setServer(RakNet::RakPeerInterface* peer, const char* endpoint,
                                             unsigned short port, const char* identifier) {
  m_peer = peer;
  m_endpoint = endpoint;
  m_port = port;
  m_identifier = identifier;
  m_serverSet = true;
}

void VantelDirectoryServerSession::requestLobbyList() {
  m_listed.clear();
  m_halfWritten.clear();
  m_searchSeconds = 0.0f;
  m_lookAgainIn = -1.0f;
  askForLobbyList();
}

void VantelDirectoryServerSession::askForLobbyList() {
  m_pingStartTime = RakNet::GetTimeMS();
  // Not gated by setServer: an invitation at start-up asks for the list
  // before the network has been started.
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  if (!matchmaking) {
    Vision::Error.Warning("VantelDirectoryServerSession: the online services are not running; no lobbies");
    return;
  }
  m_lobbyList.set(matchmaking->RequestLobbyList(), this, &VantelDirectoryServerSession::onLobbyList);
  m_owner.setConnectPhase(0);
}

void VantelDirectoryServerSession::createLobby(const char* sessionName, bool passwordSet) {
  leaveLobby();
  stopFollowUps();
  m_answered = CSteamID();
  m_members.clear();
  LobbySettings settings;
  settings.sessionName = sessionName ? sessionName : "";
  for (char& c : settings.sessionName) {
    if (c == '|')
      c = 'I';
  }
  settings.passwordSet = passwordSet;
  if (VantelStringLocalizationManager::sGlobalManager)
    settings.language = VantelStringLocalizationManager::sGlobalManager->getCurrentLanguage();
  if (VantelPlayerManager* p = players()) {
    settings.difficulty = p->getDifficulty();
    settings.levelId = p->getCurrentLevelID();
    settings.gameMode = p->getGameMode();
  }
  m_lobbySettings = settings;
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  if (!matchmaking) {
    Vision::Error.Warning("VantelDirectoryServerSession: the online services are not running; no lobby");
    return;
  }
  m_lobbyCreated.set(matchmaking->CreateLobby(k_ELobbyTypePublic, getLobbyMemberLimit()), this,
                     &VantelDirectoryServerSession::onLobbyCreated);
  startPolling();
}

void VantelDirectoryServerSession::onLobbyCreated(LobbyCreated_t* event, bool ioFailure) {
  if (ioFailure || !event || event->result != k_EResultOK || !event->lobby.IsValid()) {
    Vision::Error.Warning("VantelDirectoryServerSession: the lobby could not be created");
    return;
  }
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  ISteamUser* user = SteamUser();
  if (!matchmaking || !user)
    return;
  m_lobbySettings.host = user->GetSteamID();
  m_lobbySettings.serverName = m_owner.playerName.AsChar();
  for (const auto& [key, value] : lobbyDataOf(m_lobbySettings))
    matchmaking->SetLobbyData(event->lobby, key.c_str(), value.c_str());
  m_owner.currentLobby = event->lobby;
  m_owner.serverName = m_owner.playerName;
  m_owner.removeSocketLayerOverride();
  Vision::Error.SystemMessage("Lobby %s created for session '%s'", lobbyText(event->lobby).c_str(),
                              m_lobbySettings.sessionName.c_str());
}

void VantelDirectoryServerSession::leaveLobby() {
  if (!m_owner.currentLobby.IsValid())
    return;
  if (ISteamMatchmaking* matchmaking = SteamMatchmaking())
    matchmaking->LeaveLobby(m_owner.currentLobby);
  // A lobby that was left cannot be offered to a friend any more.
  m_owner.currentLobby = CSteamID();
}

void VantelDirectoryServerSession::onLobbyList(LobbyMatchList_t* event, bool ioFailure) {
  if (m_invited) {
    if (states())
      states()->setState(S::Connecting);
    joinLobby(m_owner.currentLobby);
    m_lobbyListReceived = true;
    return;
  }
  m_lobbyListReceived = true;
  // A join (or a session of its own) started since: its lobby stays the
  // current one.
  if (m_searchSeconds < 0.0f)
    return;
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  bool halfWritten = false;
  if (!ioFailure && event && matchmaking) {
    const int ping = static_cast<int>(RakNet::GetTimeMS() - m_pingStartTime);
    for (std::uint32_t i = 0; i < event->lobbiesMatching; ++i) {
      const CSteamID lobby = matchmaking->GetLobbyByIndex(static_cast<int>(i));
      if (!lobby.IsValid() || !lobby.IsLobby() || m_listed.count(lobby))
        continue;
      const LobbyDataReader data = dataOf(lobby);
      if (isLobbyHalfWritten(data)) {
        // Its host is still writing it (or it is no session at all).
        if (m_halfWritten.insert(lobby).second)
          Vision::Error.SystemMessage("Lobby %s not listed yet: its data is not complete",
                                      lobbyText(lobby).c_str());
        halfWritten = true;
        continue;
      }
      m_listed.insert(lobby);
      std::string why;
      const std::optional<LobbySession> session =
          readLobbySession(data, VantelNetworkManager::isLevelOnChain, &why);
      if (!session) {
        Vision::Error.SystemMessage("Lobby %s skipped: %s", lobbyText(lobby).c_str(), why.c_str());
        continue;
      }
      if (session->host == m_expectedHost)
        m_expectedHost = CSteamID();
      m_owner.onLobbySessionFound(*session, ping, lobby);
      m_owner.currentLobby = lobby;
    }
  }
  if ((halfWritten || m_expectedHost.IsValid()) && m_searchSeconds < SEARCH_FOLLOW_UP_SECONDS) {
    m_lookAgainIn = SEARCH_LOOK_AGAIN_SECONDS;
  } else {
    stopFollowUps();
    m_expectedHost = CSteamID();
  }
}

void VantelDirectoryServerSession::stopFollowUps() {
  m_searchSeconds = -1.0f;
  m_lookAgainIn = -1.0f;
}

void VantelDirectoryServerSession::setLocalState(int localState) {
  if (localState == m_localState)
    return;
  m_localState = localState;
  if (localState != 1)
    return;
  if (!m_lobbyListReceived) {
    requestLobbyList();
  } else {
    if (states())
      states()->setState(S::Connecting);
    joinLobby(m_owner.currentLobby);
  }
}

void VantelDirectoryServerSession::joinLobby(CSteamID lobby) {
  if (!lobby.IsValid() || !lobby.IsLobby())
    return;
  m_owner.removeSocketLayerOverride();
  stopFollowUps();
  startPolling();
  m_joinedLobby = lobby;
  m_owner.currentLobby = lobby;
  m_joining = true;
  m_joinWait = 0.0f;
  const std::optional<std::uint64_t> host = parseUInt64(dataOf(lobby)("serverID"));
  m_hostId = CSteamID(host.value_or(0));
  if (!m_hostId.IsValid() || !m_hostId.IsIndividual()) {
    // The lobby is gone (or was never a session): nobody can answer.
    abandonJoin("it names no host");
    return;
  }
  ISteamUser* user = SteamUser();
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  if (!user || !matchmaking) {
    abandonJoin("the online services are not running");
    return;
  }
  if (m_hostId == user->GetSteamID()) {
    abandonJoin("it is this player's own session");
    return;
  }
  m_lobbyEnter.set(matchmaking->JoinLobby(lobby), this, &VantelDirectoryServerSession::onLobbyEntered);
}

void VantelDirectoryServerSession::onLobbyEntered(LobbyEnter_t* event, bool ioFailure) {
  if (!m_joining || (event && event->lobby != m_joinedLobby))
    return;
  const EChatRoomEnterResponse response =
      event && !ioFailure ? event->response : k_EChatRoomEnterResponseError;
  // The host answers a friend (or a player it invited) ahead of the
  // stranger who holds the lobby's free place.
  const bool askAllTheSame = response == k_EChatRoomEnterResponseFull && (m_invited || isFriend(m_hostId));
  if (askAllTheSame) {
    Vision::Error.SystemMessage("Lobby %s is full; its host is asked all the same, as %s",
                                lobbyText(m_joinedLobby).c_str(),
                                m_invited ? "its invited player" : "its friend");
  } else if (response != k_EChatRoomEnterResponseSuccess) {
    abandonJoin(!event || ioFailure                        ? "the online services did not answer"
                : response == k_EChatRoomEnterResponseFull ? "another player is joining it"
                : response == k_EChatRoomEnterResponseDoesntExist
                    ? "it is gone"
                    : "the online services refused to enter it");
    return;
  }
  if (!sendHandshake(m_hostId, P2PHandshake::JoinRequest)) {
    abandonJoin("its host is not online");
    return;
  }
  Vision::Error.SystemMessage("Join request sent to the host of lobby %s", lobbyText(m_joinedLobby).c_str());
}

void VantelDirectoryServerSession::abandonJoin(const char* reason) {
  Vision::Error.Warning("Lobby %s cannot be joined: %s", lobbyText(m_joinedLobby).c_str(), reason);
  m_lobbyEnter.cancel();
  stopPolling();
  m_joining = false;
  // Its place in the host's lobby is free for the next player.
  leaveLobby();
  m_owner.failJoin();
}

void VantelDirectoryServerSession::onConnectFailed() {
  if (!m_joining)
    return;
  m_joining = false;
  stopPolling();
  leaveLobby();
}

bool VantelDirectoryServerSession::readLobbyGameSettings() {
  std::string why;
  const std::optional<LobbySession> session =
      readLobbySession(dataOf(m_joinedLobby), VantelNetworkManager::isLevelOnChain, &why);
  if (!session) {
    Vision::Error.Warning("VantelDirectoryServerSession: lobby %s cannot be joined: %s",
                          lobbyText(m_joinedLobby).c_str(), why.c_str());
    return false;
  }
  m_joinedSession = session;
  if (VantelPlayerManager* p = players()) {
    p->setGameMode(session->gameMode == 1 ? GameMode::Storymode : GameMode::Freeplay);
    p->setCurrentLevelID(session->levelId);
    p->setDifficulty(static_cast<Difficulty::Enum>(session->difficulty));
  }
  return true;
}

void VantelDirectoryServerSession::handleP2PPackets() {
  ISteamUser* user = SteamUser();
  if (!user)
    return;
  P2PHandshake::ChannelZero channel(MAX_POLLED_PACKETS);
  if (m_joining) {
    const CSteamID host = P2PHandshake::take(channel, m_hostId, P2PHandshake::JoinAnswer);
    if (!host.IsValid())
      return;
    stopPolling();
    Vision::Error.SystemMessage("The host of lobby %s answered the join request",
                                lobbyText(m_joinedLobby).c_str());
    if (!readLobbyGameSettings()) {
      m_owner.failJoin();
      return;
    }
    m_owner.connectToHostPeer(host, user->GetSteamID());
    return;
  }
  // Every waiting request counts (a stranger's must not hide a member's), as
  // far as the frame's packets go.
  for (;;) {
    const CSteamID joiner = P2PHandshake::take(channel, CSteamID(), P2PHandshake::JoinRequest);
    if (!joiner.IsValid())
      return;
    onJoinRequest(joiner);
  }
}

void VantelDirectoryServerSession::onJoinRequest(CSteamID joiner) {
  if (!joiner.IsValid() || m_waitingRequests.size() >= MAX_WAITING_REQUESTS ||
      !m_waitingRequesters.insert(joiner).second)
    return;
  m_waitingRequests.push_back(joiner);
}

bool VantelDirectoryServerSession::OwnLobbyLook::isFriend(CSteamID user) {
  if (!friends) {
    friends.emplace();
    if (ISteamFriends* steamFriends = SteamFriends()) {
      const int count = steamFriends->GetFriendCount(k_EFriendFlagImmediate);
      for (int i = 0; i < count; ++i)
        friends->insert(steamFriends->GetFriendByIndex(i, k_EFriendFlagImmediate));
    }
  }
  return user.IsValid() && friends->count(user) != 0;
}

VantelDirectoryServerSession::OwnLobbyLook VantelDirectoryServerSession::lookAtOwnLobby() const {
  OwnLobbyLook look;
  ISteamMatchmaking* matchmaking = SteamMatchmaking();
  const CSteamID lobby = m_owner.currentLobby;
  if (matchmaking && lobby.IsValid()) {
    const int count = matchmaking->GetNumLobbyMembers(lobby);
    for (int i = 1; i < count; ++i) // member 0 is this machine
      look.members.insert(matchmaking->GetLobbyMemberByIndex(lobby, i));
  }
  return look;
}

void VantelDirectoryServerSession::answerOrRefuse(CSteamID joiner, OwnLobbyLook& look) {
  if (joiner == m_answered) {
    // It tries again (its answer was lost, say): the peers and the
    // transport's connections stay as they are, and so does its wait.
    sendHandshake(joiner, P2PHandshake::JoinAnswer);
    m_requestLog.report([&] {
      Vision::Error.SystemMessage("Join request of user %s answered again", lobbyText(joiner).c_str());
    });
    return;
  }
  const bool friendOfHost = look.isFriend(joiner);
  // The answered joiner keeps the join until it joins, leaves the lobby or
  // its wait runs out, unless it is a stranger and a friend asks.
  const bool joinUnderWay = m_answered.IsValid() && (m_answeredIsFriend || !friendOfHost);
  const char* refusal = !friendOfHost && isTurnedAway(joiner) ? "it held a place in the lobby without joining"
                        : joinUnderWay                        ? "another player's join is under way"
                        : !friendOfHost && !look.members.count(joiner) ? "not in the lobby of this session"
                                                                       : nullptr;
  if (refusal) {
    m_requestLog.report([&] {
      Vision::Error.Warning("Join request of user %s refused: %s", lobbyText(joiner).c_str(), refusal);
    });
    return;
  }
  if (m_answered.IsValid()) {
    // The stranger's unfinished join gives way: its connection is closed,
    // and the peers and the answer are the friend's from now on.
    Vision::Error.SystemMessage("The join of user %s gives way to user %s, a friend of the host",
                                lobbyText(m_answered).c_str(), lobbyText(joiner).c_str());
    m_answered = CSteamID();
    m_owner.closeConnections();
  }
  stopPolling();
  answerJoinRequest(joiner, friendOfHost, look);
}

bool VantelDirectoryServerSession::isFriend(CSteamID user) {
  ISteamFriends* friends = SteamFriends();
  return friends && user.IsValid() && friends->HasFriend(user, k_EFriendFlagImmediate);
}

void VantelDirectoryServerSession::answerJoinRequest(CSteamID joiner, bool friendOfHost,
                                                     const OwnLobbyLook& look) {
  ISteamUser* user = SteamUser();
  if (!user || !joiner.IsValid())
    return;
  m_owner.setP2PPeers(user->GetSteamID(), joiner);
  m_answered = joiner;
  m_answeredIsFriend = friendOfHost;
  if (friendOfHost)
    m_holders[joiner] = Holder();
  // A member is watched from now on, also if it leaves before the next look.
  if (look.members.count(joiner))
    m_members.insert(joiner);
  sendHandshake(joiner, P2PHandshake::JoinAnswer);
  Vision::Error.SystemMessage("Join request of user %s answered", lobbyText(joiner).c_str());
}

int VantelDirectoryServerSession::getLobbyMemberLimit() const {
  return static_cast<int>(std::min<std::size_t>(2 + m_turnedAway.size(), ISteamMatchmaking::kMaxMembers));
}

void VantelDirectoryServerSession::turnAway(CSteamID user, const char* reason, OwnLobbyLook& look) {
  m_turnedAway.insert(user);
  const bool friendOfHost = user == m_answered ? m_answeredIsFriend : look.isFriend(user);
  if (user == m_answered)
    forgetAnsweredJoiner();
  // Nothing it sent is read any more (a friend's next request opens a new
  // session).
  if (ISteamNetworking* networking = SteamNetworking())
    networking->CloseP2PSessionWithUser(user);
  m_openedSessions.erase(user);
  // It may stay in the lobby: its place no longer counts.
  if (ISteamMatchmaking* matchmaking = SteamMatchmaking())
    matchmaking->SetLobbyMemberLimit(m_owner.currentLobby, getLobbyMemberLimit());
  // Said once the lobby has its new place, so that whoever reads this finds
  // the place there.
  Vision::Error.Warning("User %s %s; %s", lobbyText(user).c_str(), reason,
                        friendOfHost ? "a friend of the host, it may ask again"
                                     : "it is not answered again in this session");
}

void VantelDirectoryServerSession::forgetAnsweredJoiner() {
  m_answered = CSteamID();
  // Nobody has joined: a connection its game made would hold the session's
  // one place. Nothing of its reaches the transport any more; the next
  // request comes in through the polling.
  m_owner.closeConnections();
  m_owner.removeSocketLayerOverride();
  startPolling();
}

void VantelDirectoryServerSession::watchOwnLobby(float dt, OwnLobbyLook& look) {
  const std::set<CSteamID>& present = look.members;
  if (m_answered.IsValid() && m_members.count(m_answered) && !present.count(m_answered)) {
    if (m_owner.hasTransportHeardFrom(m_answered)) {
      // Its game tried to connect and gave up (a refused password, say): it
      // may try again.
      Vision::Error.SystemMessage("User %s left the lobby after a failed connection attempt",
                                  lobbyText(m_answered).c_str());
      forgetAnsweredJoiner();
    } else {
      turnAway(m_answered, "was answered but left the lobby without joining", look);
    }
  }
  m_members = present;
  // Only the transport's own connection attempt counts as trying to
  // connect; any other datagram of the joiner does not.
  if (m_answered.IsValid() && m_owner.hasTransportHeardFrom(m_answered))
    m_holders[m_answered].triedToConnect = true;
  std::set<CSteamID> holding = present;
  if (m_answered.IsValid())
    holding.insert(m_answered);
  for (const CSteamID user : holding) {
    // A user turned away holds nothing any more, unless it is a friend of
    // the host that was answered again.
    if (user != m_answered && isTurnedAway(user))
      continue;
    Holder& holder = m_holders[user];
    holder.seconds += dt;
    const float limit = holder.triedToConnect ? CONNECTING_WAIT_SECONDS : MEMBER_WAIT_SECONDS;
    if (holder.seconds < limit)
      continue;
    VString reason;
    if (user == m_answered)
      reason.Format("was answered but did not %s within %.0f seconds",
                    holder.triedToConnect ? "join" : "try to connect", static_cast<double>(limit));
    else
      reason.Format("entered the lobby but did not join within %.0f seconds", static_cast<double>(limit));
    turnAway(user, reason.AsChar(), look);
  }
}

void VantelDirectoryServerSession::runWaits(float dt) {
  if (m_joining && m_polling && (m_joinWait += dt) >= ANSWER_WAIT_SECONDS) {
    VString reason;
    reason.Format("its host did not answer the join request within %.0f seconds",
                  static_cast<double>(ANSWER_WAIT_SECONDS));
    abandonJoin(reason.AsChar());
    return;
  }
  if (m_searchSeconds >= 0.0f) {
    m_searchSeconds += dt;
    if (m_lookAgainIn >= 0.0f && (m_lookAgainIn -= dt) <= 0.0f) {
      m_lookAgainIn = -1.0f;
      askForLobbyList();
    }
  }
  std::vector<CSteamID> requests, sessionRequests;
  requests.swap(m_waitingRequests);
  m_waitingRequesters.clear();
  sessionRequests.swap(m_sessionRequests);
  m_sessionRequesters.clear();
  if (VRakNetManager::GlobalManager().GetNetType() != VNT_Server ||
      m_owner.getServerListener().clientGUID != 0) {
    m_answered = CSteamID(); // joined, or no session hosted
    m_members.clear();
    closeSessionsOfOthers();
    answerSessionRequests(sessionRequests, nullptr);
    return;
  }
  // One look for the requests that came (after they came, so that a joiner
  // that entered the lobby before it asked is seen there) and the watch.
  OwnLobbyLook look = lookAtOwnLobby();
  answerSessionRequests(sessionRequests, &look);
  for (const CSteamID joiner : requests)
    answerOrRefuse(joiner, look);
  watchOwnLobby(dt, look);
}

void VantelDirectoryServerSession::onP2PSessionRequest(P2PSessionRequest_t* event) {
  if (!event || !event->remote.IsValid())
    return;
  if (m_sessionRequesters.count(event->remote))
    return;
  if (m_sessionRequests.size() >= MAX_WAITING_REQUESTS) {
    if (ISteamNetworking* networking = SteamNetworking())
      networking->CloseP2PSessionWithUser(event->remote);
    m_sessionLog.report([&] {
      Vision::Error.SystemMessage("Peer-to-peer session of user %s closed: too many users asked in one frame",
                                  lobbyText(event->remote).c_str());
    });
    return;
  }
  m_sessionRequesters.insert(event->remote);
  m_sessionRequests.push_back(event->remote);
}

void VantelDirectoryServerSession::answerSessionRequests(const std::vector<CSteamID>& users,
                                                         OwnLobbyLook* look) {
  ISteamNetworking* networking = SteamNetworking();
  if (!networking)
    return;
  RakNet::SystemAddress address;
  for (const CSteamID user : users) {
    // The host this machine asks to join may come here too: a join tried
    // again right after a failed one, whose last packets the host sent
    // after this machine closed its session, must not lose its answer.
    const bool peer = (m_owner.isSocketLayerOverrideInstalled() && m_owner.getPeerAddress(user, address)) ||
                      (m_joining && user == m_hostId);
    const bool member = look && look->members.count(user);
    const bool mayAsk = peer || (look && ((member && !isTurnedAway(user)) || look->isFriend(user)));
    const char* refusal =
        mayAsk   ? nullptr
        : !look  ? "this machine waits for no joiner, and it is not the other machine of the session"
        : member ? "it held a place in the lobby without joining"
                 : "neither a member of the lobby of this session nor a friend of the host";
    if (refusal) {
      networking->CloseP2PSessionWithUser(user);
      m_openedSessions.erase(user);
      m_sessionLog.report([&] {
        Vision::Error.SystemMessage("Peer-to-peer session of user %s closed: %s", lobbyText(user).c_str(),
                                    refusal);
      });
      continue;
    }
    Vision::Error.SystemMessage("P2PSessionRequest accepted");
    networking->AcceptP2PSessionWithUser(user);
    m_openedSessions.insert(user);
  }
}

void VantelDirectoryServerSession::closeSessionsOfOthers() {
  const CSteamID other = m_owner.getOtherMachineIn();
  if (!other.IsValid())
    return;
  ISteamNetworking* networking = SteamNetworking();
  for (const CSteamID user : m_openedSessions) {
    if (user == other || !networking || !networking->CloseP2PSessionWithUser(user))
      continue;
    m_othersLog.report([&] {
      Vision::Error.SystemMessage(
          "Peer-to-peer session of user %s closed: the other machine of the session is in",
          lobbyText(user).c_str());
    });
  }
  m_openedSessions.clear();
  m_openedSessions.insert(other);
  // Closed here first, so that whatever they sent before is gone at once;
  // what they send from now on the override drops with their session.
  m_owner.closeStraysFromNowOn();
}

void VantelDirectoryServerSession::acceptInvitation(CSteamID lobby) {
  Vision::Error.SystemMessage("InvitationAccepted accepted");
  // A session or search that runs now ends first: ending it later (as the
  // states change) would forget the invitation.
  if (m_owner.isSearching() || VRakNetManager::GlobalManager().GetNetType() != VNT_None)
    m_owner.deInit(true, true);
  m_invited = true;
  m_owner.currentLobby = lobby;
  m_owner.networkMode = NetworkMode::Internet;
  if (states())
    states()->resetStates({S::InvitationAccepted});
}

void VantelDirectoryServerSession::onLobbyJoinRequested(GameLobbyJoinRequested_t* event) {
  if (!event || !event->lobby.IsValid() || !event->lobby.IsLobby())
    return;
  acceptInvitation(event->lobby);
}

void VantelDirectoryServerSession::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    handleP2PPackets();
  } else if (data->m_pSender == &Vantel::VantelClientLeft) {
    // The host's client left in the lobby: wait for a new join request.
    if (m_owner.networkMode == NetworkMode::Internet && !m_joining && !m_polling) {
      startPolling();
      m_owner.removeSocketLayerOverride();
    }
  }
}

void VantelDirectoryServerSession::startPolling() {
  Vantel::registerOnce(Vantel::VantelCallback3, this, m_polling);
}

void VantelDirectoryServerSession::stopPolling() {
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_polling);
}

void VantelDirectoryServerSession::clearLobbyFlags() {
  // A joiner that leaves its host's lobby before the game starts: the host
  // advertises the session again.
  if (m_joinedSession && !(states() && states()->isStateSet(S::NetworkMultiplayer)))
    m_expectedHost = m_joinedSession->host;
  stopPolling();
  stopFollowUps();
  m_lobbyList.cancel();
  m_lobbyCreated.cancel();
  m_lobbyEnter.cancel();
  m_answered = CSteamID();
  m_members.clear();
  m_holders.clear();
  m_turnedAway.clear();
  m_waitingRequests.clear();
  m_waitingRequesters.clear();
  m_lobbyListReceived = false;
  m_invited = false;
  m_joining = false;
  m_hostId = CSteamID();
  m_joinedLobby = CSteamID();
  m_joinedSession.reset();
}
