#pragma once
// Blocks the calling thread for a number of milliseconds.

namespace RakNet {

void RakSleep(unsigned int ms);

} // namespace RakNet

using RakNet::RakSleep;
