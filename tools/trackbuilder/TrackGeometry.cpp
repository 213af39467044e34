#include "TrackGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
// Texture repeats: the road's texture covers this many metres along the
// road, ground and wall textures this many metres each way.
constexpr float kRoadRepeat = 12.0f;
constexpr float kGroundRepeat = 10.0f;
constexpr float kWallRepeat = 4.0f;
// The pit under a jump's gap goes down as far as the ravines beside the road.
constexpr float kPitDepth = TrackGeometry::DROP_DEPTH;
constexpr float kSkirtDepth = 1.2f;    // road edges reach this far down
constexpr float kTerrainBelow = 0.15f; // the ground under and beside the road
constexpr float kShoulder = 2.5f;      // level ground beside the road (at least; beside a ravine, all)
constexpr float kRavineFloor = 40.0f;  // width of a ravine's floor beside the road
constexpr float kRavineRise = 60.0f;   // its far side rises over this many metres
// Beside a ravine the shoulder is a strip of its own, level with the road's
// edge, over the grid's ground, which lies at least kBelowShoulder lower; it
// reaches up to kShoulderBeyond past kShoulder, to the grid's brink.
constexpr float kBelowShoulder = 0.05f;
constexpr float kShoulderBeyond = 0.5f;
// A wall's flared end: its face turns out from the road's edge over this
// many metres, to this far out from the edge, where the wall is this thick.
// Beside a ravine the tip stands past the shoulder's brink (mostly 2.7 m
// out, at most 3.2), out over the ravine: a buggy lying on its belly on the
// brink meets the face with its outer corner and glances in, where a tip on
// the brink met its nose square and held it there.
constexpr float kWallFlare = 20.0f;
constexpr float kWallFlareReach = 3.2f;
constexpr float kWallBlade = 0.1f;
constexpr int kMaxErrors = 8;
constexpr int kMaxRepeats = 2000;

float smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Smooth pseudo-random field in -1..1 (value noise on a lattice).
float hashNoise(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffff) / 32767.5f - 1.0f;
}
float valueNoise(float x, float y, float scale, std::uint32_t seed) {
  x /= scale;
  y /= scale;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = smoothstep(x - static_cast<float>(ix)), fy = smoothstep(y - static_cast<float>(iy));
  const float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
  const float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
  return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

// Cells of a uniform grid in the ground plane, for neighbour searches.
struct CellKey {
  int x, y;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y; }
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    return static_cast<std::size_t>(k.x) * 73856093u ^ static_cast<std::size_t>(k.y) * 19349663u;
  }
};

// A corner of a piece of ground: its place and, when it is a corner of the
// ground's grid, that vertex.
constexpr std::uint32_t kNewVertex = std::numeric_limits<std::uint32_t>::max();
struct GroundCorner {
  float x, y, z;
  std::uint32_t vertex = kNewVertex;
};
using GroundPiece = std::vector<GroundCorner>;

// The part of a convex piece that lies left of the line from (ax, ay) to
// (bx, by) seen from above, or right of it; heights follow the piece's plane.
GroundPiece clipGroundPiece(const GroundPiece& piece, float ax, float ay, float bx, float by, bool left) {
  GroundPiece out;
  const float dx = bx - ax, dy = by - ay;
  auto side = [&](const GroundCorner& p) {
    const float s = dx * (p.y - ay) - dy * (p.x - ax);
    return left ? s : -s;
  };
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const GroundCorner& p = piece[i];
    const GroundCorner& q = piece[(i + 1) % piece.size()];
    const float sp = side(p), sq = side(q);
    if (sp >= 0.0f)
      out.push_back(p);
    if ((sp >= 0.0f) != (sq >= 0.0f)) {
      const float t = sp / (sp - sq);
      out.push_back({lerp(p.x, q.x, t), lerp(p.y, q.y, t), lerp(p.z, q.z, t)});
    }
  }
  return out;
}

// A jump's gap cut out of the ground: its outline seen from above, counter-
// clockwise (lip left, lip right, far side right, far side left), and its
// floor.
struct GroundPit {
  float x[4], y[4];
  float minX, minY, maxX, maxY;
  float floor;
};
} // namespace

// --- TrackMesh -------------------------------------------------------------------

void TrackMesh::computeNormals() {
  for (Vertex& v : vertices)
    v.nx = v.ny = v.nz = 0.0f;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vertex& a = vertices[indices[i]];
    Vertex& b = vertices[indices[i + 1]];
    Vertex& c = vertices[indices[i + 2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    for (Vertex* v : {&a, &b, &c}) {
      v->nx += nx;
      v->ny += ny;
      v->nz += nz;
    }
  }
  for (Vertex& v : vertices) {
    const float len = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    if (len > 0.0f) {
      v.nx /= len;
      v.ny /= len;
      v.nz /= len;
    } else {
      v.nz = 1.0f;
    }
  }
}

std::string TrackMesh::toObj(const std::string& mtlFile, const std::string& material) const {
  std::string out;
  out.reserve(vertices.size() * 90 + indices.size() * 12);
  out += "# generated by torvalen-trackbuilder\nmtllib " + mtlFile + "\n";
  char line[160];
  for (const Vertex& v : vertices) {
    std::snprintf(line, sizeof line, "v %.3f %.3f %.3f\n", v.x, v.y, v.z);
    out += line;
  }
  for (const Vertex& v : vertices) {
    std::snprintf(line, sizeof line, "vt %.4f %.4f\n", v.u, v.v);
    out += line;
  }
  for (const Vertex& v : vertices) {
    std::snprintf(line, sizeof line, "vn %.3f %.3f %.3f\n", v.nx, v.ny, v.nz);
    out += line;
  }
  out += "usemtl " + material + "\n";
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const unsigned a = indices[i] + 1, b = indices[i + 1] + 1, c = indices[i + 2] + 1;
    std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
    out += line;
  }
  return out;
}

// --- laying out the centre line ----------------------------------------------------------

bool TrackGeometry::build(const TrackDescription& d) {
  m_samples.clear();
  m_entities.clear();
  m_jumps.clear();
  m_notes.clear();
  m_waters.clear();
  m_paths.clear();
  m_zones.clear();
  m_errors.clear();
  m_segments.clear();
  for (const TrackDescription::Segment& seg : d.segments)
    m_segments.push_back(&seg);
  sample(d);
  check(d);
  if (m_errors.empty())
    placeEntities(d);
  if (m_errors.empty())
    placeWatersAndPaths(d);
  if (m_errors.empty())
    placeZones(d);
  if (m_errors.empty() && !d.boss.empty())
    checkBossRun(d);
  return m_errors.empty();
}

// A boss moves along +y at a fixed height: from where the fight starts to
// the end the road must run that way, level and unbanked.
void TrackGeometry::checkBossRun(const TrackDescription& d) {
  float from = 0.0f;
  if (!resolve(d.bossAt, from)) {
    m_errors.push_back({d.bossFile, d.bossLine, "the boss's place lies off the track"});
    return;
  }
  const float halfPi = 1.57079633f;
  const Sample* first = nullptr;
  for (const Sample& s : m_samples) {
    if (s.s < from)
      continue;
    if (!first)
      first = &s;
    const float turn = std::remainder(s.heading - halfPi, 2.0f * 3.14159265f);
    if (std::fabs(turn) > 0.01f || std::fabs(s.z - first->z) > 0.05f || std::fabs(s.bank) > 0.5f || s.gap ||
        s.kicker > 0.0f) {
      m_errors.push_back({d.bossFile, d.bossLine,
                          "a boss fight needs a straight, level road along +y from its start to the end"});
      return;
    }
  }
}

void TrackGeometry::sample(const TrackDescription& d) {
  float x = d.startX, y = d.startY, z = d.startZ;
  float heading = d.startHeading * kDeg;
  float s = 0.0f;
  for (std::size_t i = 0; i < d.segments.size(); ++i) {
    const TrackDescription::Segment& seg = d.segments[i];
    const float total = seg.length + seg.gap;
    // Where to sample, as distances into the segment.
    std::vector<float> ts;
    auto even = [&](float from, float to, float step) {
      const int n = std::max(1, static_cast<int>(std::ceil((to - from) / step - 1e-4f)));
      for (int k = 1; k <= n; ++k)
        ts.push_back(from + (to - from) * static_cast<float>(k) / static_cast<float>(n));
    };
    if (seg.kind == TrackDescription::Kind::Curve) {
      even(0.0f, total, std::min(4.0f, seg.radius * 6.0f * kDeg));
    } else if (seg.kind == TrackDescription::Kind::Jump) {
      even(0.0f, seg.length, 1.0f);
      if (seg.gap > 0.0f)
        even(seg.length, total, 4.0f);
    } else {
      even(0.0f, total, 4.0f);
    }
    if (i == 0)
      ts.insert(ts.begin(), 0.0f);

    if (seg.kind == TrackDescription::Kind::Jump)
      m_jumps.push_back({s, s + seg.length, s + total});
    const float x0 = x, y0 = y, z0 = z, h0 = heading;
    const float sign = seg.angle > 0.0f ? 1.0f : -1.0f;
    for (float t : ts) {
      Sample smp;
      smp.segment = static_cast<int>(i);
      const float f = total > 0.0f ? t / total : 0.0f;
      if (seg.kind == TrackDescription::Kind::Curve) {
        // Around the centre of the turn, which lies to the left (or right).
        const float cx = x0 - sign * seg.radius * std::sin(h0);
        const float cy = y0 + sign * seg.radius * std::cos(h0);
        const float h = h0 + sign * t / seg.radius;
        smp.x = cx + sign * seg.radius * std::sin(h);
        smp.y = cy - sign * seg.radius * std::cos(h);
        smp.heading = h;
      } else {
        smp.x = x0 + std::cos(h0) * t;
        smp.y = y0 + std::sin(h0) * t;
        smp.heading = h0;
      }
      smp.s = s + t;
      smp.z = z0 + seg.rise * smoothstep(f);
      smp.width = lerp(seg.widthStart, seg.widthEnd, f);
      smp.bank = lerp(seg.bankStart, seg.bankEnd, f);
      smp.walls = seg.walls;
      smp.wallHeight = seg.wallHeight;
      if (seg.kind == TrackDescription::Kind::Jump && t <= seg.length + 1e-4f && t > 0.0f)
        smp.kicker = seg.jumpHeight * std::pow(std::min(t / seg.length, 1.0f), 1.6f);
      // The stretch to the next sample is a gap when it starts at or after
      // the kicker's lip and before the landing.
      smp.gap = seg.kind == TrackDescription::Kind::Jump && seg.gap > 0.0f && t >= seg.length - 1e-4f &&
                t < total - 1e-4f;
      const float half = 0.5f * smp.width;
      const float lift = half * std::tan(smp.bank * kDeg);
      const float nx = -std::sin(smp.heading), ny = std::cos(smp.heading);
      smp.lx = smp.x + nx * half;
      smp.ly = smp.y + ny * half;
      smp.lz = smp.z - lift;
      smp.rx = smp.x - nx * half;
      smp.ry = smp.y - ny * half;
      smp.rz = smp.z + lift;
      m_samples.push_back(smp);
    }
    const Sample& last = m_samples.back();
    x = last.x;
    y = last.y;
    z = last.z;
    heading = last.heading;
    s = last.s;
  }
  m_describedLength = s;
  // The run-out past the finish: on as the road ends, straight and level.
  if (d.boss.empty() && !m_samples.empty()) {
    const Sample end = m_samples.back();
    const float dx = std::cos(end.heading), dy = std::sin(end.heading);
    const int n = static_cast<int>(std::ceil(RUN_OUT / 4.0f));
    for (int k = 1; k <= n; ++k) {
      const float t = RUN_OUT * static_cast<float>(k) / static_cast<float>(n);
      Sample smp = end;
      smp.s = end.s + t;
      smp.x = end.x + dx * t;
      smp.y = end.y + dy * t;
      smp.lx = end.lx + dx * t;
      smp.ly = end.ly + dy * t;
      smp.rx = end.rx + dx * t;
      smp.ry = end.ry + dy * t;
      smp.gap = false;
      smp.kicker = 0.0f;
      m_samples.push_back(smp);
    }
    s = m_samples.back().s;
  }
  m_length = s;
}

