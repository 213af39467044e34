#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

  void setServer(RakNet::RakPeerInterface* peer, const char* endpoint, unsigned short port,
                 const char* identifier);
  // A new search: asks for the lobby list; the lobbies come in as found
  // sessions (or the invited lobby is joined) when the answer arrives. The
  // search looks again (reporting only lobbies it has not reported yet)
  // while a lobby's data is still being written by its host, or while the
  // host this machine left in its lobby has not advertised its session
  // again, for at most SEARCH_FOLLOW_UP_SECONDS.
  void requestLobbyList();
  // The host's lobby: leaves the current one, asks for a new one and starts
  // waiting for a joining machine's request.
  void createLobby(const char* sessionName, bool passwordSet);
  void leaveLobby();
  // Joins the lobby as its member, then asks its host (its "serverID") to
  // let this machine join. A host answers a stranger only as a member of its
  // lobby, and a lobby has room for one besides its host: a second joiner
  // finds it full while a join is under way. A friend of the host (or a
  // player it invited) asks all the same when the lobby is full.
  void joinLobby(CSteamID lobby);
  // The joined lobby's game mode, level and difficulty into the player
  // manager; false (and nothing changed) when its data is no session of ours.
  bool readLobbyGameSettings();
  // Packets of the searching loop: nothing online needs them.
  void handlePacket(RakNet::Packet*) {}
  // One frame of the handshake (while polling).
  void handleP2PPackets();
  // A join request that reached the host, answered or refused at the
  // host's next look at its lobby (runWaits, once a frame) together with
  // every other request that came before it, each user's once however often
  // it asked: that look reads the lobby's members (and, when a request needs
  // them, the host's friends) once for them all, after they came, so that a
  // flood of requests costs the online services nothing more. In the order
  // they came: a friend of the host is answered unless another friend's join
  // is under way; a stranger's join under way gives way to it. A stranger is
  // answered when it is a member of the host's lobby, no other join is under
  // way and it was not turned away in this session. The joiner answered
  // before that asks again gets the answer again, nothing else changes;
  // every other request is refused.
  void onJoinRequest(CSteamID joiner);
  // The most users whose requests wait for one look (more than a machine
  // runs at once); the requests of any more are dropped unanswered, and so
  // are their peer-to-peer session requests.
  static constexpr std::size_t MAX_WAITING_REQUESTS = 4096;
  // The most packets the polling (the host's, or the joining machine's)
  // reads in a frame; the rest wait for the next frame, so that a flood
  // never holds the frame.
  static constexpr int MAX_POLLED_PACKETS = 256;
  // The transport's connection to the host failed (a refused password, no
  // answer): the joining machine leaves the host's lobby, so that its place
  // is free while the player tries again.
  void onConnectFailed();
  // Once per frame with the frame's real time: the joining machine's wait
  // for the host's answer, the peer-to-peer session requests that came, the
  // host's look at its lobby (the join requests that came, then its watch
  // over the members) and the follow-ups of a search.
  void runWaits(float dt);
  // Forgets the lobby flags and stops waiting for the handshake.
  void clearLobbyFlags();

  bool isPolling() const { return m_polling; }
  bool isJoining() const { return m_joining; }
  bool isInvited() const { return m_invited; }
  // The user the host answered and waits for (invalid when none).
  CSteamID getAnsweredJoiner() const { return m_answered; }
  // Whether the host turned the user away for the rest of its session (a
  // friend of the host may still ask again).
  bool isTurnedAway(CSteamID user) const { return m_turnedAway.count(user) != 0; }
  // The places of the host's lobby: the host, one for the next player and
  // one for each user turned away, who may sit in it for good (counted once,
  // however often it leaves and comes back).
  int getLobbyMemberLimit() const;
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

  // How long a joining machine waits for the host's answer, in real
  // seconds.
  static constexpr float ANSWER_WAIT_SECONDS = 20.0f;
  // A member of the host's lobby holds its only free place, an answered
  // joiner the session's one join. Either loses it, and is turned away for
  // the rest of the host's session (a stranger is never answered again,
  // and its place no longer counts), when it has not joined within these
  // real seconds of holding it, whatever it asked: MEMBER_WAIT_SECONDS
  // until its game starts the transport's connection (a game does so at
  // once after its answer), CONNECTING_WAIT_SECONDS once it has (the
  // transport's attempts give up sooner). A stranger's seconds add up over
  // the session, however often it leaves, comes back or asks; a friend of
  // the host gets them whole with each answer. A member that was answered
  // and leaves the lobby before its game tried to connect is turned away as
  // well; one whose try failed (a refused password) is not.
  static constexpr float MEMBER_WAIT_SECONDS = 5.0f;
  static constexpr float CONNECTING_WAIT_SECONDS = 20.0f;
  // How often a search looks again, and for how long at most, in real
  // seconds.
  static constexpr float SEARCH_LOOK_AGAIN_SECONDS = 0.5f;
  static constexpr float SEARCH_FOLLOW_UP_SECONDS = 15.0f;

