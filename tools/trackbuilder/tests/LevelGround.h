// The ground of the game's own levels as the build makes it, and the places
// beside the road's edges, for the tests that look at the ground around the
// road.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <vector>

#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackTextures.h"

// The ground's surface seen from above: the height of its highest triangle
// over a point, which is where a buggy there stands.
class GroundSurface {
public:
  explicit GroundSurface(const TrackMesh& ground) {
    m_triangles.reserve(ground.indices.size() / 3);
    for (std::size_t i = 0; i + 2 < ground.indices.size(); i += 3) {
      const Triangle t = {ground.vertices[ground.indices[i]], ground.vertices[ground.indices[i + 1]],
                          ground.vertices[ground.indices[i + 2]]};
      const auto [x0, x1] = std::minmax({t.a.x, t.b.x, t.c.x});
      const auto [y0, y1] = std::minmax({t.a.y, t.b.y, t.c.y});
      // The outer ring reaching to the horizon is never beside the road.
      if (x1 - x0 > kFar || y1 - y0 > kFar)
        continue;
      for (long cx = cell(x0); cx <= cell(x1); ++cx)
        for (long cy = cell(y0); cy <= cell(y1); ++cy)
          m_cells[key(cx, cy)].push_back(m_triangles.size());
      m_triangles.push_back(t);
    }
  }

  // NaN where no triangle lies over (x, y).
  float heightAt(float x, float y) const {
    float highest = std::numeric_limits<float>::quiet_NaN();
    const auto it = m_cells.find(key(cell(x), cell(y)));
    if (it == m_cells.end())
      return highest;
    for (std::size_t t : it->second) {
      const TrackMesh::Vertex &a = m_triangles[t].a, &b = m_triangles[t].b, &c = m_triangles[t].c;
      const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (std::fabs(d) < 1e-9f)
        continue;
      const float u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const float v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      if (u < -1e-4f || v < -1e-4f || u + v > 1.0f + 1e-4f)
        continue;
      const float h = u * a.z + v * b.z + (1.0f - u - v) * c.z;
      if (!(h <= highest))
        highest = h;
    }
    return highest;
  }

private:
  struct Triangle {
    TrackMesh::Vertex a, b, c;
  };
  static constexpr float kCell = 8.0f;
  static constexpr float kFar = 500.0f;
  static long cell(float v) { return static_cast<long>(std::floor(v / kCell)); }
  static long long key(long cx, long cy) { return (static_cast<long long>(cx) << 32) ^ (cy & 0xffffffffLL); }

  std::vector<Triangle> m_triangles;
  std::unordered_map<long long, std::vector<std::size_t>> m_cells;
};

// A level of the story with its ground as the build makes it.
struct StoryLevel {
  TrackDescription description;
  TrackGeometry geometry;
  TrackMesh ground;

  explicit StoryLevel(const std::filesystem::path& file) {
    EXPECT_TRUE(description.parseFile(file.string())) << description.errors.front().text();
    EXPECT_TRUE(geometry.build(description)) << geometry.errors().front().text();
    const TrackDescription& d = description;
    ground = geometry.buildGround(d.ground.empty() ? TrackTextures::defaultGround(d.theme) : d.ground, true);
  }
};

// A point of the road's left or right edge, `s` metres along the track (a
// kicker left out), and the way out from the road there.
struct RoadEdge {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float outX = 0.0f, outY = 0.0f;

  RoadEdge(const std::vector<TrackGeometry::Sample>& samples, float s, bool left) {
    std::size_t i = 0;
    while (i + 2 < samples.size() && samples[i + 1].s < s)
      ++i;
    const TrackGeometry::Sample &a = samples[i], &b = samples[i + 1];
    const float f = std::clamp((s - a.s) / (b.s - a.s), 0.0f, 1.0f);
    const float lx = a.lx + (b.lx - a.lx) * f, ly = a.ly + (b.ly - a.ly) * f;
    const float rx = a.rx + (b.rx - a.rx) * f, ry = a.ry + (b.ry - a.ry) * f;
    const float width = std::hypot(rx - lx, ry - ly);
    x = left ? lx : rx;
    y = left ? ly : ry;
    z = left ? a.lz + (b.lz - a.lz) * f : a.rz + (b.rz - a.rz) * f;
    outX = (left ? lx - rx : rx - lx) / width;
    outY = (left ? ly - ry : ry - ly) / width;
  }
};
