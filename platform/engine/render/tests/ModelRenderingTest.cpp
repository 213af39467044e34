// What the recorder keeps of models: one command per run of triangles with
// its surface's texture, colour and technique; entities' own textures and
// techniques; per-object shader constants; lights; blending order;
// mesh-buffer objects and text meshes; post-processors of renderer nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/core/VModule.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VCompiledShaderPass.h"
#include "engine/render/VPostProcessDepthOfField.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisMeshBufferObject_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/testing/VGltfTestModel.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/world/VisGame_cl.h"
#include "testing/TempFolder.h"

using nlohmann::json;

// A pass class as a game would register one: it writes the drawn object's
// own value into "FlashStrength" (the entity's visible bitmask stands in for
// a component's state here).
class TestFlashPass : public VCompiledShaderPass {
  VTYPE_DECLARE(TestFlashPass)
public:
  // -2 means no register yet. UpdateObjectConstants writes nothing while reg is negative, so
  // objects drawn before PostCompileFunction has looked the register up get no per-object value.
  int reg = -2;
  void PostCompileFunction(VCompiledEffect*, VCompiledTechnique*) override {
    reg = GetConstantBuffer(1)->GetRegisterByName("FlashStrength");
  }
  // Objects that are null or not VisBaseEntity_cl are skipped, so only entities get a per-object
  // FlashStrength; every other drawn object keeps the effect's default.
  void UpdateObjectConstants(VisTypedEngineObject_cl* object, VShaderConstantBuffer& constants) override {
    if (reg < 0 || !object || !object->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      return;
    // The entity's visible bitmask is masked to its low byte and divided by 100 into the first
    // component. For example, a mask of 0xFFFFFF40 keeps 0x40 = 64, which gives 0.64; the other
    // three components stay 0.
    float v[4] = {float(static_cast<VisBaseEntity_cl*>(object)->GetVisibleBitmask() & 0xFF) / 100.0f, 0, 0,
                  0};
    constants.SetSingleRegisterF(reg, v);
  }
};
VTYPE_IMPLEMENT(TestFlashPass, VCompiledShaderPass, &gEngineModule)

namespace {
// lit_diffuse routes per-object constants through TestFlashPass. glow and beam are unlit and
// additive, so any surface using them takes on additive blending. Technique parameter strings
// override the param defaults given here.
const char* kLibrary = R"(<shaderlib>
  <effect name="lit_diffuse" passclass="TestFlashPass">
    <param name="AlphaThreshold" value="0"/>
    <param name="FlashStrength" value="0"/>
    <param name="FlashColor" value="1,1,1,1"/>
  </effect>
  <effect name="glow" shading="unlit" transparency="additive"/>
  <effect name="beam" shading="unlit" transparency="additive">
    <param name="AnimSpeed" value="1"/>
    <param name="UVtiling" value="1,1"/>
  </effect>
</shaderlib>)";

class ModelRendering : public HeadlessEngine {
protected:
  void SetUp() override {
    HeadlessEngine::SetUp();
    // The temporary folder must be a data directory before the model and textures are written and
    // loaded by relative path. The libraries are unloaded first, so only the three effects below
    // can be resolved.
    Vision::File.AddDataDirectory(m_data.str().c_str());
    Vision::Shaders.UnloadAllLibraries();
    Vision::Shaders.LoadShaderLibraryFromText("test.ShaderLib", kLibrary, std::strlen(kLibrary));
    // paint_blue.dds is not referenced by the model. Only the custom-texture-set test loads it.
    for (const char* t : {"paint", "paint_blue", "glass"})
      writeDds(std::string("models/car/") + t + ".dds");
    // A car: a painted body (lit_diffuse) and a glass run (blended), two
    // triangles each.
    VGltfTestModel g;
    int paint =
        g.material({{"name", "paint"},
                    {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture("paint.dds")}}}}},
                    {"extras", {{"effect", "lit_diffuse"}, {"effectParams", "FlashColor=0,0,1,1"}}}});
    int glass =
        g.material({{"name", "glass"},
                    {"alphaMode", "BLEND"},
                    {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture("glass.dds")}}}}}});
    // Triangles are listed paint, glass, paint, so with three indices each their runs start at
    // indices 0, 3 and 6. The glass run sits between the two paint runs, which lets the tests show
    // that blended runs are moved after opaque ones.
    int m = g.mesh(
        json::array({g.triangle(0, 0, 0, paint), g.triangle(0, 0, 0, glass), g.triangle(0, 1, 0, paint)}));
    g.scene({g.node({{"mesh", m}})});
    std::ofstream(m_data / "models/car/car.gltf") << g.text();
    // The camera sits at x = -10 looking along +x, so cars placed at x >= 0 are in view, and a
    // light at x = -40 lies behind it.
    camera()->SetPosition(hkvVec3(-10, 0, 1));
    camera()->SetDirection(hkvVec3(1, 0, 0));
  }
  // The world is torn down before the shader libraries and the data directory it was loaded from.
  // The engine itself is shut down last, in the base class.
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::Shaders.UnloadAllLibraries();
    Vision::File.RemoveDataDirectory(m_data.str().c_str());
    HeadlessEngine::TearDown();
  }
  void writeDds(const std::string& rel) {
    std::filesystem::create_directories((m_data / rel).parent_path());
    VDdsImage image;
    // A 2 x 2 RGBA image needs 16 bytes (4 pixels times 4 channels), all set to 200.
    image.width = image.height = 2;
    image.rgba.assign(16, 200);
    std::vector<std::uint8_t> bytes = image.encode();
    std::ofstream(m_data / rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  VisBaseEntity_cl* car(const hkvVec3& pos) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", pos);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a helper that returns a value. A
    // failed load is reported and the entity is still returned.
    EXPECT_TRUE(e->SetMeshFile("models/car/car.gltf"));
    return e;
  }
  static VisContextCamera_cl* camera() { return VisRenderContext_cl::GetMainRenderContext()->GetCamera(); }
  // Keeps only Mesh commands, in the order they were recorded, as pointers into f.commands.
  static std::vector<const VDrawCommand*> meshes(const VDrawList& f) {
    std::vector<const VDrawCommand*> out;
    for (const VDrawCommand& c : f.commands) {
      if (c.type == VDrawCommand::Type::Mesh)
        out.push_back(&c);
    }
    return out;
  }
  TempFolder m_data;
};
} // namespace

