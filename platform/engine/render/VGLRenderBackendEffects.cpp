// Effect geometry of the OpenGL renderer: particles and wallmarks.
#include "engine/render/VDrawList.h"
#include "engine/render/VGLRenderBackend.h"

namespace {
// The geometry is pulled towards the camera by uOffset metres, so that a
// wallmark lying on a surface wins the depth test against it.
const char* kVsEffect = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uOffset;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec3 toCamera = uCameraPos - aPos;
  float d = length(toCamera);
  vec3 pos = d > uOffset * 2.0 ? aPos + toCamera * (uOffset / d) : aPos;
  gl_Position = uViewProj * vec4(pos, 1.0);
  vUV = aUV;
  vColor = aColor;
})";
// Each pixel is the texture's colour multiplied by the vertex colour; drawEffect points uTex at
// texture unit 0.
const char* kFsEffect = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; })";
} // namespace

// Builds the effect program and a vertex array for the effect vertex layout; uCameraPos and
// uOffset are looked up here into their own members.
bool VGLRenderBackend::initEffects(std::string& error) {
  if (!buildProgram(m_effect, kVsEffect, kFsEffect, error))
    return false;
  m_uEffectCamera = gl.GetUniformLocation(m_effect.id, "uCameraPos");
  m_uEffectOffset = gl.GetUniformLocation(m_effect.id, "uOffset");
  gl.GenVertexArrays(1, &m_vaoEffect);
  gl.GenBuffers(1, &m_vboEffect);
  gl.BindVertexArray(m_vaoEffect);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboEffect);
  // The layout is three floats of position (bytes 0 to 11), two of UV (12 to 19) and four colour
  // bytes (20 to 23).
  static_assert(sizeof(VEffectVertex) == 24, "effect vertices are uploaded as they are");
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VEffectVertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(VEffectVertex), reinterpret_cast<void*>(12));
  gl.EnableVertexAttribArray(2);
  // The colour bytes are normalised, so 255 reaches the shader as 1.0 and 128 as about 0.5.
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(VEffectVertex), reinterpret_cast<void*>(20));
  gl.BindVertexArray(0);
  return true;
}

void VGLRenderBackend::deInitEffects() {
  if (m_effect.id)
    gl.DeleteProgram(m_effect.id);
  // Resetting to zeroed ids lets a later deInit or init start clean.
  m_effect = Program();
  if (m_vboEffect)
    gl.DeleteBuffers(1, &m_vboEffect);
  if (m_vaoEffect)
    gl.DeleteVertexArrays(1, &m_vaoEffect);
  m_vboEffect = m_vaoEffect = 0;
}

void VGLRenderBackend::drawEffect(const VDrawList& frame, const VDrawCommand& cmd) {
  const VEffectGeometry& fx = cmd.effect;
  // A command naming no valid view, or carrying no vertices, draws nothing.
  if (cmd.view < 0 || cmd.view >= int(frame.views.size()) || fx.vertices.empty())
    return;
  const VRenderView& view = frame.views[std::size_t(cmd.view)];
  setView(frame, view);
  // Depth is tested but not written, so effects are hidden by the scene without hiding each other;
  // culling is off so both faces show.
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  gl.UseProgram(m_effect.id);
  gl.UniformMatrix4fv(m_effect.uViewProj, 1, GL_FALSE, view.viewProjection);
  gl.Uniform3f(m_uEffectCamera, view.cameraPos.x, view.cameraPos.y, view.cameraPos.z);
  gl.Uniform1f(m_uEffectOffset, fx.depthOffset);
  gl.Uniform1i(m_effect.uTex, 0);
  gl.BindVertexArray(m_vaoEffect);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboEffect);
  // The whole vertex array is uploaded once per command; each batch then draws its own range of
  // it.
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(fx.vertices.size() * sizeof(VEffectVertex)), fx.vertices.data(),
                GL_STREAM_DRAW);
  for (const VEffectGeometry::Batch& b : fx.batches) {
    // A batch reaching past the array is skipped: first vertex 10 with 5 vertices ends at 15,
    // beyond 12 vertices.
    if (b.firstVertex < 0 || b.vertexCount <= 0 ||
        std::size_t(b.firstVertex + b.vertexCount) > fx.vertices.size())
      continue;
    applyBlend(b.blend == VEffectGeometry::Blend::Additive ? VIS_TRANSP_ADDITIVE : VIS_TRANSP_ALPHA);
    applySampler(textureFor(b.texture), true, true, frame.textureLODBias, frame.textureFilterMode);
    gl.DrawArrays(GL_TRIANGLES, b.firstVertex, b.vertexCount);
  }
  gl.BindVertexArray(0);
  // Depth writing is turned back on for the steps that follow.
  gl.DepthMask(GL_TRUE);
}
