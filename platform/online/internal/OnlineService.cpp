/*
 * Runs the process's single online service. start resolves the settings, builds a service, opens
 * the hub database, claims the user through the P2P transport, sets up the persona and the remote
 * storage folder, and only then publishes the service in s_current. runCallbacks drives pump once
 * per frame. pump turns P2P session requests, accepted lobby invitations and due queued requests
 * into callback dispatches. A stop issued from inside a handler only marks the service, and it is
 * deleted once the pump has returned.
 */
#include "online/internal/OnlineService.h"
#include "online/SteamEvents.h"
#include "online/internal/CallbackRegistry.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/P2PTransport.h"
#include "online/internal/RemoteStorageFolder.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace online {

// Set with release ordering only after open has fully succeeded, and cleared before the service is
// torn down.
std::atomic<OnlineService*> OnlineService::s_current{nullptr};
// Why the last start attempt failed. It is cleared at each attempt made while no service runs.
std::string OnlineService::s_startProblem;

namespace {

// The limit counts bytes, not characters. Bytes from 0x80 up pass, so UTF-8 names are accepted,
// and an empty name is valid.
bool validPersona(const std::string& name, std::string& why) {
  if (name.size() > 64) {
    why = "is longer than 64 bytes";
    return false;
  }
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) {
      why = "holds control characters";
      return false;
    }
  return true;
}

std::string makeTemporaryFolder(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; for example, TMPDIR=tmp falls back to /tmp.
  // mkdtemp rewrites the XXXXXX in place, which is why the buffer is passed.
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/torvalen-online-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "cannot create a temporary hub folder under " + pattern;
    return {};
  }
  return pattern;
}

} // namespace

OnlineService::OnlineService()
    : user(*this), friends(*this), userStats(*this), remoteStorage(*this), matchmaking(*this),
      networking(*this) {}

// Lobbies are left while the hub is still open. The temporary folder is removed only after the
// database file is closed, and removal errors are ignored.
OnlineService::~OnlineService() {
  leaveOwnLobbies();
  m_p2p.reset();
  m_storage.reset();
  m_hub.reset();
  if (!m_temporaryHub.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_temporaryHub, ec);
  }
}

bool OnlineService::start() {
  if (current())
    return true;
  s_startProblem.clear();
  OnlineSettings::Resolved settings = OnlineSettings::resolve();
  if (!settings.enabled) {
    s_startProblem = "the online services are switched off";
    OnlineLog::write(s_startProblem);
    return false;
  }
  if (!settings.problem.empty()) {
    s_startProblem = settings.problem;
    OnlineLog::write("cannot start: " + settings.problem);
    return false;
  }
  // The unique_ptr owns the service until open succeeds, so a failed open destroys it and removes
  // any temporary hub folder it created.
  std::unique_ptr<OnlineService> service(new OnlineService);
  std::string error;
  if (!service->open(settings, error)) {
    s_startProblem = error;
    OnlineLog::write("cannot start: " + error);
    return false;
  }
  s_current.store(service.release(), std::memory_order_release);
  return true;
}

