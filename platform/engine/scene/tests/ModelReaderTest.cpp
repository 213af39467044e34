// glTF models: what the reader makes of a file (surfaces, runs, axes,
// nodes, skins, animations), how it refuses damaged ones, and how the mesh
// manager loads models with their textures (glTF and OBJ with materials).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "SceneTestSupport.h"
#include "engine/file/VFileLimits.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VGltfModelReader.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/testing/VGltfTestModel.h"
#include "engine/testing/VPngHeader.h"
#include "engine/world/VisBaseEntity_cl.h"

using nlohmann::json;

namespace {
// Reads a model with textures named but not loaded (their paths are noted).
struct Reader {
  std::size_t modelPixels = VGltfModelReader::MaxModelPixels;
  std::size_t* scenePixelsLeft = nullptr;
  std::vector<std::string> texturePaths;
  std::vector<std::string> embedded;
  std::map<std::string, std::vector<unsigned char>> files;
  std::string error;
  std::vector<std::string> warnings;

  bool read(VBaseMesh& mesh, const std::string& text, const char* name = "models/test/thing.gltf") {
    VGltfModelReader::Files f;
    f.readFile = [this](const std::string& path, std::vector<unsigned char>& out, std::string& why) {
      auto it = files.find(path);
      if (it == files.end()) {
        why = "not found";
        return false;
      }
      out = it->second;
      return true;
    };
    f.loadTexture = [this](const std::string& path) -> VTextureObject* {
      texturePaths.push_back(path);
      return nullptr;
    };
    f.createTexture = [this](const std::string& n, int w, int h, const std::uint8_t*) -> VTextureObject* {
      embedded.push_back(n + " " + std::to_string(w) + "x" + std::to_string(h));
      return nullptr;
    };
    f.modelPixels = modelPixels;
    f.scenePixelsLeft = scenePixelsLeft;
    error.clear();
    warnings.clear();
    return VGltfModelReader::read(mesh, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  name, f, error, warnings);
  }
};

void expectNear(const hkvVec3& a, const hkvVec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(GltfModelReader, MaterialsBecomeSurfacesWithTheirRunsOfTriangles) {
  VGltfTestModel g;
  int paint =
      g.material({{"name", "paint"},
                  {"pbrMetallicRoughness",
                   {{"baseColorFactor", {1.0, 0.5, 0.0, 1.0}},
                    {"baseColorTexture", {{"index", g.texture("paint.dds")}}}}},
                  {"extras", {{"effect", "asset_diff_deferred"}, {"effectParams", "FlashStrength=0.5"}}}});
  int glass = g.material({{"name", "glass"}, {"alphaMode", "BLEND"}, {"doubleSided", true}});
  int leaves = g.material(
      {{"name", "leaves"},
       {"alphaMode", "MASK"},
       {"alphaCutoff", 0.3},
       {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture("../../../shared/leaf.dds")}}}}}});
  int m = g.mesh(json::array({g.triangle(0, 0, 0, paint), g.triangle(0, 0, 1, glass),
                              g.triangle(0, 0, 2, leaves), g.triangle(0, 0, 3, paint)}));
  g.scene({g.node({{"name", "root"}, {"mesh", m}})});
  Reader r;
  VBaseMesh mesh;
  ASSERT_TRUE(r.read(mesh, g.text())) << r.error;
  ASSERT_EQ(mesh.GetSurfaceCount(), 3);
  VisSurface_cl* s0 = mesh.GetSurface(0);
  EXPECT_STREQ(s0->GetName(), "paint");
  EXPECT_EQ(s0->GetBaseColor(), VColorRef(255, 128, 0, 255));
  EXPECT_STREQ(s0->GetEffectName(), "asset_diff_deferred");
  EXPECT_STREQ(s0->GetEffectParams(), "FlashStrength=0.5");
  EXPECT_EQ(mesh.GetSurface(1)->GetTransparencyType(), VIS_TRANSP_ALPHA);
  EXPECT_TRUE(mesh.GetSurface(1)->IsDoubleSided());
  EXPECT_FLOAT_EQ(mesh.GetSurface(2)->GetAlphaTestThreshold(), 0.3f);
  // Texture files are named from the model's folder; a name that climbs out
  // of the data folders is refused with a warning.
  EXPECT_EQ(r.texturePaths, (std::vector<std::string>{"models/test/paint.dds"}));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("../../../shared/leaf.dds"), std::string::npos);
  // One run per material change, in file order.
  ASSERT_EQ(mesh.GetSubmeshCount(), 4);
  const int surfaces[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.GetSubmesh(i).surface, surfaces[i]);
    EXPECT_EQ(mesh.GetSubmesh(i).indexCount, 3);
    EXPECT_EQ(mesh.GetSubmesh(i).firstIndex, i * 3);
  }
}