void TrackGeometry::check(const TrackDescription& d) {
  // Parts of the track far apart along it must stay apart in the world:
  // the sector map and the terrain need one road at a time in each place.
  constexpr float kCell = 64.0f;
  std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
  auto cellOf = [&](float x, float y) {
    return CellKey{static_cast<int>(std::floor(x / kCell)), static_cast<int>(std::floor(y / kCell))};
  };
  for (std::size_t i = 0; i < m_samples.size(); ++i)
    cells[cellOf(m_samples[i].x, m_samples[i].y)].push_back(static_cast<int>(i));
  std::map<std::pair<int, int>, bool> reported; // segment pairs
  for (std::size_t j = 0; j < m_samples.size() && static_cast<int>(m_errors.size()) < kMaxErrors; ++j) {
    const Sample& b = m_samples[j];
    const CellKey c = cellOf(b.x, b.y);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        auto it = cells.find({c.x + dx, c.y + dy});
        if (it == cells.end())
          continue;
        for (int i : it->second) {
          if (static_cast<std::size_t>(i) >= j)
            continue;
          const Sample& a = m_samples[static_cast<std::size_t>(i)];
          const float need = 0.5f * (a.width + b.width) + 6.0f;
          if (b.s - a.s <= need * 1.6f)
            continue;
          const float dist = std::hypot(b.x - a.x, b.y - a.y);
          if (dist >= need)
            continue;
          if (reported[{a.segment, b.segment}])
            continue;
          reported[{a.segment, b.segment}] = true;
          const TrackDescription::Segment& seg = d.segments[static_cast<std::size_t>(b.segment)];
          char text[256];
          std::snprintf(
              text, sizeof text,
              "the track comes within %.1f m of itself here (%.0f m along it meets %.0f m along it, "
              "line %d); its parts must stay %.0f m apart",
              dist, b.s, a.s, d.segments[static_cast<std::size_t>(a.segment)].line, need);
          m_errors.push_back({seg.file, seg.line, text});
        }
      }
    }
  }
}

bool TrackGeometry::resolve(const TrackDescription::Position& pos, float& s) const {
  using Unit = TrackDescription::Position::Unit;
  switch (pos.unit) {
  case Unit::Metres:
    s = pos.value;
    break;
  case Unit::FromEnd:
    s = m_describedLength - pos.value;
    break;
  case Unit::Share:
    s = pos.value * m_describedLength;
    break;
  }
  if (s < -1e-3f || s > m_describedLength + 1e-3f)
    return false;
  s = std::clamp(s, 0.0f, m_describedLength);
  return true;
}

TrackGeometry::Placement TrackGeometry::placeAt(float s, float lateral, float height, float yaw) const {
  Placement p;
  if (m_samples.empty())
    return p;
  s = std::clamp(s, 0.0f, m_length);
  auto it = std::upper_bound(m_samples.begin(), m_samples.end(), s,
                             [](float value, const Sample& smp) { return value < smp.s; });
  std::size_t i1 = static_cast<std::size_t>(it - m_samples.begin());
  if (i1 >= m_samples.size())
    i1 = m_samples.size() - 1;
  const std::size_t i0 = i1 > 0 ? i1 - 1 : 0;
  const Sample& a = m_samples[i0];
  const Sample& b = m_samples[i1];
  const float f = b.s > a.s ? (s - a.s) / (b.s - a.s) : 0.0f;
  const float lx = lerp(a.lx, b.lx, f), ly = lerp(a.ly, b.ly, f), lz = lerp(a.lz, b.lz, f);
  const float rx = lerp(a.rx, b.rx, f), ry = lerp(a.ry, b.ry, f), rz = lerp(a.rz, b.rz, f);
  p.x = lerp(lx, rx, lateral);
  p.y = lerp(ly, ry, lateral);
  p.z = lerp(lz, rz, lateral) + lerp(a.kicker, b.kicker, f) + height;
  float ha = a.heading, hb = b.heading;
  p.yaw = lerp(ha, hb, f) / kDeg + yaw;
  p.yaw = std::fmod(p.yaw, 360.0f);
  if (p.yaw > 180.0f)
    p.yaw -= 360.0f;
  if (p.yaw <= -180.0f)
    p.yaw += 360.0f;
  return p;
}

void TrackGeometry::placeEntities(const TrackDescription& d) {
  std::vector<std::pair<float, float>> spans(d.entities.size());
  std::vector<bool> placed(d.entities.size(), false);
  for (std::size_t i = 0; i < d.entities.size(); ++i) {
    const TrackDescription::Entity& e = d.entities[i];
    auto fail = [&](const std::string& reason) { m_errors.push_back({e.file, e.line, reason}); };
    float from = 0.0f;
    if (!resolve(e.at, from)) {
      char text[160];
      std::snprintf(text, sizeof text, "the entity's position lies off the track (which is %.0f m long)",
                    m_describedLength);
      fail(text);
      continue;
    }
    float to = from;
    if (e.repeated && !resolve(e.until, to)) {
      char text[160];
      std::snprintf(text, sizeof text, "until lies off the track (which is %.0f m long)", m_describedLength);
      fail(text);
      continue;
    }
    if (to < from) {
      fail("until lies before at");
      continue;
    }
    spans[i] = {from, to};
    placed[i] = true;
  }
  const std::vector<float> shifts = hazardShifts(d, spans, placed);
  for (std::size_t i = 0; i < d.entities.size(); ++i) {
    if (!placed[i])
      continue;
    const TrackDescription::Entity& e = d.entities[i];
    auto fail = [&](const std::string& reason) { m_errors.push_back({e.file, e.line, reason}); };
    const float from = spans[i].first + shifts[i], to = spans[i].second + shifts[i];
    int index = 0;
    for (float s = from; s <= to + 1e-3f; s += e.repeated ? e.every : 1.0f, ++index) {
      if (index >= kMaxRepeats) {
        fail("the entity repeats more than 2000 times");
        break;
      }
      Placement placement = placeAt(s, e.lateral, e.height, e.yaw);
      placement.pitch = e.pitch;
      m_entities.push_back({&e, index, placement, s});
      if (!e.repeated)
        break;
    }
  }
}

std::vector<float> TrackGeometry::hazardShifts(const TrackDescription& d,
                                               const std::vector<std::pair<float, float>>& spans,
                                               const std::vector<bool>& placed) {
  std::vector<float> shifts(d.entities.size(), 0.0f);
  // The road a hazard reaches: its places and its reach either side.
  const auto reach = [&](std::size_t i) {
    const float r = d.entities[i].hazardReach;
    return std::pair<float, float>(spans[i].first + shifts[i] - r, spans[i].second + shifts[i] + r);
  };
  const auto clearOf = [&](const Jump& j) {
    return std::pair<float, float>(j.kicker - HAZARD_CLEAR_APPROACH, j.end + HAZARD_CLEAR_LANDING);
  };
  const auto onAnyJump = [&](float lo, float hi) {
    for (const Jump& j : m_jumps) {
      const auto [a, b] = clearOf(j);
      if (lo < b - 1e-3f && hi > a + 1e-3f)
        return true;
    }
    return false;
  };
  for (const Jump& jump : m_jumps) {
    const auto [clearFrom, clearTo] = clearOf(jump);
    // The hazards on this jump's run-up or landing move together, and with
    // them those within HAZARD_GROUP of one that moves (the other half of a
    // pair, the rest of a row), by what the one furthest in needs, so that
    // rows and pairs keep their spacing.
    std::vector<std::size_t> moving;
    std::vector<bool> in(d.entities.size(), false);
    for (std::size_t i = 0; i < d.entities.size(); ++i) {
      if (!placed[i] || !(d.entities[i].hazardReach > 0.0f))
        continue;
      const auto [lo, hi] = reach(i);
      if (lo < clearTo - 1e-3f && hi > clearFrom + 1e-3f) {
        moving.push_back(i);
        in[i] = true;
      }
    }
    for (std::size_t k = 0; k < moving.size(); ++k) {
      const auto [lo, hi] = reach(moving[k]);
      for (std::size_t i = 0; i < d.entities.size(); ++i) {
        if (in[i] || !placed[i] || !(d.entities[i].hazardReach > 0.0f))
          continue;
        const auto [ilo, ihi] = reach(i);
        if (ilo < hi + HAZARD_GROUP && ihi > lo - HAZARD_GROUP) {
          moving.push_back(i);
          in[i] = true;
        }
      }
    }
    float back = 0.0f, on = 0.0f;
    for (std::size_t i : moving) {
      const auto [lo, hi] = reach(i);
      back = std::max(back, hi - clearFrom);
      on = std::max(on, clearTo - lo);
    }
    if (moving.empty())
      continue;
    // On the track, clear of every jump and of the hazards that stay.
    const auto fits = [&](float shift) {
      for (std::size_t i : moving) {
        const auto [lo, hi] = reach(i);
        if (lo + shift < 0.0f || hi + shift > m_describedLength || onAnyJump(lo + shift, hi + shift))
          return false;
        for (std::size_t k = 0; k < d.entities.size(); ++k) {
          if (in[k] || !placed[k] || !(d.entities[k].hazardReach > 0.0f))
            continue;
          const auto [klo, khi] = reach(k);
          if (lo + shift < khi && hi + shift > klo)
            return false;
        }
      }
      return true;
    };
    // The shorter way first.
    const float first = back <= on ? -back : on, second = back <= on ? on : -back;
    float shift = first;
    if (!fits(first)) {
      shift = second;
      if (!fits(second)) {
        const TrackDescription::Entity& e = d.entities[moving.front()];
        char text[200];
        std::snprintf(text, sizeof text,
                      "the hazard lies on the run-up or landing of the jump at %.0f m and there is no clear "
                      "road to move it to",
                      jump.kicker);
        m_errors.push_back({e.file, e.line, text});
        continue;
      }
    }
    for (std::size_t i : moving) {
      const TrackDescription::Entity& e = d.entities[i];
      char text[200];
      std::snprintf(text, sizeof text, "hazard moved from %.1f m to %.1f m, off the %s of the jump at %.0f m",
                    spans[i].first + shifts[i], spans[i].first + shifts[i] + shift,
                    shift < 0.0f ? "run-up" : "landing", jump.kicker);
      m_notes.push_back({e.file, e.line, text});
      shifts[i] += shift;
    }
  }
  return shifts;
}

void TrackGeometry::placeWatersAndPaths(const TrackDescription& d) {
  auto span = [&](const TrackDescription::Position& at, const TrackDescription::Position& until,
                  const std::string& file, int line, float& from, float& to) {
    if (!resolve(at, from) || !resolve(until, to)) {
      m_errors.push_back({file, line, "at or until lies off the track"});
      return false;
    }
    if (!(to > from)) {
      m_errors.push_back({file, line, "until must lie after at"});
      return false;
    }
    return true;
  };
  for (const TrackDescription::Water& w : d.waters) {
    PlacedWater placed;
    placed.water = &w;
    if (!span(w.at, w.until, w.file, w.line, placed.s0, placed.s1))
      continue;
    placed.z = placeAt(placed.s0, 0.5f, w.level, 0.0f).z;
    m_waters.push_back(placed);
  }
  for (const TrackDescription::Path& p : d.paths) {
    PlacedPath placed;
    placed.path = &p;
    float from = 0.0f, to = 0.0f;
    if (!span(p.at, p.until, p.file, p.line, from, to))
      continue;
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / p.step - 1e-4f)));
    for (int i = 0; i <= steps; ++i)
      placed.nodes.push_back(placeAt(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps),
                                     p.lateral, p.height, 0.0f));
    m_paths.push_back(placed);
  }
}

