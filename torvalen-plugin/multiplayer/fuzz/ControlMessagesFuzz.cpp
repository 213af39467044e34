// Fuzzes both packet listeners: the first input byte chooses the listener
// (even: the client's, which handles the server's commands; odd: the
// server's), the rest is the message after its id byte. A listener may drop
// the message, but it must not crash, and a level id it accepts lies on the
// level chain.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Vision.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
VantelNetworkManager* gNetwork = nullptr;

void makeWorld() {
  VantelStateMachine::sGlobalManager = new VantelStateMachine();
  auto* levels = new VantelLevelInfoManager();
  VantelLevelInfoManager::sGlobalManager = levels;
  VantelLevelInfoManager::NUMBER_OF_LEVELS = 4;
  levels->levels.assign(4, VantelLevelDescription());
  for (int id = 1; id < 4; ++id) {
    levels->levels[id].id = id;
    levels->levels[id].followingLevelId = id < 3 ? id + 1 : 0;
  }
  levels->startingLevelId = 1;
  VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
  gNetwork = new VantelNetworkManager();
  VantelNetworkManager::sGlobalManager = gNetwork;
  // The other machine (GUID 1) is the joined client and the server.
  gNetwork->getServerListener().clientGUID = 1;
  VRakNetManager::GlobalManager().m_iServerGUID = 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
  makeWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  std::vector<unsigned char> payload(data + 1, data + size);
  VantelPlayerManager::sGlobalManager->setCurrentLevelID(1);
  if (data[0] % 2 == 0) {
    VRakNetManager::GlobalManager().SetNetType(VNT_Client);
    gNetwork->getClientListener().OnPacket(ServerCommandMessage, 0, payload.data(),
                                           static_cast<std::uint32_t>(payload.size()), 1);
  } else {
    VRakNetManager::GlobalManager().SetNetType(VNT_Server);
    gNetwork->getServerListener().OnPacket(ClientCommandMessage, 0, payload.data(),
                                           static_cast<std::uint32_t>(payload.size()), 1);
  }
  if (!isLevelOnChain(VantelPlayerManager::sGlobalManager->getCurrentLevelID()))
    std::abort();
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  return 0;
}
