/*
 * Tests VResourceSnapshot, a list of resource files that a scene depends on. Entries are matched
 * by file name regardless of case or slash direction, and merging adds only names not yet present.
 * A snapshot saves to a text XML form or a binary form and loads back from either. Damaged,
 * oversized or folder inputs are refused with a warning and leave the existing entries untouched.
 * The scene manager loads a scheduled snapshot over ticks, and a per-extension loader hook can
 * take over entries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/file/VFileLimits.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisSceneManager_cl.h"

TEST(ResourceSnapshots, EntriesAreUniqueByFileName) {
  VResourceSnapshot a(1);
  EXPECT_EQ(a.AddFileDependency(nullptr, "scripts/level1.lua", 2048), 0);
  // A backslash and different case still match entry 0, and the size hint stays 2048 from the
  // first add.
  EXPECT_EQ(a.AddFileDependency(nullptr, "Scripts\\Level1.LUA", 99), 0);
  // An empty name is refused with -1 and adds nothing.
  EXPECT_EQ(a.AddFileDependency(nullptr, "", 1), -1);
  EXPECT_EQ(a.GetResourceEntry(0).m_iSizeHint, 2048);
  EXPECT_EQ(a.GetResourceEntry(0).m_iStatus, VResourceSnapshotEntry::STATUS_PENDING);

  VResourceSnapshot b;
  b.AddFileDependency(nullptr, "scripts/LEVEL1.lua", 1);
  b.AddFileDependency(nullptr, "prefabs/buggy.vprefab", 2048);
  b.AddFileDependency(nullptr, "textures/a.dds", 0);
  // The first name in b matches a's existing entry, so only 2 entries are new; merging b again
  // adds 0.
  EXPECT_EQ(a.MergeEntries(b), 2);
  EXPECT_EQ(a.GetResourceCount(), 3);
  EXPECT_EQ(a.MergeEntries(b), 0);
  EXPECT_TRUE(a.ContainsEntry("TEXTURES/A.DDS"));
}

TEST_F(SceneFixture, SnapshotsSaveAndLoadInBothForms) {
  VResourceSnapshot s;
  s.AddFileDependency(nullptr, "scripts/level1.lua", 2048);
  VSmartPtr<VisObject3D_cl> owner(new VisObject3D_cl());
  s.AddFileDependency(owner, "prefabs/buggy.vprefab", 11264);
  // The same snapshot is saved in both forms, and LoadFromFile takes no form flag, so each file
  // has to load back on its own.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const char* name = binary ? "levels/l1.vres" : "levels/l1.vscene_data/vantelResources.xml";
    ASSERT_TRUE(s.SaveToFile(name, binary));
    VResourceSnapshot back;
    // This entry is not in the file, so a count of 2 after loading shows that a load replaces the
    // entries instead of adding to them.
    back.AddFileDependency(nullptr, "old.txt", 1);
    ASSERT_TRUE(back.LoadFromFile(name));
    ASSERT_EQ(back.GetResourceCount(), 2);
    EXPECT_STREQ(back.GetResourceEntry(1).m_sResourceName.AsChar(), "prefabs/buggy.vprefab");
    // An owner object is stored as its class name; a null owner is allowed.
    EXPECT_STREQ(back.GetResourceEntry(1).m_sOwner.AsChar(), "VisObject3D_cl");
    EXPECT_EQ(back.GetResourceEntry(1).m_iSizeHint, 11264);
  }
  std::vector<unsigned char> text = readFile("levels/l1.vscene_data/vantelResources.xml");
  EXPECT_NE(std::string(text.begin(), text.end()).find("<resource name=\"scripts/level1.lua\""),
            std::string::npos);
}

TEST_F(SceneFixture, DamagedSnapshotFilesAreReportedAndChangeNothing) {
  VResourceSnapshot good;
  good.AddFileDependency(nullptr, "a.txt", 1);
  std::vector<unsigned char> binary = good.SaveToBytes(true);
  std::vector<unsigned char> badVersion = binary;
  // Case "binary version": byte 4 of a valid binary save is overwritten.
  badVersion[4] = 9;
  auto bytes = [](const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); };
  struct Case {
    const char* what;
    std::vector<unsigned char> data;
  };
  const Case cases[] = {
      {"not xml", bytes("<resourcesnapshot><resource name=")},
      {"wrong root", bytes("<list/>")},
      {"no name", bytes("<resourcesnapshot><resource size=\"2\"/></resourcesnapshot>")},
      {"truncated binary", std::vector<unsigned char>(binary.begin(), binary.end() - 3)},
      {"binary version", badVersion},
      {"binary count",
       [&] {
         auto b = binary;
         // Case "binary count": bytes 8 and 9 are overwritten with 0xff.
         b[8] = 0xff;
         b[9] = 0xff;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WarningCatcher warnings;
    VResourceSnapshot s;
    // A prior entry that must survive every failed load.
    s.AddFileDependency(nullptr, "keep.txt", 1);
    EXPECT_FALSE(s.LoadFromBytes(c.data.data(), c.data.size(), c.what));
    EXPECT_FALSE(warnings.warnings.empty());
    ASSERT_EQ(s.GetResourceCount(), 1);
    EXPECT_STREQ(s.GetResourceEntry(0).m_sResourceName.AsChar(), "keep.txt");
  }
  VResourceSnapshot s;
  // A missing file fails to load.
  EXPECT_FALSE(s.LoadFromFile("missing.vres"));
}

// A list whose file is damaged outside its elements still names what the
// scene needs: it loads, with a warning naming the file. A folder in place of
// the file is reported too; a missing file is no fault.
TEST_F(SceneFixture, SnapshotFilesDamagedAroundTheirElementsOrNotFilesAreReported) {
  const std::string list = "<resourcesnapshot><resource name=\"a.txt\"/></resourcesnapshot>";
  const struct {
    const char* what;
    std::string file;
    std::string text;          // empty: a folder of that name, or nothing
    int entries;               // -1: not loaded
    std::string warning;       // empty: none
    std::int64_t paddedTo = 0; // the text followed by zeros up to this length
  } cases[] = {
      {"overwritten start", "l/start.xml", "\xff\xff\xff\xff version=\"1.0\"?>\n" + list, 1,
       "text outside the <resourcesnapshot> element at byte 0"},
      {"junk after the end", "l/end.xml", list + "\n\x01junk", 1,
       "text outside the <resourcesnapshot> element at byte " + std::to_string(list.size())},
      {"a folder", "l/folder.vscene_data/vantelResources.xml", "", -1, "is not a file"},
      {"missing", "l/missing.xml", "", -1, ""},
      {"padded beyond the limit", "l/padded.xml", list, -1,
       "cannot be read (4194305 bytes, more than the limit of 4 MiB)", VFileLimits::ResourceList + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty text with a warning expected stands for a folder at the path; with no warning,
    // nothing is created, so the file is missing.
    if (!c.text.empty())
      writeFile(c.file, std::vector<unsigned char>(c.text.begin(), c.text.end()));
    else if (!c.warning.empty())
      std::filesystem::create_directories(root / c.file);
    // The padded case fills with zeros to VFileLimits::ResourceList + 1 = 4194305 bytes, one past
    // 4 MiB (4194304).
    if (c.paddedTo > 0)
      std::filesystem::resize_file(root / c.file, std::uintmax_t(c.paddedTo));
    WarningCatcher warnings;
    VResourceSnapshot s;
    // The global bytes-read counter shows how much of the file the load consumed.
    const std::int64_t before = Vision::File.GetBytesRead();
    EXPECT_EQ(s.LoadFromFile(c.file.c_str()), c.entries >= 0);
    // Read whole, or refused unread above the limit.
    EXPECT_EQ(Vision::File.GetBytesRead() - before, c.paddedTo > 0 ? 0 : std::int64_t(c.text.size()));
    if (c.entries >= 0)
      EXPECT_EQ(s.GetResourceCount(), c.entries);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.warnings.empty());
      continue;
    }
    // Exactly one warning, naming both the file and the problem.
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(c.file), std::string::npos) << warnings.warnings[0];
    EXPECT_NE(warnings.warnings[0].find(c.warning), std::string::npos) << warnings.warnings[0];
  }
}

TEST_F(SceneFixture, BackgroundLoadingProcessesEveryEntry) {
  writeFile("scripts/level1.lua", {'-', '-'});
  std::vector<std::string> loadedByHook;
  // A hook is registered for ".dds"; it records the name and reports success.
  VResourceSnapshot::setResourceLoader(".dds", [&](const char* name) {
    loadedByHook.push_back(name);
    return true;
  });
  VResourceSnapshot s;
  // The capitals differ from the written file "scripts/level1.lua", yet this entry is expected to
  // load.
  s.AddFileDependency(nullptr, "Scripts/Level1.lua", 0);
  s.AddFileDependency(nullptr, "scripts/missing.lua", 0);
  s.AddFileDependency(nullptr, "textures/sky.DDS", 0);
  VisSceneManager_cl& scenes = Vision::GetSceneManager();
  // Scheduling marks the snapshot as loading before any tick runs.
  scenes.ScheduleSnapshot(&s);
  EXPECT_TRUE(s.IsLoading());
  WarningCatcher warnings;
  // At most 10 ticks are run, so a load that never finishes fails the test instead of hanging it.
  for (int tick = 0; tick < 10 && scenes.IsLoading(); ++tick)
    scenes.Tick(1.0f / 60.0f);
  // An empty function clears the hook, so later tests load .dds files normally.
  VResourceSnapshot::setResourceLoader(".dds", {});
  EXPECT_FALSE(scenes.IsLoading());
  EXPECT_TRUE(s.AreAllEntriesProcessed());
  EXPECT_EQ(s.GetResourceEntry(0).m_iStatus, VResourceSnapshotEntry::STATUS_LOADED);
  EXPECT_EQ(s.GetResourceEntry(1).m_iStatus, VResourceSnapshotEntry::STATUS_FAILED);
  EXPECT_EQ(s.GetResourceEntry(2).m_iStatus, VResourceSnapshotEntry::STATUS_LOADED);
  // The hook matched ".DDS" despite the case and received the name exactly as it was added.
  EXPECT_EQ(loadedByHook, (std::vector<std::string>{"textures/sky.DDS"}));
  EXPECT_TRUE(warnings.saw("scripts/missing.lua"));

  // A snapshot that goes away while scheduled leaves the schedule.
  {
    VResourceSnapshot gone;
    gone.AddFileDependency(nullptr, "x.txt", 0);
    scenes.ScheduleSnapshot(&gone);
  }
  // Destroying the scheduled snapshot at the end of the block leaves the manager with nothing to
  // load.
  EXPECT_FALSE(scenes.IsLoading());
}
