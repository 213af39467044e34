/*
 * Detaches a plug-in from its peer when it is destroyed while attached.
 */
#include "net/PeerPlugin.h"

#include "net/RakPeerInterface.h"

namespace RakNet {

PeerPlugin::~PeerPlugin() {
  if (peer_ != nullptr) {
    peer_->DetachPlugin(this);
  }
}

} // namespace RakNet
