#include "engine/input/VInputDeviceManagerPC.h"

#include <algorithm>
#include <vector>

#include "engine/input/IVInputBackend.h"
#include "engine/input/VInputMap.h"

namespace {
struct Devices {
  VJoypad pads[VInputDeviceManagerPC::MAX_PADS] = {VJoypad(0), VJoypad(1)};
  VJoypad missing{-1};
  IVInputBackend* backend = nullptr;
  std::vector<VInputMap*> maps;
};
// Never destroyed: input maps unregister in their destructors, and some are
// owned by objects that the engine's own globals release during static
// teardown (a process that ends without the engine's shutdown), which may
// come after this function's statics are gone.
Devices& devices() {
  static Devices* d = new Devices;
  return *d;
}

void resetAll() {
  Devices& d = devices();
  Vision::Key.reset();
  Vision::Mouse.reset();
  for (VJoypad& pad : d.pads)
    pad.reset();
}
} // namespace

VJoypad& VInputDeviceManagerPC::GetPad(int index) {
  Devices& d = devices();
  return index >= 0 && index < MAX_PADS ? d.pads[index] : d.missing;
}

void VInputDeviceManagerPC::Update() {
  Devices& d = devices();
  if (d.backend)
    d.backend->update();
  Vision::Key.latchFrame();
  Vision::Mouse.latchFrame();
  for (VJoypad& pad : d.pads)
    pad.latchFrame();
  for (VInputMap* map : d.maps)
    map->updateSingleHits();
}

void VInputDeviceManagerPC::setBackend(IVInputBackend* backend) {
  devices().backend = backend;
  resetAll();
}

IVInputBackend* VInputDeviceManagerPC::getBackend() {
  return devices().backend;
}

void VInputDeviceManagerPC::addInputMap(VInputMap* map) {
  auto& maps = devices().maps;
  if (std::find(maps.begin(), maps.end(), map) == maps.end())
    maps.push_back(map);
}

void VInputDeviceManagerPC::removeInputMap(VInputMap* map) {
  auto& maps = devices().maps;
  maps.erase(std::remove(maps.begin(), maps.end(), map), maps.end());
}