TEST(GltfModelReader, TurnsGltfAxesIntoTheEnginesAndPlacesNodes) {
  // glTF: y up, front +z, +x to the model's left. Engine: z up, front +x,
  // +y left. A child node moved 2 along glTF's +z (forward) lifts by nothing
  // and moves forward in engine x.
  VGltfTestModel g;
  int m = g.mesh(json::array({g.triangle(0, 0, 0, -1)}));
  int child = g.node({{"name", "Arm"}, {"mesh", m}, {"translation", {0.0, 0.0, 2.0}}});
  int root = g.node({{"name", "Base"}, {"children", {child}}, {"translation", {0.0, 1.0, 0.0}}});
  g.scene({root});
  Reader r;
  VBaseMesh mesh;
  ASSERT_TRUE(r.read(mesh, g.text())) << r.error;
  ASSERT_EQ(mesh.GetNodeCount(), 2);
  EXPECT_EQ(mesh.FindNode("arm"), 1);
  EXPECT_EQ(mesh.GetNode(1).parent, 0);
  // Corner (0,0,0) of the child: glTF (0, 1, 2) -> engine (2, 0, 1);
  // corner (1,0,0): glTF (1, 1, 2) -> engine (2, 1, 1); (0,1,0) -> (2, 0, 2).
  ASSERT_EQ(mesh.GetVertexCount(), 3);
  expectNear(mesh.GetPositions()[0], hkvVec3(2, 0, 1));
  expectNear(mesh.GetPositions()[1], hkvVec3(2, 1, 1));
  expectNear(mesh.GetPositions()[2], hkvVec3(2, 0, 2));
  // The normal (glTF +z) points forward.
  expectNear(mesh.GetNormals()[0], hkvVec3(1, 0, 0));
  // A default surface stands in for the missing material.
  ASSERT_EQ(mesh.GetSurfaceCount(), 1);
  EXPECT_STREQ(mesh.GetSurface(0)->GetName(), "default");
  // Without animations there is nothing to deform.
  EXPECT_FALSE(mesh.IsDeformable());
}