namespace {
// Whether two boxes of a zone overlap, seen from above (separating axes of
// the two rectangles).
bool overlapFromAbove(const TrackGeometry::ZoneBox& a, const TrackGeometry::ZoneBox& b) {
  auto corners = [](const TrackGeometry::ZoneBox& box, float(&out)[4][2]) {
    const float h = box.placement.yaw * kDeg, c = std::cos(h), s = std::sin(h);
    const float l = box.length * 0.5f, w = box.width * 0.5f;
    const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      const float dx = signs[i][0] * l, dy = signs[i][1] * w;
      out[i][0] = box.placement.x + c * dx - s * dy;
      out[i][1] = box.placement.y + s * dx + c * dy;
    }
  };
  float ca[4][2], cb[4][2];
  corners(a, ca);
  corners(b, cb);
  for (const auto* poly : {&ca, &cb}) {
    for (int i = 0; i < 4; ++i) {
      const float nx = (*poly)[(i + 1) % 4][1] - (*poly)[i][1];
      const float ny = (*poly)[i][0] - (*poly)[(i + 1) % 4][0];
      float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
      for (int k = 0; k < 4; ++k) {
        const float pa = nx * ca[k][0] + ny * ca[k][1], pb = nx * cb[k][0] + ny * cb[k][1];
        minA = std::min(minA, pa);
        maxA = std::max(maxA, pa);
        minB = std::min(minB, pb);
        maxB = std::max(maxB, pb);
      }
      if (maxA < minB || maxB < minA)
        return false;
    }
  }
  return true;
}
} // namespace

// A zone becomes boxes of equal share along the road. A wheel effect zone
// keeps no record of who is inside, so leaving one box while inside the next
// would take the effect away: neighbours never touch, and on curves the boxes
// are shortened until they no longer overlap.
void TrackGeometry::placeZones(const TrackDescription& d) {
  for (const TrackDescription::Zone& z : d.zones) {
    float from = 0.0f, to = 0.0f;
    if (!resolve(z.at, from) || !resolve(z.until, to)) {
      m_errors.push_back({z.file, z.line, "at or until lies off the track"});
      continue;
    }
    if (!(to > from)) {
      m_errors.push_back({z.file, z.line, "until must lie after at"});
      continue;
    }
    PlacedZone placed;
    placed.zone = &z;
    placed.s0 = from;
    placed.s1 = to;
    const int count = std::max(1, static_cast<int>(std::ceil((to - from) / ZONE_BOX_MAX_LENGTH - 1e-4f)));
    const float share = (to - from) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
      const float s = from + share * (static_cast<float>(i) + 0.5f);
      ZoneBox box;
      box.placement = placeAt(s, 0.5f, ZONE_BOX_HEIGHT, 0.0f);
      box.length = share;
      const Placement left = placeAt(s, 0.0f, 0.0f, 0.0f), right = placeAt(s, 1.0f, 0.0f, 0.0f);
      box.width = std::hypot(left.x - right.x, left.y - right.y) + 2.0f * ZONE_BOX_BEYOND_EDGE;
      placed.boxes.push_back(box);
    }
    // One length for all boxes: a quarter metre apart on a straight, less
    // where neighbours would overlap (down to half their share).
    auto anyOverlap = [&] {
      for (std::size_t i = 1; i < placed.boxes.size(); ++i) {
        if (overlapFromAbove(placed.boxes[i - 1], placed.boxes[i]))
          return true;
      }
      return false;
    };
    float length = placed.boxes.size() > 1 ? share - ZONE_BOX_GAP : share;
    do {
      for (ZoneBox& box : placed.boxes)
        box.length = length;
      length -= ZONE_BOX_GAP;
    } while (length >= share * 0.5f && anyOverlap());
    if (!z.pushes && placed.boxes.size() > 1) {
      const float wide = placed.boxes.front().width + 2.0f * ZONE_EDGE_THICK;
      for (float at : {to, from - ZONE_EDGE_BEFORE}) {
        if (at < ZONE_EDGE_THICK)
          continue; // the road starts within the edge's distance: no wrong way out
        ZoneBox edge;
        edge.placement = placeAt(at, 0.5f, ZONE_BOX_HEIGHT, 0.0f);
        edge.length = ZONE_EDGE_THICK;
        edge.width = wide;
        placed.edges.push_back(edge);
      }
      for (const ZoneBox& box : placed.boxes) {
        const float yaw = box.placement.yaw * kDeg;
        const float lx = -std::sin(yaw), ly = std::cos(yaw); // to the left
        for (float side : {1.0f, -1.0f}) {
          ZoneBox edge = box;
          const float out = side * (box.width + ZONE_EDGE_THICK) * 0.5f;
          edge.placement.x += lx * out;
          edge.placement.y += ly * out;
          edge.width = ZONE_EDGE_THICK;
          placed.edges.push_back(edge);
        }
      }
    }
    m_zones.push_back(placed);
  }
}

bool TrackGeometry::waterAt(float s, float& z) const {
  for (const PlacedWater& w : m_waters) {
    if (s >= w.s0 - 1e-3f && s <= w.s1 + 1e-3f) {
      z = w.z;
      return true;
    }
  }
  return false;
}

TrackMesh TrackGeometry::buildWater(const PlacedWater& water) const {
  TrackMesh mesh;
  const float margin = water.water ? water.water->margin : 0.0f;
  std::vector<const Sample*> rows;
  for (const Sample& smp : m_samples)
    if (smp.s >= water.s0 && smp.s <= water.s1)
      rows.push_back(&smp);
  if (rows.size() < 2)
    return mesh;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Sample& smp = *rows[i];
    // Across the road, horizontally: from the left edge outwards by the margin.
    const float ax = -std::sin(smp.heading), ay = std::cos(smp.heading); // to the left
    const float half = smp.width * 0.5f + margin;
    const float v = smp.s / 8.0f;
    const std::uint32_t left = mesh.add({smp.x + ax * half, smp.y + ay * half, water.z, 0, 0, 1, 0.0f, v});
    mesh.add({smp.x - ax * half, smp.y - ay * half, water.z, 0, 0, 1, half * 2.0f / 8.0f, v});
    if (i > 0)
      mesh.quad(previous, previous + 1, left + 1, left);
    previous = left;
  }
  return mesh;
}

TrackMesh TrackGeometry::buildZoneSurface(const PlacedZone& zone) const {
  TrackMesh mesh;
  if (!zone.zone || !zone.zone->drawn)
    return mesh;
  using Direction = TrackDescription::Zone::Direction;
  const Direction direction = zone.zone->pushes ? zone.zone->direction : Direction::Forward;
  constexpr float repeat = 4.0f;
  // Texture coordinates of a point `across` metres from the left edge at
  // `s`: v runs the way the zone pushes.
  auto uv = [&](float s, float across, float width) -> std::pair<float, float> {
    switch (direction) {
    case Direction::Back:
      return {(width - across) / repeat, -s / repeat};
    case Direction::Left:
      return {s / repeat, (width - across) / repeat};
    case Direction::Right:
      return {-s / repeat, across / repeat};
    case Direction::Forward:
    default:
      return {across / repeat, s / repeat};
    }
  };
  // Rows across the road: at s0, at every sample inside, at s1; a row pair
  // is left out over a gap or a kicker.
  struct Row {
    float s;
    bool open; // no flat road from here to the next row
  };
  std::vector<Row> rows;
  for (const Sample& smp : m_samples) {
    if (smp.s <= zone.s0 || smp.s >= zone.s1)
      continue;
    if (rows.empty())
      rows.push_back({zone.s0, smp.gap || smp.kicker > 0.0f});
    rows.push_back({smp.s, smp.gap || smp.kicker > 0.0f});
  }
  if (rows.empty())
    rows.push_back({zone.s0, false});
  rows.push_back({zone.s1, true});
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].open || (i + 2 < rows.size() && rows[i + 1].open))
      continue;
    std::uint32_t corners[4];
    for (int e = 0; e < 2; ++e) {
      const float s = rows[i + static_cast<std::size_t>(e)].s;
      const Placement l = placeAt(s, 0.0f, ZONE_SURFACE_LIFT, 0.0f),
                      r = placeAt(s, 1.0f, ZONE_SURFACE_LIFT, 0.0f);
      const float width = std::hypot(l.x - r.x, l.y - r.y);
      const auto [lu, lv] = uv(s, 0.0f, width);
      const auto [ru, rv] = uv(s, width, width);
      corners[e * 2] = mesh.add({l.x, l.y, l.z, 0, 0, 1, lu, lv});
      corners[e * 2 + 1] = mesh.add({r.x, r.y, r.z, 0, 0, 1, ru, rv});
    }
    mesh.quad(corners[0], corners[1], corners[3], corners[2]);
  }
  return mesh;
}

// --- meshes ------------------------------------------------------------------------------

