// The texture and mesh helpers: texture swaps by file name and technique
// swaps on entity trees (as the player's wreck and player 2's colours use
// them), and scaling mesh buffers (the shop's category names).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestSupport.h"
#include "engine/core/VModule.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisMeshBuffer_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/testing/VGltfTestModel.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelHelper.h"
#include "testing/TempFolder.h"

using nlohmann::json;

namespace texture_helper_test {
// Stands in for the blink-on-damage component, which the technique swap
// looks for by its class name.
class VantelBlinkOnDamage : public IVObjectComponent {
  VTYPE_DECLARE(VantelBlinkOnDamage)
};
VTYPE_IMPLEMENT(VantelBlinkOnDamage, IVObjectComponent, &gEngineModule)
} // namespace texture_helper_test

namespace {
// A buggy of three entities: the body (paint "rig_player1.dds" with the
// effect "body" and a frame "frame.dds" with "metal"), a wheel under it and
// a rim under the wheel (both "wheel.dds"), plus a plain object under the body.
class TextureHelpers : public ::testing::Test {
protected:
  void SetUp() override {
    Vision::File.AddDataDirectory(m_data.str().c_str());
    const char* lib = R"(<shaderlib><effect name="body"><param name="FlashColor" value="1,1,1,1"/></effect>
                         <effect name="metal"/></shaderlib>)";
    Vision::Shaders.UnloadAllLibraries();
    Vision::Shaders.LoadShaderLibraryFromText("helpers.ShaderLib", lib, std::strlen(lib));
    for (const char* t :
         {"rig_player1", "rig_player2", "rig_player1_dead", "frame", "frame_dead", "wheel", "wheel_dead"})
      writeDds(std::string("models/rig/") + t + ".dds");
    writeModel("models/rig/body.gltf",
               {{"paint", "rig_player1.dds", "body"}, {"frame", "frame.dds", "metal"}});
    writeModel("models/rig/wheel.gltf", {{"tyre", "wheel.dds", "body"}});
    body = entity("models/rig/body.gltf", nullptr);
    wheel = entity("models/rig/wheel.gltf", body);
    rim = entity("models/rig/wheel.gltf", wheel);
    plain = new VisObject3D_cl();
    plain->AttachToParent(body);
    other = entity("models/rig/body.gltf", nullptr);
  }
  void TearDown() override {
    plain = nullptr;
    Vision::DeInitWorld();
    Vision::Shaders.UnloadAllLibraries();
    Vision::File.RemoveDataDirectory(m_data.str().c_str());
  }
  struct Material {
    const char* name;
    const char* texture;
    const char* effect;
  };
  void writeModel(const std::string& rel, std::vector<Material> materials) {
    VGltfTestModel g;
    json prims = json::array();
    for (const Material& m : materials) {
      int mat =
          g.material({{"name", m.name},
                      {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture(m.texture)}}}}},
                      {"extras", {{"effect", m.effect}}}});
      prims.push_back(g.triangle(0, 0, float(prims.size()), mat));
    }
    g.scene({g.node({{"mesh", g.mesh(prims)}})});
    writeTextFile(m_data.file(rel), g.text());
  }
  void writeDds(const std::string& rel) {
    VDdsImage image;
    image.width = image.height = 1;
    image.rgba = {10, 20, 30, 255};
    std::vector<std::uint8_t> bytes = image.encode();
    writeTextFile(m_data.file(rel), std::string(bytes.begin(), bytes.end()));
  }
  VisBaseEntity_cl* entity(const char* model, VisBaseEntity_cl* parent) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    EXPECT_TRUE(e->SetMeshFile(model));
    if (parent)
      e->AttachToParent(parent);
    return e;
  }
  // The texture an entity shows on a surface.
  static std::string shown(VisBaseEntity_cl* e, int surface) {
    VisSurfaceTextureSet_cl* set = e->GetCustomTextureSet();
    VTextureObject* t = set && set->GetDiffuseTexture(surface)
                            ? set->GetDiffuseTexture(surface)
                            : e->GetMesh()->GetSurface(surface)->GetDiffuseTexture();
    return t ? t->GetFilename() : "";
  }
  TempFolder m_data;
  VisBaseEntity_cl *body = nullptr, *wheel = nullptr, *rim = nullptr, *other = nullptr;
  VSmartPtr<VisObject3D_cl> plain;
};
} // namespace

