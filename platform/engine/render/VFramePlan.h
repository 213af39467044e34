#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/VRenderStats.h"

class VDrawList;
class VTextureObject;
struct VDrawCommand;
struct VRenderView;

// How a frame's record is drawn: the steps its commands turn into (runs of
// 2D quads and single-page text that share a texture, state and clipping
// go into one draw), with the shader program, the texture and the
// triangles of each draw. The OpenGL backend draws by it and the headless
// recorder only counts it, so that both report the same figures.
class VFramePlan {
public:
  // The backend's shader programs.
  enum class Program : std::uint8_t { None, Overlay, Debug, Mesh, Geometry, Blur, DepthOfField, Present };

  // What the shader of a mesh or geometry draw has to do: each program
  // comes in variants that leave out what a draw does not need, so that
  // the pixels of a plain lit surface do not pay for specular light, point
  // lights, alpha testing or the damage flash. A variant left out computes
  // what the full shader computes for such a draw.
  enum Feature : std::uint8_t {
    Textured = 1,    // samples its texture (else the white texture's 1)
    AlphaTest = 2,   // discards below its alpha threshold (a threshold above 0)
    Lit = 4,         // mesh: sun and ambient light
    Specular = 8,    // mesh: lit with a specular highlight (MaterialParams.x above 0)
    PointLights = 16, // mesh: lit, and point lights of the view reach its box
    Flash = 32,      // mesh: the damage flash shows (FlashStrength x FlashColor.a above 0)
    // mesh: lit, with the light worked out at the vertices and blended
    // across the triangles, without specular highlights (a frame without
    // per-pixel lighting, VDrawList::perPixelLighting)
    VertexLighting = 64,
  };
  static constexpr unsigned kFeatureVariants = 128;
  static constexpr int kMaxLights = 8;
  // The features of a mesh or geometry command.
  static unsigned meshFeatures(const VDrawList& frame, const VDrawCommand& c);
  static unsigned geometryFeatures(const VDrawCommand& c);
  // The point lights of a mesh command's view (its first kMaxLights) whose
  // reach touches the command's bounds (all of them when it has none), as
  // indices into the view's lights; their count.
  static int lightsInReach(const VRenderView& view, const VDrawCommand& c, int (&lights)[kMaxLights]);

  struct Step {
    enum class Kind : std::uint8_t {
      Clear,       // a view's clear
      Overlay,     // 2D quads and text (`commands`), one draw
      TextPage,    // the glyphs of one page of a text whose font has several
      Debug,       // debug lines or triangles
      Mesh,        // a run of a model's triangles
      Geometry,    // world-space triangles
      PostProcess, // a post effect (several passes of its own)
    };
    Kind kind = Kind::Clear;
    // The command, or the first one of an overlay run.
    const VDrawCommand* command = nullptr;
    // Overlay: the run's commands are command[0 .. count) in the frame.
    std::uint32_t count = 1;
    // TextPage: the font page.
    int page = 0;
    Program program = Program::None;
    // Mesh and geometry: the program's variant (Feature bits).
    std::uint8_t features = 0;
    VTextureObject* texture = nullptr;
    std::int64_t triangles = 0;
  };

  // Works out the steps of a frame (the memory of the last plan is kept).
  void build(const VDrawList& frame);
  const std::vector<Step>& steps() const { return m_steps; }
  // Whether the frame's 3D scene is drawn into a reduced picture (its scale
  // below 1): when it draws something in 3D, all its 3D steps (the views'
  // clearing included) come before the first 2D one, and no post effect.
  // Before the first 2D step (or the end), the reduced picture is scaled
  // up onto the window with its gamma; the 2D steps are drawn there and
  // apply the gamma to their colours. (A window
  // of another size than the frame's gets them in the frame's picture,
  // which is then copied onto it.)
  bool reducedScene() const { return m_reduced; }

  // What drawing the plan takes: draws, triangles, program and texture
  // switches, passes. The traversal's culling figures come from the frame.
  VRenderStats count(const VDrawList& frame) const;

  // Whether two 2D commands can share a draw: the same texture, state and
  // clipping.
  static bool sameOverlayRun(const VDrawCommand& a, const VDrawCommand& b);
  // The single texture of an overlay command (a quad's texture, the only
  // page of a text's font); false for a text whose font has several pages
  // or none.
  static bool overlayTexture(const VDrawCommand& c, VTextureObject*& texture);

private:
  std::vector<Step> m_steps;
  bool m_reduced = false;
};