TrackMesh TrackGeometry::buildRoad() const {
  TrackMesh mesh;
  const std::size_t n = m_samples.size();
  auto vertex = [](float x, float y, float z, float u, float v) {
    return TrackMesh::Vertex{x, y, z, 0.0f, 0.0f, 1.0f, u, v};
  };
  // Road surface: one vertex pair per sample, shared along the road.
  std::vector<std::uint32_t> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& s = m_samples[i];
    left[i] = mesh.add(vertex(s.lx, s.ly, s.lz, 0.0f, s.s / kRoadRepeat));
    right[i] = mesh.add(vertex(s.rx, s.ry, s.rz, 1.0f, s.s / kRoadRepeat));
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Sample& a = m_samples[i];
    const Sample& b = m_samples[i + 1];
    if (a.gap)
      continue;
    mesh.quad(left[i], right[i], right[i + 1], left[i + 1]);
    // Edge skirts down into the ground.
    const std::uint32_t la = mesh.add(vertex(a.lx, a.ly, a.lz, 0.0f, a.s / kRoadRepeat));
    const std::uint32_t lb = mesh.add(vertex(b.lx, b.ly, b.lz, 0.0f, b.s / kRoadRepeat));
    const std::uint32_t lbl = mesh.add(vertex(b.lx, b.ly, b.lz - kSkirtDepth, 0.02f, b.s / kRoadRepeat));
    const std::uint32_t lal = mesh.add(vertex(a.lx, a.ly, a.lz - kSkirtDepth, 0.02f, a.s / kRoadRepeat));
    mesh.quad(la, lb, lbl, lal);
    const std::uint32_t ra = mesh.add(vertex(a.rx, a.ry, a.rz, 1.0f, a.s / kRoadRepeat));
    const std::uint32_t rb = mesh.add(vertex(b.rx, b.ry, b.rz, 1.0f, b.s / kRoadRepeat));
    const std::uint32_t rbl = mesh.add(vertex(b.rx, b.ry, b.rz - kSkirtDepth, 0.98f, b.s / kRoadRepeat));
    const std::uint32_t ral = mesh.add(vertex(a.rx, a.ry, a.rz - kSkirtDepth, 0.98f, a.s / kRoadRepeat));
    mesh.quad(rb, ra, ral, rbl);
  }
  // Kickers: a rising surface over the road, closed at the sides and at the lip.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Sample& a = m_samples[i];
    const Sample& b = m_samples[i + 1];
    if (b.kicker <= 0.0f)
      continue;
    const float va = a.s / kRoadRepeat, vb = b.s / kRoadRepeat;
    const std::uint32_t tla = mesh.add(vertex(a.lx, a.ly, a.lz + a.kicker, 0.0f, va));
    const std::uint32_t tra = mesh.add(vertex(a.rx, a.ry, a.rz + a.kicker, 1.0f, va));
    const std::uint32_t trb = mesh.add(vertex(b.rx, b.ry, b.rz + b.kicker, 1.0f, vb));
    const std::uint32_t tlb = mesh.add(vertex(b.lx, b.ly, b.lz + b.kicker, 0.0f, vb));
    mesh.quad(tla, tra, trb, tlb);
    // Sides: a triangle where the kicker rises from the road.
    const std::uint32_t sla = mesh.add(vertex(a.lx, a.ly, a.lz + a.kicker, 0.0f, va));
    const std::uint32_t slb = mesh.add(vertex(b.lx, b.ly, b.lz + b.kicker, 0.0f, vb));
    const std::uint32_t slbl = mesh.add(vertex(b.lx, b.ly, b.lz, 0.05f, vb));
    if (a.kicker > 0.0f)
      mesh.quad(sla, slb, slbl, mesh.add(vertex(a.lx, a.ly, a.lz, 0.05f, va)));
    else
      mesh.triangle(sla, slb, slbl);
    const std::uint32_t srb = mesh.add(vertex(b.rx, b.ry, b.rz + b.kicker, 1.0f, vb));
    const std::uint32_t srbl = mesh.add(vertex(b.rx, b.ry, b.rz, 0.95f, vb));
    const std::uint32_t sral = mesh.add(vertex(a.rx, a.ry, a.rz, 0.95f, va));
    if (a.kicker > 0.0f)
      mesh.quad(srb, mesh.add(vertex(a.rx, a.ry, a.rz + a.kicker, 1.0f, va)), sral, srbl);
    else
      mesh.triangle(srb, sral, srbl);
    // The lip: down to the road, or into the pit when a gap follows.
    const bool lip = i + 2 >= n || m_samples[i + 2].kicker <= 0.0f;
    if (lip) {
      const float down = b.gap ? kPitDepth : 0.0f;
      const std::uint32_t fl = mesh.add(vertex(b.lx, b.ly, b.lz + b.kicker, 0.0f, vb));
      const std::uint32_t fr = mesh.add(vertex(b.rx, b.ry, b.rz + b.kicker, 1.0f, vb));
      const std::uint32_t frl = mesh.add(vertex(b.rx, b.ry, b.rz - down, 1.0f, vb + 0.3f));
      const std::uint32_t fll = mesh.add(vertex(b.lx, b.ly, b.lz - down, 0.0f, vb + 0.3f));
      mesh.quad(fl, fr, frl, fll);
    }
  }
  // The road's two ends: faces down into the ground, so that no edge shows.
  for (bool atStart : {true, false}) {
    if (n < 2)
      break;
    const Sample& s = atStart ? m_samples.front() : m_samples.back();
    const float v = s.s / kRoadRepeat;
    const std::uint32_t tl = mesh.add(vertex(s.lx, s.ly, s.lz, 0.0f, v));
    const std::uint32_t tr = mesh.add(vertex(s.rx, s.ry, s.rz, 1.0f, v));
    const std::uint32_t bl = mesh.add(vertex(s.lx, s.ly, s.lz - kSkirtDepth, 0.0f, v + 0.1f));
    const std::uint32_t br = mesh.add(vertex(s.rx, s.ry, s.rz - kSkirtDepth, 1.0f, v + 0.1f));
    if (atStart)
      mesh.quad(tr, tl, bl, br); // faces backwards
    else
      mesh.quad(tl, tr, br, bl); // faces forwards
  }
  // The far side of each gap: the road's end face down into the pit.
  for (std::size_t i = 1; i < n; ++i) {
    const Sample& s = m_samples[i];
    if (!m_samples[i - 1].gap || s.gap)
      continue;
    const float v = s.s / kRoadRepeat;
    const std::uint32_t tl = mesh.add(vertex(s.lx, s.ly, s.lz, 0.0f, v));
    const std::uint32_t tr = mesh.add(vertex(s.rx, s.ry, s.rz, 1.0f, v));
    const std::uint32_t bl = mesh.add(vertex(s.lx, s.ly, s.lz - kPitDepth, 0.0f, v + 0.3f));
    const std::uint32_t br = mesh.add(vertex(s.rx, s.ry, s.rz - kPitDepth, 1.0f, v + 0.3f));
    mesh.quad(tr, tl, bl, br);
  }
  mesh.computeNormals();
  return mesh;
}

// A wall stands along the road's edge, a little out from it. Where it
// starts or stops with road beyond it, a flare leads up to it: over the
// kWallFlare metres before its start (and after its end) the wall's face
// turns out from the edge to past the shoulder's brink, and the wall narrows
// to a blade there (a flare reaches no further than the road goes without a
// gap, nor past halfway to the next wall on that side). A buggy that meets
// it, on the road beside the edge or on the shoulder, glances off the face
// back towards the road. A square end across the shoulder stopped a buggy
// dead and held it there with the throttle open.
TrackMesh TrackGeometry::buildWalls() const {
  TrackMesh mesh;
  constexpr float kThickness = 0.9f, kOut = 0.1f, kBelow = 0.6f;
  const std::size_t n = m_samples.size();
  for (int side : {TrackDescription::WallsLeft, TrackDescription::WallsRight}) {
    const bool left = side == TrackDescription::WallsLeft;
    const float sign = left ? 1.0f : -1.0f;
    // The walls on this side: from sample `first` to sample `last`.
    struct Run {
      std::size_t first, last;
    };
    std::vector<Run> runs;
    auto walled = [&](std::size_t i) {
      return !m_samples[i].gap && (m_samples[i].walls & side) && (m_samples[i + 1].walls & side);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (!walled(i))
        continue;
      std::size_t last = i + 1;
      while (last + 1 < n && walled(last))
        ++last;
      runs.push_back({i, last});
      i = last - 1;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const float from = m_samples[runs[r].first].s, to = m_samples[runs[r].last].s;
      // The road before and after the wall without a gap, to halfway to the
      // walls beside it.
      std::size_t k = runs[r].first;
      while (k > 0 && !m_samples[k - 1].gap)
        --k;
      float back = m_samples[k].s;
      k = runs[r].last;
      while (k + 1 < n && !m_samples[k].gap)
        ++k;
      float on = m_samples[k].s;
      if (r > 0)
        back = std::max(back, 0.5f * (m_samples[runs[r - 1].last].s + from));
      if (r + 1 < runs.size())
        on = std::min(on, 0.5f * (to + m_samples[runs[r + 1].first].s));
      const float start = std::max(back, from - kWallFlare), end = std::min(on, to + kWallFlare);
      // How far the face has turned out at `s`: 1 at a flare's tip, 0 along
      // the wall.
      auto turned = [&](float s) {
        if (s < from)
          return (from - s) / (from - start);
        if (s > to)
          return (s - to) / (end - to);
        return 0.0f;
      };
      // Cross-sections at the flares' tips and every sample between.
      std::vector<float> at = {start};
      for (const Sample& smp : m_samples) {
        if (smp.s > start + 0.01f && smp.s < end - 0.01f)
          at.push_back(smp.s);
      }
      at.push_back(end);
      // Each cross-section's corners: inner top and foot, outer top and foot.
      struct Section {
        float ix, iy, ox, oy, top, foot, u, height;
      };
      std::vector<Section> sections;
      std::size_t i = 0;
      for (float s : at) {
        while (i + 2 < n && m_samples[i + 1].s < s)
          ++i;
        const Sample &a = m_samples[i], &b = m_samples[i + 1];
        const float f = b.s > a.s ? std::clamp((s - a.s) / (b.s - a.s), 0.0f, 1.0f) : 0.0f;
        const float heading = lerp(a.heading, b.heading, f);
        const float outX = -std::sin(heading) * sign, outY = std::cos(heading) * sign;
        const float ex = left ? lerp(a.lx, b.lx, f) : lerp(a.rx, b.rx, f);
        const float ey = left ? lerp(a.ly, b.ly, f) : lerp(a.ry, b.ry, f);
        const float ez = left ? lerp(a.lz, b.lz, f) : lerp(a.rz, b.rz, f);
        const float t = turned(s);
        const float inner = lerp(kOut, kWallFlareReach, t), outer = inner + lerp(kThickness, kWallBlade, t);
        // The wall's height where it stands, the flares' that of its ends.
        const float height = s < from ? m_samples[runs[r].first].wallHeight
                             : s > to ? m_samples[runs[r].last].wallHeight
                                      : lerp(a.wallHeight, b.wallHeight, f);
        // Its foot below the shoulder.
        sections.push_back({ex + outX * inner, ey + outY * inner, ex + outX * outer, ey + outY * outer,
                            ez + height, ez - kBelow, s / kWallRepeat, height});
      }
      auto v = [](float x, float y, float z, float u, float vv) {
        return TrackMesh::Vertex{x, y, z, 0, 0, 1, u, vv};
      };
      for (std::size_t c = 0; c + 1 < sections.size(); ++c) {
        const Section &a = sections[c], &b = sections[c + 1];
        const float bottom = (a.height + kBelow) / kWallRepeat;
        // Inner face, top, outer face; each its own vertices for crisp edges.
        std::uint32_t q[4];
        // Inner face (faces the road).
        q[0] = mesh.add(v(a.ix, a.iy, a.top, a.u, bottom));
        q[1] = mesh.add(v(b.ix, b.iy, b.top, b.u, bottom));
        q[2] = mesh.add(v(b.ix, b.iy, b.foot, b.u, 0.0f));
        q[3] = mesh.add(v(a.ix, a.iy, a.foot, a.u, 0.0f));
        if (left)
          mesh.quad(q[1], q[0], q[3], q[2]);
        else
          mesh.quad(q[0], q[1], q[2], q[3]);
        // Top.
        const float wa = std::hypot(a.ox - a.ix, a.oy - a.iy) / kWallRepeat;
        const float wb = std::hypot(b.ox - b.ix, b.oy - b.iy) / kWallRepeat;
        q[0] = mesh.add(v(a.ix, a.iy, a.top, a.u, 0.0f));
        q[1] = mesh.add(v(b.ix, b.iy, b.top, b.u, 0.0f));
        q[2] = mesh.add(v(b.ox, b.oy, b.top, b.u, wb));
        q[3] = mesh.add(v(a.ox, a.oy, a.top, a.u, wa));
        if (left)
          mesh.quad(q[0], q[1], q[2], q[3]);
        else
          mesh.quad(q[1], q[0], q[3], q[2]);
        // Outer face.
        q[0] = mesh.add(v(a.ox, a.oy, a.top, a.u, bottom));
        q[1] = mesh.add(v(b.ox, b.oy, b.top, b.u, bottom));
        q[2] = mesh.add(v(b.ox, b.oy, b.foot, b.u, 0.0f));
        q[3] = mesh.add(v(a.ox, a.oy, a.foot, a.u, 0.0f));
        if (left)
          mesh.quad(q[0], q[1], q[2], q[3]);
        else
          mesh.quad(q[1], q[0], q[3], q[2]);
      }
      // The ends: facing back where the wall starts, forward where it stops.
      for (const bool start : {true, false}) {
        const Section& e = start ? sections.front() : sections.back();
        const float w = std::hypot(e.ox - e.ix, e.oy - e.iy) / kWallRepeat;
        const float tall = (e.top - e.foot) / kWallRepeat;
        const std::uint32_t it = mesh.add(v(e.ix, e.iy, e.top, 0.0f, tall));
        const std::uint32_t ot = mesh.add(v(e.ox, e.oy, e.top, w, tall));
        const std::uint32_t of = mesh.add(v(e.ox, e.oy, e.foot, w, 0.0f));
        const std::uint32_t ifoot = mesh.add(v(e.ix, e.iy, e.foot, 0.0f, 0.0f));
        // Counter-clockwise seen from outside the end.
        if (start == left)
          mesh.quad(it, ot, of, ifoot);
        else
          mesh.quad(ot, it, ifoot, of);
      }
    }
  }
  mesh.computeNormals();
  return mesh;
}

