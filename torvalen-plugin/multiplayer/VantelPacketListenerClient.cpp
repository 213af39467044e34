/*
 * Handles the client's side of the command channel with the server. OnPacket lets through only
 * traffic from the known server GUID, ends the session on a disconnection or a lost connection,
 * and hands ServerCommandMessage payloads to handleCommand. handleCommand reads an int32 command
 * id and then that command's fields. A short or out-of-range message is dropped with a warning;
 * otherwise it sets or clears global states, writes player records, drives the network manager, or
 * spawns buggies and prefabs. Outgoing commands are a message byte plus an int32, sent reliable
 * and ordered to the server.
 */
#include "multiplayer/VantelPacketListenerClient.h"

#include <cstring>

#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/ControlMessageSupport.h"
#include "multiplayer/PauseExchange.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
using S = VantelStates;
using namespace ControlMessageSupport;

// These helpers do nothing, or return false, when the state machine or level manager is missing.
void resetStates(const VantelGlobalStates& set) {
  if (states())
    states()->resetStates(set);
}
const VantelLevelInfoManager* levels() {
  return VantelLevelInfoManager::sGlobalManager;
}

bool isStartingLevel(int id) {
  return levels() && id == levels()->getStartingLevelID();
}

// The id is bounds-checked before getLevelDescription. For example, -1 or NUMBER_OF_LEVELS gives
// false without a lookup.
bool isBossLevel(int id) {
  return levels() && id >= 0 && id < VantelLevelInfoManager::NUMBER_OF_LEVELS &&
         levels()->getLevelDescription(id).isLevelType2;
}

void dropped(const char* command, const char* why) {
  Vision::Error.Warning("ServerCommand %s: %s; dropped", command, why);
}
} // namespace