TEST_F(TextureHelpers, TexturesSwapByFileNameOnTheEntityTree) {
  // Player 2's colours: only names with "player1" change.
  VantelHelper::ChangeTexturesByFileName(body, "player1", "player2", true);
  EXPECT_EQ(shown(body, 0), "models/rig/rig_player2.dds");
  EXPECT_EQ(shown(body, 1), "models/rig/frame.dds");
  EXPECT_EQ(wheel->GetCustomTextureSet(), nullptr);
  // The model and other entities wearing it keep their textures.
  EXPECT_EQ(shown(other, 0), "models/rig/rig_player1.dds");
  EXPECT_STREQ(body->GetMesh()->GetSurface(0)->GetDiffuseTextureName(), "models/rig/rig_player1.dds");

  // The wreck: every ".dds" becomes "_dead.dds" where such a file exists
  // (there is no "rig_player2_dead.dds"), starting from what the entity wears.
  VantelHelper::ChangeTexturesByFileName(body, ".dds", "_dead.dds", true);
  EXPECT_EQ(shown(body, 0), "models/rig/rig_player2.dds");
  EXPECT_EQ(shown(body, 1), "models/rig/frame_dead.dds");
  EXPECT_EQ(shown(wheel, 0), "models/rig/wheel_dead.dds");
  EXPECT_EQ(shown(rim, 0), "models/rig/wheel_dead.dds");

  // Without recursion only the entity itself changes; equal names change nothing.
  VantelHelper::ChangeTexturesByFileName(other, ".dds", "_dead.dds", false);
  EXPECT_EQ(shown(other, 0), "models/rig/rig_player1_dead.dds");
  VisBaseEntity_cl* fresh = entity("models/rig/wheel.gltf", other);
  VantelHelper::ChangeTexturesByFileName(other, "wheel", "wheel", true);
  EXPECT_EQ(fresh->GetCustomTextureSet(), nullptr);
  VantelHelper::ChangeTexturesByFileName(nullptr, "a", "b", true);
}

TEST_F(TextureHelpers, BlinkTechniqueReplacesSurfacesOfTheSameEffect) {
  body->AddComponent(new texture_helper_test::VantelBlinkOnDamage());
  rim->AddComponent(new texture_helper_test::VantelBlinkOnDamage());
  VSmartPtr<VCompiledTechnique> blue = Vision::Shaders.CreateTechnique("body", "FlashColor=0,0,1,1");
  MessageCapture log;
  VantelHelper::ChangeBlinkColorRecursive(body, blue);
  // The body's "body" surface and the rim's (the wheel has no blink
  // component) take the technique; the frame's "metal" surface keeps its own.
  ASSERT_TRUE(body->GetCustomTextureSet());
  EXPECT_EQ(body->GetCustomTextureSet()->GetTechnique(0), blue.GetPtr());
  EXPECT_EQ(body->GetCustomTextureSet()->GetTechnique(1)->GetSourceEffect(),
            Vision::Shaders.FindEffect("metal"));
  EXPECT_EQ(wheel->GetCustomTextureSet(), nullptr);
  ASSERT_TRUE(rim->GetCustomTextureSet());
  EXPECT_EQ(rim->GetCustomTextureSet()->GetTechnique(0), blue.GetPtr());
  EXPECT_EQ(log.messages, (std::vector<std::string>{"ChangeBlinkColorRecursive: changed surface: paint",
                                                    "ChangeBlinkColorRecursive: changed surface: tyre"}));
  // Textures swapped before stay.
  VantelHelper::ChangeTexturesByFileName(body, "player1", "player2", false);
  VantelHelper::ChangeBlinkColorRecursive(body, blue);
  EXPECT_EQ(shown(body, 0), "models/rig/rig_player2.dds");
}

TEST(MeshBufferScaling, ScalesPositionsAndMeasuresTheBoxAroundTheOrigin) {
  struct Case {
    std::vector<float> xs;
    float scale;
    int count;
    float width;
    std::vector<float> after;
  };
  const Case cases[] = {
      {{1, 2, 1.5f}, 1.0f, -1, 2.0f, {1, 2, 1.5f}}, // the box includes 0
      {{1, 2, 1.5f}, 2.0f, -1, 4.0f, {2, 4, 3}},
      {{-1, 3, 10}, 0.5f, 2, 2.0f, {-0.5f, 1.5f, 10}}, // only the first two
      {{-1, 3}, 1.0f, 99, 4.0f, {-1, 3}},              // at most all
      {{}, 3.0f, -1, 0.0f, {}},
  };
  for (const Case& c : cases) {
    VSmartPtr<VisMeshBuffer_cl> mb = new VisMeshBuffer_cl(int(c.xs.size()));
    auto* v = static_cast<VSimpleVertex*>(mb->LockVertices());
    for (std::size_t i = 0; i < c.xs.size(); ++i)
      v[i].pos.set(c.xs[i], 1.0f, 0.0f);
    mb->UnLockVertices();
    hkvVec3 size = VantelHelper::scaleMeshBuffer(mb, c.scale, c.count);
    EXPECT_FLOAT_EQ(size.x, c.width);
    EXPECT_FLOAT_EQ(size.y, c.xs.empty() ? 0.0f : (c.count == 0 ? 0.0f : c.scale));
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_FLOAT_EQ(mb->GetVertices()[i].pos.x, c.after[i]);
  }
  EXPECT_EQ(VantelHelper::scaleMeshBuffer(nullptr, 2.0f, -1).x, 0.0f);
}