TEST(GltfModelReader, SkinsAndAnimationsDeformTheModel) {
  // Two joints one above the other; the upper one's vertex follows it.
  VGltfTestModel g;
  int pos = g.floats({0, 0, 0, 1, 0, 0, 0, 2, 0}, "VEC3");
  int joints = g.bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  int weights = g.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
  int idx = g.indices({0, 1, 2});
  int m = g.mesh(json::array({json{
      {"attributes", {{"POSITION", pos}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}}, {"indices", idx}}}));
  int upper = g.node({{"name", "upper"}, {"translation", {0.0, 2.0, 0.0}}});
  int lower = g.node({{"name", "lower"}, {"children", {upper}}});
  int ibm = g.floats(
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, /**/ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1},
      "MAT4");
  g.doc["skins"].push_back({{"joints", {lower, upper}}, {"inverseBindMatrices", ibm}});
  int skinned = g.node({{"name", "skinned"}, {"mesh", m}, {"skin", 0}});
  // "lift" moves the upper joint up by 1 over one second (glTF y).
  int times = g.floats({0, 1}, "SCALAR");
  int values = g.floats({0, 2, 0, 0, 3, 0}, "VEC3");
  int stepValues = g.floats({0, 2, 0, 0, 3, 0}, "VEC3");
  g.doc["animations"].push_back(
      {{"name", "lift"},
       {"samplers", {{{"input", times}, {"output", values}}}},
       {"channels", {{{"sampler", 0}, {"target", {{"node", upper}, {"path", "translation"}}}}}}});
  g.doc["animations"].push_back(
      {{"name", "jump"},
       {"samplers", {{{"input", times}, {"output", stepValues}, {"interpolation", "STEP"}}}},
       {"channels", {{{"sampler", 0}, {"target", {{"node", upper}, {"path", "translation"}}}}}}});
  g.scene({lower, skinned});
  Reader r;
  VBaseMesh mesh;
  ASSERT_TRUE(r.read(mesh, g.text())) << r.error;
  ASSERT_TRUE(mesh.IsDeformable());
  ASSERT_EQ(mesh.GetSequenceCount(), 2);
  VisSkeletalAnimSequence_cl* lift = mesh.GetSequence("LIFT");
  ASSERT_TRUE(lift);
  EXPECT_FLOAT_EQ(lift->GetLength(), 1.0f);
  // Rest pose: the vertices where the file put them (engine axes: glTF y is z).
  expectNear(mesh.GetPositions()[2], hkvVec3(0, 0, 2));

  struct Case {
    const char* sequence;
    float time;
    float topZ;
  };
  const Case cases[] = {{"lift", 0.0f, 2.0f}, {"lift", 0.5f, 2.5f}, {"lift", 1.0f, 3.0f},
                        {"lift", 5.0f, 3.0f}, {"jump", 0.5f, 2.0f}, {"jump", 1.0f, 3.0f}};
  // The nodes' transforms in the case's pose: its sequence at its time.
  auto nodesAt = [&](const Case& c) {
    std::vector<VModelNodePose> pose;
    mesh.GetRestPose(pose);
    for (const auto& ch : mesh.GetSequence(c.sequence)->GetChannels())
      pose[std::size_t(ch.node)].translation = VisSkeletalAnimSequence_cl::sampleVec3(ch, c.time);
    std::vector<hkvMat4> nodes;
    mesh.ComputeNodeTransforms(&pose, nodes);
    return nodes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sequence) + " at " + std::to_string(c.time));
    const std::vector<hkvMat4> nodes = nodesAt(c);
    std::vector<hkvVec3> p, n;
    mesh.SkinVertices(nodes, p, n);
    expectNear(p[2], hkvVec3(0, 0, c.topZ));
    expectNear(p[0], hkvVec3(0, 0, 0)); // the lower joint's vertex stays
  }

  // A deformable copy skinned pose after pose leaves the vertices of bones
  // that did not move as they are: it must still hold exactly what skinning
  // from scratch gives, also after its vertices were changed on the way.
  VSmartPtr<VBaseMesh> copy = mesh.CreateDeformableCopy();
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("copy, round ") + std::to_string(round) + ": " + c.sequence + " at " +
                   std::to_string(c.time));
      const std::vector<hkvMat4> nodes = nodesAt(c);
      std::vector<hkvVec3> p, n;
      mesh.SkinVertices(nodes, p, n);
      ASSERT_TRUE(mesh.SkinInto(nodes, *copy));
      EXPECT_EQ(copy->GetPositions(), p);
      EXPECT_EQ(copy->GetNormals(), n);
    }
    // Something else moves the vertices: the next skinning redoes them all.
    std::vector<hkvVec3> moved(copy->GetPositions().size(), hkvVec3(9, 9, 9));
    ASSERT_TRUE(copy->UpdateVertices(moved, copy->GetNormals()));
  }
}

TEST(GltfModelReader, EmbeddedImagesBecomeTexturesOfTheirOwn) {
  VGltfTestModel g;
  // A 2 x 2 PNG.
  g.doc["images"].push_back(
      {{"uri", "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAE0lEQVR4nG"
               "P4z8DwHwyBNAg0AABJSQl4KKDbdwAAAABJRU5ErkJggg=="}});
  g.doc["textures"].push_back({{"source", 0}});
  int mat = g.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  g.scene({g.node({{"mesh", g.mesh(json::array({g.triangle(0, 0, 0, mat)}))}})});
  Reader r;
  VBaseMesh mesh;
  ASSERT_TRUE(r.read(mesh, g.text())) << r.error;
  EXPECT_EQ(r.embedded, (std::vector<std::string>{"models/test/thing.gltf#image0 2x2"}));
  EXPECT_TRUE(r.texturePaths.empty());
}

namespace {
// The data URI of a PNG that has only its header: the size it claims is
// read, decoding it fails.
std::string pngHeaderUri(std::uint32_t width, std::uint32_t height) {
  return "data:image/png;base64," + VGltfTestModel::base64(pngHeader(width, height));
}
} // namespace

