/*
 * Turns a frame's recorded commands into draw steps and counts what drawing them costs. build
 * walks the commands once and drops those that would draw nothing or name a view the frame lacks.
 * It merges 2D quads and single-page texts that sit next to each other and share texture, state
 * and clipping into one overlay step, and splits a text whose font has several pages into one step
 * per page. It then decides whether the 3D scene can go into a reduced picture. count replays the
 * steps against a running program, variant and texture to tally draws, triangles, switches and
 * passes, so it reads whatever the last build left.
 */
#include "engine/render/VFramePlan.h"

#include <algorithm>

#include "engine/render/VDrawList.h"
#include "engine/render/VisFont_cl.h"

namespace {
// A command's view must index frame.views; a negative or past-the-end index makes build drop the
// command.
bool validView(const VDrawList& frame, const VDrawCommand& c) {
  return c.view >= 0 && c.view < int(frame.views.size());
}

// Glyph quads of a text per font page (work memory kept between calls;
// drawing runs on the main thread).
const std::vector<int>& glyphQuads(const VDrawCommand& c) {
  // The vector is reused, so the returned reference holds only until the next call; build reads it
  // completely before calling again.
  static std::vector<int> perPage;
  c.font->countGlyphQuads(c.text, perPage);
  return perPage;
}

bool validGeometry(const VDrawCommand& c) {
  const std::size_t n = c.geometry.size();
  // Unindexed geometry must be whole triangles, so 7 vertices fail; indexed geometry may have any
  // vertex count, but each index must address a vertex. Empty geometry never draws.
  if (n == 0 || (c.geometryIndices.empty() && n % 3 != 0))
    return false;
  for (std::uint32_t i : c.geometryIndices) {
    if (i >= n)
      return false;
  }
  return true;
}
} // namespace

int VFramePlan::lightsInReach(const VRenderView& view, const VDrawCommand& c, int (&lights)[kMaxLights]) {
  // Only the view's first kMaxLights lights are looked at: a view with 12 lights gives 8
  // candidates, and lights 8 to 11 never light a mesh.
  const int candidates = std::min(int(view.lights.size()), kMaxLights);
  // An empty box means the command has no bounds, and then every candidate is taken.
  const bool bounded = !c.bounds.isEmpty();
  int n = 0;
  for (int i = 0; i < candidates; ++i) {
    const VRenderLight& l = view.lights[std::size_t(i)];
    if (bounded) {
      // A light adds nothing from its radius on: left out when the box is
      // that far from it.
      const hkvVec3& p = l.position;
      // Clamping the light into the box per axis gives the box's closest point: for a box from
      // (0,0,0) to (1,1,1) and a light at (3,0.5,0.5), nearest is (1,0.5,0.5), at distance 2, so a
      // radius of 2 or less leaves it out.
      const hkvVec3 nearest(std::clamp(p.x, c.bounds.m_vMin.x, c.bounds.m_vMax.x),
                            std::clamp(p.y, c.bounds.m_vMin.y, c.bounds.m_vMax.y),
                            std::clamp(p.z, c.bounds.m_vMin.z, c.bounds.m_vMax.z));
      // With this floor, a light of zero or negative radius is kept only when it lies inside the
      // box (distance 0 is below 0.001 squared).
      const float radius = std::max(l.radius, 0.001f);
      if ((nearest - p).getLengthSquared() >= radius * radius)
        continue;
    }
    // Entries are indices into view.lights; n cannot pass kMaxLights because candidates is capped.
    lights[n++] = i;
  }
  return n;
}

unsigned VFramePlan::meshFeatures(const VDrawList& frame, const VDrawCommand& c) {
  unsigned f = 0;
  if (c.texture)
    f |= Textured;
  if (c.constants.GetFloat("AlphaThreshold", 0.0f) > 0.0f)
    f |= AlphaTest;
  // Without FlashColor the alpha stays 0, so the product is 0 and no Flash is set whatever the
  // strength; strength 0.5 with alpha 0.4 gives 0.2 and sets it.
  VShaderConstantBuffer::Value flash{1, 1, 1, 0};
  c.constants.GetValue("FlashColor", flash);
  if (std::clamp(c.constants.GetFloat("FlashStrength", 0.0f) * flash[3], 0.0f, 1.0f) > 0.0f)
    f |= Flash;
  // Unlit meshes stop here, so Lit, Specular, VertexLighting and PointLights only appear on lit
  // ones.
  if (!c.lit)
    return f;
  f |= Lit;
  // Without MaterialParams its x is 0, so no Specular.
  VShaderConstantBuffer::Value material{0, 1, 0, 0};
  c.constants.GetValue("MaterialParams", material);
  // VertexLighting and Specular exclude each other: a frame without per-pixel lighting never gets
  // the specular variant.
  if (!frame.perPixelLighting)
    f |= VertexLighting;
  else if (material[0] > 0.0f)
    f |= Specular;
  int lights[kMaxLights];
  // A mesh with an invalid view gets no PointLights; build drops such meshes before asking.
  if (validView(frame, c) && lightsInReach(frame.views[std::size_t(c.view)], c, lights) > 0)
    f |= PointLights;
  return f;
}

