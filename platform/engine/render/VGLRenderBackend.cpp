/*
 * Draws a frame's draw list with OpenGL 3.3. init loads the entry points and builds the fixed
 * shader programs. presentFrame then clears the scene's picture (or a reduced one), walks the
 * steps of the frame plan and hands each to a draw method for 2D, debug, mesh, geometry or
 * depth-of-field work. Mesh and geometry shaders are compiled per feature set on first use, from
 * one source with defines ahead of it, and fall back to the full variant when a build fails. The
 * picture then goes through a gamma pass onto the window, or the reduced scene is scaled up
 * straight onto the window when sizes match; readPresentedPixels redraws that result into a
 * separate target to read it back. Textures, meshes and render targets are cached across frames
 * and remade when sizes or revisions change, and deInit frees them while the context still exists.
 */
#include "engine/render/VGLRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/VDrawList.h"
#include "engine/render/VRenderSettings.h"
#include "engine/render/VisFont_cl.h"

namespace {
// Overlay positions are in pixels with y pointing down: x maps to -1..1 across uScreen and y is
// flipped, so on an 800x600 screen the point (400, 150) lands at (0, 0.5) in clip space.
const char* kVs2D = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
  vUV = aUV;
  vColor = aColor;
})";
// The texture times the vertex colour; untextured draws bind the 1x1 white texture from
// textureFor, which leaves the vertex colour as it is.
const char* kFs2D = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; })";

// Debug lines and triangles come in world space and need only the view's combined view-projection
// matrix; their colour passes through unlit.
const char* kVsDebug = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vColor = aColor;
})";
const char* kFsDebug = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";

// The light of the sun, the ambient light and the point lights in reach
// on a surface with the normal n at a point: per pixel in the fragment
// shader, or at the vertices (VERTEX_LIGHTING) in the vertex shader.
#define MESH_LIGHTING                                                                                  \
  "#define MAX_LIGHTS 8\n"                                                                             \
  "uniform vec3 uLightDir;\n"                                                                          \
  "uniform float uAmbient;\n"                                                                          \
  "uniform vec3 uSunColor;\n"                                                                          \
  "uniform vec3 uAmbientColor;\n"                                                                      \
  "uniform int uLightCount;\n"                                                                         \
  "uniform vec3 uLightPos[MAX_LIGHTS];\n"                                                              \
  "uniform float uLightRadius[MAX_LIGHTS];\n"                                                          \
  "uniform vec3 uLightColor[MAX_LIGHTS];\n"                                                            \
  "uniform float uAmbientMultiplier;\n"                                                                \
  "vec3 lightAt(vec3 n, vec3 toLight, vec3 world) {\n"                                                 \
  "  float ambient = clamp(uAmbient * uAmbientMultiplier, 0.0, 1.0);\n"                                \
  "  vec3 light = ambient * uAmbientColor + (1.0 - uAmbient) * max(dot(n, toLight), 0.0) * uSunColor;\n" \
  "#ifdef POINT_LIGHTS\n"                                                                              \
  "  for (int i = 0; i < uLightCount; ++i) {\n"                                                        \
  "    vec3 d = uLightPos[i] - world;\n"                                                               \
  "    float dist = length(d);\n"                                                                      \
  "    float f = clamp(1.0 - (dist * dist) / (uLightRadius[i] * uLightRadius[i]), 0.0, 1.0);\n"       \
  "    float lambert = max(dot(n, d / max(dist, 0.0001)), 0.0);\n"                                     \
  "    light += uLightColor[i] * (f * f * lambert);\n"                                                 \
  "  }\n"                                                                                              \
  "#endif\n"                                                                                           \
  "  return light;\n"                                                                                  \
  "}\n"

// The mesh and geometry shaders come in variants (VFramePlan::Feature):
// the features a draw needs are defined ahead of the source.
const char* kVsMesh = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
#if defined(LIT) && !defined(VERTEX_LIGHTING)
#define PIXEL_LIGHTING
#endif
#if defined(SPECULAR) || (defined(POINT_LIGHTS) && defined(PIXEL_LIGHTING))
#define WORLD
#endif
#ifdef PIXEL_LIGHTING
out vec3 vNormal;
#endif
#ifdef WORLD
out vec3 vWorld;
#endif
#ifdef TEXTURED
out vec2 vUV;
#endif
#ifdef VERTEX_LIGHTING
)" MESH_LIGHTING R"(
// The light on the front and on the back of the triangles (double-sided
// surfaces show their back lit from that side).
out vec3 vLight;
out vec3 vLightBack;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
#ifdef WORLD
  vWorld = world.xyz;
#endif
#ifdef PIXEL_LIGHTING
  vNormal = uNormal * aNormal;
#endif
#ifdef TEXTURED
  vUV = aUV;
#endif
#ifdef VERTEX_LIGHTING
  vec3 n = normalize(uNormal * aNormal);
  vec3 toLight = -normalize(uLightDir);
  vLight = lightAt(n, toLight, world.xyz);
  vLightBack = lightAt(-n, toLight, world.xyz);
#endif
})";
// Runs the lighting code of MESH_LIGHTING per pixel. In lightAt the ambient part is uAmbient times
// uAmbientMultiplier clamped to 0..1, while the sun part is scaled by 1 - uAmbient alone: uAmbient
// 0.3 with multiplier 2 gives ambient 0.6 and sun 0.7. A point light fades by (1 -
// dist²/radius²)², clamped, so at half its radius it gives 0.5625 of its colour times the Lambert
// term.
const char* kFsMesh = R"(
#if defined(LIT) && !defined(VERTEX_LIGHTING)
#define PIXEL_LIGHTING
#endif
#ifdef PIXEL_LIGHTING
in vec3 vNormal;
)" MESH_LIGHTING R"(
#endif
#if defined(SPECULAR) || (defined(POINT_LIGHTS) && defined(PIXEL_LIGHTING))
in vec3 vWorld;
#endif
#ifdef TEXTURED
in vec2 vUV;
#endif
#ifdef VERTEX_LIGHTING
in vec3 vLight;
in vec3 vLightBack;
#endif
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uCamera;
uniform float uAlphaThreshold;
uniform vec4 uFlashColor;
uniform float uFlashStrength;
uniform vec4 uMaterialParams;
out vec4 oColor;
void main() {
#ifdef TEXTURED
  vec4 base = texture(uTex, vUV) * uColor;
#else
  vec4 base = uColor;
#endif
#ifdef ALPHA_TEST
  if (base.a < uAlphaThreshold)
    discard;
#endif
  vec3 colour = base.rgb;
#ifdef PIXEL_LIGHTING
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing)
    n = -n;
  vec3 toLight = -normalize(uLightDir);
#ifdef POINT_LIGHTS
  vec3 light = lightAt(n, toLight, vWorld);
#else
  vec3 light = lightAt(n, toLight, vec3(0.0));
#endif
#ifdef SPECULAR
  vec3 view = normalize(uCamera - vWorld);
  vec3 h = normalize(toLight + view);
  float specular = uMaterialParams.x * pow(max(dot(n, h), 0.0), max(uMaterialParams.y, 1.0));
  colour = colour * light + vec3(specular);
#else
  colour = colour * light;
#endif
#endif
#ifdef VERTEX_LIGHTING
  colour = colour * (gl_FrontFacing ? vLight : vLightBack);
#endif
#ifdef FLASH
  colour = mix(colour, uFlashColor.rgb, clamp(uFlashStrength * uFlashColor.a, 0.0, 1.0));
#endif
  oColor = vec4(colour, base.a);
})";

// The texture coordinate is tiled, then offset: aUV (0.5, 1) with uUVTransform (4, 1, 0.25, 0)
// becomes (2.25, 1), which the GL_REPEAT wrap of uploaded textures turns into repetition.
const char* kVsGeometry = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec4 uUVTransform; // xy: tiling, zw: offset
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUV;
#endif
void main() {
  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
  vColor = aColor;
#ifdef TEXTURED
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
#endif
})";
// With ALPHA_TEST, fragments whose combined alpha is under uAlphaThreshold are discarded, so they
// write neither colour nor depth.
const char* kFsGeometry = R"(
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUV;
#endif
uniform sampler2D uTex;
uniform float uAlphaThreshold;
out vec4 oColor;
void main() {
#ifdef TEXTURED
  vec4 c = texture(uTex, vUV) * vColor;
#else
  vec4 c = vColor;
#endif
#ifdef ALPHA_TEST
  if (c.a < uAlphaThreshold)
    discard;
#endif
  oColor = c;
})";

// The variant that does everything a draw may need (lit per pixel), built
// at the start and used where another does not build.
constexpr unsigned kFullVariant = (VFramePlan::kFeatureVariants - 1) & ~unsigned(VFramePlan::VertexLighting);

