/*
 * Sends one entity state record through the replication manager as a data block.
 */
#include "multiplayer/StateBlock.h"

#include "engine/net/VMessageSettings.h"
#include "net/BitStream.h"
#include "replication-plugin/VRakNetManager.h"

void sendStateBlock(VisTypedEngineObject_cl* owner, unsigned int blockId, const RakNet::BitStream& record,
                    std::uint64_t targetGUID) {
  VMessageSettings settings(VMessageSettings::PRIORITY_LOW, VMessageSettings::UNRELIABLE_SEQUENCED, 2);
  // The count is in whole bytes, so a record's last partly used byte is sent too.
  VRakNetManager::GlobalManager().SendDataBlockMessage(
      owner, blockId, record.GetData(), record.GetNumberOfBytesUsed(), targetGUID, false, &settings);
}
