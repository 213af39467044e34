/*
 * Puts the calling thread to sleep for the given number of milliseconds through the standard
 * library's thread sleep.
 */
#include "net/RakSleep.h"

#include <chrono>
#include <thread>

namespace RakNet {

void RakSleep(unsigned int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace RakNet