// A shader's source with the defines of a variant's features ahead of it.
std::string variantSource(const char* body, unsigned features) {
  // GLSL needs the version line first, so the defines follow it and the shader body comes last;
  // for Textured|Lit the source is the version line, #define TEXTURED, #define LIT, then the body.
  std::string source = "#version 330 core\n";
  const std::pair<unsigned, const char*> names[] = {
      {VFramePlan::Textured, "TEXTURED"}, {VFramePlan::AlphaTest, "ALPHA_TEST"},
      {VFramePlan::Lit, "LIT"},           {VFramePlan::Specular, "SPECULAR"},
      {VFramePlan::PointLights, "POINT_LIGHTS"}, {VFramePlan::Flash, "FLASH"},
      {VFramePlan::VertexLighting, "VERTEX_LIGHTING"}};
  // Each feature bit set in features adds its define; bits not in this table add nothing.
  for (const auto& [feature, name] : names) {
    if (features & feature)
      source += std::string("#define ") + name + "\n";
  }
  return source + body;
}

// Depth of field: a separable blur of the reduced picture, then the mix of
// the sharp and the blurred picture by each pixel's distance from the focus.
const char* kFsBlur = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform vec2 uDirection;
uniform float uRadius;
out vec4 oColor;
void main() {
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int i = -6; i <= 6; ++i) {
    float x = float(i) / 6.0;
    float w = exp(-2.0 * x * x);
    sum += texture(uTex, vUV + uDirection * uTexel * (x * uRadius)) * w;
    weights += w;
  }
  oColor = sum / weights;
})";
// The stored depth is turned back into a distance from the camera: ndc -1 gives the near clip and
// +1 the far clip. The blur share k is 0 within half of uFocus.y from uFocus.x and reaches 1 one
// half-depth further out. With focus 10 and depth 10, a distance of 12 stays sharp, 17.5 gets k
// 0.5 and 20 is fully blurred.
const char* kFsDof = R"(#version 330 core
uniform sampler2D uTex;
uniform sampler2D uBlur;
uniform sampler2D uDepth;
uniform vec2 uFocus;
uniform vec2 uClip;
uniform vec2 uFrame;
out vec4 oColor;
void main() {
  vec2 uv = gl_FragCoord.xy / uFrame;
  float ndc = texture(uDepth, uv).r * 2.0 - 1.0;
  float n = uClip.x, f = uClip.y;
  float dist = 2.0 * n * f / ((f + n) - ndc * (f - n));
  float halfDepth = max(uFocus.y * 0.5, 0.0001);
  float k = clamp((abs(dist - uFocus.x) - halfDepth) / halfDepth, 0.0, 1.0);
  oColor = vec4(mix(texture(uTex, uv).rgb, texture(uBlur, uv).rgb, k), 1.0);
})";

// A triangle covering the screen, from the vertex index alone.
const char* kVsPresent = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
// Raises each channel to the power of its own gamma component and drops alpha, so the window gets
// an opaque picture.
const char* kFsPresent = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform vec3 uGamma;
out vec4 oColor;
void main() { oColor = vec4(pow(texture(uTex, vUV).rgb, uGamma), 1.0); })";

// A picture copied as it is (over the triangle of kVsPresent).
const char* kFsCopy = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV); })";

// 2D drawing onto a picture that has its gamma already (a reduced scene's
// frame): each draw's colour gets the gamma before it is blended.
const char* kFs2DGamma = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec3 uGamma;
out vec4 oColor;
void main() {
  vec4 c = texture(uTex, vUV) * vColor;
  oColor = vec4(pow(c.rgb, uGamma), c.a);
})";

// Whether the context offers an extension.
bool hasExtension(const VGLFunctions& gl, const char* name) {
  // In a core profile the extension list is read one name at a time by index, not as one long
  // string.
  GLint count = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* e = gl.GetStringi(GL_EXTENSIONS, GLuint(i));
    // Only an exact match counts, so a name that is a prefix of a longer one does not match.
    if (e && std::strcmp(reinterpret_cast<const char*>(e), name) == 0)
      return true;
  }
  return false;
}
} // namespace

// Keeps the loader; no GL call is made until init.
VGLRenderBackend::VGLRenderBackend(ProcAddress procAddress) : m_procAddress(std::move(procAddress)) {}

// GL objects go with deInit while the context exists; afterwards there is
// nothing left to call.
VGLRenderBackend::~VGLRenderBackend() = default;

// Compiles both stages, links them and looks up every uniform name any program here uses. Names a
// program lacks get location -1, which GL ignores on upload, so one Program layout serves every
// shader. On failure, error holds the log and false is returned.
bool VGLRenderBackend::buildProgram(Program& p, const char* vs, const char* fs, std::string& error) {
  auto compile = [&](GLenum type, const char* src) -> GLuint {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      // The log is cut to 1023 characters; the zeroed last byte keeps it terminated.
      char log[1024] = {};
      gl.GetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
      error = std::string("shader does not compile: ") + log;
      gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  // The fragment stage is compiled only after the vertex stage succeeded, so a failed vertex stage
  // leaves nothing else to free.
  GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs) : 0;
  if (!v || !f) {
    if (v)
      gl.DeleteShader(v);
    return false;
  }
  p.id = gl.CreateProgram();
  gl.AttachShader(p.id, v);
  gl.AttachShader(p.id, f);
  gl.LinkProgram(p.id);
  // Shaders can be deleted once linked: the program keeps what it needs, and they are freed with
  // it.
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  // p.id stays set when linking fails; variant deletes it, and deInit deletes any program that has
  // an id.
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(p.id, sizeof(log) - 1, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    return false;
  }
  p.uScreen = gl.GetUniformLocation(p.id, "uScreen");
  p.uTex = gl.GetUniformLocation(p.id, "uTex");
  p.uViewProj = gl.GetUniformLocation(p.id, "uViewProj");
  p.uGamma = gl.GetUniformLocation(p.id, "uGamma");
  p.uModel = gl.GetUniformLocation(p.id, "uModel");
  p.uNormal = gl.GetUniformLocation(p.id, "uNormal");
  p.uLightDir = gl.GetUniformLocation(p.id, "uLightDir");
  p.uAmbient = gl.GetUniformLocation(p.id, "uAmbient");
  p.uSunColor = gl.GetUniformLocation(p.id, "uSunColor");
  p.uAmbientColor = gl.GetUniformLocation(p.id, "uAmbientColor");
  p.uColor = gl.GetUniformLocation(p.id, "uColor");
  p.uCamera = gl.GetUniformLocation(p.id, "uCamera");
  p.uLightCount = gl.GetUniformLocation(p.id, "uLightCount");
  p.uLightPos = gl.GetUniformLocation(p.id, "uLightPos");
  p.uLightRadius = gl.GetUniformLocation(p.id, "uLightRadius");
  p.uLightColor = gl.GetUniformLocation(p.id, "uLightColor");
  p.uAlphaThreshold = gl.GetUniformLocation(p.id, "uAlphaThreshold");
  p.uFlashColor = gl.GetUniformLocation(p.id, "uFlashColor");
  p.uFlashStrength = gl.GetUniformLocation(p.id, "uFlashStrength");
  p.uAmbientMultiplier = gl.GetUniformLocation(p.id, "uAmbientMultiplier");
  p.uMaterialParams = gl.GetUniformLocation(p.id, "uMaterialParams");
  p.uDepth = gl.GetUniformLocation(p.id, "uDepth");
  p.uBlur = gl.GetUniformLocation(p.id, "uBlur");
  p.uTexel = gl.GetUniformLocation(p.id, "uTexel");
  p.uDirection = gl.GetUniformLocation(p.id, "uDirection");
  p.uRadius = gl.GetUniformLocation(p.id, "uRadius");
  p.uFocus = gl.GetUniformLocation(p.id, "uFocus");
  p.uClip = gl.GetUniformLocation(p.id, "uClip");
  p.uViewport = gl.GetUniformLocation(p.id, "uViewport");
  p.uFrame = gl.GetUniformLocation(p.id, "uFrame");
  p.uUVTransform = gl.GetUniformLocation(p.id, "uUVTransform");
  return true;
}

const VGLRenderBackend::Program& VGLRenderBackend::variant(Program (&variants)[VFramePlan::kFeatureVariants],
                                                         unsigned features, const char* vs, const char* fs) {
  // Variants are cached by their feature bits; the modulo keeps any bits beyond the table inside
  // it. A slot with an id is already built and is returned as it is.
  Program& p = variants[features % VFramePlan::kFeatureVariants];
  if (p.id)
    return p;
  std::string error;
  if (buildProgram(p, variantSource(vs, features).c_str(), variantSource(fs, features).c_str(), error))
    return p;
  // A failed build leaves the slot empty, so a later call tries again, and the draw goes on with
  // the full variant built in init.
  if (p.id)
    gl.DeleteProgram(p.id);
  p = Program();
  return variants[kFullVariant];
}

