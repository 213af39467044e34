#include "engine/video/VVideo.h"

#include <memory>

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"

int VVideo::GetAdapterModeCount(int adapter, int bitsPerPixel) {
  std::vector<VVideoMode> modes;
  return EnumAdapterModes(adapter, bitsPerPixel, modes);
}

int VVideo::EnumAdapterModes(int adapter, int bitsPerPixel, std::vector<VVideoMode>& modes) {
  modes.clear();
  if (adapter != 0 || bitsPerPixel != 32)
    return 0;
  if (IVVideoBackend* running = Vision::Video.getBackend()) {
    modes = running->getModes();
  } else {
    std::unique_ptr<IVVideoBackend> probe = Vision::Video.createBackend();
    modes = probe->getModes();
  }
  return int(modes.size());
}

bool VVideo::SetGamma(int adapter, float red, float green, float blue) {
  if (adapter != 0) {
    Vision::Error.Warning("Gamma not set: there is no adapter %d", adapter);
    return false;
  }
  return Vision::Video.SetGamma(red, green, blue);
}