// Embedded images decode within a budget of pixels per model and per scene:
// an image that would go beyond what is left is left out, before it is
// decoded, with a warning, and its surface goes without a texture.
TEST(GltfModelReader, EmbeddedImagesDecodeWithinThePixelBudgets) {
  const std::string small = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAE0lEQVR4nG"
                            "P4z8DwHwyBNAg0AABJSQl4KKDbdwAAAABJRU5ErkJggg=="; // 2 x 2
  auto model = [](const std::vector<std::string>& images) {
    VGltfTestModel g;
    json triangles = json::array();
    for (std::size_t i = 0; i < images.size(); ++i) {
      g.doc["images"].push_back({{"uri", images[i]}});
      g.doc["textures"].push_back({{"source", i}});
      const int mat = g.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i}}}}}});
      triangles.push_back(g.triangle(float(i), 0, 0, mat));
    }
    g.scene({g.node({{"mesh", g.mesh(triangles)}})});
    return g.text();
  };
  const struct {
    const char* what;
    std::vector<std::string> images;
    std::size_t modelPixels, scenePixels;
    std::size_t decoded;
    std::size_t sceneLeftAfter;
    const char* reason = "";
  } cases[] = {
      {"within both", {small, small}, 8, 100, 2, 92},
      {"the model's budget runs out", {small, small, small}, 8, 100, 2, 92},
      {"the scene's budget runs out", {small, small, small}, 100, 9, 2, 1},
      // Eight images that would each decode to 256 MiB: none is decoded.
      {"eight huge images", std::vector<std::string>(8, pngHeaderUri(8192, 8192)),
       VGltfModelReader::MaxModelPixels, VMeshManager::MaxScenePixels, 0, VMeshManager::MaxScenePixels},
      // Within the budgets, but wider than the decoder takes.
      {"an image too wide",
       {pngHeaderUri(16384, 1024)},
       VGltfModelReader::MaxModelPixels,
       VMeshManager::MaxScenePixels,
       0,
       VMeshManager::MaxScenePixels,
       "16384 x 1024 pixels, more than the 8192"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r;
    r.modelPixels = c.modelPixels;
    std::size_t sceneLeft = c.scenePixels;
    r.scenePixelsLeft = &sceneLeft;
    VBaseMesh mesh;
    ASSERT_TRUE(r.read(mesh, model(c.images))) << r.error;
    EXPECT_EQ(r.embedded.size(), c.decoded);
    EXPECT_EQ(sceneLeft, c.sceneLeftAfter);
    const std::size_t leftOut = c.images.size() - c.decoded;
    EXPECT_EQ(r.warnings.size(), leftOut);
    for (const std::string& w : r.warnings) {
      EXPECT_NE(w.find("is left out"), std::string::npos) << w;
      EXPECT_NE(w.find(c.reason), std::string::npos) << w;
    }
  }
}

