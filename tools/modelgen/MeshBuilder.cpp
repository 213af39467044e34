/*
 * Generates triangle meshes for simple solids by appending positions, normals, texture coordinates
 * and triangle indices to a GenPrimitive. Each solid computes its vertices around its own origin
 * and hands them to an Emitter, which turns them by the Place's Euler angles, moves them to its
 * position and returns the new vertex's index for the triangles that follow. Solids append to
 * whatever the primitive already holds, so several can share one primitive; each solid takes its
 * base index from the vertex count at the time it starts. axisAngle is a separate helper that
 * turns an axis and an angle into a quaternion.
 */
#include "MeshBuilder.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;

// Row-major 3x3 matrix that starts as the identity, so rotation only has to set the four entries
// each single-axis turn changes.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
  }
};

// Builds rz * ry * rx, so a vector is turned about x first, then y, then z. For example, with turn
// {90, 0, 0} the local +y axis (0, 1, 0) becomes (0, cos 90, sin 90) = (0, 0, 1), which lays a
// cylinder along +z.
Mat3 rotation(Vec3 deg) {
  float a = deg.x * kPi / 180, b = deg.y * kPi / 180, c = deg.z * kPi / 180;
  Mat3 rx, ry, rz;
  rx.m[1][1] = std::cos(a), rx.m[1][2] = -std::sin(a), rx.m[2][1] = std::sin(a), rx.m[2][2] = std::cos(a);
  ry.m[0][0] = std::cos(b), ry.m[0][2] = std::sin(b), ry.m[2][0] = -std::sin(b), ry.m[2][2] = std::cos(b);
  rz.m[0][0] = std::cos(c), rz.m[0][1] = -std::sin(c), rz.m[1][0] = std::sin(c), rz.m[1][1] = std::cos(c);
  return rz * ry * rx;
}

// A zero-length input gives +y instead of dividing by zero, so degenerate normals stay unit length
// rather than becoming NaN.
Vec3 normalise(Vec3 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 1, 0};
}

// Holds a reference to the primitive, so it must not outlive it. Normals get the rotation but no
// offset, because a direction does not move with the solid.
struct Emitter {
  GenPrimitive& p;
  Mat3 r;
  Vec3 at;
  std::uint32_t vertex(Vec3 pos, Vec3 n, float u, float v) {
    Vec3 q = r * pos;
    Vec3 nn = normalise(r * n);
    p.positions.insert(p.positions.end(), {q.x + at.x, q.y + at.y, q.z + at.z});
    p.normals.insert(p.normals.end(), {nn.x, nn.y, nn.z});
    p.uvs.insert(p.uvs.end(), {u, v});
    return std::uint32_t(p.vertexCount() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    p.indices.insert(p.indices.end(), {a, b, c});
  }
  // Each face gets four vertices of its own, so it keeps a flat normal and the full 0..1 texture
  // square. It is split along the a–c diagonal into two triangles.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Corners counter-clockwise seen from the front; texture 0..1.
    std::uint32_t i0 = vertex(a, n, 0, 1), i1 = vertex(b, n, 1, 1), i2 = vertex(c, n, 1, 0),
                  i3 = vertex(d, n, 0, 0);
    tri(i0, i1, i2);
    tri(i0, i2, i3);
  }
};

// Cross product of (b - a) and (c - a). With the corners counter-clockwise as seen from outside,
// this points outwards.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  return normalise({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
}
} // namespace

void axisAngle(float out[4], Vec3 axis, float degrees) {
  Vec3 a = normalise(axis);
  // Half the angle in radians, as a quaternion needs. For 90 degrees about y: h = pi/4, so out =
  // (0, 0.7071, 0, 0.7071).
  float h = degrees * kPi / 360.0f;
  out[0] = a.x * std::sin(h);
  out[1] = a.y * std::sin(h);
  out[2] = a.z * std::sin(h);
  out[3] = std::cos(h);
}

