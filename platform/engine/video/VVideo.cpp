/*
 * Answers adapter queries through Vision::Video, which can list modes before the video starts. Any
 * adapter but 0, or any depth but 32, has no modes.
 */
#include "engine/video/VVideo.h"

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"

int VVideo::GetAdapterModeCount(int adapter, int bitsPerPixel) {
  // The list is filled only so that it can be counted.
  std::vector<VVideoMode> modes;
  return EnumAdapterModes(adapter, bitsPerPixel, modes);
}

int VVideo::EnumAdapterModes(int adapter, int bitsPerPixel, std::vector<VVideoMode>& modes) {
  modes.clear();
  if (adapter != 0 || bitsPerPixel != 32)
    return 0;
  modes = Vision::Video.getModes();
  return int(modes.size());
}

bool VVideo::SetGamma(int adapter, float red, float green, float blue) {
  if (adapter != 0) {
    Vision::Error.Warning("Gamma not set: there is no adapter %d", adapter);
    return false;
  }
  return Vision::Video.SetGamma(red, green, blue);
}