TEST(GltfModelReader, RefusesDamagedFilesAndKeepsTheMeshAsItWas) {
  auto withTriangle = [](const std::function<void(VGltfTestModel&, json&)>& damage) {
    VGltfTestModel g;
    json prim = g.triangle(0, 0, 0, -1);
    damage(g, prim);
    g.scene({g.node({{"mesh", g.mesh(json::array({prim}))}})});
    return g.text();
  };
  struct Case {
    const char* what;
    std::string text;
    const char* errorPart;
  };
  const Case cases[] = {
      {"not JSON", "{ this is not", ""},
      {"no asset", "{}", ""},
      {"no meshes",
       [] {
         VGltfTestModel g;
         g.scene({g.node({{"name", "empty"}})});
         return g.text();
       }(),
       "no triangles"},
      {"index beyond the vertices", withTriangle([](VGltfTestModel& g, json& p) {
         p["indices"] = g.indices({0, 1, 7});
       }),
       "index names a vertex"},
      {"accessor past its buffer view", withTriangle([](VGltfTestModel& g, json& p) {
         g.doc["accessors"][p["attributes"]["POSITION"].get<int>()]["count"] = 1000;
       }),
       ""},
      {"positions of the wrong type", withTriangle([](VGltfTestModel& g, json& p) {
         p["attributes"]["POSITION"] = g.floats({0, 0, 1, 0, 0, 1}, "VEC2");
       }),
       "wrong type"},
      {"missing accessor", withTriangle([](VGltfTestModel&, json& p) { p["attributes"]["NORMAL"] = 99; }),
       ""},
      {"node in a cycle",
       [] {
         VGltfTestModel g;
         int m = g.mesh(json::array({g.triangle(0, 0, 0, -1)}));
         g.node({{"mesh", m}, {"children", {1}}});
         g.node({{"children", {0}}});
         g.scene({0});
         return g.text();
       }(),
       "twice"},
      {"scene names a missing node",
       [] {
         VGltfTestModel g;
         g.mesh(json::array({g.triangle(0, 0, 0, -1)}));
         g.scene({5});
         return g.text();
       }(),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VBaseMesh mesh;
    mesh.CreateBox(hkvVec3(1, 1, 1));
    Reader r;
    EXPECT_FALSE(r.read(mesh, c.text));
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    EXPECT_EQ(mesh.GetVertexCount(), 24);
  }
}

TEST(GltfModelReader, ExternalFilesStayInsideTheDataFolders) {
  struct Case {
    const char* model;
    const char* uri;
    bool ok;
    const char* path;
  };
  const Case cases[] = {
      {"models/a/b.gltf", "c.bin", true, "models/a/c.bin"},
      {"models\\a\\b.gltf", "sub/./c%20d.bin", true, "models/a/sub/c d.bin"},
      {"b.gltf", "c.bin", true, "c.bin"},
      {"models/a/b.gltf", "../c.bin", true, "models/c.bin"},
      {"meshes/tracks/r.mtl", "../../textures/tracks/road.dds", true, "textures/tracks/road.dds"},
      {"models/a/b.gltf", "sub/../../c.bin", true, "models/c.bin"},
      {"models/a/b.gltf", "../../../c.bin", false, ""},
      {"b.gltf", "../c.bin", false, ""},
      {"models/a/b.gltf", "/etc/passwd", false, ""},
      {"models/a/b.gltf", "C:/x.bin", false, ""},
      {"models/a/b.gltf", "file:///x.bin", false, ""},
      {"models/a/b.gltf", "%2e%2e/%2e%2e/%2e%2e/c.bin", false, ""},
      {"models/a/b.gltf", "sub/../../../textures/c.dds", true, "textures/c.dds"},
      {"models/a/b.gltf", "../../x/../../c.bin", false, ""},
      {"models/a/b.gltf", "%2e%2e/%2E%2E/%2e%2e/c.bin", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string path;
    EXPECT_EQ(VGltfModelReader::resolveUri(c.model, c.uri, path), c.ok);
    if (c.ok)
      EXPECT_EQ(path, c.path);
  }
}

// The mesh manager: models by name with their textures, stand-ins for
// damaged files, OBJ files with their material libraries.
TEST_F(SceneFixture, MeshManagerLoadsModelsWithTheirTexturesAndDependencies) {
  VDdsImage red;
  red.width = red.height = 2;
  red.rgba.assign(16, 255);
  writeFile("models/kit/paint.dds", red.encode());
  VGltfTestModel g;
  int mat =
      g.material({{"name", "paint"},
                  {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture("paint.dds")}}}}}});
  g.scene({g.node({{"mesh", g.mesh(json::array({g.triangle(0, 0, 0, mat)}))}})});
  std::string text = g.text();
  writeFile("models/kit/Part.gltf", std::vector<unsigned char>(text.begin(), text.end()));
  // The same model under another name: read by its content.
  writeFile("models/kit/part.model", std::vector<unsigned char>(text.begin(), text.end()));
  std::string obj = "mtllib part.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n"
                    "f 1/1 2/2 3/3\nusemtl wood\nf 1 2 4\nusemtl glass\nf 1 3 4\nusemtl wood\nf 2 3 4\n";
  std::string mtl =
      "newmtl wood\nKd 1 0.5 0\nmap_Kd -s 1 1 1 paint.dds\nnewmtl glass\nd 0.5\nnewmtl unused\nKd 0 0 0\n";
  writeFile("models/kit/part.obj", std::vector<unsigned char>(obj.begin(), obj.end()));
  writeFile("models/kit/part.mtl", std::vector<unsigned char>(mtl.begin(), mtl.end()));
  writeFile("models/kit/broken.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 99, 0, 0, 0});

  VMeshManager& meshes = VMeshManager::GlobalManager();
  WarningCatcher warnings;
  VDynamicMesh* gltf = meshes.LoadDynamicMesh("models/kit/part.gltf");
  ASSERT_TRUE(gltf);
  ASSERT_EQ(gltf->GetSurfaceCount(), 1);
  ASSERT_TRUE(gltf->GetSurface(0)->GetDiffuseTexture());
  EXPECT_TRUE(gltf->GetSurface(0)->GetDiffuseTexture()->IsLoaded());
  EXPECT_TRUE(meshes.LoadDynamicMesh("models/kit/part.model"));
  EXPECT_EQ(meshes.LoadDynamicMesh("models/kit/part.model")->GetSurfaceCount(), 1);

  VDynamicMesh* objMesh = meshes.LoadDynamicMesh("models/kit/part.obj");
  ASSERT_TRUE(objMesh);
  // Faces before the first usemtl get a surface without a name; the faces of
  // one material form one run.
  ASSERT_EQ(objMesh->GetSurfaceCount(), 3);
  EXPECT_STREQ(objMesh->GetSurface(1)->GetName(), "wood");
  EXPECT_EQ(objMesh->GetSurface(1)->GetBaseColor(), VColorRef(255, 128, 0, 255));
  ASSERT_TRUE(objMesh->GetSurface(1)->GetDiffuseTexture());
  EXPECT_TRUE(objMesh->GetSurface(1)->GetDiffuseTexture()->IsLoaded());
  EXPECT_EQ(objMesh->GetSurface(2)->GetTransparencyType(), VIS_TRANSP_ALPHA);
  EXPECT_EQ(objMesh->GetSurface(2)->GetBaseColor().a, 128);
  ASSERT_EQ(objMesh->GetSubmeshCount(), 3);
  EXPECT_EQ(objMesh->GetSubmesh(1).surface, 1);
  EXPECT_EQ(objMesh->GetSubmesh(1).indexCount, 6);

  // A damaged file shows a stand-in; a missing one gives nothing.
  VDynamicMesh* broken = meshes.LoadDynamicMesh("models/kit/broken.glb");
  ASSERT_TRUE(broken);
  EXPECT_TRUE(meshes.IsStandIn(broken));
  EXPECT_EQ(broken->GetTriangleCount(), 12);
  EXPECT_EQ(meshes.LoadDynamicMesh("models/kit/missing.glb"), nullptr);
  EXPECT_EQ(warnings.warnings.size(), 2u);

  // An entity's dependencies: the model file, its material library and textures.
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  ASSERT_TRUE(entity->SetMeshFile("models/kit/part.obj"));
  VResourceSnapshot snapshot;
  entity->GetDependencies(snapshot);
  std::vector<std::string> names;
  for (int i = 0; i < snapshot.GetResourceCount(); ++i)
    names.push_back(snapshot.GetResourceEntry(i).m_sResourceName.AsChar());
  EXPECT_EQ(names,
            (std::vector<std::string>{"models/kit/part.obj", "models/kit/part.mtl", "models/kit/paint.dds"}));
}

