#include "multiplayer/VantelPacketListenerServer.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/ControlMessageSupport.h"
#include "multiplayer/PauseExchange.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
using S = VantelStates;
using namespace ControlMessageSupport;

} // namespace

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

bool VantelPacketListenerServer::OnPacket(unsigned char messageId, std::uint64_t, unsigned char* payload,
                                          std::uint32_t payloadLength, std::uint64_t senderGUID) {
  if (messageId == RakNet::ID_DISCONNECTION_NOTIFICATION || messageId == RakNet::ID_CONNECTION_LOST)
    return onClientLeft();
  if (messageId != ClientCommandMessage)
    return false;
  handleCommand(payload, payloadLength, senderGUID);
  return true;
}

bool VantelPacketListenerServer::onClientLeft() {
  clientGUID = 0;
  if (isStateSet(S::SessionRunningScreen)) {
    // Still in the lobby: advertise again and wait for the next player.
    unSetState(S::NetworkSessionPlayerJoined);
    unSetState(S::NetworkSessionClientReadyToStartGame);
    Vantel::fireWithoutData(Vantel::VantelClientLeft);
    if (manager())
      manager()->createSession();
    return true;
  }
  if (!isStateSet(S::EndbossDead)) {
    if (manager())
      manager()->deInit(true, true);
    setState(S::DisableGUI);
    setState(S::ConnectionLost);
  }
  return false;
}

void VantelPacketListenerServer::handleCommand(const unsigned char* payload, std::uint32_t length,
                                               std::uint64_t senderGUID) {
  RakNet::BitStream in(const_cast<unsigned char*>(payload), payload ? length : 0, false);
  std::int32_t command = -1;
  if (!in.Read(command)) {
    Vision::Error.Warning("ClientCommandMessage of %u bytes is too short; dropped", length);
    return;
  }
  VantelNetworkManager* network = manager();
  switch (command) {
  case ClientCommand::Join:
    onJoin(in, senderGUID);
    break;
  case ClientCommand::ReadyToStartGame:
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
    clientLevelLoaded = true;
    if (ownLevelLoaded) {
      if (players())
        players()->spawnNetworkBuggies();
      ownLevelLoaded = false;
      clientLevelLoaded = false;
    }
    break;
  case ClientCommand::EndbossDead:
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
  if (!readNameField(in, clientName)) {
    Vision::Error.Warning("ClientCommand Join: the name field is short or not terminated; dropped");
    return;
  }
  char ownName[NAME_FIELD_SIZE];
  fillNameField(network ? network->playerName.AsChar() : "", ownName);
  if (network) {
    network->stopAdvertising();
    network->serverName = network->playerName;
    network->clientName = clientName;
  }
  setState(S::NetworkSessionPlayerJoined);
  clientGUID = senderGUID;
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
    const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
    if (players() && levels && players()->getCurrentLevelID() == levels->getStartingLevelID())
      sendCommand(ServerCommand::LevelReady, HIGH_PRIORITY);
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingStarted) {
    ownLevelLoaded = false;
    clientLevelLoaded = false;
    if (manager())
      manager()->levelReady = false;
  }
}

void VantelPacketListenerServer::sendCommand(int command, int priority) {
  RakNet::BitStream stream(5);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(command));
  sendToClient(stream, priority);
}

void VantelPacketListenerServer::sendLevelNumber() {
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
  if (!peer || clientGUID == 0)
    return;
  peer->Send(&stream, static_cast<PacketPriority>(priority), RELIABLE_ORDERED, kCommandChannel,
             RakNet::AddressOrGUID(RakNet::RakNetGUID(clientGUID)), false);
}