bool VGLRenderBackend::init(std::string& error) {
  const char* missing = nullptr;
  // Adapts the stored ProcAddress to the plain function pointer plus user pointer that gl.load
  // takes.
  auto loader = [](const char* name, void* user) { return (*static_cast<ProcAddress*>(user))(name); };
  // Without a loader, or when an entry point cannot be found, init fails, naming the missing entry
  // point when gl.load reports one.
  if (!m_procAddress || !gl.load(loader, &m_procAddress, missing)) {
    error = std::string("OpenGL entry point missing: ") + (missing ? missing : "no context");
    return false;
  }
  GLint major = 0, minor = 0;
  gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  gl.GetIntegerv(GL_MINOR_VERSION, &minor);
  const GLubyte* version = gl.GetString(GL_VERSION);
  // m_version keeps the driver's version text, or "?" when there is none, for the error message
  // below.
  m_version = version ? reinterpret_cast<const char*>(version) : "?";
  const GLubyte* renderer = gl.GetString(GL_RENDERER);
  const std::string rendererName = renderer ? reinterpret_cast<const char*>(renderer) : "";
  // Renderer names containing these strings mark a software rasteriser; applySampler then leaves
  // anisotropic filtering off.
  m_softwareRasteriser = rendererName.find("llvmpipe") != std::string::npos ||
                         rendererName.find("softpipe") != std::string::npos ||
                         rendererName.find("Software Rasterizer") != std::string::npos;
  // The version is read only after loading, because GetIntegerv is itself a loaded entry point;
  // 3.2 fails here while 3.3 and 4.0 pass.
  if (major < 3 || (major == 3 && minor < 3)) {
    error = "OpenGL 3.3 is needed, the driver offers " + m_version;
    return false;
  }
  // Only the full mesh and geometry variants are built here. variant() builds the others on first
  // use and falls back to these, so they must exist before any draw. The first failure stops the
  // chain and leaves its message in error.
  if (!buildProgram(m_2d, kVs2D, kFs2D, error) || !buildProgram(m_debug, kVsDebug, kFsDebug, error) ||
      !buildProgram(m_mesh[kFullVariant], variantSource(kVsMesh, kFullVariant).c_str(),
                    variantSource(kFsMesh, kFullVariant).c_str(), error) ||
      !buildProgram(m_geometry[kFullVariant], variantSource(kVsGeometry, kFullVariant).c_str(),
                    variantSource(kFsGeometry, kFullVariant).c_str(), error) ||
      !buildProgram(m_present, kVsPresent, kFsPresent, error) ||
      !buildProgram(m_copy, kVsPresent, kFsCopy, error) || !buildProgram(m_2dGamma, kVs2D, kFs2DGamma, error) ||
      !buildProgram(m_blur, kVsPresent, kFsBlur, error) || !buildProgram(m_dof, kVsPresent, kFsDof, error))
    return false;

  // The overlay vertex array: 20-byte vertices with the pixel position at byte 0, the texture
  // coordinate at 8 and four normalised colour bytes at 16, matching kVs2D's locations 0, 1 and 2.
  gl.GenVertexArrays(1, &m_vao2d);
  gl.GenBuffers(1, &m_vbo2d);
  gl.BindVertexArray(m_vao2d);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo2d);
  static_assert(sizeof(VOverlayVertex) == 20, "overlay vertices are uploaded as they are");
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(VOverlayVertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(VOverlayVertex), reinterpret_cast<void*>(8));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(VOverlayVertex),
                         reinterpret_cast<void*>(16));

  // Debug vertices: a 12-byte position, then four normalised colour bytes at byte 12, for
  // kVsDebug.
  gl.GenVertexArrays(1, &m_vaoDebug);
  gl.GenBuffers(1, &m_vboDebug);
  gl.BindVertexArray(m_vaoDebug);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboDebug);
  static_assert(sizeof(VDebugVertex) == 16, "debug vertices are uploaded as they are");
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VDebugVertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(VDebugVertex), reinterpret_cast<void*>(12));

  // The geometry vertex array records the vertex layout and also the element buffer binding, so
  // binding m_vaoGeometry later restores the index buffer too.
  gl.GenVertexArrays(1, &m_vaoGeometry);
  gl.GenBuffers(1, &m_vboGeometry);
  gl.GenBuffers(1, &m_iboGeometry);
  gl.BindVertexArray(m_vaoGeometry);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboGeometry);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_iboGeometry);
  gl.EnableVertexAttribArray(0);
  // Position at byte 0, colour bytes at 12 and texture coordinate at 16 within VSimpleVertex, for
  // kVsGeometry's locations.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VSimpleVertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(VSimpleVertex), reinterpret_cast<void*>(12));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(VSimpleVertex), reinterpret_cast<void*>(16));

  // An array with no attributes, bound for the full-screen triangle of kVsPresent, which builds
  // its corners from gl_VertexID; a core profile needs some vertex array bound in order to draw.
  gl.GenVertexArrays(1, &m_vaoEmpty);
  gl.BindVertexArray(0);

  // A 1x1 opaque white texture stands in for absent or unusable textures: sampling it gives 1, so
  // colours are left unchanged.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl.GenTextures(1, &m_white);
  gl.BindTexture(GL_TEXTURE_2D, m_white);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // One query object counts shaded pixels for the stats: fragment shader invocations where the
  // extension exists, otherwise samples that passed.
  gl.GenQueries(1, &m_pixelQuery);
  // GL_FRAGMENT_SHADER_INVOCATIONS_ARB
  m_pixelQueryTarget = hasExtension(gl, "GL_ARB_pipeline_statistics_query") ? 0x82F4 : GL_SAMPLES_PASSED;

  // One check at the end catches an error from any of the setup calls above; m_ready is set only
  // when there is none.
  GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up";
    return false;
  }
  m_ready = true;
  return true;
}

void VGLRenderBackend::deInit() {
  // If init never loaded the entry points, there are no GL objects and no functions to call.
  if (!gl.DeleteProgram)
    return;
  // Render targets, cached meshes and post targets go first, then programs, buffers, arrays and
  // textures; each handle is zeroed so a later init starts from empty state.
  destroyTargets();
  destroyReducedTarget();
  for (auto& m : m_meshes)
    freeMesh(m.second);
  m_meshes.clear();
  destroyPostTargets();
  std::vector<Program*> programs = {&m_2d, &m_2dGamma, &m_debug, &m_present, &m_copy, &m_blur, &m_dof};
  for (unsigned i = 0; i < VFramePlan::kFeatureVariants; ++i)
    programs.insert(programs.end(), {&m_mesh[i], &m_geometry[i]});
  for (Program* p : programs) {
    if (p->id)
      gl.DeleteProgram(p->id);
    *p = Program();
  }
  GLuint buffers[] = {m_vbo2d, m_vboDebug, m_vboGeometry, m_iboGeometry};
  // GL ignores the name 0 when deleting, so buffers that were never created do no harm here.
  gl.DeleteBuffers(4, buffers);
  GLuint arrays[] = {m_vao2d, m_vaoDebug, m_vaoGeometry, m_vaoEmpty};
  gl.DeleteVertexArrays(4, arrays);
  m_vbo2d = m_vboDebug = m_vboGeometry = m_iboGeometry = 0;
  m_vao2d = m_vaoDebug = m_vaoGeometry = m_vaoEmpty = 0;
  if (m_white)
    gl.DeleteTextures(1, &m_white);
  m_white = 0;
  // m_textures holds only the textures uploaded by textureFor; the white texture was deleted on
  // its own above.
  for (const auto& t : m_textures)
    gl.DeleteTextures(1, &t.first);
  m_textures.clear();
  if (m_pixelQuery)
    gl.DeleteQueries(1, &m_pixelQuery);
  m_pixelQuery = 0;
  m_ready = false;
  m_havePicture = false;
}

// Reports whether init completed; the reason is filled in only when it did not.
bool VGLRenderBackend::checkShaderSupport(std::string& reason) const {
  if (m_ready)
    return true;
  reason = "the OpenGL 3.3 renderer did not start";
  return false;
}

void VGLRenderBackend::destroyTargets() {
  if (m_sceneFbo)
    gl.DeleteFramebuffers(1, &m_sceneFbo);
  if (m_outFbo)
    gl.DeleteFramebuffers(1, &m_outFbo);
  if (m_sceneDepth)
    gl.DeleteRenderbuffers(1, &m_sceneDepth);
  GLuint textures[] = {m_sceneTex, m_outTex};
  for (GLuint t : textures) {
    if (t)
      gl.DeleteTextures(1, &t);
  }
  m_sceneFbo = m_outFbo = m_sceneDepth = m_sceneTex = m_outTex = 0;
  m_targetW = m_targetH = 0;
}

