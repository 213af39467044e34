/*
 * Answers the start-up shader check: a warning and false while the video is down, otherwise the
 * renderer's verdict, with its reason in the warning when it fails.
 */
#include "engine/video/VisionAppHelpers.h"

#include <string>

#include "engine/Vision.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"

bool VisionAppHelpers::TestShaderCompatibility(int, int) {
  if (!Vision::Video.IsInitialized()) {
    Vision::Error.Warning("Shader check: the video is not running");
    return false;
  }
  std::string reason;
  if (!Vision::Renderer.checkShaderSupport(reason)) {
    Vision::Error.Warning("Shader check failed: %s", reason.c_str());
    return false;
  }
  return true;
}