VantelPacketListenerClient::VantelPacketListenerClient() {
  // All three events reach OnHandleCallback, but only VantelLevelLoadingFinished is acted on
  // there.
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelPacketListenerClient::~VantelPacketListenerClient() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

bool VantelPacketListenerClient::OnPacket(unsigned char messageId, std::uint64_t, unsigned char* payload,
                                          std::uint32_t payloadLength, std::uint64_t senderGUID) {
  // The session is the connection to the server: what comes from any other
  // connection neither ends it nor commands this machine.
  const std::uint64_t server = VRakNetManager::GlobalManager().m_iServerGUID;
  // A GUID of 0 means no server is known yet, so every sender passes. From any other sender,
  // non-command messages return false, and commands are refused, reported through m_refusals and
  // returned as true.
  if (server != 0 && senderGUID != server) {
    if (messageId != ServerCommandMessage)
      return false;
    m_refusals.report([&] {
      Vision::Error.Warning("ServerCommandMessage from %llu, which is not this client's server; refused",
                            static_cast<unsigned long long>(senderGUID));
    });
    return true;
  }
  // A disconnection returns false after its handling, as other non-command messages do.
  if (messageId == RakNet::ID_DISCONNECTION_NOTIFICATION || messageId == RakNet::ID_CONNECTION_LOST) {
    // Once EndbossDead is set, the session end is expected: the EndbossDead command already called
    // deInit. So no connection-lost state is raised.
    if (!isStateSet(S::EndbossDead)) {
      Vision::Error.Warning("The network session ends: %s",
                            messageId == RakNet::ID_CONNECTION_LOST
                                ? "the connection to the host was lost (no answer within the time-out)"
                                : "the host closed the connection");
      if (manager())
        manager()->deInit(true, true);
      setState(S::DisableGUI);
      setState(S::ConnectionLost);
      unSetState(S::QuitMessage);
    }
    return false;
  }
  if (messageId != ServerCommandMessage)
    return false;
  handleCommand(payload, payloadLength);
  return true;
}

void VantelPacketListenerClient::handleCommand(const unsigned char* payload, std::uint32_t length) {
  // A null payload is read as length 0, so the command read fails and the message is dropped. The
  // BitStream reads the caller's buffer in place without copying it.
  RakNet::BitStream in(const_cast<unsigned char*>(payload), payload ? length : 0, false);
  std::int32_t command = -1;
  if (!in.Read(command)) {
    Vision::Error.Warning("ServerCommandMessage of %u bytes is too short; dropped", length);
    return;
  }
  VantelNetworkManager* network = manager();
  VantelPlayerManager* p = players();
  switch (command) {
  case ServerCommand::SpawnPlayer2Buggy:
  case ServerCommand::SpawnPlayer1Buggy: {
    std::uint64_t networkId = 0;
    hkvVec3 position, orientation;
    bool flag = false;
    // The fields are, in order: a uint64 network id, two vectors and a bool. Any short read drops
    // the whole command, so nothing is spawned from a partial record.
    if (!in.Read(networkId) || !readVector(in, position) || !readVector(in, orientation) || !in.Read(flag)) {
      dropped("SpawnPlayerBuggy", "message too short");
      break;
    }
    // SpawnPlayer2Buggy maps to Player2; the other case maps to Player1.
    spawnNetworkBuggy(command == ServerCommand::SpawnPlayer2Buggy ? PlayerNumber::Player2
                                                                  : PlayerNumber::Player1,
                      networkId, position, orientation, flag);
    break;
  }
  case ServerCommand::SpawnNetworkPrefab: {
    char file[PREFAB_NAME_BUFFER_SIZE];
    hkvVec3 position, orientation;
    // This int32 is read and discarded so the network id that follows is read from its right
    // place.
    std::int32_t unused = 0;
    std::uint64_t networkId = 0;
    if (!readPrefabName(in, file)) {
      dropped("SpawnNetworkPrefab", "the prefab name is damaged or longer than 103 characters");
      break;
    }
    if (!readVector(in, position) || !readVector(in, orientation) || !in.Read(unused) ||
        !in.Read(networkId)) {
      dropped("SpawnNetworkPrefab", "message too short");
      break;
    }
    spawnNetworkPrefab(file, position, orientation, networkId);
    break;
  }
  case ServerCommand::JoinAccepted: {
    VString name;
    if (!readNameField(in, name)) {
      dropped("JoinAccepted", "the name field is short or not terminated");
      break;
    }
    if (network) {
      network->serverName = name;
      // The server's name comes from the message; the client's name is this machine's own
      // playerName.
      network->clientName = network->playerName;
    }
    setState(S::NetworkSessionPlayerJoined);
    Vision::Error.SystemMessage("Joined the session of '%s'", name.AsChar());
    break;
  }
  case ServerCommand::LevelNumber: {
    std::int32_t level = 0;
    if (!in.Read(level)) {
      dropped("LevelNumber", "message too short");
      break;
    }
    // A level id the game does not know leaves the current level unchanged.
    if (!isLevelOnChain(level)) {
      Vision::Error.Warning("ServerCommand LevelNumber: %d is no level of the game; dropped", level);
      break;
    }
    if (p)
      p->setCurrentLevelID(level);
    break;
  }
  case ServerCommand::Difficulty: {
    std::int32_t difficulty = 0;
    if (!in.Read(difficulty)) {
      dropped("Difficulty", "message too short");
      break;
    }
    // Only the range Easy..Hard, inclusive, is accepted.
    if (difficulty < Difficulty::Easy || difficulty > Difficulty::Hard) {
      Vision::Error.Warning("ServerCommand Difficulty: %d is no difficulty; dropped", difficulty);
      break;
    }
    if (p)
      p->setDifficulty(static_cast<Difficulty::Enum>(difficulty));
    break;
  }
  case ServerCommand::StartGame:
    if (network)
      network->startGame();
    break;
  case ServerCommand::LevelCompleteScreenContinue:
    unSetState(S::NetworkLevelComplete);
    setState(S::NetworkSessionContinueToShop);
    break;
  case ServerCommand::ReadyToStartLevel:
    setState(S::NetworkSessionReadyForNextLevel);
    break;
  case ServerCommand::NotReadyToStartLevel:
    unSetState(S::NetworkSessionReadyForNextLevel);
    break;
  case ServerCommand::StartNextLevel: {
    // Without a player manager, the level is 0 and the mode counts as not story. The boss check
    // comes before the starting-level check. For example, a freeplay level that is the starting
    // level and not a boss level resets to Multiplayer, Loading, IntroCutscene, NetworkMultiplayer
    // and Freeplay, without InGame.
    const int level = p ? p->getCurrentLevelID() : 0;
    const bool story = p && p->getGameMode() == GameMode::Storymode;
    if (story) {
      if (isBossLevel(level))
        resetStates(
            {S::Multiplayer, S::InGame, S::Loading, S::BossFight, S::NetworkMultiplayer, S::Storymode});
      else
        resetStates({S::Multiplayer, S::InGame, S::Loading, S::NetworkMultiplayer, S::Storymode});
    } else if (isBossLevel(level)) {
      resetStates({S::Multiplayer, S::InGame, S::Loading, S::BossFight, S::NetworkMultiplayer, S::Freeplay});
    } else if (isStartingLevel(level)) {
      resetStates({S::Multiplayer, S::Loading, S::IntroCutscene, S::NetworkMultiplayer, S::Freeplay});
    } else {
      resetStates({S::Multiplayer, S::InGame, S::Loading, S::NetworkMultiplayer, S::Freeplay});
    }
    break;
  }
  case ServerCommand::Pause:
    // Pause, UnPause, BackToShop and RestartLevel all go through PauseExchange in the Joiner role,
    // together with ownPauseYielded.
    PauseExchange::receive(PauseExchange::Role::Joiner, PauseExchange::Message::Pause, ownPauseYielded);
    break;
  case ServerCommand::UnPause:
    PauseExchange::receive(PauseExchange::Role::Joiner, PauseExchange::Message::UnPause, ownPauseYielded);
    break;
  case ServerCommand::BackToShop: {
    PauseExchange::receive(PauseExchange::Role::Joiner, PauseExchange::Message::BackToShop, ownPauseYielded);
    // Without a player manager, the mode is 0 and the shop states are only set for Storymode or
    // Freeplay. The states below are cleared in every case.
    const GameMode::Enum mode = p ? p->getGameMode() : static_cast<GameMode::Enum>(0);
    if (mode == GameMode::Storymode || mode == GameMode::Freeplay) {
      setState(S::ShopKeeperLevel);
      setState(S::ChillOutArea);
      setState(S::Loading);
      if (mode == GameMode::Freeplay)
        setState(S::NetworkSessionAutostartShop);
    }
    for (S::Enum s :
         {S::InGame, S::MenuVisible, S::DeathCamPlaying, S::QuitMessage, S::PlayerDead, S::BossFight})
      unSetState(s);
    break;
  }
  case ServerCommand::RestartLevel:
    PauseExchange::receive(PauseExchange::Role::Joiner, PauseExchange::Message::RestartLevel,
                           ownPauseYielded);
    setState(S::RestartCurrentLevel);
    setState(S::Loading);
    for (S::Enum s : {S::MenuVisible, S::QuitMessage, S::BossFight, S::DeathCamPlaying, S::PlayerDead})
      unSetState(s);
    break;
  case ServerCommand::StartCutsceneBeforeLevel:
    // The shop keeper layer is removed before the cutscene states are set.
    unSetState(S::ShopKeeperLevel);
    unSetState(S::NetworkSessionReadyForNextLevel);
    if (states())
      states()->unSetLayer(VantelStateLayer::ShopKeeperLevelLayer);
    setState(S::Cutscene);
    setState(S::Loading);
    setState(S::CutsceneBeforeLevel);
    break;
  case ServerCommand::SkipCutscene:
    Vantel::finishCutscene();
    break;
  case ServerCommand::PlayerGlobalState: {
    PlayerGlobalState state;
    if (!readPlayerGlobalState(state, in)) {
      dropped("PlayerGlobalState", "damaged record");
      break;
    }
    if (p)
      p->setPlayerGlobalState(PlayerNumber::Player1, state);
    break;
  }
  case ServerCommand::GoToShop:
    resetStates({S::Multiplayer, S::ShopKeeperLevel, S::ChillOutArea, S::NetworkMultiplayer,
                 S::NetworkSessionAutostartShop, S::Freeplay});
    break;
  case ServerCommand::QuitIntro:
    Vantel::endOfIntro();
    // After the intro ends, the server is told the level is loaded.
    sendCommand(ClientCommand::LevelLoaded);
    break;
  case ServerCommand::ServerShutdown:
    // Runs the same ending as a lost connection, except that the packet is consumed.
    if (!isStateSet(S::EndbossDead)) {
      Vision::Error.Warning("The network session ends: the host ended it");
      if (network)
        network->deInit(true, true);
      setState(S::DisableGUI);
      setState(S::ConnectionLost);
      unSetState(S::QuitMessage);
    }
    break;
  case ServerCommand::PlayerLevelStates: {
    PlayerLevelState first, second;
    // Both records must read, or neither is applied. The first goes to Player1, the second to
    // Player2.
    if (!readPlayerLevelState(in, first) || !readPlayerLevelState(in, second)) {
      dropped("PlayerLevelStates", "damaged record");
      break;
    }
    if (p) {
      p->setPlayerLevelState(PlayerNumber::Player1, first);
      p->setPlayerLevelState(PlayerNumber::Player2, second);
    }
    break;
  }
  case ServerCommand::LevelComplete:
    setState(S::NetworkLevelComplete);
    break;
  case ServerCommand::EndbossDead:
    setState(S::EndbossDead);
    if (network)
      network->deInit(false, true);
    break;
  case ServerCommand::PlayerDeInit: {
    std::int32_t player = -1;
    if (!in.Read(player)) {
      dropped("PlayerDeInit", "message too short");
      break;
    }
    // Only 0 and 1 name a player; any other value is dropped before the cast.
    if (!(player == 0 || player == 1)) {
      Vision::Error.Warning("ServerCommand PlayerDeInit: %d is no player; dropped", player);
      break;
    }
    if (p)
      p->deInitPlayer(static_cast<PlayerNumber::Enum>(player), nullptr);
    break;
  }
  case ServerCommand::AllPlayerGlobalStates: {
    PlayerGlobalState first, second;
    if (!readPlayerGlobalState(first, in) || !readPlayerGlobalState(second, in)) {
      dropped("AllPlayerGlobalStates", "damaged record");
      break;
    }
    if (p) {
      p->setPlayerGlobalState(PlayerNumber::Player1, first);
      p->setPlayerGlobalState(PlayerNumber::Player2, second);
      // Only Player2's previous global state is also set to the received record.
      p->setPlayerPreviousGlobalState(PlayerNumber::Player2, second);
    }
    break;
  }
  case ServerCommand::LevelReady:
    if (network)
      network->levelReady = true;
    break;
  default:
    // Unknown commands (a newer or damaged peer) are ignored.
    break;
  }
}

void VantelPacketListenerClient::spawnNetworkBuggy(PlayerNumber::Enum player, std::uint64_t networkId,
                                                   const hkvVec3& position, const hkvVec3& orientation,
                                                   bool flag) {
  if (VantelPlayerManager* p = players()) {
    VantelBaseEntity* buggy = p->spawnPlayerBuggy(position, orientation, player, true, flag);
    if (buggy) {
      if (auto* view = buggy->Components().GetComponentOfType<VantelNetworkView>())
        view->setNetworkId(networkId);
    }
    // A level-start buggy (the flag is clear; respawns and the drop-in set
    // it): the script of this machine's spawner of that player hears of it,
    // as the host's did.
    VisTypedEngineObject_cl* spawner = flag ? nullptr : p->getNetworkSpawnPoint(player);
    if (spawner && spawner->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
      static_cast<VantelPlayerSpawnerEntity*>(spawner)->raiseOnSpawn(buggy);
  }
  // Cleared even without a player manager. OnHandleCallback sets this state when a level finishes
  // loading in game.
  unSetState(S::WaitingForPlayer);
}

void VantelPacketListenerClient::spawnNetworkPrefab(const char* file, const hkvVec3& position,
                                                    const hkvVec3& orientation, std::uint64_t networkId) {
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  info.m_bOutputInstances = true;
  // m_bOutputInstances makes the spawn fill m_Instances. Only the first instance is used, and only
  // if it is a VantelBaseEntity.
  if (!Vantel::spawnPrefabFile(info, file) || info.m_Instances.empty())
    return;
  VisObject3D_cl* first = info.m_Instances.front();
  if (!first->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return;
  auto* entity = static_cast<VantelBaseEntity*>(first);
  // The AI input is removed, so the copy's inputs come only from the VantelNetworkInput added
  // below.
  if (IVObjectComponent* ai = entity->Components().GetComponentOfType("VantelKIInputScriptable"))
    entity->RemoveComponent(ai);
  // The view gets its network id before it is added, so host data blocks addressed to that id can
  // find the entity.
  auto* view = new VantelNetworkView();
  view->setNetworkId(networkId);
  entity->AddComponent(view);
  auto* input = new VantelNetworkInput();
  entity->AddComponent(input);
  input->configure(VantelNetworkInput::Receiving, VantelNetworkInput::Reduced);
  auto* physics = new VantelNetworkPhysics();
  entity->AddComponent(physics);
  physics->configure(VantelNetworkPhysics::Receiving, VantelNetworkPhysics::Reduced);
  // The host alone decides the prefab's damage: its damageables (the
  // entity's own and its parts') change only through the host's blocks.
  if (auto* own = entity->Components().GetComponentOfType<VantelDamageable>()) {
    own->setNetworkEntity(entity, 0);
    own->setCanNotTakeDamage();
  }
  VantelDamageable::tieChildrenToNetworkEntity(entity, true);
}

void VantelPacketListenerClient::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelLevelLoadingFinished)
    return;
  // The GUI stays disabled and WaitingForPlayer stays set until SpawnPlayerBuggy's
  // spawnNetworkBuggy clears it.
  if (VRakNetManager::GlobalManager().GetNetType() == VNT_Client && isStateSet(S::InGame)) {
    setState(S::DisableGUI);
    setState(S::WaitingForPlayer);
    sendCommand(ClientCommand::LevelLoaded);
  }
  // Sent on the starting level whatever the net type; sendToServer drops it when no server is
  // known.
  if (players() && isStartingLevel(players()->getCurrentLevelID()))
    sendCommand(ClientCommand::LevelReady);
}

void VantelPacketListenerClient::sendCommand(int command) {
  // 5 bytes are preallocated: 1 for the message byte and 4 for the int32 command.
  RakNet::BitStream stream(5);
  stream.Write(static_cast<unsigned char>(ClientCommandMessage));
  stream.Write(static_cast<std::int32_t>(command));
  sendToServer(stream);
}

void VantelPacketListenerClient::sendJoin(const char* playerName) {
  char field[NAME_FIELD_SIZE];
  fillNameField(playerName, field);
  RakNet::BitStream stream(22);
  stream.Write(static_cast<unsigned char>(ClientCommandMessage));
  stream.Write(static_cast<std::int32_t>(ClientCommand::Join));
  writeNameField(stream, field);
  sendToServer(stream);
}

void VantelPacketListenerClient::sendPlayerGlobalState() {
  if (!players())
    return;
  RakNet::BitStream stream(53);
  stream.Write(static_cast<unsigned char>(ClientCommandMessage));
  stream.Write(static_cast<std::int32_t>(ClientCommand::PlayerGlobalState));
  writePlayerGlobalState(stream, players()->getPlayerGlobalState(PlayerNumber::Player2));
  sendToServer(stream);
}

void VantelPacketListenerClient::sendToServer(const RakNet::BitStream& stream) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  // With no peer or no known server, the command is silently not sent.
  if (!net.m_pRakPeer || net.m_iServerGUID == 0)
    return;
  // Reliable ordered delivery on kCommandChannel keeps commands in sending order. The broadcast
  // flag is false, so only the server GUID receives them.
  net.m_pRakPeer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, kCommandChannel,
                       RakNet::AddressOrGUID(RakNet::RakNetGUID(net.m_iServerGUID)), false);
}