namespace MeshBuilder {

// The four front corners (+z) have their top at yf instead of y. Because every face normal comes
// from its own corners, the sloped top gets a tilted normal. For example, size {2, 1, 4} with drop
// 0.3 puts the front top at 0.2 and the back top at 0.5; with drop 0 the solid is a plain box.
void wedge(GenPrimitive& p, Vec3 s, float drop, Place place) {
  Emitter e{p, rotation(place.turn), place.at};
  float x = s.x / 2, y = s.y / 2, z = s.z / 2;
  float yf = y - drop; // top at the front
  Vec3 c[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
               {-x, -y, z},  {x, -y, z},  {x, yf, z}, {-x, yf, z}};
  auto face = [&](int a, int b, int cc, int d) {
    e.quad(c[a], c[b], c[cc], c[d], faceNormal(c[a], c[b], c[cc]));
  };
  face(4, 5, 6, 7); // front (+z)
  face(1, 0, 3, 2); // back
  face(0, 4, 7, 3); // +x side... left
  face(5, 1, 2, 6); // -x side
  face(7, 6, 2, 3); // top
  face(0, 1, 5, 4); // bottom
}

void box(GenPrimitive& p, Vec3 s, Place place) {
  wedge(p, s, 0.0f, place);
}

// The side is built from segments + 1 pairs of vertices (bottom, then top), with the seam column
// repeated so u can reach 1. Pair i sits at first + 2i. Each cap has its own centre and ring with
// a flat normal. The caps' winding is reversed between top and bottom so that both face outwards.
// segments must be above zero, since it is used as a divisor.
void cylinder(GenPrimitive& p, float radius, float length, int segments, Place place, bool caps) {
  Emitter e{p, rotation(place.turn), place.at};
  float h = length / 2;
  std::uint32_t first = 0;
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    Vec3 n{std::cos(a), 0, std::sin(a)};
    float u = float(i) / float(segments);
    std::uint32_t lo = e.vertex({n.x * radius, -h, n.z * radius}, n, u, 1);
    std::uint32_t hi = e.vertex({n.x * radius, h, n.z * radius}, n, u, 0);
    if (i == 0)
      first = lo;
    (void)hi;
  }
  for (int i = 0; i < segments; ++i) {
    // For i = 0 this makes the triangles (first, first+1, first+3) and (first, first+3, first+2):
    // the bottom and top of column 0 joined to column 1.
    std::uint32_t a = first + std::uint32_t(i * 2), b = a + 2;
    e.tri(a, a + 1, b + 1);
    e.tri(a, b + 1, b);
  }
  if (!caps)
    return;
  for (int side = 0; side < 2; ++side) {
    float y = side ? h : -h;
    Vec3 n{0, side ? 1.0f : -1.0f, 0};
    std::uint32_t centre = e.vertex({0, y, 0}, n, 0.5f, 0.5f);
    // The ring's first vertex is the one emitted next, directly after the centre.
    std::uint32_t ring = std::uint32_t(p.vertexCount());
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * float(i) / float(segments);
      e.vertex({std::cos(a) * radius, y, std::sin(a) * radius}, n, 0.5f + 0.5f * std::cos(a),
               0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i) {
      if (side)
        e.tri(centre, ring + std::uint32_t(i + 1), ring + std::uint32_t(i));
      else
        e.tri(centre, ring + std::uint32_t(i), ring + std::uint32_t(i + 1));
    }
  }
}

