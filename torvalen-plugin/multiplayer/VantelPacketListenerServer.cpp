/*
 * Handles the host's side of the control messages. OnPacket sends each disconnect to onClientLeft,
 * screens data blocks and object messages through mayClientSpeak, and passes ClientCommandMessages
 * to handleCommand, which checks the sender and the state before it dispatches. clientGUID is the
 * shared state: onJoin sets it and onClientLeft clears it, and sendToClient sends nothing while it
 * is 0. ownLevelLoaded and clientLevelLoaded form a handshake between the level-loading callback
 * and the client's LevelLoaded command; whichever arrives second spawns the buggies and clears
 * both flags. Every send helper writes the ServerCommandMessage id byte, then an int32 command,
 * then its payload.
 */
#include "multiplayer/VantelPacketListenerServer.h"

#include "engine/Vision.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/ControlMessageSupport.h"
#include "multiplayer/PauseExchange.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace {
using S = VantelStates;
using namespace ControlMessageSupport;

} // namespace

// The destructor deregisters these same three callbacks.
VantelPacketListenerServer::VantelPacketListenerServer() {
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelPacketListenerServer::~VantelPacketListenerServer() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

// A refused data block or object message returns true and an allowed one returns false; every
// ClientCommandMessage returns true and any other id returns false.
bool VantelPacketListenerServer::OnPacket(unsigned char messageId, std::uint64_t, unsigned char* payload,
                                          std::uint32_t payloadLength, std::uint64_t senderGUID) {
  if (messageId == RakNet::ID_DISCONNECTION_NOTIFICATION || messageId == RakNet::ID_CONNECTION_LOST) {
    // Another connection going away, or one while no client has joined (an
    // attempt the host refused, such as a wrong password), is not the
    // client leaving.
    if (clientGUID == 0 || senderGUID != clientGUID)
      return false;
    // The result is true only when the client left from the lobby.
    return onClientLeft(messageId == RakNet::ID_CONNECTION_LOST);
  }
  if (messageId == DataBlockMessage || messageId == ObjectMessage)
    return !mayClientSpeak(messageId, payload, payloadLength, senderGUID);
  if (messageId != ClientCommandMessage)
    return false;
  handleCommand(payload, payloadLength, senderGUID);
  return true;
}

namespace {
// The object a message with this network id would reach.
VisTypedEngineObject_cl* targetOf(std::uint64_t networkId) {
  VRakNetNetworkViewComponent* view = VRakNetManager::GlobalManager().resolveView(networkId);
  return view ? view->GetOwner() : nullptr;
}

// The other machine drives the entity: this machine takes its controls and
// its body's state from there.
bool drivenByTheOtherMachine(VantelBaseEntity& entity) {
  // If the entity has a VantelNetworkInput, that component alone decides the answer, even when it
  // is inactive; VantelNetworkPhysics is consulted only when there is no input component.
  if (auto* input = entity.Components().GetComponentOfType<VantelNetworkInput>())
    return input->active && input->mode == VantelNetworkInput::Receiving;
  if (auto* physics = entity.Components().GetComponentOfType<VantelNetworkPhysics>())
    return physics->active && physics->mode == VantelNetworkPhysics::Receiving;
  return false;
}
} // namespace

bool VantelPacketListenerServer::mayClientSpeak(unsigned char messageId, const unsigned char* payload,
                                                std::uint32_t length, std::uint64_t senderGUID) {
  // A null payload is read as 0 bytes, so the reads fail and the message passes unchecked; the
  // false argument makes the stream read the bytes in place rather than copy them.
  RakNet::BitStream in(const_cast<unsigned char*>(payload), payload ? length : 0, false);
  std::uint64_t networkId = 0;
  std::uint32_t blockId = 0;
  bool complete = false;
  // The two layouts differ: a data block starts with the uint64 network id and then a uint32 block
  // id, while an object message starts with an int32 message and then the uint64 network id.
  if (messageId == DataBlockMessage) {
    complete = in.Read(networkId) && in.Read(blockId);
  } else {
    std::int32_t message = 0;
    complete = in.Read(message) && in.Read(networkId);
  }
  if (!complete)
    return true; // the replication manager reports what is cut short
  const char* refusal = nullptr;
  VisTypedEngineObject_cl* target = targetOf(networkId);
  // The sender is checked before the target, so a stranger's message is refused even when no
  // object has that id; while clientGUID is 0, every complete message is refused here.
  if (clientGUID == 0 || senderGUID != clientGUID) {
    refusal = "does not come from the joined client";
  } else if (!target) {
    return true; // nothing has that id: the replication manager drops it
  } else if (!target->IsOfType(VantelBaseEntity::GetClassTypeId()) ||
             !drivenByTheOtherMachine(*static_cast<VantelBaseEntity*>(target))) {
    // Removal, damage, the players' values and every entity the host
    // drives are the host's to decide.
    refusal = "is for an entity the client does not drive";
  } else if (messageId == DataBlockMessage && blockId != NetworkDataBlock::PhysicsState &&
             blockId != NetworkDataBlock::InputState) {
    refusal = "carries what only the host decides";
  }
  if (!refusal)
    return true;
  // The warning is formatted only inside the callable handed to m_refusals.report.
  m_refusals.report([&] {
    if (messageId == DataBlockMessage)
      Vision::Error.Warning("Data block %u for network id %llu from %llu %s; refused", blockId,
                            static_cast<unsigned long long>(networkId), static_cast<unsigned long long>(senderGUID),
                            refusal);
    else
      Vision::Error.Warning("Object message for network id %llu from %llu %s; refused",
                            static_cast<unsigned long long>(networkId), static_cast<unsigned long long>(senderGUID),
                            refusal);
  });
  return false;
}

bool VantelPacketListenerServer::onClientLeft(bool lost) {
  // The GUID is cleared first, so sendToClient sends nothing from here on and the old GUID's later
  // messages are refused.
  clientGUID = 0;
  // In the lobby, the joined and ready states are dropped, VantelClientLeft is fired, and
  // createSession advertises the session again.
  if (isStateSet(S::SessionRunningScreen)) {
    // Still in the lobby: advertise again and wait for the next player.
    Vision::Error.SystemMessage("The joined player %s; the session is advertised again",
                                lost ? "was lost (no answer within the time-out)" : "left");
    unSetState(S::NetworkSessionPlayerJoined);
    unSetState(S::NetworkSessionClientReadyToStartGame);
    Vantel::fireWithoutData(Vantel::VantelClientLeft);
    if (manager())
      manager()->createSession();
    return true;
  }
  // When EndbossDead is already set, the departure only clears the GUID. Otherwise the manager is
  // de-initialised and DisableGUI and ConnectionLost are set.
  if (!isStateSet(S::EndbossDead)) {
    Vision::Error.Warning("The network session ends: %s",
                          lost ? "the connection to the other player was lost (no answer within the time-out)"
                               : "the other player left the session");
    if (manager())
      manager()->deInit(true, true);
    setState(S::DisableGUI);
    setState(S::ConnectionLost);
  }
  return false;
}

namespace {
// The state a client command belongs to; outside it the command would move
// the host where its own flow is not (a skip of a cut-scene during play
// would load nothing and leave the host in Loading). Null when the command
// acts in any state.
const char* outOfPlace(std::int32_t command) {
  // Examples: a Join is refused once NetworkMultiplayer is set; SkipCutscene needs Cutscene;
  // EndbossDead needs both InGame and BossFight. Every other command is accepted in any state.
  switch (command) {
  case ClientCommand::Join:
    // The lobby: once the game has started, nobody joins.
    return isStateSet(S::NetworkMultiplayer) ? "the game has started" : nullptr;
  case ClientCommand::SkipCutscene:
    return isStateSet(S::Cutscene) ? nullptr : "no cut-scene runs";
  case ClientCommand::EndbossDead:
    return isStateSet(S::InGame) && isStateSet(S::BossFight) ? nullptr : "no boss fight runs";
  default:
    return nullptr;
  }
}
} // namespace

void VantelPacketListenerServer::handleCommand(const unsigned char* payload, std::uint32_t length,
                                               std::uint64_t senderGUID) {
  RakNet::BitStream in(const_cast<unsigned char*>(payload), payload ? length : 0, false);
  std::int32_t command = -1;
  // Fewer than 4 bytes fail this read, and the message is dropped.
  if (!in.Read(command)) {
    Vision::Error.Warning("ClientCommandMessage of %u bytes is too short; dropped", length);
    return;
  }
  // Only the joined client speaks, and before it has joined only to join.
  if (command != ClientCommand::Join && senderGUID != clientGUID) {
    m_refusals.report([&] {
      Vision::Error.Warning("ClientCommand %d from %llu, which is not the joined client; refused", command,
                            static_cast<unsigned long long>(senderGUID));
    });
    return;
  }
  // This state check comes after the sender check, so a stranger's command is logged as a refusal
  // rather than as out of place.
  if (const char* why = outOfPlace(command)) {
    Vision::Error.Warning("ClientCommand %d: %s; ignored", command, why);
    return;
  }
  VantelNetworkManager* network = manager();
  switch (command) {
  case ClientCommand::Join:
    onJoin(in, senderGUID);
    break;
  case ClientCommand::ReadyToStartGame:
    // The message appears only when the state changes to ready, so a repeated ReadyToStartGame
    // announces nothing again.
    if (!isStateSet(S::NetworkSessionClientReadyToStartGame))
      Vision::Error.SystemMessage("Player '%s' is ready to start",
                                  network ? network->getClientName().AsChar() : "");
    setState(S::NetworkSessionClientReadyToStartGame);
    break;
  case ClientCommand::NotReadyToStartGame:
    unSetState(S::NetworkSessionClientReadyToStartGame);
    break;
  case ClientCommand::ReadyToStartLevel:
    setState(S::NetworkSessionReadyForNextLevel);
    break;
  case ClientCommand::NotReadyToStartLevel:
    unSetState(S::NetworkSessionReadyForNextLevel);
    break;
  case ClientCommand::Pause:
  case ClientCommand::UnPause: {
    bool hostNeverYields = false;
    PauseExchange::receive(PauseExchange::Role::Host,
                           command == ClientCommand::Pause ? PauseExchange::Message::Pause
                                                           : PauseExchange::Message::UnPause,
                           hostNeverYields);
    break;
  }
  case ClientCommand::PlayerGlobalState: {
    PlayerGlobalState state;
    if (!readPlayerGlobalState(state, in)) {
      Vision::Error.Warning("ClientCommand PlayerGlobalState: damaged record; dropped");
      break;
    }
    // The client's record is always stored as Player2.
    if (players())
      players()->setPlayerGlobalState(PlayerNumber::Player2, state);
    break;
  }
  case ClientCommand::SkipCutscene:
    Vantel::finishCutscene();
    break;
  case ClientCommand::QuitIntro:
    Vantel::endOfIntro();
    break;
  case ClientCommand::LevelLoaded:
    // Example: if the host finishes loading first, the callback sets ownLevelLoaded and waits;
    // when this LevelLoaded arrives, both flags are set, the buggies spawn and both flags reset.
    // In the other order, the callback does the spawning. Unlike the callback, this path checks
    // neither the net type nor InGame.
    clientLevelLoaded = true;
    if (ownLevelLoaded) {
      if (players())
        players()->spawnNetworkBuggies();
      ownLevelLoaded = false;
      clientLevelLoaded = false;
    }
    break;
  case ClientCommand::EndbossDead:
    // EndbossDead is set before deInit; onClientLeft checks this state, so the client's later
    // departure does not set ConnectionLost.
    setState(S::EndbossDead);
    if (network)
      network->deInit(false, true);
    break;
  case ClientCommand::LevelReady:
    if (network)
      network->levelReady = true;
    break;
  default:
    // Unknown commands (a newer or damaged peer) are ignored.
    break;
  }
}

void VantelPacketListenerServer::onJoin(RakNet::BitStream& in, std::uint64_t senderGUID) {
  VantelNetworkManager* network = manager();
  VString clientName;
  // A name field that is short or not terminated leaves the manager and the states unchanged.
  if (!readNameField(in, clientName)) {
    Vision::Error.Warning("ClientCommand Join: the name field is short or not terminated; dropped");
    return;
  }
  // The host's own name is copied into the fixed-size field before the manager's name fields are
  // reassigned.
  char ownName[NAME_FIELD_SIZE];
  fillNameField(network ? network->playerName.AsChar() : "", ownName);
  if (network) {
    network->stopAdvertising();
    network->serverName = network->playerName;
    network->clientName = clientName;
  }
  setState(S::NetworkSessionPlayerJoined);
  // The GUID must be set before the reply below, because sendToClient sends nothing while
  // clientGUID is 0. From this point, mayClientSpeak also accepts this sender.
  clientGUID = senderGUID;
  Vision::Error.SystemMessage("Player '%s' joined the session", clientName.AsChar());
  // The constructor argument is only the initial buffer size in bytes; the stream grows as more is
  // written.
  RakNet::BitStream out(22);
  out.Write(static_cast<unsigned char>(ServerCommandMessage));
  out.Write(static_cast<std::int32_t>(ServerCommand::JoinAccepted));
  writeNameField(out, ownName);
  sendToClient(out, HIGH_PRIORITY);
}

void VantelPacketListenerServer::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    ownLevelLoaded = true;
    // DisableGUI and WaitingForPlayer are set only on a server that is in game, and a spawn from
    // this path needs the same two conditions.
    if (VRakNetManager::GlobalManager().GetNetType() == VNT_Server && isStateSet(S::InGame)) {
      setState(S::DisableGUI);
      setState(S::WaitingForPlayer);
      if (clientLevelLoaded) {
        if (players())
          players()->spawnNetworkBuggies();
        ownLevelLoaded = false;
        clientLevelLoaded = false;
      }
    }
    // The client is told LevelReady only when the loaded level is the starting level.
    const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
    if (players() && levels && players()->getCurrentLevelID() == levels->getStartingLevelID())
      sendCommand(ServerCommand::LevelReady, HIGH_PRIORITY);
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingStarted) {
    // Both flags and levelReady are cleared when a load starts, so a flag left over from the
    // previous level cannot trigger a spawn in the next one.
    ownLevelLoaded = false;
    clientLevelLoaded = false;
    if (manager())
      manager()->levelReady = false;
  }
}