bool VGLRenderBackend::ensureTargets(int width, int height) {
  // Targets are kept while the frame size stays the same; any change of size remakes both.
  if (m_sceneFbo && width == m_targetW && height == m_targetH)
    return true;
  destroyTargets();
  // The scene picture is a colour texture plus a depth-stencil renderbuffer that presentFrame
  // draws into. m_outFbo below has colour only and is the target readPresentedPixels reads.
  m_sceneTex = makeTargetTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  m_sceneDepth = makeDepthBuffer(width, height);
  m_sceneFbo = makeFramebuffer(m_sceneTex);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_sceneDepth);
  // makeFramebuffer leaves its framebuffer bound, so each status check tests the one just made.
  bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  m_outTex = makeTargetTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  m_outFbo = makeFramebuffer(m_outTex);
  ok = ok && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // If either framebuffer is incomplete, both are freed and the size reset, so the next frame
  // tries again from the start.
  if (!ok) {
    destroyTargets();
    return false;
  }
  m_targetW = width;
  m_targetH = height;
  return true;
}

GLuint VGLRenderBackend::makeTargetTexture(int width, int height, GLint internal, GLenum format, GLenum type,
                                           GLint filter) {
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  // A null data pointer only allocates storage; the texture is filled later by rendering or blits.
  gl.TexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamped edges keep linear sampling at the picture's border from mixing in the opposite edge.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

GLuint VGLRenderBackend::makeDepthBuffer(int width, int height) {
  GLuint depth = 0;
  gl.GenRenderbuffers(1, &depth);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
  // Depth and stencil in one buffer, to fit GL_DEPTH_STENCIL_ATTACHMENT.
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  return depth;
}

GLuint VGLRenderBackend::makeFramebuffer(GLuint colour) {
  GLuint fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  // Attaches the colour texture at level 0 and leaves the framebuffer bound for the caller's
  // further attachments and status check.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  return fbo;
}

void VGLRenderBackend::applyDepthAndCulling(const VSimpleRenderState_t& state, bool neverCulled) {
  // ALWAYSVISIBLE turns the depth test off so the draw shows over everything; NODEPTHWRITE keeps
  // the test but leaves the depth buffer unchanged. neverCulled (debug lines) and DOUBLESIDED both
  // turn culling off.
  if (state.IsFlagSet(RENDERSTATEFLAG_ALWAYSVISIBLE))
    gl.Disable(GL_DEPTH_TEST);
  else
    gl.Enable(GL_DEPTH_TEST);
  gl.DepthMask(state.IsFlagSet(RENDERSTATEFLAG_NODEPTHWRITE) ? GL_FALSE : GL_TRUE);
  if (neverCulled || state.IsFlagSet(RENDERSTATEFLAG_DOUBLESIDED))
    gl.Disable(GL_CULL_FACE);
  else
    gl.Enable(GL_CULL_FACE);
}

GLuint VGLRenderBackend::textureFor(VTextureObject* texture) {
  // A null texture draws with white.
  if (!texture)
    return m_white;
  // A texture that has a handle was uploaded before; its pixels are not read again until
  // releaseTexture clears the handle.
  if (texture->getGpuHandle() != 0)
    return texture->getGpuHandle();
  const std::vector<std::uint8_t>& pixels = texture->getPixels();
  int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
  // A texture whose pixel data is smaller than width x height x 4 bytes, or whose size is not
  // positive, draws as white and its pixels are never read.
  if (pixels.size() < std::size_t(w) * std::size_t(h) * 4 || w <= 0 || h <= 0)
    return m_white;
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Repeat wrapping lets texture coordinates beyond 0..1 tile, which the geometry UV transform
  // relies on; filtering is set per draw in applySampler.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  texture->setGpuHandle(tex);
  // The size is kept so that applySampler can count mip levels' bytes later; a 256x256 texture
  // adds 262144 bytes to this frame's upload count.
  m_textures[tex] = GpuTexture{w, h, false};
  m_uploadedBytes += std::int64_t(w) * h * 4;
  return tex;
}

void VGLRenderBackend::releaseTexture(VTextureObject* texture) {
  GLuint tex = texture ? texture->getGpuHandle() : 0;
  if (!tex)
    return;
  // Only textures this backend uploaded are deleted, and only while GL is loaded; the handle is
  // cleared in any case, so the next textureFor uploads again.
  if (m_textures.erase(tex) > 0 && gl.DeleteTextures)
    gl.DeleteTextures(1, &tex);
  texture->setGpuHandle(0);
}

void VGLRenderBackend::applyBlend(int transparency) {
  // Multiplicative multiplies the destination by the source colour; alpha blends by source alpha;
  // additive adds the source colour scaled by its alpha. Any other value draws opaque.
  switch (transparency) {
  case VIS_TRANSP_MULTIPLICATIVE:
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_DST_COLOR, GL_ZERO);
    break;
  case VIS_TRANSP_ALPHA:
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    break;
  case VIS_TRANSP_ADDITIVE:
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    break;
  default:
    gl.Disable(GL_BLEND);
    break;
  }
}

void VGLRenderBackend::applySampler(GLuint tex, bool filtering, bool mipmapped, float lodBias,
                                    int filterMode) {
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, tex);
  // The white texture keeps the nearest filtering it was made with.
  if (tex == m_white)
    return;
  // Mipmaps are made once, the first time a texture is drawn with mipmapping, and their bytes are
  // counted then: for 4x2 the loop adds the 2x1 and 1x1 levels, 8 + 4 = 12 bytes.
  if (mipmapped) {
    auto t = m_textures.find(tex);
    if (t != m_textures.end() && !t->second.mipmapped) {
      gl.GenerateMipmap(GL_TEXTURE_2D);
      t->second.mipmapped = true;
      for (int w = t->second.width, h = t->second.height; w > 1 || h > 1;) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        m_uploadedBytes += std::int64_t(w) * h * 4;
      }
    }
  }
  // Without mipmaps only the filtering flag counts. With them, the frame's filter mode decides:
  // point, bilinear, or trilinear for anything else, anisotropic included.
  GLint mag = filtering ? GL_LINEAR : GL_NEAREST;
  GLint min = mag;
  if (mipmapped) {
    switch (filterMode) {
    case VRenderSettings::FILTER_POINT:
      min = GL_NEAREST_MIPMAP_NEAREST;
      mag = GL_NEAREST;
      break;
    case VRenderSettings::FILTER_BILINEAR:
      min = GL_LINEAR_MIPMAP_NEAREST;
      mag = GL_LINEAR;
      break;
    default:
      min = GL_LINEAR_MIPMAP_LINEAR;
      mag = GL_LINEAR;
      break;
    }
  }
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  // The LOD bias has meaning only with mipmaps, so it is reset to 0 otherwise; texture state
  // persists between draws, which is why each of these parameters is set on every bind.
  gl.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, mipmapped ? lodBias : 0.0f);
  // Anisotropic filtering where a graphics processor does it. Mesa's
  // software rasteriser filters anisotropically in a loop over the texels
  // of each pixel's footprint: that doubled the processor time of a level's
  // frame, and a frame with the camera in the ground (the first of a
  // level's intro) never finished. There the textures are filtered
  // trilinearly.
  const bool anisotropic =
      mipmapped && filterMode == VRenderSettings::FILTER_ANISOTROPIC && !m_softwareRasteriser;
  // A value of 1.0 turns anisotropic filtering off; it is set every time because an earlier draw
  // may have given the same texture 8.
  gl.TexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, anisotropic ? 8.0f : 1.0f);
  // Drivers without anisotropic filtering refuse the last call; that is fine.
  while (gl.GetError() != GL_NO_ERROR) {
  }
}