TrackMesh TrackGeometry::buildGround(const std::string& style, bool dropBesideRoad, TrackMesh* brink) const {
  TrackMesh mesh;
  if (m_samples.empty())
    return mesh;
  // How the ground beside the road rises, by style.
  float hills = 0.0f, grain = 0.0f, rim = 0.0f, rimStart = 0.0f, rimWidth = 1.0f, falloff = 25.0f;
  if (style != "flat")
    grain = 0.25f;
  if (style == "hills") {
    hills = 7.0f;
  } else if (style == "canyon") {
    hills = 2.5f;
    rim = 9.0f;
    rimStart = 10.0f;
    rimWidth = 30.0f;
  } else if (style == "cave") {
    hills = 3.0f;
    rim = 16.0f;
    rimStart = 6.0f;
    rimWidth = 18.0f;
    falloff = 12.0f;
  }
  constexpr float kCorridor = 90.0f; // beyond this the ground no longer follows the road
  constexpr float kMargin = 120.0f;
  constexpr float kHorizon = 2500.0f;
  float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (const Sample& s : m_samples) {
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  minX -= kMargin;
  minY -= kMargin;
  maxX += kMargin;
  maxY += kMargin;
  // About 12000 vertices; never finer than 4 m, never coarser than 14 m.
  const float area = (maxX - minX) * (maxY - minY);
  const float step = std::clamp(std::sqrt(area / 12000.0f), 4.0f, 14.0f);
  // The ground beside the road stays level for at least one grid step, so
  // that no triangle reaching from under the road to the rising ground
  // beside it can come up through the road's edge. Beside a ravine no ground
  // rises near the road: the shoulder ends at its brink, cut out of the grid.
  const float shoulder = dropBesideRoad ? kShoulder : std::max(kShoulder, step * 1.1f);
  // The ravine's floor runs this far (and kRavineFloor more) out from the
  // shoulder's brink before its far side rises; a jump's pit reaches this
  // far past the brink.
  const float drop = std::max(step, 6.0f);
  const int nx = static_cast<int>(std::ceil((maxX - minX) / step)) + 1;
  const int ny = static_cast<int>(std::ceil((maxY - minY) / step)) + 1;

  // Stretches of the road, by cell, for the nearest-road search.
  constexpr float kCell = 32.0f;
  std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
  for (std::size_t i = 0; i + 1 < m_samples.size(); ++i) {
    const Sample& a = m_samples[i];
    const Sample& b = m_samples[i + 1];
    const float reach = 0.5f * std::max(a.width, b.width) + kCorridor;
    const int cx0 = static_cast<int>(std::floor((std::min(a.x, b.x) - reach) / kCell));
    const int cx1 = static_cast<int>(std::floor((std::max(a.x, b.x) + reach) / kCell));
    const int cy0 = static_cast<int>(std::floor((std::min(a.y, b.y) - reach) / kCell));
    const int cy1 = static_cast<int>(std::floor((std::max(a.y, b.y) + reach) / kCell));
    for (int cx = cx0; cx <= cx1; ++cx)
      for (int cy = cy0; cy <= cy1; ++cy)
        cells[{cx, cy}].push_back(static_cast<int>(i));
  }
  // A coarse set of samples for points far from the road.
  std::vector<const Sample*> coarse;
  for (std::size_t i = 0; i < m_samples.size(); i += 8)
    coarse.push_back(&m_samples[i]);
  coarse.push_back(&m_samples.back());

  // The road nearest to a point: how far out from its edge the point lies
  // (below 0 under the road), that edge's height and the road's lower edge's.
  struct NearestRoad {
    float out, edgeZ, bedZ;
  };
  auto nearestRoad = [&](float px, float py) {
    float best = std::numeric_limits<float>::max();
    float edgeZ = 0.0f, bedZ = 0.0f, half = 0.0f;
    auto it =
        cells.find({static_cast<int>(std::floor(px / kCell)), static_cast<int>(std::floor(py / kCell))});
    if (it != cells.end()) {
      for (int i : it->second) {
        const Sample& a = m_samples[static_cast<std::size_t>(i)];
        const Sample& b = m_samples[static_cast<std::size_t>(i) + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len2 = dx * dx + dy * dy;
        const float t =
            len2 > 0.0f ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float cx = a.x + dx * t, cy = a.y + dy * t;
        const float dist = std::hypot(px - cx, py - cy);
        if (dist >= best)
          continue;
        best = dist;
        half = 0.5f * lerp(a.width, b.width, t);
        // Which side of the road the point lies on.
        const float side = dx * (py - a.y) - dy * (px - a.x);
        const float lz = lerp(a.lz, b.lz, t), rz = lerp(a.rz, b.rz, t);
        edgeZ = side >= 0.0f ? lz : rz;
        bedZ = std::min(lz, rz);
      }
    }
    if (best == std::numeric_limits<float>::max()) {
      for (const Sample* s : coarse) {
        const float dist = std::hypot(px - s->x, py - s->y);
        if (dist < best) {
          best = dist;
          half = 0.5f * s->width;
          edgeZ = bedZ = std::min(s->lz, s->rz);
        }
      }
      best = std::max(best, kCorridor + half);
    }
    return NearestRoad{best - half, edgeZ, bedZ};
  };
  // With the ravine beside the road, the shoulder ends at a brink `shoulder`
  // out from the road's edge, where the ground drops sheer to the ravine's
  // floor: no slope there for a buggy to rest on, too steep to drive up and
  // too gentle to fall from. The ground's height at a point, on the shoulder
  // or below its brink as the point lies, or as `side` says.
  enum class Side { ByPlace, Shoulder, Ravine };
  auto heightAt = [&](float px, float py, Side side) {
    const NearestRoad road = nearestRoad(px, py);
    // Away from the road the ground settles to a smooth level of its own:
    // the road's heights around, weighted by nearness.
    float weights = 0.0f, level = 0.0f;
    for (const Sample* s : coarse) {
      const float d2 = (px - s->x) * (px - s->x) + (py - s->y) * (py - s->y);
      const float w = 1.0f / (d2 + 400.0f);
      weights += w;
      level += w * std::min(s->lz, s->rz);
    }
    level /= weights;
    const float dEdge = road.out;
    const float noise = hills * (valueNoise(px, py, 70.0f, 11u) + 0.35f * valueNoise(px, py, 23.0f, 12u)) +
                        grain * valueNoise(px, py, 6.0f, 13u);
    const float settled = lerp(road.edgeZ, level, smoothstep((dEdge - shoulder) / 60.0f));
    const float natural = settled + noise + rim * smoothstep((dEdge - shoulder - rimStart) / rimWidth);
    const float near = road.edgeZ - kTerrainBelow;
    if (side == Side::ByPlace)
      side = dEdge < shoulder ? Side::Shoulder : Side::Ravine;
    if (side == Side::Shoulder)
      return dEdge < 0.0f ? road.bedZ - kTerrainBelow : near;
    if (dropBesideRoad) {
      // The ravine's floor runs along the road before the land rises to its
      // own level again.
      const float floor = road.edgeZ - DROP_DEPTH + noise * 0.3f;
      return lerp(floor, natural, smoothstep((dEdge - shoulder - drop - kRavineFloor) / kRavineRise));
    }
    return lerp(near, natural, smoothstep((dEdge - shoulder) / falloff));
  };

  std::vector<std::uint32_t> ids(static_cast<std::size_t>(nx * ny));
  // Which grid points lie on a shoulder (with the ravine: before its brink).
  std::vector<char> onShoulder(ids.size());
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      float px = minX + static_cast<float>(i) * step, py = minY + static_cast<float>(j) * step;
      const std::size_t k = static_cast<std::size_t>(j * nx + i);
      onShoulder[k] = dropBesideRoad && nearestRoad(px, py).out < shoulder;
      const float h = heightAt(px, py, onShoulder[k] ? Side::Shoulder : Side::ByPlace);
      // The outermost ring reaches out to the horizon.
      if (i == 0)
        px -= kHorizon;
      if (i == nx - 1)
        px += kHorizon;
      if (j == 0)
        py -= kHorizon;
      if (j == ny - 1)
        py += kHorizon;
      ids[k] = mesh.add({px, py, h, 0, 0, 1, px / kGroundRepeat, py / kGroundRepeat});
    }
  }

  // Where a grid edge from a point on a shoulder to one beyond crosses the
  // brink: the shoulder's height there (its vertex's) and the ravine floor's
  // below it. Both triangles beside the edge share them.
  struct Brink {
    float x, y, foot;
    std::uint32_t topVertex, footVertex;
  };
  std::unordered_map<std::uint64_t, Brink> brinks;
  auto brinkOn = [&](std::size_t a, std::size_t b) -> const Brink& {
    const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
    if (auto it = brinks.find(key); it != brinks.end())
      return it->second;
    if (!onShoulder[a])
      std::swap(a, b);
    const TrackMesh::Vertex &va = mesh.vertices[ids[a]], &vb = mesh.vertices[ids[b]];
    float on = 0.0f, off = 1.0f;
    for (int k = 0; k < 20; ++k) {
      const float t = 0.5f * (on + off);
      (nearestRoad(lerp(va.x, vb.x, t), lerp(va.y, vb.y, t)).out < shoulder ? on : off) = t;
    }
    const float t = 0.5f * (on + off), x = lerp(va.x, vb.x, t), y = lerp(va.y, vb.y, t);
    const float top = heightAt(x, y, Side::Shoulder), foot = heightAt(x, y, Side::Ravine);
    const std::uint32_t topVertex = mesh.add({x, y, top, 0, 0, 1, x / kGroundRepeat, y / kGroundRepeat});
    const std::uint32_t footVertex = mesh.add({x, y, foot, 0, 0, 1, x / kGroundRepeat, y / kGroundRepeat});
    return brinks.emplace(key, Brink{x, y, foot, topVertex, footVertex}).first->second;
  };
  // A grid triangle (its points counter-clockwise seen from above), as the
  // pieces of ground on the shoulder and below the brink (either may be
  // empty), and where the brink enters it (leaving the shoulder) and leaves.
  struct GridTriangle {
    GroundPiece shoulder, ravine;
    const Brink* in = nullptr;
    const Brink* out = nullptr;
  };
  auto gridTriangle = [&](const std::size_t(&points)[3]) {
    GridTriangle t;
    for (int k = 0; k < 3; ++k) {
      const std::size_t p = points[k], q = points[(k + 1) % 3];
      const TrackMesh::Vertex& v = mesh.vertices[ids[p]];
      (onShoulder[p] ? t.shoulder : t.ravine).push_back({v.x, v.y, v.z, ids[p]});
      if (onShoulder[p] == onShoulder[q])
        continue;
      const Brink& b = brinkOn(p, q);
      t.shoulder.push_back({b.x, b.y, mesh.vertices[b.topVertex].z, b.topVertex});
      t.ravine.push_back({b.x, b.y, b.foot, b.footVertex});
      (onShoulder[p] ? t.in : t.out) = &b;
    }
    return t;
  };
  // Where (px, py) lies on a piece of ground, on the fan of triangles from
  // its first corner that the mesh is made of: the triangle (from corner 0
  // to corners k and k + 1) it lies in, or nearest to, and its share of each
  // corner's height.
  struct PieceSpot {
    std::size_t k = 0;
    float u = 1.0f, v = 0.0f, w = 0.0f;
  };
  auto pieceSpot = [](const GroundPiece& piece, float px, float py) {
    PieceSpot spot;
    float inside = std::numeric_limits<float>::lowest();
    for (std::size_t k = 1; k + 1 < piece.size(); ++k) {
      const GroundCorner &a = piece[0], &b = piece[k], &c = piece[k + 1];
      const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (std::fabs(d) < 1e-9f)
        continue;
      const float u = ((b.y - c.y) * (px - c.x) + (c.x - b.x) * (py - c.y)) / d;
      const float v = ((c.y - a.y) * (px - c.x) + (a.x - c.x) * (py - c.y)) / d;
      const float least = std::min({u, v, 1.0f - u - v});
      if (least > inside) {
        inside = least;
        spot = {k, u, v, 1.0f - u - v};
      }
    }
    return spot;
  };
  // The height of a piece of ground at (px, py).
  auto pieceZ = [&](const GroundPiece& piece, float px, float py) {
    const PieceSpot p = pieceSpot(piece, px, py);
    if (piece.size() < 3)
      return piece.front().z;
    return p.u * piece[0].z + p.v * piece[p.k].z + p.w * piece[p.k + 1].z;
  };
  // The grid triangle under (px, py) by its points.
  auto triangleUnder = [&](float px, float py, std::size_t(&points)[3]) {
    const float gx = (px - minX) / step, gy = (py - minY) / step;
    const int i = std::clamp(static_cast<int>(std::floor(gx)), 0, nx - 2);
    const int j = std::clamp(static_cast<int>(std::floor(gy)), 0, ny - 2);
    const std::size_t a = static_cast<std::size_t>(j * nx + i), c = a + static_cast<std::size_t>(nx) + 1;
    const bool lower = gx - static_cast<float>(i) >= gy - static_cast<float>(j);
    points[0] = a;
    points[1] = lower ? a + 1 : c;
    points[2] = lower ? c : c - 1;
    return onShoulder[points[0]] != onShoulder[points[1]] || onShoulder[points[0]] != onShoulder[points[2]];
  };
  // Which side of the brink through a grid triangle (px, py) lies on: above
  // 0 on the shoulder's.
  auto brinkSide = [](const GridTriangle& t, float px, float py) {
    return (t.out->x - t.in->x) * (py - t.in->y) - (t.out->y - t.in->y) * (px - t.in->x);
  };
  // Beside a ravine the shoulder is a level strip of its own along each
  // edge (addShoulders), and the grid's ground under the road and on the
  // shoulders lies below it and below the road. The grid's triangles are
  // planes across its coarse steps, so between its points, which lie at the
  // height of the road's lower edge or the edge beside them, the ground sagged
  // far below the shoulder's level where the road banks (a trench along its
  // raised edge, up to 0.6 m deep, in which a buggy's front wheels stood
  // with its nose against the road's edge) and rose over the road where it
  // runs through a dip. The strip is level with the edge whatever the grid
  // does below it, and the grid's points and its brink's top are lowered
  // wherever the grid's ground would come less than kBelowShoulder below the
  // strip or the ground's height under the road (kTerrainBelow under its
  // surface): looked at every half metre along the road and across it.
  if (dropBesideRoad) {
    constexpr float kLook = 0.5f; // metres between the places looked at, at most
    auto lower = [&](std::uint32_t vertex, float by) { mesh.vertices[vertex].z -= by; };
    for (std::size_t i = 0; i + 1 < m_samples.size(); ++i) {
      const Sample& a = m_samples[i];
      const Sample& b = m_samples[i + 1];
      if (a.gap)
        continue;
      const int along = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / kLook)));
      for (int k = 0; k <= along; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(along);
        const float lx = lerp(a.lx, b.lx, f), ly = lerp(a.ly, b.ly, f), lz = lerp(a.lz, b.lz, f);
        const float rx = lerp(a.rx, b.rx, f), ry = lerp(a.ry, b.ry, f), rz = lerp(a.rz, b.rz, f);
        const float width = std::hypot(rx - lx, ry - ly);
        const float reach = shoulder + kShoulderBeyond;
        const int across = static_cast<int>(std::ceil((width + 2.0f * reach) / kLook));
        for (int c = 0; c <= across; ++c) {
          // Metres from the left edge towards the right one, out to the
          // shoulders' far sides.
          const float w =
              -reach + (width + 2.0f * reach) * static_cast<float>(c) / static_cast<float>(across);
          const float t = w / width;
          const float px = lerp(lx, rx, t), py = lerp(ly, ry, t);
          const float highest = lerp(lz, rz, std::clamp(t, 0.0f, 1.0f)) - kTerrainBelow - kBelowShoulder;
          std::size_t points[3];
          if (!triangleUnder(px, py, points)) {
            if (!onShoulder[points[0]])
              continue;
            // A whole grid triangle on the shoulder (or under the road).
            const TrackMesh::Vertex &pa = mesh.vertices[ids[points[0]]], &pb = mesh.vertices[ids[points[1]]],
                                    &pc = mesh.vertices[ids[points[2]]];
            const GroundPiece whole = {{pa.x, pa.y, pa.z, ids[points[0]]},
                                       {pb.x, pb.y, pb.z, ids[points[1]]},
                                       {pc.x, pc.y, pc.z, ids[points[2]]}};
            const float above = pieceZ(whole, px, py) - highest;
            if (above > 0.0f) {
              for (const GroundCorner& corner : whole)
                lower(corner.vertex, above);
            }
            continue;
          }
          const GridTriangle tri = gridTriangle(points);
          if (brinkSide(tri, px, py) <= 0.0f || tri.shoulder.size() < 3)
            continue;
          const PieceSpot spot = pieceSpot(tri.shoulder, px, py);
          const float above = pieceZ(tri.shoulder, px, py) - highest;
          if (above > 0.0f) {
            for (std::size_t corner : {std::size_t{0}, spot.k, spot.k + 1})
              lower(tri.shoulder[corner].vertex, above);
          }
        }
      }
    }
  }
  // The ground's height at (px, py), on the grid's triangle there or its
  // piece on either side of the brink.
  auto groundZ = [&](float px, float py) {
    std::size_t points[3];
    if (triangleUnder(px, py, points)) {
      const GridTriangle t = gridTriangle(points);
      return pieceZ(brinkSide(t, px, py) > 0.0f ? t.shoulder : t.ravine, px, py);
    }
    const float gx = (px - minX) / step, gy = (py - minY) / step;
    const int i = std::clamp(static_cast<int>(std::floor(gx)), 0, nx - 2);
    const int j = std::clamp(static_cast<int>(std::floor(gy)), 0, ny - 2);
    const float fx = gx - static_cast<float>(i), fy = gy - static_cast<float>(j);
    auto z = [&](int gi, int gj) { return mesh.vertices[ids[static_cast<std::size_t>(gj * nx + gi)]].z; };
    const float za = z(i, j), zb = z(i + 1, j), zc = z(i + 1, j + 1), zd = z(i, j + 1);
    return fx >= fy ? za + fx * (zb - za) + fy * (zc - zb) : za + fy * (zd - za) + fx * (zc - zd);
  };

  // Every jump's gap cuts a pit across the ground, with upright walls, from
  // the kicker's lip to the far side (a few centimetres more each way, behind
  // the road's faces down into it) and out past the shoulders to where the
  // ground beside the road has dropped. Its floor lies as deep below the road
  // as the ravines beside it, and below the ground around it, so that a
  // buggy that comes up short falls below the level's death height wherever
  // it drops in, while the shoulders beside the kicker and the landing stay
  // where a buggy taking the jump a little wide comes down.
  constexpr float kPitBehind = 0.05f;
  constexpr float kPitAboveFloor = 1.0f; // the ground around a pit, at least
  constexpr float kSliver = 0.01f;       // pieces of ground narrower than this are left out
  const float pitBeside = shoulder + drop;
  std::vector<GroundPit> pits;
  for (std::size_t i = 0; i + 1 < m_samples.size(); ++i) {
    if (!m_samples[i].gap || (i > 0 && m_samples[i - 1].gap))
      continue;
    std::size_t far = i;
    float bottom = std::numeric_limits<float>::max();
    for (; far + 1 < m_samples.size() && m_samples[far].gap; ++far)
      bottom = std::min({bottom, m_samples[far].lz, m_samples[far].rz});
    bottom = std::min({bottom, m_samples[far].lz, m_samples[far].rz});
    GroundPit pit{};
    pit.floor = bottom - kPitDepth;
    auto corner = [&](int c, const Sample& at, float along, bool left) {
      const float fx = std::cos(at.heading), fy = std::sin(at.heading);
      const float out = left ? pitBeside : -pitBeside;
      pit.x[c] = (left ? at.lx : at.rx) - fy * out + fx * along;
      pit.y[c] = (left ? at.ly : at.ry) + fx * out + fy * along;
    };
    corner(0, m_samples[i], -kPitBehind, true);
    corner(1, m_samples[i], -kPitBehind, false);
    corner(2, m_samples[far], kPitBehind, false);
    corner(3, m_samples[far], kPitBehind, true);
    pit.minX = std::min({pit.x[0], pit.x[1], pit.x[2], pit.x[3]});
    pit.maxX = std::max({pit.x[0], pit.x[1], pit.x[2], pit.x[3]});
    pit.minY = std::min({pit.y[0], pit.y[1], pit.y[2], pit.y[3]});
    pit.maxY = std::max({pit.y[0], pit.y[1], pit.y[2], pit.y[3]});
    pits.push_back(pit);
  }
  // Where the ground's triangles cross a pit's side from corner c to the
  // next: shares of the side, with its ends.
  auto sideBreaks = [&](const GroundPit& pit, int c) {
    const int n = (c + 1) % 4;
    const float ax = pit.x[c] - minX, ay = pit.y[c] - minY, bx = pit.x[n] - minX, by = pit.y[n] - minY;
    std::vector<float> breaks = {0.0f, 1.0f};
    // The grid's lines across x and y and the cells' diagonals.
    const float from[3] = {ax / step, ay / step, (ax - ay) / step},
                to[3] = {bx / step, by / step, (bx - by) / step};
    for (int f = 0; f < 3; ++f) {
      if (std::fabs(to[f] - from[f]) < 1e-6f)
        continue;
      for (float line = std::ceil(std::min(from[f], to[f])); line <= std::max(from[f], to[f]); line += 1.0f)
        breaks.push_back((line - from[f]) / (to[f] - from[f]));
    }
    std::sort(breaks.begin(), breaks.end());
    const float length = std::hypot(bx - ax, by - ay);
    std::vector<float> kept = {0.0f};
    for (float t : breaks) {
      if ((t - kept.back()) * length >= kSliver)
        kept.push_back(t);
    }
    kept.back() = 1.0f;
    return kept;
  };
  // The ground's height along a pit's side from corner c to the next: at
  // each of its breaks, and twice where it crosses a brink (first the height
  // on the side it comes from).
  struct SideTop {
    float t, z;
  };
  auto sideTops = [&](const GroundPit& pit, int c) {
    const int n = (c + 1) % 4;
    auto x = [&](float t) { return lerp(pit.x[c], pit.x[n], t); };
    auto y = [&](float t) { return lerp(pit.y[c], pit.y[n], t); };
    std::vector<SideTop> tops;
    float last = 0.0f;
    for (float t : sideBreaks(pit, c)) {
      // Between two breaks the side crosses one grid triangle.
      std::size_t points[3];
      if (t > 0.0f && triangleUnder(x(0.5f * (last + t)), y(0.5f * (last + t)), points)) {
        const GridTriangle tri = gridTriangle(points);
        const float from = brinkSide(tri, x(last), y(last)), to = brinkSide(tri, x(t), y(t));
        if ((from > 0.0f) != (to > 0.0f)) {
          const float at = last + (t - last) * from / (from - to);
          const GroundPiece &before = from > 0.0f ? tri.shoulder : tri.ravine,
                            &after = from > 0.0f ? tri.ravine : tri.shoulder;
          tops.push_back({at, pieceZ(before, x(at), y(at))});
          tops.push_back({at, pieceZ(after, x(at), y(at))});
        }
      }
      tops.push_back({t, groundZ(x(t), y(t))});
      last = t;
    }
    return tops;
  };
  for (GroundPit& pit : pits) {
    for (int c = 0; c < 4; ++c) {
      for (const SideTop& top : sideTops(pit, c))
        pit.floor = std::min(pit.floor, top.z - kPitAboveFloor);
    }
  }

  // A piece of a grid triangle that lies off the pits: corners closer than a
  // sliver are one, and slivers of triangles are left out.
  auto addPiece = [&](const GroundPiece& piece) {
    GroundPiece corners;
    auto near = [](const GroundCorner& a, const GroundCorner& b) {
      return std::hypot(a.x - b.x, a.y - b.y) < kSliver;
    };
    for (const GroundCorner& c : piece) {
      if (corners.empty() || !near(c, corners.back()))
        corners.push_back(c);
      else if (c.vertex != kNewVertex)
        corners.back() = c;
    }
    while (corners.size() > 1 && near(corners.front(), corners.back())) {
      if (corners.back().vertex != kNewVertex)
        corners.front() = corners.back();
      corners.pop_back();
    }
    if (corners.size() < 3)
      return;
    for (GroundCorner& c : corners) {
      if (c.vertex == kNewVertex)
        c.vertex = mesh.add({c.x, c.y, c.z, 0, 0, 1, c.x / kGroundRepeat, c.y / kGroundRepeat});
    }
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
      const GroundCorner &a = corners[0], &b = corners[k], &c = corners[k + 1];
      const float twiceArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      const float longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                      std::hypot(a.x - c.x, a.y - c.y)});
      if (twiceArea >= kSliver * longest)
        mesh.triangle(a.vertex, b.vertex, c.vertex);
    }
  };
  // A grid triangle or a piece of one, without what lies in a pit (a pit's
  // outline is convex and counter-clockwise: what lies right of one of its
  // sides is outside).
  auto addGround = [&](const GroundPiece& whole, bool gridTriangle) {
    float x0 = std::numeric_limits<float>::max(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const GroundCorner& c : whole) {
      x0 = std::min(x0, c.x);
      x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y);
      y1 = std::max(y1, c.y);
    }
    std::vector<GroundPiece> pieces = {whole};
    bool cut = false;
    for (const GroundPit& pit : pits) {
      if (x1 < pit.minX || x0 > pit.maxX || y1 < pit.minY || y0 > pit.maxY)
        continue;
      cut = true;
      std::vector<GroundPiece> outside;
      for (GroundPiece& rest : pieces) {
        for (int k = 0; k < 4 && rest.size() >= 3; ++k) {
          const int n = (k + 1) % 4;
          GroundPiece off = clipGroundPiece(rest, pit.x[k], pit.y[k], pit.x[n], pit.y[n], false);
          if (off.size() >= 3)
            outside.push_back(std::move(off));
          rest = clipGroundPiece(rest, pit.x[k], pit.y[k], pit.x[n], pit.y[n], true);
        }
      }
      pieces = std::move(outside);
    }
    if (!cut && gridTriangle) {
      mesh.triangle(whole[0].vertex, whole[1].vertex, whole[2].vertex);
      return;
    }
    for (const GroundPiece& piece : pieces)
      addPiece(piece);
  };
  // The brink's face through a grid triangle, from where the brink enters
  // it to where it leaves, upright from the shoulder down to the ravine's
  // floor and facing out over the ravine; none of it inside a pit.
  auto addFace = [&](const Brink& in, const Brink& out) {
    std::vector<std::pair<float, float>> spans = {{0.0f, 1.0f}};
    for (const GroundPit& pit : pits) {
      // The share of the face's line inside the pit.
      float enter = 0.0f, leave = 1.0f;
      for (int k = 0; k < 4 && enter < leave; ++k) {
        const int n = (k + 1) % 4;
        const float ex = pit.x[n] - pit.x[k], ey = pit.y[n] - pit.y[k];
        const float from = ex * (in.y - pit.y[k]) - ey * (in.x - pit.x[k]);
        const float to = ex * (out.y - pit.y[k]) - ey * (out.x - pit.x[k]);
        if (from < 0.0f && to < 0.0f)
          leave = enter;
        else if (from < 0.0f)
          enter = std::max(enter, from / (from - to));
        else if (to < 0.0f)
          leave = std::min(leave, from / (from - to));
      }
      if (enter >= leave)
        continue;
      std::vector<std::pair<float, float>> outside;
      for (const auto& [a, b] : spans) {
        if (a < enter)
          outside.push_back({a, std::min(b, enter)});
        if (b > leave)
          outside.push_back({std::max(a, leave), b});
      }
      spans = std::move(outside);
    }
    const float length = std::hypot(out.x - in.x, out.y - in.y);
    // The face's top is the shoulder's edge, its vertices those of the
    // shoulder where it runs whole (lit as a rounded edge, which shows the
    // brink from the road), and the ground's texture runs on down it across
    // the way the face runs.
    const bool alongX = std::fabs(out.x - in.x) >= std::fabs(out.y - in.y);
    for (const auto& [a, b] : spans) {
      if ((b - a) * length < kSliver)
        continue;
      std::uint32_t top[2], foot[2];
      for (int k = 0; k < 2; ++k) {
        const float t = k == 0 ? a : b;
        const float x = lerp(in.x, out.x, t), y = lerp(in.y, out.y, t);
        const float zTop = lerp(mesh.vertices[in.topVertex].z, mesh.vertices[out.topVertex].z, t);
        const float zFoot = lerp(in.foot, out.foot, t);
        const float u = x / kGroundRepeat, v = y / kGroundRepeat, down = (zTop - zFoot) / kGroundRepeat;
        top[k] = t == 0.0f ? in.topVertex : t == 1.0f ? out.topVertex : mesh.add({x, y, zTop, 0, 0, 1, u, v});
        foot[k] = mesh.add({x, y, zFoot, 0, 0, 1, alongX ? u : u + down, alongX ? v + down : v});
      }
      mesh.quad(top[0], foot[0], foot[1], top[1]);
    }
  };
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const std::size_t a = static_cast<std::size_t>(j * nx + i), c = a + static_cast<std::size_t>(nx) + 1;
      const std::size_t triangles[2][3] = {{a, a + 1, c}, {a, c, c - 1}};
      for (const auto& points : triangles) {
        if (onShoulder[points[0]] == onShoulder[points[1]] &&
            onShoulder[points[0]] == onShoulder[points[2]]) {
          GroundPiece whole;
          for (std::size_t p : points) {
            const TrackMesh::Vertex& v = mesh.vertices[ids[p]];
            whole.push_back({v.x, v.y, v.z, ids[p]});
          }
          addGround(whole, true);
          continue;
        }
        const GridTriangle t = gridTriangle(points);
        addGround(t.shoulder, false);
        addGround(t.ravine, false);
        addFace(*t.in, *t.out);
      }
    }
  }
  // The pits' floors, and their walls from the ground's edge down, facing in.
  for (const GroundPit& pit : pits) {
    std::uint32_t floor[4];
    for (int c = 0; c < 4; ++c)
      floor[c] = mesh.add(
          {pit.x[c], pit.y[c], pit.floor, 0, 0, 1, pit.x[c] / kGroundRepeat, pit.y[c] / kGroundRepeat});
    mesh.quad(floor[0], floor[1], floor[2], floor[3]);
    for (int c = 0; c < 4; ++c) {
      const int n = (c + 1) % 4;
      const float length = std::hypot(pit.x[n] - pit.x[c], pit.y[n] - pit.y[c]);
      std::uint32_t top = 0, bottom = 0;
      float last = 0.0f;
      for (const SideTop& side : sideTops(pit, c)) {
        const float x = lerp(pit.x[c], pit.x[n], side.t), y = lerp(pit.y[c], pit.y[n], side.t);
        const float u = side.t * length / kGroundRepeat;
        const std::uint32_t nextTop = mesh.add({x, y, side.z, 0, 0, 1, u, side.z / kGroundRepeat});
        const std::uint32_t nextBottom = mesh.add({x, y, pit.floor, 0, 0, 1, u, pit.floor / kGroundRepeat});
        // Where the side crosses a brink its top steps at one place.
        if (side.t > last)
          mesh.quad(top, nextTop, nextBottom, bottom);
        top = nextTop;
        bottom = nextBottom;
        last = side.t;
      }
    }
  }
  if (dropBesideRoad) {
    ShoulderGround ground;
    ground.roadOut = [&](float px, float py) { return nearestRoad(px, py).out; };
    ground.beforeBrink = [&](float px, float py) {
      std::size_t points[3];
      if (!triangleUnder(px, py, points))
        return onShoulder[points[0]] != 0;
      return brinkSide(gridTriangle(points), px, py) > 0.0f;
    };
    ground.z = groundZ;
    addShoulders(mesh, brink ? *brink : mesh, ground);
    if (brink)
      brink->computeNormals();
  } else
    addVerges(mesh, groundZ);
  mesh.computeNormals();
  return mesh;
}