TEST_F(ModelRendering, EachRunIsDrawnWithItsSurfaceTextureAndTechnique) {
  car(hkvVec3(0, 0, 0));
  const VDrawList& f = frame();
  std::vector<const VDrawCommand*> m = meshes(f);
  // Two paint runs plus one glass run make three mesh commands for one car.
  ASSERT_EQ(m.size(), 3u);
  // Opaque runs first, the blended glass after them.
  struct Expected {
    const char* surface;
    const char* texture;
    const char* technique;
    int transparency;
    int firstIndex;
  };
  // firstIndex 0 and 6 come before 3: the two opaque paint runs are drawn ahead of the glass run
  // even though glass sits between them in the mesh. Glass has no extras effect, so its technique
  // name is empty.
  const Expected expected[] = {{"paint", "models/car/paint.dds", "lit_diffuse", VIS_TRANSP_NONE, 0},
                               {"paint", "models/car/paint.dds", "lit_diffuse", VIS_TRANSP_NONE, 6},
                               {"glass", "models/car/glass.dds", "", VIS_TRANSP_ALPHA, 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m[i]->surfaceName, expected[i].surface);
    EXPECT_EQ(m[i]->textureName, expected[i].texture);
    EXPECT_EQ(m[i]->techniqueName, expected[i].technique);
    EXPECT_EQ(m[i]->state.GetTransparency(), expected[i].transparency);
    EXPECT_EQ(m[i]->firstIndex, expected[i].firstIndex);
    EXPECT_EQ(m[i]->indexCount, 3);
    EXPECT_EQ(m[i]->meshName, "models/car/car.gltf");
  }
  // The technique's parameter string over the effect's defaults.
  VShaderConstantBuffer::Value flash{};
  // The material's effectParams value 0,0,1,1 replaces the library default 1,1,1,1.
  ASSERT_TRUE(m[0]->constants.GetValue("FlashColor", flash));
  EXPECT_EQ(flash, (VShaderConstantBuffer::Value{0, 0, 1, 1}));
  // The blended glass run does not write depth.
  EXPECT_TRUE(m[2]->state.IsFlagSet(RENDERSTATEFLAG_NODEPTHWRITE));
}

