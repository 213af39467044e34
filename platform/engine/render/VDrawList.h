#pragma once
#include <string>
#include <vector>

#include "engine/render/VDrawCommand.h"
#include "engine/render/VRenderStats.h"
#include "engine/render/VRenderView.h"

// Everything drawn in one presented frame, in drawing order. The renderer
// fills it; the backend draws it; afterwards it stays available as the
// record of the last frame, which tests query.
class VDrawList {
public:
  std::vector<VDrawCommand> commands;
  std::vector<VRenderView> views;
  // Frame size in pixels and the renderer's texture settings of the frame.
  int width = 0;
  int height = 0;
  int textureFilterMode = 0;
  float textureLODBias = 0.0f;
  // Size of the 3D scene's picture against the frame's, per axis (0 to 1):
  // below 1 the views are drawn smaller and scaled up under the 2D drawing
  // (VFramePlan::reducedScene).
  float sceneScale = 1.0f;
  // Lit surfaces lit per pixel, else per vertex (VFramePlan::VertexLighting).
  bool perPixelLighting = true;
  // What the frame cost: the scene traversal's culling while it is being
  // recorded, the backend's draws once it was presented.
  VRenderStats stats;

  // Empties the frame; the vertex buffers of its geometry commands are kept
  // for the next frame's (takeGeometryBuffer).
  void clear();
  // An empty vertex buffer, with the memory of an earlier frame's when there
  // is one; returnGeometryBuffer gives back one that was not used.
  std::vector<VSimpleVertex> takeGeometryBuffer();
  // A buffer of `size` vertices for a caller that writes every one of them:
  // what an earlier frame left in it stays until then, so that only the
  // vertices beyond the earlier frame's are set up first.
  std::vector<VSimpleVertex> takeGeometryBuffer(std::size_t size);
  void returnGeometryBuffer(std::vector<VSimpleVertex>&& buffer);

  // Quads of the texture (name compared as the texture manager does) that
  // can be seen: some alpha, some area on the screen inside their clipping.
  std::vector<const VDrawCommand*> getVisibleQuads(const char* textureName) const;
  // Quads that can be seen whose texture stands in for missing art
  // (VTextureObject::isPlaceholder).
  std::vector<const VDrawCommand*> getVisiblePlaceholders() const;
  // The texts printed, in order.
  std::vector<std::string> getTextLines() const;
  // The text commands printing exactly `text`.
  std::vector<const VDrawCommand*> getTexts(const char* text) const;
  // Meshes drawn, by name, in order.
  std::vector<std::string> getMeshNames() const;
  // Geometry commands whose label is `label` (exact), in order; all of
  // them for null.
  std::vector<const VDrawCommand*> getGeometry(const char* label = nullptr) const;
  // Number of commands of a type.
  int count(VDrawCommand::Type type) const;
  // Index of the first command that draws the texture or prints the text;
  // -1 when none does. Compare two results for the draw order.
  int findFirst(const char* textureOrText) const;

private:
  static constexpr std::size_t MAX_SPARE_BUFFERS = 512;
  std::vector<std::vector<VSimpleVertex>> m_spareGeometry;
};