void VGLRenderBackend::setScissor(const VDrawCommand* cmd, int frameHeight) {
  // Without a command, or for an unclipped one, the scissor test is turned off.
  if (!cmd || !cmd->clipped) {
    gl.Disable(GL_SCISSOR_TEST);
    return;
  }
  // The clip rectangle is in pixels with y pointing down, clamped at 0 and rounded; GL's scissor
  // counts y from the bottom, hence frameHeight - y1. Min (10.4, 20.6) and max (100.5, 50.2) on a
  // 600-high frame give x0 10, y0 21, x1 101, y1 50, and a scissor at (10, 550) of size 91x29.
  int x0 = int(std::max(0.0f, cmd->clip.m_vMin.x) + 0.5f);
  int y0 = int(std::max(0.0f, cmd->clip.m_vMin.y) + 0.5f);
  int x1 = int(std::max(0.0f, cmd->clip.m_vMax.x) + 0.5f);
  int y1 = int(std::max(0.0f, cmd->clip.m_vMax.y) + 0.5f);
  gl.Enable(GL_SCISSOR_TEST);
  // Inverted rectangles clamp to zero size, which clips everything.
  gl.Scissor(x0, frameHeight - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void VGLRenderBackend::upload2D(const void* data, std::size_t bytes) {
  gl.BindVertexArray(m_vao2d);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo2d);
  // The buffer gets new storage on each call with the stream hint, since its contents change every
  // draw.
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

void VGLRenderBackend::draw2D(int width, int height, const VDrawCommand& first, VTextureObject* texture,
                              const std::vector<VOverlayVertex>& vertices) {
  // Empty batches draw nothing and leave GL state unchanged.
  if (vertices.empty())
    return;
  gl.Viewport(0, 0, width, height);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  // A batch takes its clip, blend and filtering from its first command alone.
  setScissor(&first, height);
  applyBlend(first.state.GetTransparency());
  // Once the reduced scene has been scaled up with its gamma, 2D colours get the gamma in the
  // shader instead, so they match the picture they are blended onto.
  const Program& program = m_gammaInPicture ? m_2dGamma : m_2d;
  gl.UseProgram(program.id);
  gl.Uniform2f(program.uScreen, float(width), float(height));
  gl.Uniform1i(program.uTex, 0);
  if (m_gammaInPicture)
    gl.Uniform3f(program.uGamma, m_gamma[0], m_gamma[1], m_gamma[2]);
  applySampler(textureFor(texture), first.state.IsFlagSet(RENDERSTATEFLAG_FILTERING), false, 0.0f, 0);
  upload2D(vertices.data(), vertices.size() * sizeof(VOverlayVertex));
  gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
}

void VGLRenderBackend::drawOverlay(int width, int height, const VFramePlan::Step& step) {
  m_overlayVertices.clear();
  // All commands of the step merge into one vertex list and one draw: quads bring their own
  // vertices, and every other command is treated as text and turned into glyph vertices.
  // m_overlayVertices and m_glyphs are reused across calls so their memory is kept.
  for (std::uint32_t i = 0; i < step.count; ++i) {
    const VDrawCommand& c = step.command[i];
    if (c.type == VDrawCommand::Type::Quad) {
      m_overlayVertices.insert(m_overlayVertices.end(), c.vertices.begin(), c.vertices.end());
      continue;
    }
    c.font->buildGlyphs(c.text, c.pos, c.scale, c.color, m_glyphs);
    for (const VisFont_cl::GlyphBatch& b : m_glyphs)
      m_overlayVertices.insert(m_overlayVertices.end(), b.vertices.begin(), b.vertices.end());
  }
  draw2D(width, height, *step.command, step.texture, m_overlayVertices);
}

void VGLRenderBackend::drawTextPage(int width, int height, const VFramePlan::Step& step) {
  const VDrawCommand& c = *step.command;
  // The text is laid out again for each page step, and only the glyph batch for this step's page
  // is drawn, since each page has its own texture.
  c.font->buildGlyphs(c.text, c.pos, c.scale, c.color, m_glyphs);
  for (const VisFont_cl::GlyphBatch& b : m_glyphs) {
    if (b.page == step.page)
      draw2D(width, height, c, step.texture, b.vertices);
  }
}

void VGLRenderBackend::viewRect(const VDrawList& frame, const VRenderView& view, GLint rect[4]) const {
  // GL viewports count y from the bottom, so the view's top-down y becomes the gap between its
  // bottom edge and the frame's bottom: a view at y 0 of height 360 in a 720-high frame gets 360.
  const int bottom = frame.height - view.y - view.height;
  if (!m_inReduced) {
    rect[0] = view.x;
    rect[1] = bottom;
    rect[2] = view.width;
    rect[3] = view.height;
    return;
  }
  // Edges mapped alone, so that views side by side stay side by side.
  auto x = [&](int v) { return GLint(std::lround(double(v) * m_reducedW / frame.width)); };
  auto y = [&](int v) { return GLint(std::lround(double(v) * m_reducedH / frame.height)); };
  // A 1000-wide frame reduced to 333 with two views of 500: the shared edge 500 maps to
  // lround(166.5) = 167, so the views get 167 and 166 pixels and meet with no gap or overlap.
  rect[0] = x(view.x);
  rect[1] = y(bottom);
  rect[2] = x(view.x + view.width) - rect[0];
  rect[3] = y(bottom + view.height) - rect[1];
}

void VGLRenderBackend::setView(const VDrawList& frame, const VRenderView& view) {
  // A scissor left on by a 2D or clear step would otherwise clip the view.
  gl.Disable(GL_SCISSOR_TEST);
  GLint r[4];
  viewRect(frame, view, r);
  gl.Viewport(r[0], r[1], r[2], r[3]);
}

void VGLRenderBackend::destroyReducedTarget() {
  if (m_reducedFbo)
    gl.DeleteFramebuffers(1, &m_reducedFbo);
  if (m_reducedDepth)
    gl.DeleteRenderbuffers(1, &m_reducedDepth);
  if (m_reducedTex)
    gl.DeleteTextures(1, &m_reducedTex);
  m_reducedFbo = m_reducedDepth = m_reducedTex = 0;
  m_reducedW = m_reducedH = 0;
}

bool VGLRenderBackend::ensureReducedTarget(int width, int height) {
  if (m_reducedFbo && width == m_reducedW && height == m_reducedH)
    return true;
  destroyReducedTarget();
  m_reducedTex = makeTargetTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  m_reducedDepth = makeDepthBuffer(width, height);
  m_reducedFbo = makeFramebuffer(m_reducedTex);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_reducedDepth);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    destroyReducedTarget();
    return false;
  }
  m_reducedW = width;
  m_reducedH = height;
  return true;
}

void VGLRenderBackend::resolveReducedScene(const VDrawList& frame) {
  // Cleared first so the 2D steps and later views draw at full size; this also makes the call
  // inside presentFrame's loop happen only once per frame.
  m_inReduced = false;
  // Scaled up with its gamma onto the window or the frame's picture in one
  // pass, which has its gamma from here on: the 2D drawing over it applies
  // the gamma to its own colours. (The gamma at the reduced size and a
  // plain copy instead would shade fewer pixels, but a pass of its own
  // costs the software rasteriser more than the pixels it saves: its
  // threads are started and waited for once more each frame.)
  drawPicture(m_onWindow ? 0 : m_sceneFbo, frame.width, frame.height, m_reducedTex, m_present);
  m_gammaInPicture = true;
}

void VGLRenderBackend::drawDebug(const VDrawList& frame, const VDrawCommand& cmd) {
  // Commands whose view lies outside the frame's list, or that have no vertices, are skipped.
  if (cmd.view < 0 || cmd.view >= int(frame.views.size()) || cmd.debugVertices.empty())
    return;
  const VRenderView& view = frame.views[std::size_t(cmd.view)];
  setView(frame, view);
  const VSimpleRenderState_t& s = cmd.state;
  // Lines are never culled; debug triangles follow the state's double-sided flag.
  applyDepthAndCulling(s, cmd.type == VDrawCommand::Type::Lines);
  applyBlend(s.GetTransparency());
  gl.UseProgram(m_debug.id);
  gl.UniformMatrix4fv(m_debug.uViewProj, 1, GL_FALSE, view.viewProjection);
  gl.BindVertexArray(m_vaoDebug);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboDebug);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(cmd.debugVertices.size() * sizeof(VDebugVertex)),
                cmd.debugVertices.data(), GL_STREAM_DRAW);
  gl.DrawArrays(cmd.type == VDrawCommand::Type::Lines ? GL_LINES : GL_TRIANGLES, 0,
                GLsizei(cmd.debugVertices.size()));
  // Depth writes are turned back on, as later clears and draws expect them.
  gl.DepthMask(GL_TRUE);
}

