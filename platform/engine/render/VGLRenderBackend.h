#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/render/IVRenderBackend.h"
#include "engine/render/VFramePlan.h"
#include "engine/render/VGLFunctions.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisFont_cl.h"
#include "engine/scene/VBaseMesh.h"

struct VDrawCommand;
struct VRenderView;

// Draws frames with OpenGL 3.3 core: everything goes into an off-screen
// picture of the frame's size, and a last pass applies the gamma on the way
// onto the window (or, for screenshots, into a second picture that is read
// back).
class VGLRenderBackend : public IVRenderBackend {
public:
  using ProcAddress = std::function<void*(const char*)>;
  explicit VGLRenderBackend(ProcAddress procAddress);
  ~VGLRenderBackend() override;

  const char* getName() const override { return "opengl"; }
  bool init(std::string& error) override;
  void deInit() override;
  VRenderStats presentFrame(const VDrawList& frame, const float gamma[3]) override;
  void setCountShadedPixels(bool count) override { m_countPixels = count; }
  // The picture of the last frame presented; a frame put together on the
  // window (a reduced scene) is drawn again from its record, which must
  // still be as it was presented (the renderer keeps it as its last frame).
  bool readPresentedPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;
  void releaseTexture(VTextureObject* texture) override;
  bool checkShaderSupport(std::string& reason) const override;

  // Size of the window's drawable surface the picture is scaled to.
  void setDrawableSizeSource(std::function<void(int&, int&)> source) { m_drawableSize = std::move(source); }

private:
  struct Program {
    GLuint id = 0;
    GLint uScreen = -1, uTex = -1, uViewProj = -1, uGamma = -1, uModel = -1, uNormal = -1, uLightDir = -1,
          uAmbient = -1, uSunColor = -1, uAmbientColor = -1, uColor = -1, uCamera = -1, uLightCount = -1, uLightPos = -1,
          uLightRadius = -1, uLightColor = -1, uAlphaThreshold = -1, uFlashColor = -1, uFlashStrength = -1,
          uAmbientMultiplier = -1, uMaterialParams = -1, uDepth = -1, uBlur = -1, uTexel = -1,
          uDirection = -1, uRadius = -1, uFocus = -1, uClip = -1, uViewport = -1, uFrame = -1,
          uUVTransform = -1;
  };
  bool buildProgram(Program& p, const char* vs, const char* fs, std::string& error);
  // The variant of the mesh or geometry program with the features
  // (VFramePlan::Feature), built when first asked for; the full one (every
  // feature lit per pixel, built at the start) when a variant does not
  // build.
  const Program& variant(Program (&variants)[VFramePlan::kFeatureVariants], unsigned features, const char* vs,
                         const char* fs);
  bool ensureTargets(int width, int height);
  // A picture to draw into (clamped at its edges), a depth and stencil
  // buffer, and a framebuffer drawing into a picture (left bound).
  GLuint makeTargetTexture(int width, int height, GLint internal, GLenum format, GLenum type, GLint filter);
  GLuint makeDepthBuffer(int width, int height);
  GLuint makeFramebuffer(GLuint colour);
  // Depth test and writing and face culling by a draw's state flags
  // (ALWAYSVISIBLE, NODEPTHWRITE, DOUBLESIDED); lines are never culled.
  void applyDepthAndCulling(const VSimpleRenderState_t& state, bool neverCulled);
  void destroyTargets();
  GLuint textureFor(VTextureObject* texture);
  void applyBlend(int transparency);
  void applySampler(GLuint tex, bool filtering, bool mipmapped, float lodBias, int filterMode);
  void setScissor(const VDrawCommand* cmd, int frameHeight);
  // 2D: a run of quads and texts in one draw, or one page of a text.
  void drawOverlay(int width, int height, const VFramePlan::Step& step);
  void drawTextPage(int width, int height, const VFramePlan::Step& step);
  void draw2D(int width, int height, const VDrawCommand& first, VTextureObject* texture,
              const std::vector<VOverlayVertex>& vertices);
  void drawDebug(const VDrawList& frame, const VDrawCommand& cmd);
  void drawMesh(const VDrawList& frame, const VFramePlan::Step& step);
  void drawGeometry(const VDrawList& frame, const VFramePlan::Step& step);
  void drawPostProcess(const VDrawList& frame, const VDrawCommand& cmd);
  // Targets of the depth-of-field pass at the frame's size.
  bool ensurePostTargets(int width, int height);
  void destroyPostTargets();
  // GPU copy of a mesh, uploaded again when its arrays change.
  struct GpuMesh {
    VSmartPtr<VBaseMesh> mesh;
    unsigned revision = 0;
    std::size_t vertexCount = 0, indexCount = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    bool usedThisFrame = false;
  };
  GpuMesh* meshFor(VBaseMesh* mesh);
  void freeMesh(GpuMesh& m);
  // Frees the copies of meshes that only this cache still holds.
  void purgeMeshes();
  void setView(const VDrawList& frame, const VRenderView& view);
  // A view's rectangle in the picture being drawn (the reduced scene's or
  // the frame's), from the bottom left.
  void viewRect(const VDrawList& frame, const VRenderView& view, GLint rect[4]) const;
  // The reduced scene's picture (VFramePlan::reducedScene) at a size, and
  // its scaling up into the frame's picture.
  bool ensureReducedTarget(int width, int height);
  void destroyReducedTarget();
  void resolveReducedScene(const VDrawList& frame);
  // The frame's picture with the gamma applied into a target (0: the
  // window), scaled to its size.
  void gammaPass(GLuint target, int width, int height, bool scaled);
  // A picture drawn over the whole of a target by a program of its own
  // (m_present with the gamma, or m_copy).
  void drawPicture(GLuint target, int width, int height, GLuint picture, const Program& program);
  void upload2D(const void* data, std::size_t bytes);