TEST_F(ModelRendering, BlendedSurfacesAreDrawnFarthestFirstAfterEverythingOpaque) {
  // Seen from the camera at x = -10, the near car is about 10.4 units away and the far one about
  // 30.1.
  car(hkvVec3(0, 3, 0))->SetObjectKey("near");
  car(hkvVec3(20, -3, 0))->SetObjectKey("far");
  std::vector<const VDrawCommand*> m = meshes(frame());
  ASSERT_EQ(m.size(), 6u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(m[std::size_t(i)]->surfaceName, "paint");
  // Index 12 of the transform carries the x translation, as the car positions 20 and 0 show.
  EXPECT_EQ(m[4]->transform[12], 20.0f); // the far glass first
  EXPECT_EQ(m[5]->transform[12], 0.0f);
}

TEST_F(ModelRendering, CustomTextureSetsAndPerObjectConstantsBelongToOneEntity) {
  // Red sits at y = 2 and blue at y = -2, so the sign of transform[13] (the y translation) tells
  // their commands apart below.
  VisBaseEntity_cl* red = car(hkvVec3(0, 2, 0));
  VisBaseEntity_cl* blue = car(hkvVec3(0, -2, 0));
  red->SetVisibleBitmask(0xFFFFFF10u);  // flash 0.16 through the pass class
  blue->SetVisibleBitmask(0xFFFFFF40u); // flash 0.64
  VSmartPtr<VisSurfaceTextureSet_cl> set = blue->CreateCustomTextureSet();
  // Surface 0 is paint and surface 1 is glass, in the model's material order.
  ASSERT_EQ(set->GetSurfaceCount(), 2);
  set->SetDiffuseTexture(0, Vision::TextureManager.Load2DTexture("models/car/paint_blue.dds"));
  VSmartPtr<VCompiledTechnique> glow = Vision::Shaders.CreateTechnique("glow", "");
  // Only the glass surface of blue gets glow. Red's glass keeps the empty technique.
  set->SetTechnique(1, glow);
  blue->SetCustomTextureSet(set);
  std::vector<const VDrawCommand*> m = meshes(frame());
  ASSERT_EQ(m.size(), 6u);
  int redPaint = 0, bluePaint = 0;
  for (const VDrawCommand* c : m) {
    bool isBlue = c->transform[13] < 0.0f;
    if (c->surfaceName == "paint") {
      EXPECT_EQ(c->textureName, isBlue ? "models/car/paint_blue.dds" : "models/car/paint.dds");
      EXPECT_FLOAT_EQ(c->constants.GetFloat("FlashStrength"), isBlue ? 0.64f : 0.16f);
      (isBlue ? bluePaint : redPaint)++;
    } else {
      EXPECT_EQ(c->techniqueName, isBlue ? "glow" : "");
      // The effect's own transparency wins over the surface's.
      EXPECT_EQ(c->state.GetTransparency(), isBlue ? VIS_TRANSP_ADDITIVE : VIS_TRANSP_ALPHA);
      // glow is declared unlit, so blue's glass is not lit, while red's glass stays lit.
      EXPECT_EQ(c->lit, !isBlue);
    }
  }
  // Each car contributes its two paint runs.
  EXPECT_EQ(redPaint, 2);
  EXPECT_EQ(bluePaint, 2);
  // A set made for another model is refused; a new model drops the set.
  WarningLog warnings;
  VisBaseEntity_cl* box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  ASSERT_TRUE(box->SetMeshFile("#box 1 1 1"));
  // The set was created for car.gltf, so the box refuses it and logs exactly one warning.
  box->SetCustomTextureSet(set);
  EXPECT_EQ(box->GetCustomTextureSet(), nullptr);
  EXPECT_EQ(warnings.warnings.size(), 1u);
  // Replacing blue's mesh clears the set it had accepted.
  blue->SetMeshFile("#box 1 1 1");
  EXPECT_EQ(blue->GetCustomTextureSet(), nullptr);
}

TEST_F(ModelRendering, ViewsUseTheNearestPointLightsThatReachThem) {
  std::vector<VSmartPtr<VisLightSource_cl>> lights;
  auto light = [&](hkvVec3 pos, float radius) {
    lights.push_back(new VisLightSource_cl());
    lights.back()->SetPosition(pos);
    lights.back()->SetRadius(radius);
    lights.back()->SetColor(VColorRef(255, 128, 0));
    lights.back()->SetIntensity(2.0f);
    return lights.back().GetPtr();
  };
  // Ten lights of radius 2 lie along the x axis at 0, 3, ..., 27. They are spaced further apart
  // than their radii, and their order of distance from the camera matches their index.
  for (int i = 0; i < 10; ++i)
    light(hkvVec3(float(i) * 3.0f, 0, 1), 2.0f);
  // 40 - 10 = 30 units from the camera, well beyond its radius of 5.
  light(hkvVec3(-40, 0, 0), 5.0f);                  // behind the camera, out of reach
  // Placed at the first light's position, so it would be among the nearest if disabled lights were
  // kept.
  light(hkvVec3(0, 0, 1), 5.0f)->SetEnabled(false); // switched off
  const VDrawList& f = frame();
  ASSERT_EQ(f.views.size(), 1u);
  const std::vector<VRenderLight>& used = f.views[0].lights;
  // More lights reach the view than the limit allows, so the list is cut to MAX_LIGHTS_PER_VIEW
  // and the nearest ones remain, in order.
  ASSERT_EQ(int(used.size()), VisLightSource_cl::MAX_LIGHTS_PER_VIEW);
  for (int i = 0; i < VisLightSource_cl::MAX_LIGHTS_PER_VIEW; ++i)
    EXPECT_EQ(used[std::size_t(i)].position.x, float(i) * 3.0f);
  // The colour is scaled by intensity: red 255/255 * 2 = 2.0, green 128/255 * 2 ≈ 1.004.
  EXPECT_FLOAT_EQ(used[0].color[0], 2.0f);
  EXPECT_NEAR(used[0].color[1], 2.0f * 128.0f / 255.0f, 1e-5f);
  EXPECT_FLOAT_EQ(used[0].radius, 2.0f);
}

TEST_F(ModelRendering, MeshBufferObjectsDrawByOrderSubOrderAndVisibility) {
  auto quad = [](const char* key, int order, int subOrder) {
    VSmartPtr<VisMeshBuffer_cl> mb = new VisMeshBuffer_cl(6);
    auto* v = static_cast<VSimpleVertex*>(mb->LockVertices());
    // With integer division, i = 0..5 gives z = 0,0,0,1,1,1 and y alternating 0,1, which makes two
    // triangles in the x = 0 plane.
    for (int i = 0; i < 6; ++i)
      v[i].pos.set(0, float(i % 2), float(i / 3));
    mb->UnLockVertices();
    mb->SetDefaultTransparency(VIS_TRANSP_ALPHA);
    VSmartPtr<VisMeshBufferObject_cl> o = new VisMeshBufferObject_cl(mb);
    o->SetObjectKey(key);
    o->SetOrder(order, subOrder);
    return o;
  };
  // c has the lowest order of the drawn three, so it comes first. a and b share order 300 and
  // differ only in sub-order.
  VSmartPtr<VisMeshBufferObject_cl> a = quad("a", 300, 5), b = quad("b", 300, 1), c = quad("c", 200, 9),
                                    hidden = quad("hidden", 100, 0);
  // A zero visibility mask keeps hidden out of every frame despite having the lowest order.
  hidden->SetVisibleBitmask(0);
  auto labels = [&]() {
    std::vector<std::string> out;
    for (const VDrawCommand* g : frame().getGeometry())
      out.push_back(g->label);
    return out;
  };
  VisMeshBufferObject_cl::SetSubOrderSorting(false);
  // Without sub-order sorting, a stays ahead of b.
  EXPECT_EQ(labels(), (std::vector<std::string>{"c", "a", "b"}));
  VisMeshBufferObject_cl::SetSubOrderSorting(true);
  // With sorting on, b's sub-order of 1 puts it before a's 5.
  EXPECT_EQ(labels(), (std::vector<std::string>{"c", "b", "a"}));
  // The switch is reset before the rest of the test, which expects the unsorted mode.
  VisMeshBufferObject_cl::SetSubOrderSorting(false);
  // A disposed object no longer appears in later frames.
  a->DisposeObject();
  const VDrawList& f = frame();
  ASSERT_EQ(f.getGeometry().size(), 2u);
  const VDrawCommand* g = f.getGeometry("b")[0];
  // Six vertices make two triangles.
  EXPECT_EQ(g->itemCount, 2);
  EXPECT_EQ(g->state.GetTransparency(), VIS_TRANSP_ALPHA);
  EXPECT_TRUE(g->state.IsFlagSet(RENDERSTATEFLAG_DOUBLESIDED));
}

TEST_F(ModelRendering, TextMeshesHaveSixVerticesPerCharacterInTheXZPlane) {
  VSmartPtr<VisFont_cl> font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("mesh_font").c_str());
  ASSERT_TRUE(font);
  VSmartPtr<VisMeshBuffer_cl> text = font->CreateTextMesh("AB\nA?", VColorRef(10, 20, 30));
  ASSERT_TRUE(text);
  // Five characters in "AB\nA?", including the line feed and the unknown '?', give 30 vertices.
  EXPECT_EQ(text->GetVertexCount(), 6 * 5);
  EXPECT_EQ(text->GetChannelTexture(0), font->getPageTexture(0));
  const std::vector<VSimpleVertex>& v = text->GetVertices();
  // 'A' (x offset 1, y offset 2, 8 x 8) from the origin; 'B' after the
  // advance 10 and kerning -2.
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (int i = 0; i < 6; ++i) {
    minX = std::min(minX, v[std::size_t(i)].pos.x);
    maxX = std::max(maxX, v[std::size_t(i)].pos.x);
    minZ = std::min(minZ, v[std::size_t(i)].pos.z);
    maxZ = std::max(maxZ, v[std::size_t(i)].pos.z);
    EXPECT_EQ(v[std::size_t(i)].pos.y, 0.0f);
    EXPECT_EQ(v[std::size_t(i)].color, VColorRef(10, 20, 30));
  }
  EXPECT_EQ(minX, 1.0f);
  // x runs from offset 1 to 1 + 8 = 9.
  EXPECT_EQ(maxX, 9.0f);
  // Rows go toward -z: y offset 2 puts the top at z = -2 and the bottom 8 lower, at -10.
  EXPECT_EQ(maxZ, -2.0f);
  EXPECT_EQ(minZ, -10.0f);
  EXPECT_EQ(v[6].pos.x, 8.0f); // 'B' at 10 - 2
  // The line feed and the unknown '?' are empty quads; the second line's
  // 'A' hangs one line height (20) lower.
  EXPECT_EQ(v[12].color.a, 0);
  EXPECT_EQ(v[24].color.a, 0);
  // Vertex 18 starts the second 'A': its top, -2, dropped by a line height of 20, gives -22.
  EXPECT_EQ(v[18].pos.z, -22.0f);
  // An empty string yields no mesh at all.
  EXPECT_EQ(font->CreateTextMesh("", VColorRef()), nullptr);
}