void VantelPacketListenerServer::sendCommand(int command, int priority) {
  // 5 bytes: the 1-byte message id plus the 4-byte command.
  RakNet::BitStream stream(5);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(command));
  sendToClient(stream, priority);
}

void VantelPacketListenerServer::sendLevelNumber() {
  // 9 bytes: the id byte, the 4-byte command and the 4-byte level id. Without a player manager,
  // level 0 is sent.
  RakNet::BitStream stream(9);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(ServerCommand::LevelNumber));
  stream.Write(static_cast<std::int32_t>(players() ? players()->getCurrentLevelID() : 0));
  sendToClient(stream, HIGH_PRIORITY);
}

void VantelPacketListenerServer::sendPlayerGlobalState(PlayerNumber::Enum player) {
  if (!players())
    return;
  RakNet::BitStream stream(64);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  // Both sends the two records in order Player1, Player2; player numbers 0 and 1 send one record;
  // any other number sends nothing.
  if (player == PlayerNumber::Both) {
    stream.Write(static_cast<std::int32_t>(ServerCommand::AllPlayerGlobalStates));
    writePlayerGlobalState(stream, players()->getPlayerGlobalState(PlayerNumber::Player1));
    writePlayerGlobalState(stream, players()->getPlayerGlobalState(PlayerNumber::Player2));
  } else if ((player == 0 || player == 1)) {
    stream.Write(static_cast<std::int32_t>(ServerCommand::PlayerGlobalState));
    writePlayerGlobalState(stream, players()->getPlayerGlobalState(player));
  } else {
    return;
  }
  sendToClient(stream, IMMEDIATE_PRIORITY);
}

