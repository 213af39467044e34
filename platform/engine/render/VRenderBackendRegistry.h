#pragma once

class IVRenderBackend;
class VTextureObject;

// The backend the renderer runs on, reachable by resources that hold GPU
// copies (they may outlive the renderer's own state).
class VRenderBackendRegistry {
public:
  static IVRenderBackend* get();
  static void set(IVRenderBackend* backend);
  // Frees the texture's GPU copy when a backend is running.
  static void releaseTexture(VTextureObject* texture);
};
