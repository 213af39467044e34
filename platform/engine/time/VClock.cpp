/*
 * Gives process-wide time readings from an installed source, or else from a steady clock counted
 * from its first reading. now and realNow each keep their own replaceable source behind one shared
 * mutex. VManualClock installs a lambda returning its time field into either.
 */
#include "engine/time/VClock.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}
VClock::Source& source() {
  static VClock::Source s;
  return s;
}
VClock::Source& realSource() {
  static VClock::Source s;
  return s;
}
double wallNow() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}
constexpr std::uint64_t kResolution = 1000000000ull; // nanoseconds
} // namespace

double VClock::now() {
  Source s;
  {
    std::lock_guard<std::mutex> lock(sourceMutex());
    s = source();
  }
  // The source is copied under the lock and called outside it.
  return s ? s() : wallNow();
}

void VClock::setSource(Source s) {
  std::lock_guard<std::mutex> lock(sourceMutex());
  source() = std::move(s);
}

double VClock::realNow() {
  Source s;
  {
    std::lock_guard<std::mutex> lock(sourceMutex());
    s = realSource();
  }
  return s ? s() : wallNow();
}

void VClock::setRealSource(Source s) {
  std::lock_guard<std::mutex> lock(sourceMutex());
  realSource() = std::move(s);
}

std::uint64_t VClock::GetHighResTicks() {
  double t = now();
  // Seconds become nanoseconds, so 1.5 s gives 1500000000; zero or negative times give 0.
  return t <= 0.0 ? 0 : static_cast<std::uint64_t>(t * static_cast<double>(kResolution));
}

std::uint64_t VClock::GetHighResResolution() { return kResolution; }

void VManualClock::install() {
  // The lambda holds this, so the clock must be uninstalled before it is destroyed.
  VClock::setSource([this] { return time; });
}

void VManualClock::uninstall() { VClock::setSource({}); }

void VManualClock::installAsRealTime() {
  VClock::setRealSource([this] { return time; });
}

void VManualClock::uninstallRealTime() { VClock::setRealSource({}); }
