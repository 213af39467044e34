// What the replication fuzz targets share: this process's replication
// manager, started with fixed clocks, GUID and network ids, so that what an
// input does does not depend on when or in which process it runs.
#pragma once

#include "engine/Vision.h"
#include "engine/time/VClock.h"
#include "net/NetworkIDManager.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRakNetManager.h"

struct FixedManager {
  FixedManager() {
    Vision::Error.setEchoToStderr(false);
    RakNet::NetworkIDManager::seedNetworkIDs(0x1000);
    manager.OneTimeInit();
    clock.time = 1000.0;
    clock.install();
    manager.m_pRakPeer->setClock([] { return RakNet::Time(5000); });
    manager.m_pRakPeer->setGuid(RakNet::RakNetGUID(0x5eed));
  }
  VManualClock clock;
  VRakNetManager& manager = VRakNetManager::GlobalManager();
};
