#pragma once
#include <vector>

#include "engine/math/hkvVec3.h"

// A point light as a view uses it: position, reach, and colour times
// intensity (each channel 0..1 at intensity 1).
struct VRenderLight {
  hkvVec3 position;
  float radius = 1.0f;
  float color[3] = {1, 1, 1};
};

// Camera and viewport of the 3D commands of one render context in a frame.
struct VRenderView {
  float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column-major
  hkvVec3 cameraPos;
  // The camera's axes in the world and its clipping distances.
  hkvVec3 cameraRight{0, -1, 0};
  hkvVec3 cameraUp{0, 0, 1};
  hkvVec3 cameraForward{1, 0, 0};
  float nearClip = 0.2f;
  float farClip = 10000.0f;
  // Viewport in frame pixels (origin top left).
  int x = 0, y = 0, width = 0, height = 0;
  // Direction the light travels (world space) and its share of ambient light,
  // the colours of the light and of the ambient light (0..1 per channel).
  hkvVec3 lightDir{0.3f, 0.4f, -0.87f};
  float ambient = 0.35f;
  float lightColor[3] = {1, 1, 1};
  float ambientColor[3] = {1, 1, 1};
  // The renderer's time of day when it was active for this view (the sky
  // tints its colours by it).
  bool timeOfDayActive = false;
  float dayTime = 0.5f;
  // The point lights that reach the view, nearest to the camera first.
  std::vector<VRenderLight> lights;
};