TEST_F(ModelRendering, RendererNodesApplyTheirPostProcessorsAfterTheScene) {
  car(hkvVec3(0, 0, 0));
  VisRendererNode_cl* node = Vision::Renderer.GetRendererNode(0);
  ASSERT_TRUE(node);
  auto* dof = new VPostProcessDepthOfField(node, true);
  dof->SetParams(12.0f, 4.0f, 3.0f);
  dof->SetUseQuarterSize(false);
  {
    // Bad settings are refused; post-processors live on renderer nodes only.
    WarningLog warnings;
    // The focus point -1 is rejected and the earlier value 12 stays. This is the first of the two
    // warnings.
    dof->SetParams(-1.0f, 4.0f, 3.0f);
    EXPECT_FLOAT_EQ(dof->GetFocusPoint(), 12.0f);
    VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    VSmartPtr<VPostProcessDepthOfField> stray = new VPostProcessDepthOfField();
    // Returns 0 because the entity refuses the post-processor. This is the second warning.
    EXPECT_EQ(entity->AddComponent(stray), 0);
    EXPECT_EQ(warnings.warnings.size(), 2u);
  }
  const VDrawList& f = frame();
  int post = -1, lastMesh = -1;
  // Scans every command, keeping the index of the last post-process command and of the last mesh
  // command.
  for (std::size_t i = 0; i < f.commands.size(); ++i) {
    const VDrawCommand& c = f.commands[i];
    if (c.type == VDrawCommand::Type::PostProcess)
      post = int(i);
    if (c.type == VDrawCommand::Type::Mesh)
      lastMesh = int(i);
  }
  ASSERT_GE(post, 0);
  EXPECT_GT(post, lastMesh);
  const VDrawCommand& p = f.commands[std::size_t(post)];
  EXPECT_EQ(p.postEffect, "VPostProcessDepthOfField");
  EXPECT_FLOAT_EQ(p.constants.GetFloat("FocusPoint"), 12.0f);
  EXPECT_FLOAT_EQ(p.constants.GetFloat("FocusDepth"), 4.0f);
  EXPECT_FLOAT_EQ(p.constants.GetFloat("BlurRadius"), 3.0f);
  // SetUseQuarterSize(false) is recorded as 0.
  EXPECT_FLOAT_EQ(p.constants.GetFloat("QuarterSize"), 0.0f);
  // An inactive post-processor adds nothing; removed, neither.
  dof->SetActive(false);
  EXPECT_EQ(frame().count(VDrawCommand::Type::PostProcess), 0);
  dof->SetActive(true);
  // Re-activated first, so that the empty frame below is due to removal alone.
  node->RemoveComponent(dof);
  EXPECT_EQ(frame().count(VDrawCommand::Type::PostProcess), 0);
}