  ProcAddress m_procAddress;
  std::function<void(int&, int&)> m_drawableSize;
  VGLFunctions gl;
  bool m_ready = false;
  std::string m_version;
  // Mesa's software rasteriser (llvmpipe, softpipe): no anisotropic
  // filtering there.
  bool m_softwareRasteriser = false;
  // m_2dGamma: 2D drawing over a picture that has its gamma (m_gammaInPicture);
  // m_copy: a picture copied as it is.
  Program m_2d, m_2dGamma, m_debug, m_present, m_copy, m_blur, m_dof;
  Program m_mesh[VFramePlan::kFeatureVariants], m_geometry[VFramePlan::kFeatureVariants];
  GLuint m_vao2d = 0, m_vbo2d = 0, m_vaoDebug = 0, m_vboDebug = 0, m_vaoEmpty = 0;
  GLuint m_vaoGeometry = 0, m_vboGeometry = 0, m_iboGeometry = 0;
  GLuint m_white = 0;
  GLuint m_sceneFbo = 0, m_sceneTex = 0, m_sceneDepth = 0, m_outFbo = 0, m_outTex = 0;
  int m_targetW = 0, m_targetH = 0;
  // The reduced scene's picture; scaled up, each of its pixels covers a
  // block of the window's (no blending between them, which would cost a
  // texture lookup of four texels for every pixel of the window).
  GLuint m_reducedFbo = 0, m_reducedTex = 0, m_reducedDepth = 0;
  int m_reducedW = 0, m_reducedH = 0;
  // The 3D steps of the frame go into the reduced picture now.
  bool m_inReduced = false;
  // The frame's picture has the gamma applied already (a reduced scene was
  // scaled up into it): the 2D drawing applies the gamma to its colours,
  // and the picture goes onto the window as it is.
  bool m_gammaInPicture = false;
  // The frame is put together on the window itself (a reduced scene and a
  // window of the frame's size), not in the frame's picture: one pass over
  // the whole window fewer.
  bool m_onWindow = false;
  // Depth of field: a copy of the picture and its depth, and two reduced
  // pictures for the blur.
  GLuint m_copyFbo = 0, m_copyTex = 0, m_copyDepth = 0;
  GLuint m_smallFbo[2] = {0, 0}, m_smallTex[2] = {0, 0};
  int m_postW = 0, m_postH = 0, m_smallW = 0, m_smallH = 0, m_smallDivisor = 0;
  bool m_havePicture = false;
  int m_frameW = 0, m_frameH = 0;
  float m_gamma[3] = {1, 1, 1};
  // The textures made from texture objects. Their smaller levels are made
  // on the first draw that samples a texture with mipmaps, as most textures
  // (the GUI's) are only ever drawn at their own size.
  struct GpuTexture {
    int width = 0, height = 0;
    bool mipmapped = false;
  };
  std::unordered_map<GLuint, GpuTexture> m_textures;
  std::unordered_map<const VBaseMesh*, GpuMesh> m_meshes;
  VFramePlan m_plan;
  // Work memory of the 2D draws.
  std::vector<VOverlayVertex> m_overlayVertices;
  std::vector<VisFont_cl::GlyphBatch> m_glyphs;
  // Counting: the texture bytes of the frame, and the query of its shaded
  // pixels (fragment-shader runs where the driver counts them, else
  // samples passed).
  std::int64_t m_uploadedBytes = 0;
  bool m_countPixels = false;
  GLuint m_pixelQuery = 0;
  GLenum m_pixelQueryTarget = 0;
};