void VGLRenderBackend::drawGeometry(const VDrawList& frame, const VFramePlan::Step& step) {
  const VDrawCommand& cmd = *step.command;
  if (cmd.view < 0 || cmd.view >= int(frame.views.size()) || cmd.geometry.empty())
    return;
  const std::size_t n = cmd.geometry.size();
  // Without indices, the vertex count must make whole triangles, and every index must lie within
  // the vertices; otherwise the draw is skipped before any GL state changes.
  if (cmd.geometryIndices.empty() && n % 3 != 0)
    return;
  for (std::uint32_t i : cmd.geometryIndices) {
    if (i >= n)
      return;
  }
  const VRenderView& view = frame.views[std::size_t(cmd.view)];
  setView(frame, view);
  const VSimpleRenderState_t& s = cmd.state;
  applyDepthAndCulling(s, false);
  // A nonzero bias pulls the triangles toward the camera, with factor and units both set to
  // -depthBias; a bias of 1 gives PolygonOffset(-1, -1), so they pass the GL_LEQUAL depth test
  // against coplanar surfaces.
  if (cmd.depthBias != 0.0f) {
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(-cmd.depthBias, -cmd.depthBias);
  }
  applyBlend(s.GetTransparency());
  // The program for this step's feature set, compiled the first time that set is drawn.
  const Program& program = variant(m_geometry, step.features, kVsGeometry, kFsGeometry);
  gl.UseProgram(program.id);
  gl.UniformMatrix4fv(program.uViewProj, 1, GL_FALSE, view.viewProjection);
  gl.UniformMatrix4fv(program.uModel, 1, GL_FALSE, cmd.transform);
  gl.Uniform1i(program.uTex, 0);
  gl.Uniform1f(program.uAlphaThreshold, cmd.constants.GetFloat("AlphaThreshold", 0.0f));
  // Tiled and scrolling textures (beams): "UVtiling" repeats, "UVScroll"
  // moves the texture.
  VShaderConstantBuffer::Value tiling{1, 1, 0, 0}, scroll{0, 0, 0, 0};
  cmd.constants.GetValue("UVtiling", tiling);
  cmd.constants.GetValue("UVScroll", scroll);
  gl.Uniform4f(program.uUVTransform, tiling[0], tiling[1], scroll[0], scroll[1]);
  // Geometry draws follow the state's filtering flag, while mesh draws always filter.
  applySampler(textureFor(cmd.texture), s.IsFlagSet(RENDERSTATEFLAG_FILTERING), true, frame.textureLODBias,
               frame.textureFilterMode);
  gl.BindVertexArray(m_vaoGeometry);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_vboGeometry);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(VSimpleVertex)), cmd.geometry.data(), GL_STREAM_DRAW);
  if (cmd.geometryIndices.empty()) {
    gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(n));
  } else {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_iboGeometry);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cmd.geometryIndices.size() * sizeof(std::uint32_t)),
                  cmd.geometryIndices.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_TRIANGLES, GLsizei(cmd.geometryIndices.size()), GL_UNSIGNED_INT, nullptr);
  }
  // The array is unbound so later buffer binds cannot change it; depth writes and the polygon
  // offset are reset for the next step.
  gl.BindVertexArray(0);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

void VGLRenderBackend::destroyPostTargets() {
  // The depth copy is a texture, not a renderbuffer, so it is deleted along with the textures
  // below.
  GLuint fbos[] = {m_copyFbo, m_smallFbo[0], m_smallFbo[1]};
  for (GLuint f : fbos) {
    if (f)
      gl.DeleteFramebuffers(1, &f);
  }
  GLuint textures[] = {m_copyTex, m_copyDepth, m_smallTex[0], m_smallTex[1]};
  for (GLuint t : textures) {
    if (t)
      gl.DeleteTextures(1, &t);
  }
  m_copyFbo = m_copyTex = m_copyDepth = 0;
  m_smallFbo[0] = m_smallFbo[1] = m_smallTex[0] = m_smallTex[1] = 0;
  m_postW = m_postH = m_smallW = m_smallH = m_smallDivisor = 0;
}

bool VGLRenderBackend::ensurePostTargets(int width, int height) {
  // Full-size copies of the scene's colour and depth, remade only when the frame size changes.
  if (m_copyFbo && m_postW == width && m_postH == height)
    return true;
  destroyPostTargets();
  m_copyTex = makeTargetTexture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  // Depth is a texture here so the depth-of-field pass can sample it; its format matches the
  // scene's depth renderbuffer, which a depth blit requires.
  m_copyDepth =
      makeTargetTexture(width, height, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_NEAREST);
  m_copyFbo = makeFramebuffer(m_copyTex);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_copyDepth, 0);
  bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  m_postW = width;
  m_postH = height;
  // On failure the targets are freed, which also resets the stored size, so the next call tries
  // again.
  if (!ok)
    destroyPostTargets();
  return ok;
}

void VGLRenderBackend::drawPostProcess(const VDrawList& frame, const VDrawCommand& cmd) {
  // Only the depth-of-field effect is drawn; any other post effect, or a view outside the frame's
  // list, is skipped.
  if (cmd.postEffect != "VPostProcessDepthOfField" || cmd.view < 0 || cmd.view >= int(frame.views.size()))
    return;
  const VRenderView& view = frame.views[std::size_t(cmd.view)];
  const int w = frame.width, h = frame.height;
  if (!ensurePostTargets(w, h))
    return;
  // Any nonzero QuarterSize, or none given, means a quarter-size blur picture, and 0 means half
  // size: a 1280x720 frame gives 320x180 or 640x360, and never less than 1x1.
  const int divisor = cmd.constants.GetFloat("QuarterSize", 1.0f) != 0.0f ? 4 : 2;
  const int sw = std::max(1, w / divisor), sh = std::max(1, h / divisor);
  // Both blur textures are remade whenever the reduced size changes; they filter linearly so the
  // full-size mix samples them smoothly.
  if (m_smallDivisor != divisor || m_smallW != sw || m_smallH != sh || !m_smallFbo[0]) {
    for (int i = 0; i < 2; ++i) {
      if (m_smallFbo[i])
        gl.DeleteFramebuffers(1, &m_smallFbo[i]);
      if (m_smallTex[i])
        gl.DeleteTextures(1, &m_smallTex[i]);
      m_smallTex[i] = makeTargetTexture(sw, sh, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
      m_smallFbo[i] = makeFramebuffer(m_smallTex[i]);
    }
    m_smallDivisor = divisor;
    m_smallW = sw;
    m_smallH = sh;
  }
  // The picture and its depth so far, then the reduced copy.
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFbo);
  // The scene is copied because it cannot be sampled while it is drawn into: the mix reads the
  // copy's colour and depth and writes back into m_sceneFbo.
  gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_smallFbo[0]);
  // Scaled down with linear filtering into the first blur texture; only colour goes there, since
  // only colour is blurred.
  gl.BlitFramebuffer(0, 0, w, h, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Blur across, then down.
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_FALSE);
  gl.UseProgram(m_blur.id);
  gl.Uniform1i(m_blur.uTex, 0);
  gl.Uniform2f(m_blur.uTexel, 1.0f / float(sw), 1.0f / float(sh));
  gl.Uniform1f(m_blur.uRadius, std::max(cmd.constants.GetFloat("BlurRadius", 4.0f), 0.0f));
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(m_vaoEmpty);
  gl.Viewport(0, 0, sw, sh);
  // Pass 0 reads texture 0 and writes texture 1, blurring across; pass 1 reads texture 1 and
  // writes texture 0, blurring down, so the result ends in m_smallTex[0]. Each pass takes 13 taps
  // spread x·uRadius texels either side, with weights exp(-2x²) for x from -1 to 1: the outer taps
  // weigh about 0.135 of the centre.
  for (int pass = 0; pass < 2; ++pass) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_smallFbo[1 - pass]);
    gl.BindTexture(GL_TEXTURE_2D, m_smallTex[pass]);
    gl.Uniform2f(m_blur.uDirection, pass == 0 ? 1.0f : 0.0f, pass == 0 ? 0.0f : 1.0f);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  // The mix, inside the view's viewport only.
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
  // The viewport limits the mix to the view, while the shader takes its texture coordinates from
  // the window position over uFrame, so the full-size textures line up in any viewport.
  setView(frame, view);
  gl.UseProgram(m_dof.id);
  // Texture units: 0 holds the sharp copy, 1 the blurred picture, 2 the copied depth.
  gl.Uniform1i(m_dof.uTex, 0);
  gl.Uniform1i(m_dof.uBlur, 1);
  gl.Uniform1i(m_dof.uDepth, 2);
  gl.Uniform2f(m_dof.uFocus, cmd.constants.GetFloat("FocusPoint", 10.0f),
               cmd.constants.GetFloat("FocusDepth", 10.0f));
  // The view's near and far clip let the shader turn stored depth back into distance.
  gl.Uniform2f(m_dof.uClip, view.nearClip, view.farClip);
  gl.Uniform2f(m_dof.uFrame, float(w), float(h));
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, m_copyTex);
  gl.ActiveTexture(GL_TEXTURE0 + 1);
  gl.BindTexture(GL_TEXTURE_2D, m_smallTex[0]);
  gl.ActiveTexture(GL_TEXTURE0 + 2);
  gl.BindTexture(GL_TEXTURE_2D, m_copyDepth);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  // Unit 0 is made active again, and depth writes, which were turned off for the blur, are
  // restored.
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(0);
  gl.DepthMask(GL_TRUE);
}

// Frees the GL objects of a cached mesh and empties the slot; GL ignores a zero buffer name when
// deleting.
void VGLRenderBackend::freeMesh(GpuMesh& m) {
  if (m.vao)
    gl.DeleteVertexArrays(1, &m.vao);
  GLuint buffers[] = {m.vbo, m.ibo};
  gl.DeleteBuffers(2, buffers);
  m.vao = m.vbo = m.ibo = 0;
  m.mesh = nullptr;
}