std::vector<TrackGeometry::RoadEdge> TrackGeometry::roadEdges(bool left) const {
  std::vector<RoadEdge> edges(m_samples.size());
  const float side = left ? 1.0f : -1.0f;
  for (std::size_t i = 0; i < m_samples.size(); ++i) {
    const Sample& s = m_samples[i];
    RoadEdge& e = edges[i];
    e.x = left ? s.lx : s.rx;
    e.y = left ? s.ly : s.ry;
    e.top = (left ? s.lz : s.rz) - kTerrainBelow;
    e.outX = -std::sin(s.heading) * side;
    e.outY = std::cos(s.heading) * side;
    e.inner = e.outer = kNewVertex;
  }
  return edges;
}

// The grid keeps its points under the road at the height of the road's
// lower edge, so beside the raised edge of a banked road the ground between
// the grid's points lies below the edge, as far as the bank lifts it: a
// trench along the road's side, which a buggy that goes over falls into and
// cannot climb out of (the road's side stands upright). A verge along each
// edge slopes down from the shoulder's height there, gently enough for a
// buggy to drive back up it and farther out more steeply, to where it meets
// the ground. Where the ground beside the edge lies high enough there is
// none, nor where the ground falls away (into a ravine) before the verge
// would meet it.
void TrackGeometry::addVerges(TrackMesh& mesh, const std::function<float(float, float)>& groundZ) const {
  constexpr float kVergeSlope = 0.35f;
  constexpr float kVergeGentle = 3.5f;     // so far out it slopes kVergeSlope in one,
  constexpr float kVergeSteepSlope = 1.0f; // then as steep as this
  constexpr float kVergeReach = 5.0f;
  constexpr float kVergeStep = 0.1f;
  constexpr float kVergeNarrow = 0.05f; // narrower than this: none
  constexpr float kVergeTuck = 0.05f;   // its outer edge lies this far under the ground
  // How far below the shoulder's height the verge lies `w` metres out.
  auto drop = [&](float w) {
    return kVergeSlope * std::min(w, kVergeGentle) + kVergeSteepSlope * std::max(0.0f, w - kVergeGentle);
  };
  const std::size_t n = m_samples.size();
  for (const bool left : {true, false}) {
    // Each sample's edge and the verge's width there.
    std::vector<RoadEdge> edges = roadEdges(left);
    for (RoadEdge& e : edges) {
      for (float w = 0.0f; w <= kVergeReach; w += kVergeStep) {
        if (groundZ(e.x + e.outX * w, e.y + e.outY * w) >= e.top - drop(w)) {
          e.width = w;
          break;
        }
      }
    }
    auto inner = [&](std::size_t i) {
      RoadEdge& e = edges[i];
      if (e.inner == kNewVertex)
        e.inner = mesh.add({e.x, e.y, e.top, 0, 0, 1, e.x / kGroundRepeat, e.y / kGroundRepeat});
      return e.inner;
    };
    auto outer = [&](std::size_t i) {
      RoadEdge& e = edges[i];
      if (e.outer == kNewVertex) {
        const float x = e.x + e.outX * e.width, y = e.y + e.outY * e.width;
        const float z = e.top - drop(e.width) - kVergeTuck;
        e.outer = mesh.add({x, y, z, 0, 0, 1, x / kGroundRepeat, y / kGroundRepeat});
      }
      return e.outer;
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (m_samples[i].gap)
        continue;
      const bool wideA = edges[i].width >= kVergeNarrow, wideB = edges[i + 1].width >= kVergeNarrow;
      if (!wideA && !wideB)
        continue;
      const std::uint32_t ia = inner(i), ib = inner(i + 1);
      const std::uint32_t oa = wideA ? outer(i) : ia, ob = wideB ? outer(i + 1) : ib;
      // Counter-clockwise seen from above: along the road, then out (out is
      // to the left of the road on its left side).
      if (wideA && wideB) {
        if (left)
          mesh.quad(ia, ib, ob, oa);
        else
          mesh.quad(ia, oa, ob, ib);
      } else if (left) {
        mesh.triangle(ia, ib, wideA ? oa : ob);
      } else {
        mesh.triangle(ia, wideA ? oa : ob, ib);
      }
    }
  }
}

