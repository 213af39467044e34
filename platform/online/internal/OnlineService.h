#pragma once
#include "online/CSteamID.h"
#include "online/ISteamFriends.h"
#include "online/ISteamMatchmaking.h"
#include "online/ISteamNetworking.h"
#include "online/ISteamRemoteStorage.h"
#include "online/ISteamUser.h"
#include "online/ISteamUserStats.h"
#include "online/ISteamUtils.h"
#include "online/OnlineSettings.h"
#include "online/internal/RequestQueue.h"
#include <atomic>
#include <memory>
#include <string>

namespace online {

class HubDatabase;
class P2PTransport;
class RemoteStorageFolder;

// The running online services between SteamAPI_Init and SteamAPI_Shutdown:
// the hub, the user, the storage folder, the peer-to-peer socket, the
// requests waiting for their pump and the interfaces the game calls.
class OnlineService {
public:
  // Null while the services are not running. Any thread.
  static OnlineService* current() { return s_current.load(std::memory_order_acquire); }

  static bool start();
  // Why the last start failed; empty when it did not.
  static const std::string& startProblem() { return s_startProblem; }
  static void stop();
  static void runCallbacks();

  ~OnlineService();
  OnlineService(const OnlineService&) = delete;
  OnlineService& operator=(const OnlineService&) = delete;

  CSteamID self() const { return m_self; }
  const std::string& persona() const { return m_persona; }
  HubDatabase& hub() { return *m_hub; }
  RemoteStorageFolder& storage() { return *m_storage; }
  P2PTransport& p2p() { return *m_p2p; }

  // Queues a request; `produce(failed)` makes its event when its pump comes
  // (failed: an injected failure) and sets ioFailure when the request failed.
  template <class Event, class Produce> SteamAPICall_t ask(OnlineRequest kind, Produce produce) {
    bool failed = OnlineSettings::takeFailure(kind);
    return m_requests.add(Event::kCallbackId, OnlineSettings::answerDelay(), [produce, failed]() {
      RequestQueue::Answer answer;
      auto event = std::make_shared<Event>(produce(failed, answer.ioFailure));
      answer.event = event;
      return answer;
    });
  }

  ISteamUser user;
  ISteamFriends friends;
  ISteamUserStats userStats;
  ISteamRemoteStorage remoteStorage;
  ISteamMatchmaking matchmaking;
  ISteamNetworking networking;
  ISteamUtils utils;

private:
  OnlineService();
  bool open(const OnlineSettings::Resolved& settings, std::string& error);
  void pump();
  void leaveOwnLobbies();

  static std::atomic<OnlineService*> s_current;
  static std::string s_startProblem; // main thread

  CSteamID m_self;
  std::string m_persona;
  std::string m_temporaryHub; // removed at stop
  std::unique_ptr<HubDatabase> m_hub;
  std::unique_ptr<RemoteStorageFolder> m_storage;
  std::unique_ptr<P2PTransport> m_p2p;
  RequestQueue m_requests;
  bool m_inPump = false;
  bool m_stopAfterPump = false;
};

} // namespace online
