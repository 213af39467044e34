/*
 * Feeds damaged input to the scene loader, the prefab manager and the XML scene source, and checks
 * that each one refuses it with a message. The fixture scene is exported once to get valid bytes,
 * and each case edits, cuts or pads a copy of those bytes. A refused scene leaves no entities, no
 * scene objects and no loaded scene. A damaged custom chunk only warns, and the scene still loads.
 * Every truncation either fails or yields entities. XML source errors name their line, and objects
 * built before or after an error are counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "SceneTestSupport.h"
#include "engine/file/VFileLimits.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VSceneXmlSource.h"

namespace {
// The fixture scene, exported; returns the file's bytes.
std::vector<unsigned char> exportedFixture(SceneFixture& f) {
  // Export runs in editor mode, which is switched off again afterwards. The world that the XML
  // source filled is deinitialised, so later loads start empty.
  Vision::Editor.SetInEditor(true);
  VSceneXmlSource source;
  EXPECT_TRUE(source.LoadFile(SceneFixture::fixture("fixture_scene.xml").c_str()));
  VSceneExporter exporter;
  EXPECT_TRUE(exporter.ExportScene("good.vscene", source.GetObjects(), source.GetChunks()));
  Vision::Editor.SetInEditor(false);
  Vision::DeInitWorld();
  return f.readFile("good.vscene");
}

void replaceText(std::vector<unsigned char>& bytes, const char* from, const char* to) {
  // Overwrites in place and copies only strlen(from) bytes of `to`, so `to` must be at least as
  // long. Each replacement used here is 14 characters, so the file size and chunk lengths stay
  // valid.
  std::size_t n = std::strlen(from);
  auto it = std::search(bytes.begin(), bytes.end(), from, from + n);
  // An ASSERT inside a void helper ends only the helper, not the calling test.
  ASSERT_NE(it, bytes.end()) << from;
  std::copy(to, to + n, it);
}
} // namespace

TEST_F(SceneFixture, DamagedScenesFailWithAMessageAndLeaveTheWorldEmpty) {
  std::vector<unsigned char> good = exportedFixture(*this);
  // Each edit works on its own copy of the good bytes.
  auto edited = [&](auto edit) {
    std::vector<unsigned char> b = good;
    edit(b);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* error;
    std::int64_t paddedTo = 0; // the bytes followed by zeros up to this length
  };
  // The edited offsets go by the messages they produce: byte 4 gives the version, byte 8 gives the
  // scene/prefab kind, and bytes 16 to 18 give a chunk length.
  const Case cases[] = {
      {"empty", {}, "not a scene or prefab file"},
      {"wrong magic", edited([](auto& b) { b[0] = 'X'; }), "not a scene or prefab file"},
      {"newer version", edited([](auto& b) { b[4] = 2; }), "unsupported file version 2"},
      {"prefab kind", edited([](auto& b) { b[8] = 'B'; }), "not a scene file"},
      {"chunk too long", edited([](auto& b) {
         b[16] = 0xff;
         b[17] = 0xff;
         b[18] = 0xff;
       }),
       "runs past the end"},
      {"cut in the objects", std::vector<unsigned char>(good.begin(), good.begin() + 200),
       "runs past the end"},
      {"unknown class", edited([](auto& b) { replaceText(b, "StTagComponent", "StTagKomponent"); }),
       "unknown class 'StTagKomponent'"},
      {"wrong object type", edited([](auto& b) { replaceText(b, "StTagComponent", "VisObject3D_cl"); }), ""},
      {"padded beyond the limit", good,
       "scene file cannot be read (67108865 bytes, more than the limit of 64 MiB)", VFileLimits::Scene + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.vscene", c.bytes);
    if (c.paddedTo > 0)
      std::filesystem::resize_file(root / "bad.vscene", std::uintmax_t(c.paddedTo));
    WarningCatcher warnings;
    VSceneLoader loader;
    const std::int64_t before = Vision::File.GetBytesRead();
    // Each case writes the file again, pads it if needed and loads with a fresh loader.
    EXPECT_FALSE(loader.LoadScene("bad.vscene"));
    // Read once, whole; refused unread above the limit.
    EXPECT_EQ(Vision::File.GetBytesRead() - before, c.paddedTo > 0 ? 0 : std::int64_t(c.bytes.size()));
    EXPECT_NE(std::string(loader.GetLastError()).find(c.error), std::string::npos) << loader.GetLastError();
    EXPECT_FALSE(warnings.warnings.empty());
    // A failed load must leave no entities, no scene objects and no loaded scene behind.
    EXPECT_EQ(Vision::Game.CountEntities(), 0);
    EXPECT_EQ(Vision::Game.GetSceneObjectCount(), 0);
    EXPECT_FALSE(Vision::GetSceneManager().IsSceneLoaded());
  }
  WarningCatcher warnings;
  VSceneLoader loader;
  EXPECT_FALSE(loader.LoadScene("levels/missing.vscene"));
  // A missing file has an exact message.
  EXPECT_STREQ(loader.GetLastError(), "scene file not found");
  // The last event that tests record is the one checked here, even when the file was never found.
  EXPECT_EQ(sceneTestEvents().back(), "status 1024") << "the application always hears the end";
}

// A prefab that cannot be used is refused with a warning naming it; one
// above the size of a prefab before any of it is read.
TEST_F(SceneFixture, DamagedPrefabsAreRefusedWithAMessage) {
  const std::vector<unsigned char> scene = exportedFixture(*this);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* warning;
    std::int64_t paddedTo = 0; // the bytes followed by zeros up to this length
  };
  const Case cases[] = {
      {"empty", {}, "not a scene or prefab file"},
      {"a scene", scene, "not a prefab file"},
      {"padded beyond the limit", scene,
       "Prefab 'prefabs/bad.vprefab' cannot be read (16777217 bytes, more than the limit of 16 MiB)",
       VFileLimits::Prefab + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unused prefabs are purged before each case.
    VPrefabManager::GlobalManager().PurgeUnusedPrefabs();
    writeFile("prefabs/bad.vprefab", c.bytes);
    if (c.paddedTo > 0)
      std::filesystem::resize_file(root / "prefabs/bad.vprefab", std::uintmax_t(c.paddedTo));
    WarningCatcher warnings;
    const std::int64_t before = Vision::File.GetBytesRead();
    // One byte past 16 MiB for the padded case: 16777216 + 1 = 16777217, refused before any byte
    // is read.
    EXPECT_EQ(VPrefabManager::GlobalManager().LoadPrefab("prefabs/bad.vprefab"), nullptr);
    EXPECT_EQ(Vision::File.GetBytesRead() - before, c.paddedTo > 0 ? 0 : std::int64_t(c.bytes.size()));
    EXPECT_TRUE(warnings.saw(c.warning));
  }
}

TEST_F(SceneFixture, EveryTruncationOfASceneIsRefusedCleanly) {
  std::vector<unsigned char> good = exportedFixture(*this);
  WarningCatcher warnings;
  // Every proper prefix is tried, from length 0 up to one byte short of the full file.
  for (std::size_t len = 0; len < good.size(); ++len) {
    writeFile("cut.vscene", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(len)));
    VSceneLoader loader;
    bool ok = loader.LoadScene("cut.vscene");
    // A cut inside the last custom chunk's framing fails; a file cut exactly
    // between chunks is a complete file with fewer chunks.
    if (ok) {
      EXPECT_GT(Vision::Game.CountEntities(), 0) << len;
    } else {
      EXPECT_EQ(Vision::Game.CountEntities(), 0) << len;
    }
  }
}

TEST_F(SceneFixture, DamagedCustomChunksAreReportedAndTheSceneStays) {
  std::vector<unsigned char> good = exportedFixture(*this);
  // The STAT chunk is the last one: cut its payload short and fix its length.
  std::vector<unsigned char> bytes(good.begin(), good.end() - 4);
  // After cutting 4 bytes, 4 payload bytes remain after STAT's 8-byte header, so the header starts
  // 12 bytes before the end.
  std::size_t statHeader = bytes.size() - 4 - 8;
  ASSERT_EQ(bytes[statHeader], 'T'); // id stored little-endian: "TATS"
  // The length field starts 4 bytes into the header; its low byte is set to 4 so the framing
  // matches the 4 bytes left.
  bytes[statHeader + 4] = 4;
  writeFile("short.vscene", bytes);
  WarningCatcher warnings;
  VSceneLoader loader;
  // A damaged custom chunk still lets the scene load, with a warning and an event.
  EXPECT_TRUE(loader.LoadScene("short.vscene"));
  EXPECT_TRUE(warnings.saw("chunk 'STAT' is damaged"));
  // The fixture's 2 entities are still created.
  EXPECT_EQ(Vision::Game.CountEntities(), 2);
  EXPECT_NE(std::find(sceneTestEvents().begin(), sceneTestEvents().end(), "chunk STAT 2 0 damaged"),
            sceneTestEvents().end());
}

TEST_F(SceneFixture, XmlSourceProblemsAreReportedWithTheirLine) {
  struct Case {
    const char* what;
    const char* xml;
    const char* error;
    int objectsBuilt;
  };
  const Case cases[] = {
      {"not xml", "<scene><object", "bad.xml: ", 0},
      {"wrong root", "<level/>", "root element", 0},
      {"unknown class",
       "<scene>\n<object class=\"NoSuchEntity\"/>\n<object class=\"StTrackEntity\"/></scene>",
       "line 2: unknown class 'NoSuchEntity'", 1},
      {"not an object class", "<scene><object class=\"StTagComponent\"/></scene>",
       "is not a scene object class", 0},
      {"unknown variable",
       "<scene><object class=\"StTrackEntity\"><variable name=\"mNope\" value=\"1\"/></object></scene>",
       "has no variable 'mNope'", 1},
      {"wrong variable type",
       "<scene><object class=\"StTrackEntity\">\n\n<variable name=\"mLaps\" "
       "value=\"many\"/></object></scene>",
       "line 3: variable 'mLaps' of StTrackEntity: 'many' is not an integer", 1},
      {"bad enum",
       "<scene><object class=\"StTrackEntity\"><variable name=\"mMode\" value=\"Turbo\"/></object></scene>",
       "is not one of the listed values", 1},
      {"component refused",
       "<scene><object class=\"VisObject3D_cl\"><component class=\"NoSuchComponent\"/></object></scene>",
       "unknown class 'NoSuchComponent'", 1},
      {"entity as component",
       "<scene><object class=\"VisObject3D_cl\"><component class=\"StTrackEntity\"/></object></scene>",
       "is not a component class", 1},
      {"second script",
       "<scene><object class=\"StTrackEntity\"><script file=\"a.lua\"/><script "
       "file=\"b.lua\"/></object></scene>",
       "Only one VScriptComponent", 1},
      {"script on a plain object",
       "<scene><object class=\"VisObject3D_cl\"><script file=\"a.lua\"/></object></scene>",
       "only be attached to entities", 1},
      {"bad position", "<scene><object class=\"VisObject3D_cl\" position=\"1 2\"/></scene>",
       "needs three numbers", 1},
      {"typo attribute", "<scene><object class=\"VisObject3D_cl\" postion=\"1 2 3\"/></scene>",
       "unknown attribute 'postion'", 1},
      {"mesh on a plain object", "<scene><object class=\"VisObject3D_cl\" mesh=\"#box 1 1 1\"/></scene>",
       "has no mesh", 1},
      {"friction of an entity", "<scene><object class=\"StTrackEntity\" friction=\"0.1\"/></scene>",
       "has no friction of its own", 1},
      {"negative friction",
       "<scene><object class=\"VisStaticMeshInstance_cl\" mesh=\"#box 1 1 1\" friction=\"-0.1\"/></scene>",
       "friction '-0.1' is not a number of 0 or more", 1},
      {"friction not a number",
       "<scene><object class=\"VisStaticMeshInstance_cl\" mesh=\"#box 1 1 1\" friction=\"slick\"/></scene>",
       "friction 'slick' is not a number", 1},
      {"missing mesh", "<scene><object class=\"StTrackEntity\" mesh=\"meshes/none.obj\"/></scene>",
       "cannot be loaded", 1},
      {"nodes on an entity",
       "<scene><object class=\"StTrackEntity\"><node position=\"0 0 0\"/></object></scene>", "is not a path",
       1},
      {"unknown element", "<scene><light/></scene>", "unknown element <light>", 0},
      {"bad chunk id", "<scene><chunk id=\"TOOLONG\">00</chunk></scene>", "not four characters", 0},
      {"engine chunk id", "<scene><chunk id=\"OBJS\">00</chunk></scene>", "engine's own", 0},
      {"bad chunk bytes", "<scene><chunk id=\"ABCD\">0g</chunk></scene>", "not a hexadecimal digit", 0},
      {"odd chunk bytes", "<scene><chunk id=\"ABCD\">012</chunk></scene>", "odd number", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The world is cleared per case, since objectsBuilt counts what each case's load creates.
    Vision::DeInitWorld();
    WarningCatcher warnings;
    VSceneXmlSource source;
    // The name "bad.xml" is used in messages, which is what the "not xml" case matches.
    EXPECT_FALSE(source.Load(c.xml, std::strlen(c.xml), "bad.xml"));
    ASSERT_GE(source.GetErrorCount(), 1);
    // Only the first error is matched; more may follow.
    EXPECT_NE(source.GetErrors()[0].find(c.error), std::string::npos) << source.GetErrors()[0];
    // Loading goes on after an error: in "unknown class", the second object is still built, giving
    // a count of 1.
    EXPECT_EQ(static_cast<int>(source.GetObjects().size()), c.objectsBuilt);
    // Each error is also issued as a warning.
    EXPECT_TRUE(warnings.saw(c.error));
  }
}
