#include "replication-plugin/VRM3Connection.h"

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "net/BitStream.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

RakNet::Replica3* VRM3Connection::AllocReplica(RakNet::BitStream* allocationIdBitstream,
                                               RakNet::ReplicaManager3*) {
  if (!allocationIdBitstream)
    return nullptr;
  allocationIdBitstream->AlignReadToByteBoundary();
  const unsigned int start = allocationIdBitstream->GetReadOffset() / 8;
  const unsigned int end = allocationIdBitstream->GetNumberOfBytesUsed();
  const unsigned char* bytes = allocationIdBitstream->GetData();
  VMemoryInStream stream(end > start ? bytes + start : nullptr, end > start ? end - start : 0,
                         "replica construction");
  VArchive ar(&stream);
  auto* view = new VRakNetNetworkViewComponent();
  view->SetNetworkFlag(IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE);
  const bool made = view->ReplicateObject(ar);
  ar.Close();
  if (!made) {
    delete view; // nobody took it
    return nullptr;
  }
  return view; // its owner holds it
}
