// Fuzzes the reading of LAN answers: the input is an unconnected pong as
// the transport delivers it (id, ping time, answer). The answer may be
// ignored, but reading it must not crash, and a parsed session's fields stay
// in their ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Vision.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/SessionAdvertisement.h"
#include "multiplayer/VantelLANSession.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/Packet.h"

namespace {
VantelNetworkManager* gNetwork = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
  VantelStateMachine::sGlobalManager = new VantelStateMachine();
  gNetwork = new VantelNetworkManager();
  VantelNetworkManager::sGlobalManager = gNetwork;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const SessionAdvertisement parsed = parseSessionString(text.c_str());
  if (parsed.difficultyIndex < 0 || parsed.difficultyIndex > 2 || parsed.levelId < 0 || parsed.levelId > 99 ||
      parsed.gameMode < 0 || parsed.gameMode > 9)
    std::abort();
  // The same bytes as an answer of another peer.
  RakNet::RakPeerInterface* peer = RakNet::RakPeerInterface::GetInstance();
  VantelLANSession session;
  session.setup(gNetwork, peer, VantelNetworkManager::GAME_IDENTIFIER);
  RakNet::Packet packet;
  std::vector<unsigned char> bytes(data, data + size);
  packet.data = bytes.data();
  packet.length = static_cast<unsigned>(bytes.size());
  packet.bitSize = packet.length * 8;
  packet.guid = RakNet::RakNetGUID(12345);
  session.handlePong(&packet);
  RakNet::RakPeerInterface::DestroyInstance(peer);
  return 0;
}
