#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/net/IVNetworkManager.h"

namespace RakNet {
class BitStream;
class NetworkIDManager;
class RakPeerInterface;
struct Packet;
} // namespace RakNet

class IVRakNetPacketListener;
class VArchive;
class VMemoryOutStream;
class VMessageSettings;
class VRM3ReplicaManager;
class VRakNetNetworkViewComponent;
class VisTypedEngineObject_cl;

// The engine's network manager on the RakNet-shaped transport: owns the peer,
// the network-id manager and the replica manager between OneTimeInit and
// OneTimeDeInit, keeps the clock all machines of a session share (the
// server's), carries object messages, data blocks and queued callbacks, and
// ticks the network views every frame. The game starts and stops the peer and
// sets the session role itself.
class VRakNetManager : public IVNetworkManager, public IVisCallbackHandler_cl {
public:
  VRakNetManager();
  ~VRakNetManager() override;

  // The one instance of the process.
  static VRakNetManager& GlobalManager();

  // A new VRakNetNetworkViewComponent, referenced in the replica manager.
  IVNetworkViewComponent* CreateNetworkViewComponent() override;
  // Start of every scene update: refreshes the server time and ticks the
  // network views with the frame time.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Session role. SetNetType stores any value unchanged.
  void SetNetType(VNetType_e type) { m_Context.m_eNetType = type; }
  bool SetTypeServer();
  bool SetTypeClient();
  bool SetTypePeer();

  // Creates the peer, the replica manager and the network-id manager, and
  // makes this the engine's network manager. The peer is not started.
  void OneTimeInit();
  void OneTimeDeInit();

  // Once per frame: hands every received packet to the packet listener and
  // handles the replication messages, broadcasts the server time (server),
  // sends the queued callbacks and refreshes the server time.
  void ProcessPackages();

  // Server only: sends the server time to every connected machine; the
  // regular broadcasts of ProcessPackages follow an interval after it.
  void BroadcastServerTime();
  // Client: looks through the waiting packets for a server time, leaving the
  // others in the queue in their order. False when none was waiting; the
  // first synchronisation of the process also answers false.
  bool SyncToServerTime();
  // Ours. Server times this process has taken so far, in SyncToServerTime or
  // in ProcessPackages; and whether they are enough for the first
  // synchronisation of the process (two).
  static std::uint64_t serverTimesTaken();
  static bool isSyncedToServerTime();

  // To targetGUID, or to every connected machine when it is 0; with local
  // true to the object on this machine instead. Nothing happens for an
  // object without a VRakNetNetworkViewComponent. Without settings: high
  // priority, reliable ordered, ordering channel 2.
  void SendMessageA(VisTypedEngineObject_cl* object, int message, int paramA, int paramB,
                    std::uint64_t targetGUID, bool local, VMessageSettings* settings);
  void SendDataBlockMessage(VisTypedEngineObject_cl* object, unsigned int blockID, void* data,
                            unsigned int size, std::uint64_t targetGUID, bool local,
                            VMessageSettings* settings);

  // Replicas of the replica manager by network id (null when none).
  VisTypedEngineObject_cl* GetObjectByNetworkID(std::uint64_t networkID);
  VRakNetNetworkViewComponent* GetVRakNetViewComponentByNetworkID(std::uint64_t networkID);

  // Ours. What ProcessPackages does with one received packet (the packet
  // bytes as the peer delivers them and the sender's GUID).
  void dispatchPacket(unsigned char* data, unsigned int length, std::uint64_t senderGUID);
  // The view a received object message or data block with this network id
  // is delivered to (null when none), as ProcessPackages finds it.
  VRakNetNetworkViewComponent* resolveView(std::uint64_t networkID) const;
  // The shared clock: server time = the peer's time + offset.
  std::int64_t getClockOffset() const { return m_iClockOffsetMS; }
  bool isClockSynchronized() const { return m_bClockSynchronized; }
  // The engine's high-resolution time in milliseconds (the server's clock).
  static std::int64_t engineTimeMS();
  // What the game's per-entity records are paced by: the engine's frame
  // clock (real time in play, the fixed 1/60 s step in headless runs), so
  // that what an entity sends per second of play does not depend on how
  // fast the machine runs its frames.
  static std::int64_t sendClockMS() { return engineTimeMS(); }

  // Used directly by the game and the main program.
  RakNet::RakPeerInterface* m_pRakPeer = nullptr;
  RakNet::NetworkIDManager* m_pNetworkIDManager = nullptr;
  VRM3ReplicaManager* m_pReplicaManager = nullptr;
  unsigned char m_iShutdownOrderingChannel = 0;
  // Whoever sets it owns it; null means none.
  IVRakNetPacketListener* m_pPacketListener = nullptr;
  // Ours. Offered every received packet before anything else looks at it;
  // a packet it takes (true) goes no further. The game takes the packets of
  // its session search and connection attempt here as well as in its own
  // look at the queue: whichever of the two the packet reaches first, the
  // answer to a search or a join is never dropped.
  std::function<bool(RakNet::Packet&)> m_searchPacketTaker;
  // The server's GUID while this machine is a client (the game keeps it here).
  std::uint64_t m_iServerGUID = 0;

private:
  friend class VRakNetArchiveUse;

  std::uint64_t rakNetTime() const;
  void refreshServerTime();
  VRakNetNetworkViewComponent* viewOf(VisTypedEngineObject_cl* object) const;
  bool isSessionServer(std::uint64_t senderGUID) const;
  void sendToTarget(const RakNet::BitStream& stream, VMessageSettings* settings, std::uint64_t targetGUID);
  void handleCallbackQueue(unsigned char* payload, std::uint32_t length, std::uint64_t senderGUID);
  void handleObjectMessage(unsigned char* payload, std::uint32_t length, std::uint64_t senderGUID);
  void handleDataBlock(unsigned char* payload, std::uint32_t length, std::uint64_t senderGUID);
  void handleServerTime(unsigned char* payload, std::uint32_t length, std::uint64_t timeStamp,
                        std::uint64_t senderGUID);

  // The one archive and memory stream that every replica write and read and
  // every received callback queue use, opened anew per message
  // (VRakNetArchiveUse): made on first use, deleted by OneTimeDeInit.
  std::unique_ptr<VArchive> m_pSharedArchive;
  std::unique_ptr<VMemoryOutStream> m_spSharedStream;
  bool m_bSharedArchiveInUse = false;

  std::int64_t m_iClockOffsetMS = 0;
  bool m_bClockSynchronized = false;
  std::uint16_t m_iServerTimeBroadcastIntervalMS = 1000;
  std::int64_t m_iLastBroadcastMS = 0;
};