void VantelPacketListenerServer::sendPlayerLevelStates() {
  if (!players())
    return;
  // The two level records follow the command, Player1 first.
  RakNet::BitStream stream(96);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(ServerCommand::PlayerLevelStates));
  writePlayerLevelState(stream, players()->getPlayerLevelState(PlayerNumber::Player1));
  writePlayerLevelState(stream, players()->getPlayerLevelState(PlayerNumber::Player2));
  sendToClient(stream, IMMEDIATE_PRIORITY);
}

void VantelPacketListenerServer::sendPlayerDeInit(PlayerNumber::Enum player) {
  RakNet::BitStream stream(9);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(ServerCommand::PlayerDeInit));
  stream.Write(static_cast<std::int32_t>(player));
  sendToClient(stream, IMMEDIATE_PRIORITY);
}

void VantelPacketListenerServer::sendToClient(const RakNet::BitStream& stream, int priority) {
  RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
  // Without a peer or a joined client, the message is silently dropped.
  if (!peer || clientGUID == 0)
    return;
  // The last argument is RakNet's broadcast flag; false sends only to the GUID given, not to every
  // connection.
  peer->Send(&stream, static_cast<PacketPriority>(priority), RELIABLE_ORDERED, kCommandChannel,
             RakNet::AddressOrGUID(RakNet::RakNetGUID(clientGUID)), false);
}
