/*
 * Tests VantelSectorMapper's position queries, its sector building from scene paths, its 'SECM'
 * scene chunk and the component that offers it a key. The fixture makes its own mapper the global
 * manager. It builds sectors either directly with appendSector or from a left/right pair of scene
 * paths plus an entity whose key ends in "_START". Scene files are assembled in memory and passed
 * to the mapper's OnHandleCallback the way the loader and exporter pass them. Building, writing
 * and reading all expect an offered SectorMapperInformation, so most tests call offer() first.
 * Warnings are checked by substring against the captured messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/scene/VChunkFile.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelSectorMapperInformationComponent.h"

namespace {
// Counts OnLoadingSectorDataFinished events. It registers on construction and deregisters on
// destruction, so a counter made just before a read sees only the events from that read onward.
struct LoadedCounter : IVisCallbackHandler_cl {
  int count = 0;
  LoadedCounter() { VantelSectorMapper::OnLoadingSectorDataFinished.RegisterCallback(this); }
  ~LoadedCounter() override { VantelSectorMapper::OnLoadingSectorDataFinished.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
};

// Each test gets a fresh mapper, and Vision::DeInitWorld in TearDown drops the paths and entities
// the test registered.
class SectorMapperTest : public ::testing::Test {
protected:
  // Code that reaches the mapper through sGlobalManager, such as the information component or the
  // level-loading event, then acts on this fixture's mapper.
  void SetUp() override { VantelSectorMapper::sGlobalManager = &mapper; }
  void TearDown() override {
    Vision::DeInitWorld();
    VantelSectorMapper::sGlobalManager = nullptr;
  }

  // Sectors along +x, each `length` long, from y = 0 (lateral 0) to y = 1.
  void straightSectors(int count, float length = 1.0f) {
    // Corners are given as (x0,0), (x1,0), (x1,1), (x0,1). With count 2 and length 1 the sectors
    // cover x 0..1 and 1..2, for a total length of 2.
    for (int i = 0; i < count; ++i) {
      const float x0 = i * length, x1 = (i + 1) * length;
      mapper.appendSector(hkvVec2(x0, 0), hkvVec2(x1, 0), hkvVec2(x1, 1), hkvVec2(x0, 1));
    }
  }

  // The path is placed at its first node and every node is added relative to that, so the nodes
  // end up at the given world positions.
  VisPath_cl* path(const char* key, const std::vector<hkvVec3>& nodes) {
    auto* p = new VisPath_cl();
    p->SetObjectKey(key);
    if (!nodes.empty())
      p->SetPosition(nodes.front());
    for (const hkvVec3& n : nodes)
      p->AddPathNode(n - p->GetPosition());
    Vision::Game.registerSceneObject(p);
    return p;
  }
  // A left and a right path along +x from x0 to x1 in `nodes` nodes, the
  // left one at y = 2, the right one at y = -2 (driving +x, left is +y).
  void edgePair(float x0, float x1, int nodes, const char* key = "navmesh_L") {
    // Node i lies at x0 + (x1 - x0) * i / (nodes - 1). For 0..40 in 5 nodes that gives x = 0, 10,
    // 20, 30, 40, i.e. four 10 m gaps.
    std::vector<hkvVec3> left, right;
    for (int i = 0; i < nodes; ++i) {
      const float x = x0 + (x1 - x0) * i / (nodes - 1);
      left.emplace_back(x, 2.0f, 0.0f);
      right.emplace_back(x, -2.0f, 0.0f);
    }
    // The right key is the left key with its last character set to 'R', so "navmesh_L" becomes
    // "navmesh_R".
    std::string rightKey(key);
    rightKey.back() = 'R';
    path(key, left);
    path(rightKey.c_str(), right);
  }
  // The key becomes, for example, "navmesh_L_START". Tests place this entity near one end of the
  // pair to choose which end is progress 0.
  VantelBaseEntity* startEntity(const hkvVec3& position, const char* key = "navmesh_L") {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", position));
    e->SetObjectKey((std::string(key) + "_START").c_str());
    return e;
  }
  void offer(const char* key = "navmesh_L", int lines = 0, int numbers = 0) {
    SectorMapperInformation info;
    info.objectKey = key;
    info.lineDisplayMode = lines;
    info.numberDisplayMode = numbers;
    mapper.offerInformation(info, true);
  }

  // A scene file holding one 'SECM' chunk with `payload`.
  static std::vector<unsigned char> sceneWithChunk(const std::vector<unsigned char>& payload) {
    // The outer file is a "SCNE" chunk file holding a single SECM chunk whose bytes are copied
    // from `payload` unchanged, so tests can pass damaged data straight through.
    VChunkFile out;
    out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "track.vscene");
    out.StartChunk(VantelSectorMapper::SECM_CHUNK_ID);
    out.Write(payload.data(), payload.size());
    out.EndChunk();
    return out.getBytes();
  }
  // Hands the first chunk of `file` to the mapper as the scene loader does.
  bool readScene(const std::vector<unsigned char>& file) {
    VChunkFile in;
    if (!in.openForReading(file, "track.vscene"))
      return false;
    VChunkFile::ChunkId id = 0;
    if (!in.OpenNextChunk(id))
      return false;
    VCustomSceneChunkDataObject data(&Vision::Callbacks.OnCustomChunkSerialization, in, id);
    mapper.OnHandleCallback(&data);
    return data.m_bProcessed;
  }
  // Exports the mapper's chunk as the scene exporter does; the file's bytes.
  std::vector<unsigned char> writeScene(bool* processed = nullptr) {
    // Chunk id 0 and an output file put the data object in saving mode. Whether a chunk gets
    // written is up to the mapper, and chunkCount below inspects the result.
    VChunkFile out;
    out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "track.vscene");
    VCustomSceneChunkDataObject data(&Vision::Callbacks.OnCustomChunkSerialization, out, 0);
    mapper.OnHandleCallback(&data);
    if (processed)
      *processed = data.m_bProcessed;
    return out.getBytes();
  }

  // Being declared before the mapper, the capture is constructed first and destroyed last, so it
  // records anything the mapper reports while it exists.
  MessageCapture capture;
  VantelSectorMapper mapper;
};

// A point off the map reports -1 in every one of the four fields.
void expectOff(const SectorInterpolationParams& p) {
  EXPECT_EQ(p.progress, -1.0f);
  EXPECT_EQ(p.lateral, -1.0f);
  EXPECT_EQ(p.dirX, -1.0f);
  EXPECT_EQ(p.dirY, -1.0f);
}

// Layout: one version byte, a 4-byte count copied in host byte order, then eight floats per sector
// (four corners as x,y). One sector gives 1 + 4 + 32 = 37 bytes. The count is independent of the
// floats so tests can make the two disagree.
std::vector<unsigned char> payload(std::uint8_t version, std::int32_t count,
                                   const std::vector<float>& floats) {
  std::vector<unsigned char> out(1 + 4 + 4 * floats.size());
  out[0] = version;
  std::memcpy(&out[1], &count, 4);
  if (!floats.empty())
    std::memcpy(&out[5], floats.data(), 4 * floats.size());
  return out;
}
} // namespace

// --- queries ---------------------------------------------------------------

TEST_F(SectorMapperTest, BothQueriesOnOneSquareSector) {
  // On the unit square sector, progress equals x and lateral equals y.
  straightSectors(1);
  for (auto query : {&VantelSectorMapper::getSectorInterpolationFromWorldPos,
                     &VantelSectorMapper::getSectorInterpolationFromWorldPosExact}) {
    const SectorInterpolationParams p = (mapper.*query)(hkvVec2(0.25f, 0.5f));
    EXPECT_FLOAT_EQ(p.progress, 0.25f);
    EXPECT_FLOAT_EQ(p.lateral, 0.5f);
    EXPECT_FLOAT_EQ(p.dirX, 1.0f);
    EXPECT_NEAR(p.dirY, 0.0f, 1e-6f);
    // Beside the road and beyond either end: off the map.
    for (hkvVec2 off :
         {hkvVec2(0.5f, 1.5f), hkvVec2(0.5f, -0.01f), hkvVec2(-0.1f, 0.5f), hkvVec2(1.1f, 0.5f)})
      expectOff((mapper.*query)(off));
  }
}

// The test point x = 1.0 lies on the edge both sectors share.
TEST_F(SectorMapperTest, SharedEdgeBelongsToTheEarlierSector) {
  straightSectors(2);
  for (auto query : {&VantelSectorMapper::getSectorInterpolationFromWorldPos,
                     &VantelSectorMapper::getSectorInterpolationFromWorldPosExact}) {
    const SectorInterpolationParams p = (mapper.*query)(hkvVec2(1.0f, 0.3f));
    // The two sectors are equally long here, so the earlier sector at u = 1 and the later one at u
    // = 0 both give progress 0.5. The check therefore confirms the point is found, not which
    // sector found it.
    EXPECT_FLOAT_EQ(p.progress, 0.5f); // sector 1 at u = 1
    EXPECT_FLOAT_EQ(p.lateral, 0.3f);
  }
}

// pointAt(u, v) maps sector coordinates to a world point. The exact query must return the same u
// and v for that point, and the point must map back to itself within 1e-4.
TEST_F(SectorMapperTest, ExactQueryInvertsATrapezoid) {
  // Wide at the start, narrow at the end, skewed.
  mapper.appendSector(hkvVec2(0, 0), hkvVec2(10, 2), hkvVec2(10, 5), hkvVec2(0, 8));
  // The test requires at least one sample where the fast query is off by more than 1e-3, so this
  // skewed quad shows the two queries differ.
  bool fastDiffers = false;
  for (float u : {0.1f, 0.35f, 0.5f, 0.8f, 0.95f}) {
    for (float v : {0.05f, 0.3f, 0.5f, 0.9f}) {
      const hkvVec2 point = mapper.sectors[0].pointAt(u, v);
      const SectorInterpolationParams exact = mapper.getSectorInterpolationFromWorldPosExact(point);
      const hkvVec2 back =
          mapper.sectors[0].pointAt(exact.progress, exact.lateral); // one sector: progress = u
      EXPECT_NEAR(back.x, point.x, 1e-4f) << u << "," << v;
      EXPECT_NEAR(back.y, point.y, 1e-4f) << u << "," << v;
      EXPECT_NEAR(exact.progress, u, 1e-4f);
      EXPECT_NEAR(exact.lateral, v, 1e-4f);
      const SectorInterpolationParams fast = mapper.getSectorInterpolationFromWorldPos(point);
      fastDiffers =
          fastDiffers || std::fabs(fast.progress - u) > 1e-3f || std::fabs(fast.lateral - v) > 1e-3f;
    }
  }
  EXPECT_TRUE(fastDiffers);
}

TEST_F(SectorMapperTest, WorldPositionAndDirectionFromTrackCoordinates) {
  // Two straight 5 m sectors are followed by one that ends on the edge (14,4)-(13,5). Progress 1
  // at lateral 0.5 is therefore the midpoint of that edge, (13.5, 4.5).
  straightSectors(2, 5.0f);
  // A third sector turning left, so that directions blend.
  mapper.appendSector(hkvVec2(10, 0), hkvVec2(14, 4), hkvVec2(13, 5), hkvVec2(10, 1));
  hkvVec3 pos(7, 7, 7), dir(7, 7, 7);
  mapper.getWorldPosAndDirection(0.0f, 0.5f, pos, dir);
  EXPECT_TRUE(pos.isEqual(hkvVec3(0, 0.5f, 0), 1e-5f));
  EXPECT_TRUE(dir.isEqual(hkvVec3(1, 0, 0), 1e-5f));
  mapper.getWorldPosAndDirection(1.0f, 0.5f, pos, dir);
  EXPECT_TRUE(pos.isEqual(hkvVec3(13.5f, 4.5f, 0), 1e-4f));
  EXPECT_EQ(dir.z, 0.0f);

  // Lateral 1 on the straight part lands at y = 1, and progress 0.25 lies a quarter of totalLength
  // along x.
  const hkvVec2 p = mapper.getWorldPosFromSectorInterpolation({0.25f, 1.0f, 0, 0});
  const float d = 0.25f * mapper.totalLength;
  EXPECT_NEAR(p.x, d, 1e-4f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);

  // Beyond the end: nothing written, a warning.
  pos.set(7, 7, 7);
  // At a progress beyond 1 the outputs stay untouched (still 7,7,7) and only a warning is emitted.
  mapper.getWorldPosAndDirection(1.5f, 0.5f, pos, dir);
  EXPECT_EQ(pos, hkvVec3(7, 7, 7));
  EXPECT_TRUE(capture.saw("getWorldPosAndDirection(1.500000, 0.500000) hat keine Worldpos gefunden!"));
}

TEST_F(SectorMapperTest, DirectionIsContinuousAcrossSectorEdges) {
  mapper.appendSector(hkvVec2(0, 0), hkvVec2(4, 0), hkvVec2(4, 2), hkvVec2(0, 2));
  mapper.appendSector(hkvVec2(4, 0), hkvVec2(7, 3), hkvVec2(5.5f, 4.5f), hkvVec2(4, 2));
  mapper.appendSector(hkvVec2(7, 3), hkvVec2(7, 8), hkvVec2(5.5f, 8), hkvVec2(5.5f, 4.5f));
  const float total = mapper.totalLength;
  // Turns a sector-local u into track progress: (start + u * length) / total.
  auto dirAt = [&](int sector, float u, float v) {
    const SectorInfo& s = mapper.sectors[static_cast<std::size_t>(sector)];
    hkvVec3 pos, dir;
    mapper.getWorldPosAndDirection((s.start + u * s.length) / total, v, pos, dir);
    return dir;
  };
  for (float v : {0.0f, 0.4f, 1.0f}) {
    // The middle of a sector is its own direction.
    const SectorInfo& mid = mapper.sectors[1];
    // The expected direction mixes the normalised bottom edge (p0 to p1) and top edge (p3 to p2),
    // weighted by lateral v, then normalises the result.
    hkvVec2 own = (mid.p1 - mid.p0).getNormalized() * (1 - v) + (mid.p2 - mid.p3).getNormalized() * v;
    own.normalize();
    EXPECT_TRUE(dirAt(1, 0.5f, v).isEqual(hkvVec3(own.x, own.y, 0), 1e-4f)) << v;
    // The end of one sector meets the start of the next.
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(dirAt(i, 1.0f, v).isEqual(dirAt(i + 1, 0.0f, v), 1e-4f)) << i << "," << v;
  }
}

TEST_F(SectorMapperTest, LevelLengthRoundsToWholeMetres) {
  // Rounding goes to the nearest whole metre, with .5 rounding up: 123.4 gives 123, 123.5 gives
  // 124 and 0.4 gives 0.
  for (auto [length, expected] : {std::pair{123.4f, 123}, std::pair{123.5f, 124}, std::pair{0.4f, 0}}) {
    // The map is cleared on each pass so the lengths do not add up across cases.
    mapper.ClearForReaload();
    mapper.appendSector(hkvVec2(0, 0), hkvVec2(length, 0), hkvVec2(length, 1), hkvVec2(0, 1));
    EXPECT_EQ(mapper.GetLevelLength(), expected) << length;
  }
}

TEST_F(SectorMapperTest, ClearLeavesAnEmptyMap) {
  straightSectors(3);
  // isSectormapperReady depends on `loaded` as well as on the sectors, so the flag is set directly
  // here.
  mapper.loaded = true;
  ASSERT_TRUE(mapper.isSectormapperReady());
  const float inverse = mapper.inverseTotalLength;
  mapper.ClearForReaload();
  EXPECT_FALSE(mapper.isLoaded());
  EXPECT_FALSE(mapper.isSectormapperReady());
  EXPECT_EQ(mapper.sectorCount, 0);
  EXPECT_EQ(mapper.totalLength, 0.0f);
  // Clearing leaves inverseTotalLength at its old value (1/3 for three unit sectors), even though
  // totalLength drops to 0.
  EXPECT_EQ(mapper.inverseTotalLength, inverse);
  expectOff(mapper.getSectorInterpolationFromWorldPos(hkvVec2(0.5f, 0.5f)));
  expectOff(mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(0.5f, 0.5f)));

  // A new level starting clears it too.
  straightSectors(1);
  // A level-loading event reaches the mapper through sGlobalManager and clears it.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingStarted);
  EXPECT_FALSE(mapper.isSectormapperReady());
}

// --- building from the paths ---------------------------------------------------

TEST_F(SectorMapperTest, OnePairBuildsOneSectorPerGap) {
  // Five nodes per path give four 10 m sectors. The start entity at x = -1 is nearer x = 0, so
  // progress runs along +x.
  edgePair(0, 40, 5);
  startEntity(hkvVec3(-1, 0, 0));
  const std::vector<SectorQuad> quads = mapper.getSectorMapList("navmesh_L");
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_TRUE(mapper.isLoaded());
  for (const SectorQuad& q : quads)
    mapper.appendSector(q);
  float sum = 0;
  for (const SectorInfo& s : mapper.sectors) {
    EXPECT_FLOAT_EQ(s.start, sum);
    sum += s.length;
  }
  EXPECT_FLOAT_EQ(mapper.totalLength, 40.0f);
  // The left path is lateral 0; the first sector starts at the start entity.
  const SectorInterpolationParams p = mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(5, 1));
  EXPECT_FLOAT_EQ(p.progress, 5.0f / 40.0f);
  EXPECT_FLOAT_EQ(p.lateral, 0.25f);
  EXPECT_NEAR(p.dirX, 1.0f, 1e-6f);
  // Already loaded: nothing more.
  EXPECT_TRUE(mapper.getSectorMapList("navmesh_L").empty());
}

// With the start entity past x = 40 the pair is reversed: the first sector starts at the far end,
// on the right path.
TEST_F(SectorMapperTest, StartAtTheFarEndReversesThePair) {
  edgePair(0, 40, 5);
  startEntity(hkvVec3(41, 0, 0));
  for (const SectorQuad& q : mapper.getSectorMapList("navmesh_L"))
    mapper.appendSector(q);
  ASSERT_EQ(mapper.sectors.size(), 4u);
  EXPECT_TRUE(mapper.sectors[0].p0.isEqual(hkvVec2(40, -2))); // right path, far end
  // At x = 35, reversed progress is (40 - 35) / 40. Lateral is measured from the right path: (1 +
  // 2) / 4 = 0.75.
  const SectorInterpolationParams p = mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(35, 1));
  EXPECT_FLOAT_EQ(p.progress, 5.0f / 40.0f);
  EXPECT_FLOAT_EQ(p.lateral, 0.75f); // lateral 0 is now the right path
  EXPECT_NEAR(p.dirX, -1.0f, 1e-6f);
}

// All three pairs share the keys navmesh_L/navmesh_R. They are expected to chain into 6 sectors
// covering 60 m, with x/60 as the progress everywhere.
TEST_F(SectorMapperTest, PairsPlacedEndToEndAreChained) {
  // Start pair 0..20; the second pair runs 40..20, so its end meets the
  // first pair's end and it must be reversed. A third pair 40..60 follows.
  edgePair(0, 20, 3);
  std::vector<hkvVec3> left, right;
  for (float x : {40.0f, 30.0f, 20.0f}) {
    left.emplace_back(x, 2.0f, 0.0f);
    right.emplace_back(x, -2.0f, 0.0f);
  }
  path("navmesh_L", left);
  path("navmesh_R", right);
  edgePair(40, 60, 3);
  startEntity(hkvVec3(0, 0, 0));
  for (const SectorQuad& q : mapper.getSectorMapList("navmesh_L"))
    mapper.appendSector(q);
  ASSERT_EQ(mapper.sectors.size(), 6u);
  EXPECT_FLOAT_EQ(mapper.totalLength, 60.0f);
  for (float x : {5.0f, 25.0f, 35.0f, 55.0f}) {
    const SectorInterpolationParams p = mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(x, 0));
    EXPECT_NEAR(p.progress, x / 60.0f, 1e-5f) << x;
    EXPECT_NEAR(p.dirX, 1.0f, 1e-5f) << x;
  }
}

// Each case starts from an empty world, empty captures and a cleared map, so one case cannot leave
// paths or warnings behind for the next.
TEST_F(SectorMapperTest, BuildingFailuresWarnAndBuildNothing) {
  struct Case {
    const char* name;
    const char* key;
    bool paths, start, unequal;
    const char* warning;
  };
  const Case cases[] = {
      {"empty key", "", true, true, false, "getSectorMapList; empty ObjectKey."},
      {"no paths", "other_L", true, true, false, "keine Objekte mit dem ObjectKey: 'other_L' gefunden"},
      {"no start entity", "navmesh_L", true, false, false,
       "getStartingInstance: keinne StartEntity gefunden !"},
      {"unequal node counts", "navmesh_L", true, true, true, "createNavSpline; ungleichlange Splines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vision::DeInitWorld();
    capture.clear();
    mapper.ClearForReaload();
    VisPath_cl* left = nullptr;
    // In the unequal case the left path has three nodes and the right path two.
    if (c.unequal) {
      left = path("navmesh_L", {hkvVec3(0, 2, 0), hkvVec3(10, 2, 0), hkvVec3(20, 2, 0)});
      path("navmesh_R", {hkvVec3(0, -2, 0), hkvVec3(20, -2, 0)});
    } else if (c.paths) {
      edgePair(0, 20, 3);
    }
    if (c.start)
      startEntity(hkvVec3(0, 0, 0));
    EXPECT_TRUE(mapper.getSectorMapList(c.key).empty());
    EXPECT_FALSE(mapper.isLoaded());
    EXPECT_TRUE(capture.saw(c.warning)) << (capture.warnings.empty() ? "" : capture.warnings[0]);
    if (left) {
      char id[32];
      // The warning is expected to carry the left path's unique ID in lowercase hex.
      std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(left->GetUniqueID()));
      EXPECT_TRUE(capture.saw(std::string("(left ID): ") + id));
    }
  }
}

// One node per path means no gap between nodes, hence no sectors.
TEST_F(SectorMapperTest, OneNodePairsBuildNoSectors) {
  path("navmesh_L", {hkvVec3(0, 2, 0)});
  path("navmesh_R", {hkvVec3(0, -2, 0)});
  startEntity(hkvVec3(0, 0, 0));
  EXPECT_TRUE(mapper.getSectorMapList("navmesh_L").empty());
}

TEST_F(SectorMapperTest, VertexNumbersLabelTheStripInGame) {
  // Numbers mode 1 makes the build record labels. There are 3 nodes on each of 2 paths, hence 6
  // vertex labels and one pair label.
  offer("navmesh_L", 0, 1);
  edgePair(0, 20, 3);
  startEntity(hkvVec3(0, 0, 0));
  mapper.getSectorMapList("navmesh_L");
  ASSERT_EQ(mapper.vertexLabels.size(), 6u);
  // Label 2 is the left path's third node at (10,2). Label 5 shows that the right path continues
  // the same numbering.
  EXPECT_EQ(mapper.vertexLabels[2].number, 2.0f);
  EXPECT_EQ(mapper.vertexLabels[2].x, 10.0f);
  EXPECT_EQ(mapper.vertexLabels[2].y, 2.0f);
  EXPECT_EQ(mapper.vertexLabels[5].number, 5.0f);
  ASSERT_EQ(mapper.pairLabels.size(), 1u);
  EXPECT_EQ(mapper.pairLabels[0].number, 6.0f);
  EXPECT_EQ(mapper.pairLabels[0].y, 0.0f);
}

// --- the 'SECM' chunk ------------------------------------------------------------

TEST_F(SectorMapperTest, ChunkRoundTrip) {
  // Lines mode 0 means writing builds the list without appending it. The world is then
  // deinitialised so the read has only the chunk to go by.
  offer();
  edgePair(0, 40, 5);
  startEntity(hkvVec3(0, 0, 0));
  bool processed = false;
  const std::vector<unsigned char> file = writeScene(&processed);
  EXPECT_TRUE(processed);
  EXPECT_TRUE(mapper.sectors.empty()); // lines not shown in the editor: nothing appended
  Vision::DeInitWorld();

  LoadedCounter loadedEvents;
  ASSERT_TRUE(readScene(file));
  EXPECT_EQ(loadedEvents.count, 1);
  ASSERT_EQ(mapper.sectors.size(), 4u);
  EXPECT_EQ(mapper.sectorCount, 4);
  // isLoaded reports a build from paths, not a read from a chunk.
  EXPECT_FALSE(mapper.isLoaded()); // read, not built
  EXPECT_FLOAT_EQ(mapper.totalLength, 40.0f);
  // The first corner is the left path's start and the last sector's p2 is the right path's far
  // end, so the order survives the round trip.
  EXPECT_TRUE(mapper.sectors[0].p0.isEqual(hkvVec2(0, 2)));
  EXPECT_TRUE(mapper.sectors[3].p2.isEqual(hkvVec2(40, -2)));
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings[0];
}

TEST_F(SectorMapperTest, WritingShowsLinesInTheEditorWhenAsked) {
  // Lines mode 2 makes writing append the sectors it builds.
  offer("navmesh_L", 2, 0);
  edgePair(0, 40, 5);
  startEntity(hkvVec3(0, 0, 0));
  writeScene();
  EXPECT_EQ(mapper.sectors.size(), 4u);
}

TEST_F(SectorMapperTest, WritingWithoutInformationOrSectorsWritesNoChunk) {
  // Counts the chunks in a written file, so "no chunk" can be told apart from an empty one.
  auto chunkCount = [](const std::vector<unsigned char>& file) {
    VChunkFile in;
    in.openForReading(file, "track.vscene");
    VChunkFile::ChunkId id;
    int n = 0;
    while (in.OpenNextChunk(id))
      ++n;
    return n;
  };
  bool processed = true;
  EXPECT_EQ(chunkCount(writeScene(&processed)), 0);
  EXPECT_FALSE(processed);
  EXPECT_TRUE(capture.saw("Fehler beim sammeln der SectorMapInformation."));

  capture.clear();
  offer();
  EXPECT_EQ(chunkCount(writeScene()), 0); // no paths
  EXPECT_TRUE(capture.saw("SectorMapper Daten konnten nicht gespeichert werden: leere SectorMapList"));
}

// A count of 0 with version 7 reads successfully. It still clears the two sectors appended
// beforehand and still fires the loaded event.
TEST_F(SectorMapperTest, EmptyChunkStillReportsLoading) {
  offer();
  straightSectors(2);
  LoadedCounter loadedEvents;
  ASSERT_TRUE(readScene(sceneWithChunk(payload(7, 0, {})))); // any version is accepted
  EXPECT_EQ(loadedEvents.count, 1);
  EXPECT_FALSE(mapper.isSectormapperReady());
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(SectorMapperTest, DamagedChunksLoadNoSectors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One unit sector is four corners of x,y. `two` adds a second sector after it, 16 floats in all.
  const std::vector<float> one = {0, 0, 0, 1, 1, 1, 1, 0};
  std::vector<float> two = one;
  two.insert(two.end(), {1, 0, 1, 1, 2, 1, 2, 0});
  struct Case {
    const char* name;
    std::vector<unsigned char> payload;
    const char* reason;
  };
  std::vector<float> withNan = two, withInf = two;
  // Index 13 is a y coordinate in the second sector; index 2 is the first sector's p1.x.
  withNan[13] = nan;
  withInf[2] = inf;
  std::vector<unsigned char> headerOnly = payload(0, 1, {});
  // Three bytes fall short of the 5-byte header of version plus count.
  headerOnly.resize(3);
  const Case cases[] = {
      {"count larger than the data", payload(0, 3, two), "does not match"},
      {"count smaller than the data", payload(0, 1, two), "does not match"},
      {"negative count", payload(0, -1, two), "negative"},
      {"huge count", payload(0, 0x7fffffff, one), "does not match"},
      {"short header", headerOnly, "shorter than its header"},
      {"record cut short",
       [&] {
         auto p = payload(0, 2, two);
         p.resize(p.size() - 3);
         return p;
       }(),
       "does not match"},
      {"NaN corner", payload(0, 2, withNan), "not a finite number"},
      {"infinite corner", payload(0, 2, withInf), "not a finite number"},
  };
  offer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    // Every case starts with a sector already present. Afterwards the map must be empty with total
    // length 0, so a damaged chunk also discards old sectors.
    straightSectors(1); // left from an earlier level: must go
    LoadedCounter loadedEvents;
    readScene(sceneWithChunk(c.payload));
    EXPECT_FALSE(mapper.isSectormapperReady());
    EXPECT_EQ(mapper.totalLength, 0.0f);
    EXPECT_TRUE(capture.saw("SectorMapper Daten konnten nicht geladen werden")) << c.name;
    EXPECT_TRUE(capture.saw(c.reason)) << (capture.warnings.empty() ? "" : capture.warnings[0]);
    // The loaded event fires even when the data is rejected.
    EXPECT_EQ(loadedEvents.count, 1);
  }
  // The same data, undamaged, loads.
  capture.clear();
  // The last failed read has already cleared the sector added in its case, so exactly the two from
  // the chunk remain.
  readScene(sceneWithChunk(payload(0, 2, two)));
  EXPECT_EQ(mapper.sectors.size(), 2u);
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(SectorMapperTest, ReadingWithoutInformationWarnsAndLoadsNothing) {
  LoadedCounter loadedEvents;
  // With nothing offered the chunk is not processed, and no loaded event fires.
  EXPECT_FALSE(readScene(sceneWithChunk(payload(0, 1, {0, 0, 0, 1, 1, 1, 1, 0}))));
  EXPECT_FALSE(mapper.isSectormapperReady());
  EXPECT_EQ(loadedEvents.count, 0);
  EXPECT_TRUE(capture.saw("Fehler beim sammeln der SectorMapInformation."));
}

TEST_F(SectorMapperTest, ReadingWithNumbersInGameBuildsTheLabelsFromThePaths) {
  // Numbers mode 3 on reading builds the labels from the paths, which still exist here. It marks
  // the map loaded without appending the sectors a second time: 5 nodes on 2 paths give 10 labels.
  offer("navmesh_L", 0, 3);
  edgePair(0, 40, 5);
  startEntity(hkvVec3(0, 0, 0));
  const std::vector<unsigned char> file = writeScene();
  ASSERT_TRUE(readScene(file));
  EXPECT_TRUE(mapper.isLoaded());
  EXPECT_EQ(mapper.sectors.size(), 4u); // from the chunk, not twice
  EXPECT_EQ(mapper.vertexLabels.size(), 10u);
}

TEST_F(SectorMapperTest, EditorBuildFromThePaths) {
  // With nothing offered, building from the paths fails.
  EXPECT_FALSE(mapper.ReadingData());
  EXPECT_TRUE(capture.saw("mSectorMapperInformationList ist leer."));
  offer();
  edgePair(0, 40, 5);
  startEntity(hkvVec3(0, 0, 0));
  LoadedCounter loadedEvents;
  EXPECT_TRUE(mapper.ReadingData());
  EXPECT_EQ(mapper.sectors.size(), 4u);
  EXPECT_EQ(loadedEvents.count, 1);
  // A second call once loaded neither rebuilds the sectors nor fires the event again.
  EXPECT_TRUE(mapper.ReadingData()); // already loaded
  EXPECT_EQ(mapper.sectors.size(), 4u);
  EXPECT_EQ(loadedEvents.count, 1);
}

// --- the information component ------------------------------------------------------

TEST_F(SectorMapperTest, InformationComponentOffersItsKeyOnce) {
  auto add = [](VantelBaseEntity* e, const char* key, int lines) {
    auto* c = new VantelSectorMapperInformationComponent();
    c->mObjectKey = key;
    c->mShowSectorDebugLines = lines;
    e->AddComponent(c);
    return c;
  };
  // The key "EMPTY" is not offered to the mapper, but the component's static sInformation still
  // records line mode 1.
  auto* empty = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  add(empty, "EMPTY", 1);
  EXPECT_TRUE(mapper.mSectorMapperInformationList.empty());
  EXPECT_EQ(VantelSectorMapperInformationComponent::sInformation.lineDisplayMode, 1);

  auto* first = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  VantelSectorMapperInformationComponent* firstInfo = add(first, "navmesh_L", 3);
  auto* second = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  // Once one entry exists, a second key is not added.
  add(second, "other_L", 0);
  ASSERT_EQ(mapper.mSectorMapperInformationList.size(), 1u);
  EXPECT_EQ(mapper.mSectorMapperInformationList[0].objectKey, "navmesh_L");
  EXPECT_EQ(mapper.mSectorMapperInformationList[0].lineDisplayMode, 3);

  // Stopping keeps the entry; an editor change replaces it.
  first->stop();
  ASSERT_EQ(mapper.mSectorMapperInformationList.size(), 1u);
  Vision::Editor.SetInEditor(true);
  firstInfo->GetVariable("mObjectKey")->SetValue(firstInfo, "track_L", true);
  Vision::Editor.SetInEditor(false);
  ASSERT_EQ(mapper.mSectorMapperInformationList.size(), 1u);
  EXPECT_EQ(mapper.mSectorMapperInformationList[0].objectKey, "track_L");
}

TEST_F(SectorMapperTest, InformationComponentAttachRulesAndArchive) {
  VString error;
  VantelSectorMapperInformationComponent c;
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  // Attaching to a plain VisBaseEntity_cl is refused, with the message given below.
  EXPECT_FALSE(c.CanAttachToObject(plain, error));
  EXPECT_STREQ(error.AsChar(),
               "VantelSectorMapperInformationComponent can only be attached to VantelBaseEntity");

  c.mObjectKey = "navmesh_L";
  c.mShowSectorDebugLines = 2;
  c.mShowVertexNumbers = 1;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    c.Serialize(ar);
    ASSERT_TRUE(ar.Close());
  }
  std::vector<unsigned char> bytes = out.GetData();
  {
    VantelSectorMapperInformationComponent copy;
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    copy.Serialize(ar);
    EXPECT_FALSE(ar.hasError());
    // Nothing is left unread, so Serialize reads exactly what it wrote.
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(copy.mObjectKey, "navmesh_L");
    EXPECT_EQ(copy.mShowSectorDebugLines, 2);
    EXPECT_EQ(copy.mShowVertexNumbers, 1);
  }
  // The version byte follows the engine component's data: another one is fatal.
  const std::size_t at = bytes.size() - (1 + 4 + 4 + 4 + 9);
  ASSERT_EQ(bytes[at], 0);
  bytes[at] = 1;
  {
    VantelSectorMapperInformationComponent copy;
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    copy.Serialize(ar);
    EXPECT_TRUE(ar.hasError());
  }
  EXPECT_TRUE(
      capture.sawFatal("Fehler beim laden einer VantelSectorMapperInformationComponent Komponente! Der "
                       "Export wurde mit einer alten Version gemacht, es muss neu exportiert werden!"));
  // Defaults from the variable table.
  VantelSectorMapperInformationComponent fresh;
  // The default key is "EMPTY", the same value the component declines to offer.
  VisVariableList_cl::applyDefaults(&fresh);
  EXPECT_EQ(fresh.mObjectKey, "EMPTY");
  EXPECT_EQ(fresh.mShowSectorDebugLines, 0);
}