// Each side segment gets its own tip vertex, whose normal is taken at the segment's middle angle,
// so shading varies around the point instead of converging on one normal. The base is a
// downward-facing disc.
void cone(GenPrimitive& p, float radius, float height, int segments, Place place) {
  Emitter e{p, rotation(place.turn), place.at};
  float h = height / 2;
  // The side's outward normal is proportional to (cos a, radius/height, sin a). For radius 0.22
  // and height 0.7, slope is about 0.314.
  float slope = radius / height;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
    float am = (a0 + a1) / 2;
    Vec3 n0 = normalise({std::cos(a0), slope, std::sin(a0)}),
         n1 = normalise({std::cos(a1), slope, std::sin(a1)});
    Vec3 nm = normalise({std::cos(am), slope, std::sin(am)});
    std::uint32_t b0 =
        e.vertex({std::cos(a0) * radius, -h, std::sin(a0) * radius}, n0, float(i) / float(segments), 1);
    std::uint32_t b1 =
        e.vertex({std::cos(a1) * radius, -h, std::sin(a1) * radius}, n1, float(i + 1) / float(segments), 1);
    std::uint32_t t = e.vertex({0, h, 0}, nm, (float(i) + 0.5f) / float(segments), 0);
    e.tri(b0, t, b1);
  }
  Vec3 down{0, -1, 0};
  std::uint32_t centre = e.vertex({0, -h, 0}, down, 0.5f, 0.5f);
  std::uint32_t ring = std::uint32_t(p.vertexCount());
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    e.vertex({std::cos(a) * radius, -h, std::sin(a) * radius}, down, 0.5f + 0.5f * std::cos(a),
             0.5f + 0.5f * std::sin(a));
  }
  for (int i = 0; i < segments; ++i)
    e.tri(centre, ring + std::uint32_t(i), ring + std::uint32_t(i + 1));
}

// Builds a (rings + 1) x (segments + 1) grid, with t running from 0 at the +y pole to pi at the -y
// pole. The normal divides the unit direction by the radii, which keeps it perpendicular to the
// stretched surface; every radius must therefore be non-zero.
void sphere(GenPrimitive& p, Vec3 radii, int segments, int rings, Place place) {
  Emitter e{p, rotation(place.turn), place.at};
  std::uint32_t first = std::uint32_t(p.vertexCount());
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      float f = 2 * kPi * float(s) / float(segments);
      Vec3 n{std::sin(t) * std::cos(f), std::cos(t), std::sin(t) * std::sin(f)};
      Vec3 pos{n.x * radii.x, n.y * radii.y, n.z * radii.z};
      Vec3 nn = normalise({n.x / radii.x, n.y / radii.y, n.z / radii.z});
      e.vertex(pos, nn, float(s) / float(segments), float(r) / float(rings));
    }
  }
  // The row stride is segments + 1 because the seam column is duplicated.
  auto at = [&](int r, int s) { return first + std::uint32_t(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Counter-clockwise seen from outside.
      if (r != 0)
        e.tri(at(r, s), at(r, s + 1), at(r + 1, s));
      if (r != rings - 1)
        e.tri(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
    }
  }
}

// A tube of radius r swept around a circle of radius R about y. The direction dir has unit length,
// so n does too. u runs 0..4 around the ring, which repeats the texture four times.
void torus(GenPrimitive& p, float R, float r, int segments, int sides, Place place) {
  Emitter e{p, rotation(place.turn), place.at};
  std::uint32_t first = std::uint32_t(p.vertexCount());
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    Vec3 dir{std::cos(a), 0, std::sin(a)};
    for (int j = 0; j <= sides; ++j) {
      float b = 2 * kPi * float(j) / float(sides);
      Vec3 n{dir.x * std::cos(b), std::sin(b), dir.z * std::cos(b)};
      e.vertex({dir.x * R + n.x * r, n.y * r, dir.z * R + n.z * r}, n, float(i) / float(segments) * 4.0f,
               float(j) / float(sides));
    }
  }
  auto at = [&](int i, int j) { return first + std::uint32_t(i * (sides + 1) + j); };
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      e.tri(at(i, j), at(i, j + 1), at(i + 1, j + 1));
      e.tri(at(i, j), at(i + 1, j + 1), at(i + 1, j));
    }
  }
}

} // namespace MeshBuilder