unsigned VFramePlan::geometryFeatures(const VDrawCommand& c) {
  unsigned f = 0;
  if (c.texture)
    f |= Textured;
  if (c.constants.GetFloat("AlphaThreshold", 0.0f) > 0.0f)
    f |= AlphaTest;
  return f;
}

bool VFramePlan::overlayTexture(const VDrawCommand& c, VTextureObject*& texture) {
  if (c.type == VDrawCommand::Type::Quad) {
    // A quad counts as having one texture even when it is null, which stands for an untextured
    // quad.
    texture = c.texture;
    return true;
  }
  if (c.type != VDrawCommand::Type::Text || !c.font || c.font->getPageCount() != 1)
    return false;
  texture = c.font->getPageTexture(0);
  return true;
}

bool VFramePlan::sameOverlayRun(const VDrawCommand& a, const VDrawCommand& b) {
  VTextureObject *ta = nullptr, *tb = nullptr;
  // Clip rectangles are compared only when both commands clip; two unclipped commands match
  // whatever their clip fields hold.
  return overlayTexture(a, ta) && overlayTexture(b, tb) && ta == tb && a.state == b.state &&
         a.clipped == b.clipped &&
         (!a.clipped || (a.clip.m_vMin == b.clip.m_vMin && a.clip.m_vMax == b.clip.m_vMax));
}

void VFramePlan::build(const VDrawList& frame) {
  m_steps.clear();
  // run points into m_steps and is used only while the last push was that very step; every other
  // push or command resets it first, since push_back may move the vector.
  Step* run = nullptr; // the overlay run being extended
  for (const VDrawCommand& c : frame.commands) {
    Step s;
    s.command = &c;
    switch (c.type) {
    case VDrawCommand::Type::Quad:
    case VDrawCommand::Type::Text: {
      std::int64_t triangles = 0;
      VTextureObject* texture = nullptr;
      if (c.type == VDrawCommand::Type::Quad) {
        // Quad vertices form a triangle list: 6 vertices make 2 triangles.
        triangles = std::int64_t(c.vertices.size() / 3);
      } else if (c.font) {
        const std::vector<int>& perPage = glyphQuads(c);
        if (!overlayTexture(c, texture)) {
          // A font of several pages: a draw per page it uses.
          run = nullptr;
          for (int page = 0; page < int(perPage.size()); ++page) {
            if (perPage[std::size_t(page)] == 0)
              continue;
            Step t;
            t.kind = Step::Kind::TextPage;
            t.command = &c;
            t.page = page;
            t.program = Program::Overlay;
            t.texture = c.font->getPageTexture(page);
            // Each glyph is a quad of two triangles: 5 glyphs on a page give 10.
            t.triangles = 2 * std::int64_t(perPage[std::size_t(page)]);
            m_steps.push_back(t);
          }
          continue;
        }
        triangles = perPage.empty() ? 0 : 2 * std::int64_t(perPage[0]);
      }
      // A quad under 3 vertices, a text without glyphs or a text without font is skipped without
      // closing the run; the address check below still keeps a later command from joining across
      // it.
      if (triangles == 0)
        continue;
      // A run is stored as its first command plus a count, so c must come directly after the run's
      // last command in frame.commands.
      if (run && sameOverlayRun(*run->command, c) && run->command + run->count == &c) {
        ++run->count;
        run->triangles += triangles;
        continue;
      }
      // The texture of a quad was not read above; for a text this repeats the earlier result.
      overlayTexture(c, texture);
      s.kind = Step::Kind::Overlay;
      s.program = Program::Overlay;
      s.texture = texture;
      s.triangles = triangles;
      m_steps.push_back(s);
      run = &m_steps.back();
      continue;
    }
    case VDrawCommand::Type::Clear:
      if (!validView(frame, c))
        break;
      s.kind = Step::Kind::Clear;
      m_steps.push_back(s);
      break;
    case VDrawCommand::Type::Lines:
    case VDrawCommand::Type::Triangles:
      if (!validView(frame, c) || c.debugVertices.empty())
        break;
      s.kind = Step::Kind::Debug;
      s.program = Program::Debug;
      // Lines are drawn but count no triangles.
      s.triangles = c.type == VDrawCommand::Type::Triangles ? std::int64_t(c.debugVertices.size() / 3) : 0;
      m_steps.push_back(s);
      break;
    case VDrawCommand::Type::Mesh: {
      if (!c.mesh || !validView(frame, c) || c.mesh->GetIndices().empty())
        break;
      const std::size_t total = c.mesh->GetIndices().size();
      // A negative first index becomes 0 and one past the end becomes total; a negative count
      // takes the rest: 300 indices, first 120 and count -1 give 180 indices, 60 triangles.
      std::size_t first = std::size_t(std::max(c.firstIndex, 0));
      first = std::min(first, total);
      std::size_t count = c.indexCount < 0 ? total : std::size_t(c.indexCount);
      count = std::min(count, total - first);
      s.kind = Step::Kind::Mesh;
      s.program = Program::Mesh;
      // Every Feature bit lies below kFeatureVariants (128), so the set fits in a byte.
      s.features = std::uint8_t(meshFeatures(frame, c));
      s.texture = c.texture;
      s.triangles = std::int64_t(count / 3);
      m_steps.push_back(s);
      break;
    }
    case VDrawCommand::Type::Geometry:
      if (!validView(frame, c) || !validGeometry(c))
        break;
      s.kind = Step::Kind::Geometry;
      s.program = Program::Geometry;
      s.features = std::uint8_t(geometryFeatures(c));
      s.texture = c.texture;
      s.triangles =
          std::int64_t((c.geometryIndices.empty() ? c.geometry.size() : c.geometryIndices.size()) / 3);
      m_steps.push_back(s);
      break;
    case VDrawCommand::Type::PostProcess:
      // Only depth of field gets a step; any other post effect is dropped.
      if (c.postEffect != "VPostProcessDepthOfField" || !validView(frame, c))
        break;
      s.kind = Step::Kind::PostProcess;
      s.program = Program::DepthOfField;
      m_steps.push_back(s);
      break;
    }
    // Any command that is not 2D ends the overlay run, even one that was dropped.
    run = nullptr;
  }
  bool scene = false, overlay = false;
  m_reduced = frame.sceneScale < 1.0f;
  for (const Step& s : m_steps) {
    const bool is2D = s.kind == Step::Kind::Overlay || s.kind == Step::Kind::TextPage;
    // A 3D step after a 2D one, or any post effect, keeps the scene at full size, because the
    // reduced picture is scaled onto the window before the first 2D step.
    if ((!is2D && overlay) || s.kind == Step::Kind::PostProcess)
      m_reduced = false;
    // Clears do not count as 3D content, so a frame of clears and 2D alone is never reduced.
    scene = scene || (!is2D && s.kind != Step::Kind::Clear);
    overlay = overlay || is2D;
  }
  m_reduced = m_reduced && scene;
}

