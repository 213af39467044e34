// The level geometry of every track of the game, as the game reads it back
// from the files the builder writes: no triangle of the road, the ground or
// the walls lies flat on a line or a point. The physics drops such a
// triangle with a warning on every load of the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackTextures.h"
#include "engine/core/VString.h"
#include "engine/scene/VBaseMesh.h"

TEST(LevelMeshes, NoTriangleOfALevelIsWithoutArea) {
  int levels = 0;
  for (const std::filesystem::path& file : storyTracks("")) {
    SCOPED_TRACE(file.filename().string());
    TrackDescription d;
    TrackGeometry g;
    ASSERT_TRUE(buildTrack(file, d, g));
    ++levels;
    const std::string style = d.ground.empty() ? TrackTextures::defaultGround(d.theme) : d.ground;
    const struct {
      const char* name;
      TrackMesh mesh;
    } parts[] = {{"the road", g.buildRoad()},
                 {"the ground", g.buildGround(style, false)},
                 {"the ground falling away beside the road", g.buildGround(style, true)},
                 {"the walls", g.buildWalls()}};
    for (const auto& part : parts) {
      SCOPED_TRACE(part.name);
      if (part.mesh.empty())
        continue;
      const std::string obj = part.mesh.toObj("x.mtl", "x");
      VBaseMesh mesh;
      VString error;
      ASSERT_TRUE(mesh.LoadObj(obj.data(), obj.size(), error)) << error.AsChar();
      const std::vector<hkvVec3>& p = mesh.GetPositions();
      const std::vector<std::uint32_t>& index = mesh.GetIndices();
      int flat = 0;
      hkvVec3 where;
      for (std::size_t i = 0; i + 2 < index.size(); i += 3) {
        const hkvVec3 &a = p[index[i]], &b = p[index[i + 1]], &c = p[index[i + 2]];
        if ((b - a).cross(c - a).getLengthSquared() <= 0.0f && flat++ == 0)
          where = a;
      }
      EXPECT_EQ(flat, 0) << "the first at " << where.x << ", " << where.y << ", " << where.z;
    }
  }
  EXPECT_GT(levels, 40);
}