TEST_F(ModelRendering, AnimatedBeamsAreAdditiveTiledAndScrollWithTime) {
  VSmartPtr<VisMeshBuffer_cl> mb = new VisMeshBuffer_cl(6);
  auto* v = static_cast<VSimpleVertex*>(mb->LockVertices());
  for (int i = 0; i < 6; ++i)
    v[i].pos.set(0, float(i % 2), float(i / 3));
  mb->UnLockVertices();
  // The buffer asks for alpha blending, but the beam effect's additive transparency is what gets
  // recorded.
  mb->SetDefaultTransparency(VIS_TRANSP_ALPHA);
  VSmartPtr<VisMeshBufferObject_cl> beam = new VisMeshBufferObject_cl(mb);
  beam->SetObjectKey("beam");
  // AnimSpeed=3 and UVtiling=1,4 override the library defaults 1 and 1,1.
  VSmartPtr<VCompiledTechnique> technique = Vision::Shaders.CreateTechnique("beam", "AnimSpeed=3;UVtiling=1,4");
  ASSERT_TRUE(technique);
  beam->SetTechnique(technique);

  // Once installed, the manual clock moves only when advance is called, which makes each step's
  // elapsed time exact. It is uninstalled at the end.
  VManualClock clock;
  clock.install();
  Vision::GetTimer()->Init();
  auto scrollAfter = [&](double seconds) {
    clock.advance(seconds);
    Vision::GetTimer()->Update();
    Vision::GetTimer()->Update(); // the step counts from the next update on
    const VDrawList& f = frame();
    const std::vector<const VDrawCommand*> drawn = f.getGeometry("beam");
    EXPECT_EQ(drawn.size(), 1u);
    // -1 avoids indexing an empty list. The EXPECT above has already reported the failure.
    if (drawn.empty())
      return -1.0f;
    const VDrawCommand* g = drawn[0];
    EXPECT_EQ(g->techniqueName, "beam");
    EXPECT_EQ(g->state.GetTransparency(), VIS_TRANSP_ADDITIVE);
    EXPECT_FALSE(g->lit);
    VShaderConstantBuffer::Value tiling{0, 0, 0, 0}, scroll{0, 0, 0, 0};
    EXPECT_TRUE(g->constants.GetValue("UVtiling", tiling));
    EXPECT_FLOAT_EQ(tiling[0], 1.0f);
    EXPECT_FLOAT_EQ(tiling[1], 4.0f);
    EXPECT_FLOAT_EQ(g->constants.GetFloat("AnimSpeed"), 3.0f);
    EXPECT_TRUE(g->constants.GetValue("UVScroll", scroll));
    // The v component of the scroll, the axis tiled 4 times.
    return scroll[1];
  };
  const float first = scrollAfter(0.1);
  // 0.1 s at speed 3 gives 0.3.
  EXPECT_NEAR(first, 0.3f, 1e-4f);
  // 0.2 s in total gives 0.6.
  EXPECT_NEAR(scrollAfter(0.1), 0.6f, 1e-4f);
  // 0.4 s in total gives 1.2, which is wrapped back to 0.2.
  EXPECT_NEAR(scrollAfter(0.2), 0.2f, 1e-4f) << "kept within one texture length";
  VManualClock::uninstall();
}