private:
  void onLobbyCreated(LobbyCreated_t* event, bool ioFailure);
  void onLobbyEntered(LobbyEnter_t* event, bool ioFailure);
  // What the host reads of its lobby in one look: the members besides
  // itself and, once a request needs them, this player's friends.
  struct OwnLobbyLook {
    std::set<CSteamID> members;
    std::optional<std::set<CSteamID>> friends;
    bool isFriend(CSteamID user);
  };
  OwnLobbyLook lookAtOwnLobby() const;
  // One waiting join request (see onJoinRequest).
  void answerOrRefuse(CSteamID joiner, OwnLobbyLook& look);
  // The host lets this joining user in: the peers set, the answer sent.
  void answerJoinRequest(CSteamID joiner, bool friendOfHost, const OwnLobbyLook& look);
  // A friend of this player's (the host's, on the host). An invitation
  // reaches only a friend, so a player the host invited is one as well.
  static bool isFriend(CSteamID user);
  // The host's watch over the members of its lobby (see MEMBER_WAIT_SECONDS).
  void watchOwnLobby(float dt, OwnLobbyLook& look);
  // Never answered again in this session; the lobby gets a place more.
  void turnAway(CSteamID user, const char* reason, OwnLobbyLook& look);
  // The answered joiner's try is over: the host waits for a new request.
  void forgetAnsweredJoiner();
  // Asks for the lobby list for the search under way.
  void askForLobbyList();
  void stopFollowUps();
  // A join of this machine that cannot go on: the reason logged, the lobby
  // left and the connection counted as lost.
  void abandonJoin(const char* reason);
  void onLobbyList(LobbyMatchList_t* event, bool ioFailure);
  // A user that sent this machine a packet without a session: its session
  // is accepted or closed at the next look (see answerSessionRequests).
  void onP2PSessionRequest(P2PSessionRequest_t* event);
  // The peer-to-peer sessions that were asked for: accepted for the other
  // machine of the session and, while this machine hosts and nobody has
  // joined, for the members of its lobby (but a stranger it turned away)
  // and its friends, who may ask to join; closed for everyone else, so that
  // what they sent (and send until they ask again) is dropped instead of
  // waiting for a reader that never comes. `look` is null when this machine
  // waits for no joiner.
  void answerSessionRequests(const std::vector<CSteamID>& users, OwnLobbyLook* look);
  // Once the other machine of the session is in (the host's joiner has
  // joined, the joining machine's connection to its host was accepted):
  // closes the peer-to-peer session of everyone else this machine opened
  // one with (members and friends accepted while the host waited, hosts
  // asked before), and from then on the override closes the session of
  // anyone else whose packet comes in. Nobody but the other machine keeps
  // a session into play, whose packets would stand in front of the other
  // machine's.
  void closeSessionsOfOthers();
  // Sends a handshake message (which opens the session with `to`).
  bool sendHandshake(CSteamID to, std::int32_t message);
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
  float m_joinWait = 0.0f;         // the joining machine's wait for the answer
  CSteamID m_answered;             // the host's answered joiner
  bool m_answeredIsFriend = false; // a friend of the host
  // The members of the host's lobby as it last saw them (not itself).
  std::set<CSteamID> m_members;
  // How long each user has held the lobby's free place or the answer, in
  // the host's session (see MEMBER_WAIT_SECONDS).
  struct Holder {
    float seconds = 0.0f;
    bool triedToConnect = false; // its game started the transport's connection
  };
  std::map<CSteamID, Holder> m_holders;
  std::set<CSteamID> m_turnedAway; // for the rest of the host's session
  // The join requests for the next look, each user's once, in the order
  // they came.
  std::vector<CSteamID> m_waitingRequests;
  std::set<CSteamID> m_waitingRequesters;
  RefusalLog m_requestLog{"join request(s)"};
  // The peer-to-peer session requests for the next look, each user's once.
  std::vector<CSteamID> m_sessionRequests;
  std::set<CSteamID> m_sessionRequesters;
  RefusalLog m_sessionLog{"peer-to-peer session request(s) closed"};
  // The users this machine accepted a peer-to-peer session with or sent a
  // handshake to, in this process (a session outlives the lobby it came
  // from), until it closed it.
  std::set<CSteamID> m_openedSessions;
  RefusalLog m_othersLog{"peer-to-peer session(s) closed as the other machine came in"};
  // The search under way: the lobbies it reported (or skipped for good) and
  // those it found half-written, how long it has run (< 0: no follow-ups)
  // and when it looks again (< 0: it does not).
  std::set<CSteamID> m_listed;
  std::set<CSteamID> m_halfWritten;
  float m_searchSeconds = -1.0f;
  float m_lookAgainIn = -1.0f;
  // The host whose lobby this machine left before its game started: it
  // advertises its session again, which the next search waits for.
  CSteamID m_expectedHost;
  int m_localState = 0;
  RakNet::RakPeerInterface* m_peer = nullptr;
  RakNet::TimeMS m_pingStartTime = 0;
  VString m_endpoint;
  unsigned short m_port = 0;
  VString m_identifier;
  bool m_serverSet = false;
  LobbySettings m_lobbySettings;
};
