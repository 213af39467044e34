#pragma once

// Start-up checks of the main program.
class VisionAppHelpers {
public:
  // True when the renderer's shaders run on this machine: the OpenGL 3.3
  // renderer started (always true for the null video, which draws nothing).
  // The arguments are kept for the callers and must be 0.
  static bool TestShaderCompatibility(int vertexShaderModel = 0, int pixelShaderModel = 0);
};