bool OnlineService::open(const OnlineSettings::Resolved& settings, std::string& error) {
  CSteamID self = CSteamID::Individual(settings.account);
  if (!self.IsValid()) {
    error = "account number " + std::to_string(settings.account) + " is out of range";
    return false;
  }
  std::string why;
  if (!validPersona(settings.persona, why)) {
    error = "the persona name " + why;
    return false;
  }

  std::string folder = settings.hubFolder;
  if (settings.temporaryHub) {
    // Recorded in m_temporaryHub so that the destructor deletes the folder, even when a later step
    // of open fails.
    folder = m_temporaryHub = makeTemporaryFolder(error);
    if (folder.empty())
      return false;
  }
  if (folder.empty()) {
    error = "no hub folder: set TORVALEN_ONLINE_HUB, XDG_DATA_HOME or HOME";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the hub folder " + folder + " cannot be created or is not a folder";
    return false;
  }
  // The key comes from the folder's device and inode, so processes that reach the same hub through
  // different path spellings get the same key.
  char key[64];
  std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));

  m_hub = HubDatabase::open(folder + "/hub.sqlite", error);
  if (!m_hub)
    return false;
  // Claims the user id: a second process of the same user on this hub stops here.
  m_p2p = P2PTransport::open(key, self, error);
  if (!m_p2p)
    return false;
  m_self = self;

  // An empty persona keeps the stored name, or creates "Player N" for a new user. A given persona
  // overwrites the stored one. The record is then read back so that m_persona matches the hub.
  bool ok = settings.persona.empty()
                ? m_hub->ensureUser(settings.account, "Player " + std::to_string(settings.account))
                : m_hub->setPersona(settings.account, settings.persona);
  auto record = m_hub->user(settings.account);
  if (!ok || !record) {
    error = "user " + std::to_string(settings.account) + " cannot be set up in the hub";
    return false;
  }
  m_persona = record->persona;

  m_storage = RemoteStorageFolder::open(folder + "/storage/" + std::to_string(settings.account), error);
  if (!m_storage)
    return false;
  m_storage->removeStaleTemporaries();
  // A user is online once per hub, so lobbies of this user that a process
  // owns (and places in other lobbies) were left behind by an earlier run
  // that did not shut down.
  leaveOwnLobbies();
  return true;
}

void OnlineService::leaveOwnLobbies() {
  // Guarded because the destructor also runs after an open that failed before the hub or the user
  // was set.
  if (m_hub && m_self.IsValid()) {
    m_hub->removeProcessLobbiesOf(m_self.GetAccountNumber());
    m_hub->removeProcessMembershipsOf(m_self.GetAccountNumber());
  }
}

void OnlineService::stop() {
  OnlineService* service = current();
  if (!service)
    return;
  // Cleared first, so any code run during teardown finds no current service.
  s_current.store(nullptr, std::memory_order_release);
  CallbackRegistry::instance().dropPendingCalls();
  if (service->m_inPump) { // shut down from a handler: the pump finishes first
    service->m_stopAfterPump = true;
    return;
  }
  delete service;
}

void OnlineService::runCallbacks() {
  OnlineService* service = current();
  // A runCallbacks call made from inside a handler is ignored rather than pumping again.
  if (!service || service->m_inPump)
    return;
  service->pump();
  if (service->m_stopAfterPump)
    delete service;
}

void OnlineService::pump() {
  m_inPump = true;
  CallbackRegistry& registry = CallbackRegistry::instance();

  m_p2p->poll();
  for (CSteamID requester : m_p2p->takeSessionRequests()) {
    // Each loop checks the flag, so once a handler stops the service, the rest of this pump's
    // events are not dispatched.
    if (m_stopAfterPump)
      break;
    P2PSessionRequest_t event;
    event.remote = requester;
    registry.dispatch(kSteamAPICallInvalid, P2PSessionRequest_t::kCallbackId, &event, false);
  }

  if (!m_stopAfterPump)
    for (const HubDatabase::Invitation& invitation : m_hub->takeInvitations(m_self.GetAccountNumber())) {
      if (m_stopAfterPump)
        break;
      GameLobbyJoinRequested_t event;
      event.lobby = CSteamID::Lobby(invitation.lobby);
      event.friendId = CSteamID::Individual(invitation.from);
      registry.dispatch(kSteamAPICallInvalid, GameLobbyJoinRequested_t::kCallbackId, &event, false);
    }

  if (!m_stopAfterPump)
    for (RequestQueue::Due& due : m_requests.beginPump()) {
      if (m_stopAfterPump)
        break;
      RequestQueue::Answer answer = due.producer();
      registry.dispatch(due.call, due.callbackId, answer.event.get(), answer.ioFailure);
    }

  // endPump still runs when the pump was cut short. m_inPump is cleared before runCallbacks
  // performs the deferred delete.
  userStats.endPump();
  m_inPump = false;
}

} // namespace online