// A model or mesh file above the size of a model, or a buffer file of a
// glTF model, is refused before any of it is read: the stand-in shows, with
// a warning naming the file and the limit.
TEST_F(SceneFixture, ModelFilesAboveTheirLimitShowAStandInUnread) {
  VGltfTestModel g;
  g.scene({g.node({{"mesh", g.mesh(json::array({g.triangle(0, 0, 0, -1)}))}})});
  const std::string model = g.text();
  // The same model with its vertex data in a buffer file of its own.
  json buffered = json::parse(model);
  buffered["buffers"][0]["uri"] = "huge.bin";
  const std::string withBuffer = buffered.dump();
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  struct Case {
    const char* file;
    std::string text;
    const char* padded; // the file made larger than a model may be
    const char* warning;
    std::int64_t read; // bytes
  };
  const std::string limit = "134217729 bytes, more than the limit of 128 MiB";
  const Case cases[] = {
      {"models/oversized/model.gltf", model, "models/oversized/model.gltf",
       "Mesh file 'models/oversized/model.gltf' cannot be read", 0},
      {"meshes/tracks/oversized_road.obj", obj, "meshes/tracks/oversized_road.obj",
       "Mesh file 'meshes/tracks/oversized_road.obj' cannot be read", 0},
      {"models/oversized/buffered.gltf", withBuffer, "models/oversized/huge.bin",
       "file 'huge.bin' cannot be read", std::int64_t(withBuffer.size())},
  };
  writeFile("models/oversized/huge.bin", std::vector<unsigned char>(64, 0));
  VMeshManager& meshes = VMeshManager::GlobalManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(c.file, std::vector<unsigned char>(c.text.begin(), c.text.end()));
    std::filesystem::resize_file(root / c.padded, std::uintmax_t(VFileLimits::Model) + 1);
    WarningCatcher warnings;
    const std::int64_t before = Vision::File.GetBytesRead();
    VDynamicMesh* mesh = meshes.LoadDynamicMesh(c.file);
    EXPECT_EQ(Vision::File.GetBytesRead() - before, c.read);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(meshes.IsStandIn(mesh));
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(c.warning), std::string::npos) << warnings.warnings[0];
    EXPECT_NE(warnings.warnings[0].find(limit), std::string::npos) << warnings.warnings[0];
  }
}

