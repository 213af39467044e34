#pragma once
// Base of the plug-ins a peer runs (AttachPlugin). Everything here runs on the
// thread that calls RakPeerInterface::Receive, inside that call: update once
// per call, then for each packet the connection notifications and onReceive.

#include "net/Packet.h"
#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"

namespace RakNet {

class RakPeerInterface;

enum class PluginReceiveResult {
  Consumed, // the packet is finished; it is deallocated and nobody else sees it
  Continue, // offer it to the next plug-in, then to the caller
};

class PeerPlugin {
public:
  PeerPlugin() = default;
  PeerPlugin(const PeerPlugin&) = delete;
  PeerPlugin& operator=(const PeerPlugin&) = delete;
  // A plug-in destroyed while attached detaches itself.
  virtual ~PeerPlugin();

  virtual void onAttach(RakPeerInterface* peer) { peer_ = peer; }
  virtual void onDetach() { peer_ = nullptr; }
  virtual void update() {}
  virtual PluginReceiveResult onReceive(Packet* /*packet*/) { return PluginReceiveResult::Continue; }
  // A connection completed (incoming: the remote connected to us).
  virtual void onNewConnection(const SystemAddress& /*address*/, RakNetGUID /*guid*/, bool /*incoming*/) {}
  // A connection ended: closed by either side, lost, or the peer shut down.
  virtual void onClosedConnection(const SystemAddress& /*address*/, RakNetGUID /*guid*/) {}

  RakPeerInterface* peer() const { return peer_; }

private:
  RakPeerInterface* peer_ = nullptr;
};

} // namespace RakNet