VRenderStats VFramePlan::count(const VDrawList& frame) const {
  // The culling figures come from the frame; every draw figure is worked out anew below.
  VRenderStats stats = frame.stats;
  stats.drawCalls = 0;
  stats.triangles = 0;
  stats.programSwitches = 0;
  stats.textureSwitches = 0;
  // The frame's picture, then the window.
  stats.passes = 2;
  stats.fullScreenPasses = 0;
  Program program = Program::None;
  unsigned features = 0;
  const VTextureObject* texture = nullptr;
  bool anyTexture = false;
  enum Sampling { Untextured, Texture, OwnPicture };
  // A draw with a texture, or with one of the backend's own pictures (a
  // switch every time).
  auto draw = [&](Program p, Sampling sampling, const VTextureObject* t, std::int64_t triangles,
                  unsigned variant = 0) {
    ++stats.drawCalls;
    stats.triangles += triangles;
    // Program starts as None, so the first draw always counts a switch; a change of variant alone
    // counts too.
    stats.programSwitches += p != program || variant != features;
    program = p;
    features = variant;
    if (sampling == Texture) {
      // The first textured draw, and the first after an own picture, counts a switch even when its
      // texture is the last one bound.
      stats.textureSwitches += !anyTexture || t != texture;
      texture = t;
      anyTexture = true;
    } else if (sampling == OwnPicture) {
      ++stats.textureSwitches;
      anyTexture = false;
    }
  };
  // The reduced scene's picture in place of the frame's, scaled up with
  // its gamma onto the window.
  bool reducedDrawn = false;
  // Runs at most once: before the first 2D step or, with no 2D step, at the end.
  auto drawReduced = [&] {
    if (!m_reduced || reducedDrawn)
      return;
    ++stats.fullScreenPasses;
    draw(Program::Present, OwnPicture, nullptr, 1);
    reducedDrawn = true;
  };
  for (const Step& s : m_steps) {
    if (s.kind == Step::Kind::Overlay || s.kind == Step::Kind::TextPage)
      drawReduced();
    switch (s.kind) {
    case Step::Kind::Clear:
      break;
    case Step::Kind::Debug:
      draw(s.program, Untextured, nullptr, s.triangles);
      break;
    case Step::Kind::PostProcess:
      // The copy of the picture and its reduction, a blur across and down
      // at the reduced size, then the mix back into the frame's picture.
      stats.passes += 4;
      // Three draws stand for five full-screen passes and four more passes: one mesh, a
      // depth-of-field step and the present give 5 draws and 6 passes.
      stats.fullScreenPasses += 5;
      draw(Program::Blur, OwnPicture, nullptr, 1);
      draw(Program::Blur, OwnPicture, nullptr, 1);
      draw(Program::DepthOfField, OwnPicture, nullptr, 1);
      break;
    default:
      draw(s.program, Texture, s.texture, s.triangles, s.features);
      break;
    }
  }
  // The gamma pass that puts the picture on the window.
  drawReduced();
  // With a reduced scene, drawReduced has already put the picture on the window, so no second
  // present is drawn.
  if (!m_reduced) {
    ++stats.fullScreenPasses;
    draw(Program::Present, OwnPicture, nullptr, 1);
  }
  return stats;
}
