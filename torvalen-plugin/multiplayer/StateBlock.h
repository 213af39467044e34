#pragma once
#include <cstdint>

namespace RakNet {
class BitStream;
}
class VisTypedEngineObject_cl;

// Sends an entity's state record (its body's state or its driver's controls)
// as a data block to the session's other machine (`targetGUID`; 0 before it
// is known: to every machine). A newer record makes an older one worthless,
// so records travel unreliable and sequenced, at low priority, on ordering
// channel 2.
void sendStateBlock(VisTypedEngineObject_cl* owner, unsigned int blockId, const RakNet::BitStream& record,
                    std::uint64_t targetGUID);