// A damaged material library is reported, naming the file: binary data,
// lines that are no material statements (shown printable), materials the
// faces use that it leaves out and a last line without its line break (a
// file cut short).
TEST_F(SceneFixture, DamagedMaterialLibrariesAreReported) {
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\nusemtl glass\nf 1 3 2\n";
  const struct {
    const char* what;
    std::string mtl;
    const char* warning;       // null: none
    std::int64_t paddedTo = 0; // the library followed by zeros up to this length
  } cases[] = {
      {"good", "# made by hand\nnewmtl wood\nKd 1 0 0\nillum 2\nnewmtl glass\nd 0.5\n", nullptr},
      {"binary", std::string("newmtl wood\nKd 1 0\0\x01\x02 0\nnewmtl glass\n", 30), "binary data"},
      {"foreign lines", "newmtl wood\nKd 1 0 0\nxyzzy 3\nnewmtl glass\n\xff\xfe junk\n",
       "2 line(s) are no material statements (the first: line 3 'xyzzy')"},
      {"cut short", "newmtl wood\nKd 1 0 0\n", "material 'glass' is in none of its material libraries"},
      {"cut in a line", "newmtl wood\nKd 1 0 0\nnewmtl glass\nd 0.5",
       "line 4 has no line break: the file may be cut short there"},
      {"overwritten start", "\xff\xff\xff\xff made by hand\nnewmtl wood\nKd 1 0 0\nnewmtl glass\n",
       "1 line(s) are no material statements (the first: line 1 '\\xFF\\xFF\\xFF\\xFF')"},
      {"padded", "newmtl wood\nKd 1 0 0\nnewmtl glass\nd 0.5\n",
       "material library 'padded.mtl' cannot be read (1048577 bytes, more than the limit of 1 MiB)",
       VFileLimits::MaterialLibrary + 1},
  };
  VMeshManager& meshes = VMeshManager::GlobalManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("models/mtl/") + c.what;
    const std::string text = "mtllib " + std::string(c.what) + ".mtl\n" + obj;
    writeFile((name + ".obj").c_str(), std::vector<unsigned char>(text.begin(), text.end()));
    writeFile((name + ".mtl").c_str(), std::vector<unsigned char>(c.mtl.begin(), c.mtl.end()));
    if (c.paddedTo > 0)
      std::filesystem::resize_file(root / (name + ".mtl"), std::uintmax_t(c.paddedTo));
    WarningCatcher warnings;
    const std::int64_t before = Vision::File.GetBytesRead();
    ASSERT_TRUE(meshes.LoadDynamicMesh((name + ".obj").c_str()));
    // The mesh and its library; a library above its limit is refused unread.
    EXPECT_EQ(Vision::File.GetBytesRead() - before,
              std::int64_t(text.size() + (c.paddedTo > 0 ? 0 : c.mtl.size())));
    if (!c.warning) {
      EXPECT_TRUE(warnings.warnings.empty()) << warnings.warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(name + ".obj"), std::string::npos) << warnings.warnings[0];
    EXPECT_NE(warnings.warnings[0].find(c.warning), std::string::npos) << warnings.warnings[0];
  }
}