VGLRenderBackend::GpuMesh* VGLRenderBackend::meshFor(VBaseMesh* mesh) {
  // GPU copies are cached by mesh pointer and reused while the mesh's revision, vertex count and
  // index count stay the same; a change in any of them re-uploads into the same GL objects.
  auto found = m_meshes.find(mesh);
  GpuMesh* slot = found == m_meshes.end() ? nullptr : &found->second;
  const std::vector<hkvVec3>& pos = mesh->GetPositions();
  const std::vector<hkvVec3>& nrm = mesh->GetNormals();
  const std::vector<hkvVec2>& uv = mesh->GetTexCoords();
  const std::vector<std::uint32_t>& idx = mesh->GetDrawIndices();
  if (slot && slot->vao && slot->revision == mesh->GetRevision() && slot->vertexCount == pos.size() &&
      slot->indexCount == idx.size())
    return slot;
  if (!slot) {
    slot = &m_meshes[mesh];
    slot->mesh = mesh;
  }
  // Interleaved position, normal and texture coordinate.
  std::vector<float> vertices;
  vertices.reserve(pos.size() * 8);
  for (std::size_t i = 0; i < pos.size(); ++i) {
    // Missing normals default to (0, 0, 1) and missing texture coordinates to (0, 0), so meshes
    // with short normal or UV lists still upload one 32-byte vertex per position.
    hkvVec3 n = i < nrm.size() ? nrm[i] : hkvVec3(0, 0, 1);
    hkvVec2 t = i < uv.size() ? uv[i] : hkvVec2();
    vertices.insert(vertices.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, t.x, t.y});
  }
  if (!slot->vao) {
    gl.GenVertexArrays(1, &slot->vao);
    gl.GenBuffers(1, &slot->vbo);
    gl.GenBuffers(1, &slot->ibo);
  }
  gl.BindVertexArray(slot->vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, slot->vbo);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                GL_STATIC_DRAW);
  // The element buffer is bound while the mesh's array is bound, so it becomes part of that
  // array's state.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(),
                GL_STATIC_DRAW);
  // Eight floats per vertex: position at byte 0, normal at 12 and texture coordinate at 24,
  // matching kVsMesh's locations 0, 1 and 2.
  const GLsizei stride = 8 * sizeof(float);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  gl.BindVertexArray(0);
  slot->revision = mesh->GetRevision();
  slot->vertexCount = pos.size();
  slot->indexCount = idx.size();
  return slot;
}

void VGLRenderBackend::purgeMeshes() {
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    GpuMesh& m = it->second;
    // A mesh is freed when it was not drawn since the last purge and its reference count is 1. The
    // others have their flag cleared, so a mesh whose count is 1 must be drawn every frame to stay
    // cached.
    if (!m.usedThisFrame && m.mesh && m.mesh->GetRefCount() == 1) {
      freeMesh(m);
      it = m_meshes.erase(it);
      continue;
    }
    m.usedThisFrame = false;
    ++it;
  }
}

void VGLRenderBackend::drawMesh(const VDrawList& frame, const VFramePlan::Step& step) {
  const VDrawCommand& cmd = *step.command;
  // Draws without a mesh, with a view outside the frame's list, or whose mesh has no indices are
  // skipped.
  if (!cmd.mesh || cmd.view < 0 || cmd.view >= int(frame.views.size()) || cmd.mesh->GetIndices().empty())
    return;
  GpuMesh* m = meshFor(cmd.mesh);
  // Marks the mesh as drawn, so purgeMeshes keeps it at the end of this frame.
  m->usedThisFrame = true;
  const VRenderView& view = frame.views[std::size_t(cmd.view)];
  setView(frame, view);
  // Mesh draws always test depth; only the state's no-depth-write and double-sided flags apply
  // here.
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthMask(cmd.state.IsFlagSet(RENDERSTATEFLAG_NODEPTHWRITE) ? GL_FALSE : GL_TRUE);
  if (cmd.state.IsFlagSet(RENDERSTATEFLAG_DOUBLESIDED))
    gl.Disable(GL_CULL_FACE);
  else
    gl.Enable(GL_CULL_FACE);
  applyBlend(cmd.state.GetTransparency());
  const Program& program = variant(m_mesh, step.features, kVsMesh, kFsMesh);
  gl.UseProgram(program.id);
  gl.UniformMatrix4fv(program.uViewProj, 1, GL_FALSE, view.viewProjection);
  gl.UniformMatrix4fv(program.uModel, 1, GL_FALSE, cmd.transform);
  // Transforms are rotations and translations: the normal matrix is the
  // rotation itself.
  const float* t = cmd.transform;
  // The upper-left 3x3 of the column-major 4x4 transform: elements 0-2, 4-6 and 8-10, leaving out
  // the translation in 12-14.
  const float normal[9] = {t[0], t[1], t[2], t[4], t[5], t[6], t[8], t[9], t[10]};
  gl.UniformMatrix3fv(program.uNormal, 1, GL_FALSE, normal);
  gl.Uniform3f(program.uLightDir, view.lightDir.x, view.lightDir.y, view.lightDir.z);
  gl.Uniform1f(program.uAmbient, view.ambient);
  gl.Uniform3f(program.uSunColor, view.lightColor[0], view.lightColor[1], view.lightColor[2]);
  gl.Uniform3f(program.uAmbientColor, view.ambientColor[0], view.ambientColor[1], view.ambientColor[2]);
  gl.Uniform3f(program.uCamera, view.cameraPos.x, view.cameraPos.y, view.cameraPos.z);
  // The view's point lights that reach the draw's triangles.
  int reach[VFramePlan::kMaxLights];
  // Point lights are looked up only for variants built with them; otherwise the count is 0 and no
  // light arrays are sent.
  const int lights = (step.features & VFramePlan::PointLights) ? VFramePlan::lightsInReach(view, cmd, reach) : 0;
  gl.Uniform1i(program.uLightCount, lights);
  if (lights > 0) {
    float pos[VFramePlan::kMaxLights * 3], radius[VFramePlan::kMaxLights], colour[VFramePlan::kMaxLights * 3];
    for (int i = 0; i < lights; ++i) {
      const VRenderLight& l = view.lights[std::size_t(reach[i])];
      pos[i * 3] = l.position.x;
      pos[i * 3 + 1] = l.position.y;
      pos[i * 3 + 2] = l.position.z;
      // The radius is kept above 0 because the shader divides by its square.
      radius[i] = std::max(l.radius, 0.001f);
      for (int k = 0; k < 3; ++k)
        colour[i * 3 + k] = l.color[k];
    }
    gl.Uniform3fv(program.uLightPos, lights, pos);
    gl.Uniform1fv(program.uLightRadius, lights, radius);
    gl.Uniform3fv(program.uLightColor, lights, colour);
  }
  // Defaults when a constant is absent: the flash is white with alpha 0, which has no effect since
  // the strength is scaled by it; the material has specular 0 and exponent 1.
  VShaderConstantBuffer::Value flash{1, 1, 1, 0};
  cmd.constants.GetValue("FlashColor", flash);
  VShaderConstantBuffer::Value material{0, 1, 0, 0};
  cmd.constants.GetValue("MaterialParams", material);
  gl.Uniform1f(program.uAlphaThreshold, cmd.constants.GetFloat("AlphaThreshold", 0.0f));
  gl.Uniform4f(program.uFlashColor, flash[0], flash[1], flash[2], flash[3]);
  gl.Uniform1f(program.uFlashStrength, cmd.constants.GetFloat("FlashStrength", 0.0f));
  gl.Uniform1f(program.uAmbientMultiplier, cmd.constants.GetFloat("GlobalAmbientMultiplier", 1.0f));
  gl.Uniform4f(program.uMaterialParams, material[0], material[1], material[2], material[3]);
  gl.Uniform4f(program.uColor, cmd.color.r / 255.0f, cmd.color.g / 255.0f, cmd.color.b / 255.0f,
               cmd.color.a / 255.0f);
  gl.Uniform1i(program.uTex, 0);
  applySampler(textureFor(cmd.texture), true, true, frame.textureLODBias, frame.textureFilterMode);
  // The index range is clamped to the mesh: a negative first becomes 0, a negative count means all
  // indices, and the count is cut at the end. With 120 indices, first 100 and count 50 draw 20.
  std::size_t first = std::size_t(std::max(cmd.firstIndex, 0));
  std::size_t count = cmd.indexCount < 0 ? m->indexCount : std::size_t(cmd.indexCount);
  if (first > m->indexCount)
    first = m->indexCount;
  count = std::min(count, m->indexCount - first);
  gl.BindVertexArray(m->vao);
  gl.DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                  reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
  gl.BindVertexArray(0);
  gl.DepthMask(GL_TRUE);
}