// Beside a ravine, the level shoulder along each of the road's edges: a strip
// from the edge out to the brink (less where another stretch of the road
// lies nearer), as far below the road's edge as the ground under the road
// lies below its surface, whatever the ground's coarse grid does below it.
// It reaches a little past the grid's brink, and its outer side falls back
// under it from its edge, then hangs down past the ground below it; its
// ends hang down where the road ends or drops into a jump's gap. A buggy
// that goes over the brink slowly slides along it on its belly, its inner
// wheels on the strip: where the outer side hung straight down from just
// inside the edge, the buggy's side rubbed on it and caught on the seam
// where the next stretch of it turned out, and the buggy stopped dead on
// the brink, off the track, where no put-back comes. Under the edge nothing
// is left for it to touch but the edge itself.
void TrackGeometry::addShoulders(TrackMesh& mesh, TrackMesh& brink, const ShoulderGround& ground) const {
  constexpr float kLookNearer = 0.25f; // metres between the places looked at for another stretch,
  constexpr float kLookBrink = 0.05f;  // and for the grid's brink past the shoulder's width,
  constexpr int kBrinkSteps = 10;      // then halving the step to it so many times;
  constexpr float kPastBrink = 0.2f;   // the strip reaches this far past it
  constexpr float kNearer = 0.1f;      // another stretch this much nearer than the edge ends the strip
  constexpr float kNarrow = 0.25f;     // a strip narrower than this is left out
  constexpr float kUndercut = 0.2f;    // its outer side falls this far in and down from its edge,
  constexpr float kOverlap = 0.3f;     // and reaches this far below the ground there
  constexpr int kBottomLooks = 4;      // places along a stretch of it where the ground is looked at
  const std::size_t n = m_samples.size();
  for (const bool left : {true, false}) {
    // Beside a wall the shoulder is a lane behind it, and its band keeps
    // the ground's friction: a buggy thrown there slid down the slick band
    // into the wedge between the wall and the brink and stood there. Beside
    // a wall's flares it is slick, as everywhere else: a buggy lying on the
    // brink there stood on the band, held by its belly's friction.
    const int side = left ? TrackDescription::WallsLeft : TrackDescription::WallsRight;
    std::vector<bool> slick(n, true);
    for (std::size_t i = 0; i < n; ++i)
      slick[i] = !(m_samples[i].walls & side);
    std::vector<RoadEdge> edges = roadEdges(left);
    for (RoadEdge& e : edges) {
      // Out to the brink, or as far as the grid's ground on the shoulder
      // reaches beyond it: its brink runs straight across each of the grid's
      // triangles, a little farther out inside a bend. Where it runs nearer
      // (outside a bend) the strip's outer side drops to the ravine's floor.
      e.width = kShoulder + kShoulderBeyond;
      for (float w = kLookNearer; w <= kShoulder + kShoulderBeyond; w += kLookNearer) {
        if (ground.roadOut(e.x + e.outX * w, e.y + e.outY * w) < w - kNearer) {
          e.width = w - kLookNearer;
          break;
        }
      }
      for (float w = kShoulder + kLookBrink; w <= e.width; w += kLookBrink) {
        if (!ground.beforeBrink(e.x + e.outX * w, e.y + e.outY * w)) {
          float before = w - kLookBrink, past = w;
          for (int k = 0; k < kBrinkSteps; ++k) {
            const float mid = 0.5f * (before + past);
            (ground.beforeBrink(e.x + e.outX * mid, e.y + e.outY * mid) ? before : past) = mid;
          }
          e.width = past + kPastBrink;
          break;
        }
      }
    }
    auto vertex = [&](float x, float y, float z, float down = 0.0f, TrackMesh* into = nullptr) {
      const float u = x / kGroundRepeat, v = y / kGroundRepeat;
      return (into ? *into : mesh).add({x, y, z, 0, 0, 1, u, v + down / kGroundRepeat});
    };
    auto inner = [&](std::size_t i) {
      RoadEdge& e = edges[i];
      if (e.inner == kNewVertex)
        e.inner = vertex(e.x, e.y, e.top);
      return e.inner;
    };
    // The band's vertices at each sample: where it starts and its outer
    // edge, in the strip's mesh [0] and in the brink's [1].
    std::vector<std::uint32_t> bandStart[2] = {std::vector<std::uint32_t>(n, kNewVertex),
                                               std::vector<std::uint32_t>(n, kNewVertex)};
    std::vector<std::uint32_t> bandEdge[2] = {std::vector<std::uint32_t>(n, kNewVertex),
                                              std::vector<std::uint32_t>(n, kNewVertex)};
    // (On a strip narrower than twice the band, its outer half.)
    auto bandOut = [&](std::size_t i) {
      return std::max(0.5f * edges[i].width, edges[i].width - BRINK_BAND);
    };
    auto band = [&](std::size_t i, TrackMesh& into) {
      RoadEdge& e = edges[i];
      std::uint32_t& v = bandStart[&into != &mesh][i];
      if (v == kNewVertex)
        v = vertex(e.x + e.outX * bandOut(i), e.y + e.outY * bandOut(i), e.top, 0.0f, &into);
      return v;
    };
    auto outer = [&](std::size_t i, TrackMesh& into) {
      RoadEdge& e = edges[i];
      std::uint32_t& v = bandEdge[&into != &mesh][i];
      if (v == kNewVertex)
        v = vertex(e.x + e.outX * e.width, e.y + e.outY * e.width, e.top, 0.0f, &into);
      return v;
    };
    // An edge of a face hanging from the strip at sample i, `out` metres out
    // from the road's edge, down to `bottom` (at `footOut` metres out, when
    // given; upright when not): its top and foot.
    auto column = [&](std::size_t i, float out, float bottom, float footOut = -1.0f,
                      TrackMesh* into = nullptr) {
      const RoadEdge& e = edges[i];
      const float x = e.x + e.outX * out, y = e.y + e.outY * out;
      if (footOut < 0.0f)
        footOut = out;
      const float fx = e.x + e.outX * footOut, fy = e.y + e.outY * footOut;
      return std::pair{vertex(x, y, e.top, 0.0f, into), vertex(fx, fy, bottom, e.top - bottom, into)};
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (m_samples[i].gap)
        continue;
      const RoadEdge &ea = edges[i], &eb = edges[i + 1];
      if (ea.width < kNarrow || eb.width < kNarrow)
        continue;
      TrackMesh& outside = slick[i] && slick[i + 1] ? brink : mesh;
      const std::uint32_t ia = inner(i), ib = inner(i + 1), sa = band(i, mesh), sb = band(i + 1, mesh);
      const std::uint32_t ba = band(i, outside), bb = band(i + 1, outside);
      const std::uint32_t oa = outer(i, outside), ob = outer(i + 1, outside);
      // Counter-clockwise seen from above: along the road, then out (out is
      // to the left of the road on its left side); the strip out to the
      // brink's band, then the band.
      if (left) {
        mesh.quad(ia, ib, sb, sa);
        outside.quad(ba, bb, ob, oa);
      } else {
        mesh.quad(ia, sa, sb, ib);
        outside.quad(ba, oa, ob, bb);
      }
      // The outer side, facing out: from the edge in under the strip, then
      // down past the ground (on the grid's shoulder, or where the strip
      // reaches past the grid's brink, the ravine's floor).
      const float wa = ea.width - kUndercut, wb = eb.width - kUndercut;
      float bottom = std::min(ea.top, eb.top) - kUndercut;
      for (int k = 0; k <= kBottomLooks; ++k) {
        const float f = static_cast<float>(k) / kBottomLooks;
        bottom = std::min(bottom, ground.z(lerp(ea.x + ea.outX * wa, eb.x + eb.outX * wb, f),
                                           lerp(ea.y + ea.outY * wa, eb.y + eb.outY * wb, f)));
      }
      bottom -= kOverlap;
      const auto [ta, ca] = column(i, ea.width, ea.top - kUndercut, wa, &outside);
      const auto [tb, cb] = column(i + 1, eb.width, eb.top - kUndercut, wb, &outside);
      auto foot = [&](std::size_t at, float out) {
        const RoadEdge& e = edges[at];
        return vertex(e.x + e.outX * out, e.y + e.outY * out, bottom, e.top - bottom, &outside);
      };
      const std::uint32_t fa = foot(i, wa), fb = foot(i + 1, wb);
      if (left) {
        outside.quad(ta, tb, cb, ca);
        outside.quad(ca, cb, fb, fa);
      } else {
        outside.quad(tb, ta, ca, cb);
        outside.quad(cb, ca, fa, fb);
      }
      // The ends: facing back where the strip starts, forward where it ends,
      // down into a jump's pit or as far as the road's end faces reach.
      const bool starts = i == 0 || m_samples[i - 1].gap, ends = i + 2 == n || m_samples[i + 1].gap;
      for (const bool start : {true, false}) {
        if (start ? !starts : !ends)
          continue;
        const std::size_t at = start ? i : i + 1;
        const float bottomAt = edges[at].top - ((start ? i > 0 : i + 2 < n) ? kPitDepth : kSkirtDepth);
        const auto [edgeTop, edgeFoot] = column(at, 0.0f, bottomAt);
        const auto [brinkTop, brinkFoot] = column(at, edges[at].width, bottomAt);
        // The left strip's start and the right one's end run from the
        // road's edge out; the others from the brink in.
        if (start == left)
          mesh.quad(edgeTop, brinkTop, brinkFoot, edgeFoot);
        else
          mesh.quad(brinkTop, edgeTop, edgeFoot, brinkFoot);
      }
    }
  }
}
