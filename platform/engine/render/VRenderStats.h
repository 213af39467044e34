#pragma once
#include <cstdint>

// What drawing one frame cost. The scene traversal counts what it tested
// against the views and left out; the backend counts what it drew: the
// OpenGL backend as it draws, the headless recorder by the same plan
// without drawing (VFramePlan), so that tests see the figures a window
// would show. Only the OpenGL backend shades pixels and uploads textures.
struct VRenderStats {
  // Scene traversal, over all views: objects tested against a view, and
  // those outside it (behind the camera, beside the view or past the far
  // clip); the same for the chunks of large static meshes (a level's
  // ground, road and walls; VMeshDrawChunks).
  int objectsTested = 0;
  int objectsCulled = 0;
  int chunksTested = 0;
  int chunksCulled = 0;

  // Backend.
  int drawCalls = 0;
  std::int64_t triangles = 0;
  // Changes of shader program and of bound texture between draws.
  int programSwitches = 0;
  int textureSwitches = 0;
  // Render-target passes: each time the drawing moves to another picture
  // (the frame's picture, the reduced pictures of a post effect, the
  // window). Full-screen passes: draws or copies that cover a whole picture
  // (post effects, the gamma pass that presents the frame).
  int passes = 0;
  int fullScreenPasses = 0;
  // Fragment-shader runs of the frame by a pipeline-statistics query
  // (samples that passed the depth test where the driver has no such
  // query); -1 when not counted (headless, or counting is off).
  std::int64_t pixelsShaded = -1;
  // Texture data handed to the driver (new textures and their mip levels).
  std::int64_t textureBytesUploaded = 0;
};