VRenderStats VGLRenderBackend::presentFrame(const VDrawList& frame, const float gamma[3]) {
  // Before init, for an empty frame, or when the targets cannot be made, nothing is drawn and the
  // frame's own stats are returned.
  if (!m_ready || frame.width <= 0 || frame.height <= 0 || !ensureTargets(frame.width, frame.height))
    return frame.stats;
  // textureFor and applySampler add to this byte count during the frame.
  m_uploadedBytes = 0;
  const bool countPixels = m_countPixels && m_pixelQuery;
  // The query spans the whole frame up to the stats below, the gamma pass included.
  if (countPixels)
    gl.BeginQuery(m_pixelQueryTarget, m_pixelQuery);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl.ClearDepth(1.0);
  gl.DepthMask(GL_TRUE);
  // Counter-clockwise triangles face forward and back faces are culled; LEQUAL lets a draw at
  // equal depth pass.
  gl.FrontFace(GL_CCW);
  gl.CullFace(GL_BACK);
  gl.DepthFunc(GL_LEQUAL);

  // The gamma is kept for drawPicture and the 2D gamma shader; the picture has no gamma until a
  // reduced scene is resolved.
  std::copy(gamma, gamma + 3, m_gamma);
  m_gammaInPicture = false;
  m_plan.build(frame);
  // A reduced scene: the 3D steps go into the reduced picture (cleared as
  // the frame's), which is scaled up over the whole of the frame's picture
  // before the 2D steps; the frame's picture is not cleared first. When the
  // window is of the frame's size, the frame is put together on the window
  // itself: the scaled-up scene with its gamma, then the 2D steps.
  int dw = frame.width, dh = frame.height;
  // When set, the callback replaces dw and dh with the window's drawable size, which may differ
  // from the frame's.
  if (m_drawableSize)
    m_drawableSize(dw, dh);
  m_inReduced = false;
  m_onWindow = false;
  if (m_plan.reducedScene()) {
    // The reduced size is the frame size times sceneScale, rounded and at least 1: 1280x720 at 0.5
    // gives 640x360.
    const int w = std::max(1, int(std::lround(frame.width * double(frame.sceneScale))));
    const int h = std::max(1, int(std::lround(frame.height * double(frame.sceneScale))));
    if (ensureReducedTarget(w, h)) {
      gl.BindFramebuffer(GL_FRAMEBUFFER, m_reducedFbo);
      gl.Viewport(0, 0, w, h);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      m_inReduced = true;
      // Only when the window matches the frame size does the scaled-up scene go straight to the
      // window, skipping the frame's picture.
      m_onWindow = dw == frame.width && dh == frame.height;
    }
  }
  // Without a reduced scene, or when its target could not be made, everything goes into the
  // frame's picture at full size.
  if (!m_inReduced) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
    gl.Viewport(0, 0, frame.width, frame.height);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const VFramePlan::Step& step : m_plan.steps()) {
    const VDrawCommand& cmd = *step.command;
    // The first 2D step ends the reduced part, and the scene is scaled up before the overlay is
    // drawn on top; resolveReducedScene clears m_inReduced, so this happens once.
    if (m_inReduced && (step.kind == VFramePlan::Step::Kind::Overlay ||
                        step.kind == VFramePlan::Step::Kind::TextPage))
      resolveReducedScene(frame);
    switch (step.kind) {
    case VFramePlan::Step::Kind::Clear: {
      GLint r[4];
      // A clear step clears only its view's rectangle, through the scissor, with the command's
      // colour and full depth; while the scene is reduced, that is the reduced rectangle.
      viewRect(frame, frame.views[std::size_t(cmd.view)], r);
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(r[0], r[1], r[2], r[3]);
      gl.ClearColor(cmd.color.r / 255.0f, cmd.color.g / 255.0f, cmd.color.b / 255.0f, 1.0f);
      gl.DepthMask(GL_TRUE);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      gl.Disable(GL_SCISSOR_TEST);
      break;
    }
    case VFramePlan::Step::Kind::Overlay:
      drawOverlay(frame.width, frame.height, step);
      break;
    case VFramePlan::Step::Kind::TextPage:
      drawTextPage(frame.width, frame.height, step);
      break;
    case VFramePlan::Step::Kind::Debug:
      drawDebug(frame, cmd);
      break;
    case VFramePlan::Step::Kind::Mesh:
      drawMesh(frame, step);
      break;
    case VFramePlan::Step::Kind::Geometry:
      drawGeometry(frame, step);
      break;
    case VFramePlan::Step::Kind::PostProcess:
      drawPostProcess(frame, cmd);
      break;
    }
  }

  // A frame with no 2D steps still has its reduced scene scaled up here.
  if (m_inReduced)
    resolveReducedScene(frame);

  // The gamma pass straight onto the window, scaled to its size (a copy
  // when the picture has its gamma already), unless the frame was put
  // together there. The picture read back (readPresentedPixels) gets its
  // own pass when asked.
  if (!m_onWindow)
    gammaPass(0, dw, dh, dw != frame.width || dh != frame.height);
  // Meshes not drawn this frame are freed only after all steps, so a mesh drawn in any step is
  // kept.
  purgeMeshes();
  m_havePicture = true;
  m_frameW = frame.width;
  m_frameH = frame.height;

  // The plan counts the frame's passes and draws; the copy onto a window of another size is not
  // part of the plan, so it is added here.
  VRenderStats stats = m_plan.count(frame);
  if (m_gammaInPicture && !m_onWindow) {
    // The frame's picture in between, copied onto a window of another size.
    ++stats.passes;
    ++stats.fullScreenPasses;
    ++stats.drawCalls;
  }
  stats.textureBytesUploaded = m_uploadedBytes;
  // Reading the result waits until the GPU has finished the frame.
  if (countPixels) {
    gl.EndQuery(m_pixelQueryTarget);
    GLuint64 pixels = 0;
    gl.GetQueryObjectui64v(m_pixelQuery, GL_QUERY_RESULT, &pixels);
    stats.pixelsShaded = std::int64_t(pixels);
  }
  return stats;
}

// Draws picture over the whole of target with a full-screen program. kVsPresent's gl_VertexID 0, 1
// and 2 give corners (-1,-1), (3,-1) and (-1,3): one triangle covering the viewport, with texture
// coordinates 0..2, so 0..1 spans the screen.
void VGLRenderBackend::drawPicture(GLuint target, int width, int height, GLuint picture, const Program& program) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, target);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.Viewport(0, 0, width, height);
  gl.UseProgram(program.id);
  gl.Uniform1i(program.uTex, 0);
  // Only the gamma program takes a gamma; the copy program has none.
  if (&program == &m_present)
    gl.Uniform3f(program.uGamma, m_gamma[0], m_gamma[1], m_gamma[2]);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, picture);
  gl.BindVertexArray(m_vaoEmpty);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(0);
}

void VGLRenderBackend::gammaPass(GLuint target, int width, int height, bool scaled) {
  // The frame's picture sampled at its texels, or blended between them when
  // it is scaled to the window's size.
  const GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
  // The filter is set on m_sceneTex at each call, since a window pass may scale the picture and a
  // read-back pass does not.
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, m_sceneTex);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // A picture that already has its gamma is copied; otherwise the gamma is applied now.
  drawPicture(target, width, height, m_sceneTex, m_gammaInPicture ? m_copy : m_present);
  // Leaves the window's framebuffer bound.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool VGLRenderBackend::readPresentedPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  // Needs a presented frame and the read-back target.
  if (!m_ready || !m_havePicture || !m_outFbo)
    return false;
  width = m_frameW;
  height = m_frameH;
  // The frame's picture is kept until the next frame: its gamma pass at its
  // own size into the picture that is read. A frame put together on the
  // window is put together again: the scaled-up scene and the 2D steps of
  // its plan, whose commands the renderer keeps as its last frame.
  if (m_onWindow) {
    drawPicture(m_outFbo, width, height, m_reducedTex, m_present);
    // m_gammaInPicture is still set from the frame, so the 2D steps redraw with the gamma in their
    // own colours, as they did on the window.
    for (const VFramePlan::Step& step : m_plan.steps()) {
      if (step.kind == VFramePlan::Step::Kind::Overlay)
        drawOverlay(width, height, step);
      else if (step.kind == VFramePlan::Step::Kind::TextPage)
        drawTextPage(width, height, step);
    }
    // Overlay draws may leave the scissor on; it is turned off so later passes start without it.
    gl.Disable(GL_SCISSOR_TEST);
  } else {
    // Not scaled: the read-back target has the frame's own size.
    gammaPass(m_outFbo, width, height, false);
  }
  // Read straight into the caller's buffer (bottom row first), then turn the
  // rows over in place: no second picture-sized buffer per read.
  const std::size_t row = std::size_t(width) * 4;
  rgba.resize(row * std::size_t(height));
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_outFbo);
  // Rows are packed with no padding, matching a buffer of width x 4 bytes per row.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL returns the bottom row first; swapping row y with row height-1-y turns the picture upright.
  // With 5 rows, rows 0 and 4 swap, then 1 and 3, and row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + std::ptrdiff_t(row * std::size_t(y)),
                     rgba.begin() + std::ptrdiff_t(row * std::size_t(y + 1)),
                     rgba.begin() + std::ptrdiff_t(row * std::size_t(height - 1 - y)));
  return true;
}