// Scenes and prefabs carry light sources and entities with models; a
// prefab's resource list names the model's textures.
TEST_F(SceneFixture, LightsAndModelsTravelThroughPrefabs) {
  VDdsImage grey;
  grey.width = grey.height = 1;
  grey.rgba = {90, 90, 90, 255};
  writeFile("models/lamp/post.dds", grey.encode());
  VGltfTestModel g;
  int mat =
      g.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture("post.dds")}}}}}});
  g.scene({g.node({{"mesh", g.mesh(json::array({g.triangle(0, 0, 0, mat)}))}})});
  std::string text = g.text();
  writeFile("models/lamp/post.gltf", std::vector<unsigned char>(text.begin(), text.end()));
  const char* source = R"(<prefab>
    <object class="VisBaseEntity_cl" key="post" mesh="models/lamp/post.gltf">
      <object class="VisLightSource_cl" key="bulb" position="0 0 3">
        <variable name="Color" value="255/200/100/255"/>
        <variable name="Intensity" value="2.5"/>
        <variable name="Radius" value="12"/>
      </object>
    </object>
  </prefab>)";
  Vision::Editor.SetInEditor(true);
  VSceneXmlSource xml;
  ASSERT_TRUE(xml.Load(source, std::strlen(source), "lamp.xml"));
  EXPECT_EQ(xml.GetErrorCount(), 0) << (xml.GetErrors().empty() ? "" : xml.GetErrors()[0]);
  VSceneExporter exporter;
  ASSERT_TRUE(exporter.ExportPrefab("prefabs/lamp.vprefab", xml.GetObjects()));
  Vision::Editor.SetInEditor(false);
  Vision::DeInitWorld();

  VResourceSnapshot resources;
  ASSERT_TRUE(resources.LoadFromFile("prefabs/lamp.vres"));
  std::vector<std::string> names;
  for (int i = 0; i < resources.GetResourceCount(); ++i)
    names.push_back(resources.GetResourceEntry(i).m_sResourceName.AsChar());
  EXPECT_EQ(names, (std::vector<std::string>{"models/lamp/post.gltf", "models/lamp/post.dds"}));
  // Preloading the list loads the model through the mesh manager.
  while (resources.ProcessNextEntry()) {
  }
  EXPECT_EQ(resources.GetResourceEntry(0).m_iStatus, VResourceSnapshotEntry::STATUS_LOADED);
  EXPECT_TRUE(VMeshManager::GlobalManager().IsLoaded("models/lamp/post.gltf"));

  VPrefabInstanceInfo info;
  info.m_vInstancePos = hkvVec3(5, 0, 0);
  ASSERT_TRUE(VPrefabManager::GlobalManager().LoadPrefab("prefabs/lamp.vprefab")->Instantiate(info));
  ASSERT_EQ(info.m_Instances.size(), 2u);
  auto* post = static_cast<VisBaseEntity_cl*>(info.m_Instances[0]);
  ASSERT_TRUE(post->GetMesh());
  EXPECT_STREQ(post->GetMesh()->GetSurface(0)->GetDiffuseTextureName(), "models/lamp/post.dds");
  ASSERT_TRUE(info.m_Instances[1]->IsOfType(VisLightSource_cl::GetClassTypeId()));
  auto* bulb = static_cast<VisLightSource_cl*>(info.m_Instances[1]);
  EXPECT_EQ(bulb->GetColor(), VColorRef(255, 200, 100, 255));
  EXPECT_FLOAT_EQ(bulb->GetIntensity(), 2.5f);
  EXPECT_FLOAT_EQ(bulb->GetRadius(), 12.0f);
  EXPECT_TRUE(bulb->GetPosition().isEqual(hkvVec3(5, 0, 3), 1e-4f));
}

// A small model naming sixteen external pictures of 8192 x 8192 pixels each
// (4 GiB of RGBA together): every one is refused by its header, with a
// warning naming it, and the model loads with its surfaces untextured.
TEST_F(SceneFixture, PicturesAModelNamesAreRefusedBeyondTheTextureBudget) {
  const std::vector<std::uint8_t> huge = pngHeader(8192, 8192);
  VGltfTestModel g;
  json triangles = json::array();
  for (int i = 0; i < 16; ++i) {
    const std::string picture = "huge" + std::to_string(i) + ".png";
    writeFile("models/huge/" + picture, std::vector<unsigned char>(huge.begin(), huge.end()));
    const int mat = g.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture(picture)}}}}}});
    triangles.push_back(g.triangle(float(i), 0, 0, mat));
  }
  g.scene({g.node({{"mesh", g.mesh(triangles)}})});
  const std::string text = g.text();
  writeFile("models/huge/model.gltf", std::vector<unsigned char>(text.begin(), text.end()));

  const std::int64_t loadedBefore = Vision::TextureManager.getLoadedPixels();
  WarningCatcher warnings;
  VDynamicMesh* mesh = VMeshManager::GlobalManager().LoadDynamicMesh("models/huge/model.gltf");
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(VMeshManager::GlobalManager().IsStandIn(mesh));
  ASSERT_EQ(mesh->GetSurfaceCount(), 16);
  ASSERT_EQ(warnings.warnings.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const VTextureObject* texture = mesh->GetSurface(i)->GetDiffuseTexture();
    EXPECT_TRUE(!texture || !texture->IsLoaded());
    const std::string& warning = warnings.warnings[std::size_t(i)];
    EXPECT_NE(warning.find("models/huge/huge" + std::to_string(i) + ".png"), std::string::npos) << warning;
    EXPECT_NE(warning.find("8192 x 8192 pixels, more than"), std::string::npos) << warning;
  }
  EXPECT_EQ(Vision::TextureManager.getLoadedPixels(), loadedBefore);
}
