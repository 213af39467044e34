// The cameras every track gets: orientation points along the road looking
// along the driving direction, and a fixed camera at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "TrackCameras.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackScene.h"

namespace {
struct Point {
  float x, y, z, yaw, pitch;
};

std::vector<Point> orientationPoints(const std::string& xml) {
  std::vector<Point> out;
  const std::regex re(
      "class=\"VantelCameraOrientationPoint\"[^>]*position=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\" "
      "orientation=\"([-0-9.]+) ([-0-9.]+) [-0-9.]+\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4]),
                   std::stof((*it)[5])});
  return out;
}
} // namespace

TEST(TrackCameras, EveryTrackGetsOrientationPointsAndAStartCamera) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t points;
  };
  // (Every road runs on 85 m past its finish.)
  const Case cases[] = {
      {"a short straight", "start 0 0 0 0\nstraight 30\n", 2},
      {"400 m of straights", "start 0 0 0 90\nstraight 200\nstraight 200\n", 12},
      {"a climbing curve", "start 0 0 0 0\nstraight 40\ncurve 40 90 rise=8\nstraight 40\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackDescription d;
    ASSERT_TRUE(d.parse(c.text, "t.track"));
    TrackGeometry g;
    ASSERT_TRUE(g.build(d));
    const std::string xml = TrackScene::sceneXml(d, g, "levels/t", "t.track", false);
    const std::vector<Point> points = orientationPoints(xml);
    ASSERT_EQ(points.size(), c.points);
    for (const Point& p : points) {
      // On the road's centre line, looking along the driving direction and down.
      float best = 1e9f, heading = 0.0f, height = 0.0f;
      for (const TrackGeometry::Sample& s : g.samples()) {
        const float dist = std::hypot(s.x - p.x, s.y - p.y);
        if (dist < best) {
          best = dist;
          heading = s.heading * 57.29578f;
          height = s.z;
        }
      }
      EXPECT_LT(best, 3.0f);
      EXPECT_NEAR(p.z, height, 0.5f);
      EXPECT_NEAR(std::remainder(p.yaw - heading, 360.0f), 0.0f, 5.0f);
      EXPECT_FLOAT_EQ(p.pitch, TrackCameras::PITCH);
    }
    // Some point reaches every place of the road, so the view never falls
    // back to the defaults.
    for (const TrackGeometry::Sample& s : g.samples()) {
      float nearest = 1e9f;
      for (const Point& p : points)
        nearest = std::min(nearest, std::hypot(s.x - p.x, s.y - p.y, s.z - p.z));
      EXPECT_LT(nearest, TrackCameras::RADIUS) << s.s;
    }
    EXPECT_NE(xml.find(std::string("key=\"") + TrackCameras::START_CAMERA_KEY + "\""), std::string::npos);
    EXPECT_NE(xml.find("<component class=\"VantelCamera\">"), std::string::npos);
  }
}
