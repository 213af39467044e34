#include "Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "EnemyLayout.h"
#include "GltfWriter.h"
#include "MeshBuilder.h"
#include "TextureMaker.h"

namespace {
using namespace MeshBuilder;
constexpr float kPi = 3.14159265358979f;

const Rgb kPlayer1{196, 38, 30}; // red
const Rgb kPlayer2{38, 84, 210}; // blue
const Rgb kFrame{62, 64, 70};
const Rgb kSeam{40, 40, 44};

struct Builder {
  Catalog& cat;

  void texture(const std::string& path, const VDdsImage& image, bool withWreck = true) {
    cat.textures.push_back({path, image});
    if (withWreck) {
      std::string dead = path.substr(0, path.size() - 4) + "_dead.dds";
      cat.textures.push_back({dead, TextureMaker::burnt(image, std::uint32_t(path.size() * 977))});
    }
  }
  void model(const std::string& path, GenModel m) {
    const bool buggyPart = path.rfind("models/buggy/", 0) == 0 && path.rfind("models/buggy/wheels/", 0) != 0;
    // Enemy vehicles drive along their local +y like the buggy; their
    // wheels are round about their axle and stay as they are.
    const bool enemyVehicle =
        path.rfind("models/vehicles/", 0) == 0 && path.find("_wheel.glb") == std::string::npos;
    if (buggyPart || enemyVehicle)
      faceAlongTheBuggy(m);
    cat.models.push_back({path, std::move(m)});
  }

  // Parts are built facing glTF +z, which is the engine's +x; a buggy drives
  // along its local +y, so the parts mounted on it turn a quarter about the
  // up axis (glTF +z to glTF +x, the engine's +y). Animations move child
  // nodes only, so turning the roots keeps them.
  static void faceAlongTheBuggy(GenModel& m) {
    const float h = std::sqrt(0.5f);
    const float q[4] = {0.0f, h, 0.0f, h}; // a quarter about glTF +y
    for (GenNode& n : m.nodes) {
      if (n.parent != -1)
        continue;
      const float* r = n.rotation;
      const float out[4] = {q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1],
                            q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0],
                            q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3],
                            q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2]};
      std::copy(out, out + 4, n.rotation);
      const float t[3] = {n.translation[2], n.translation[1], -n.translation[0]};
      std::copy(t, t + 3, n.translation);
    }
  }
};

// A material drawing a texture of the model's folder.
int textured(GenModel& m, const std::string& name, const std::string& file) {
  GenMaterial mat;
  mat.name = name;
  mat.texture = file;
  return m.addMaterial(mat);
}
// A plain coloured material (no texture).
int coloured(GenModel& m, const std::string& name, float r, float g, float b,
             const char* effect = "asset_diff_deferred") {
  GenMaterial mat;
  mat.name = name;
  mat.color[0] = r;
  mat.color[1] = g;
  mat.color[2] = b;
  mat.effect = effect;
  return m.addMaterial(mat);
}

GenPrimitive& prim(GenNode& node, int material) {
  for (GenPrimitive& p : node.primitives) {
    if (p.material == material)
      return p;
  }
  node.primitives.push_back({});
  node.primitives.back().material = material;
  return node.primitives.back();
}

// Key frames turning a node about an axis: `turns` full turns over `seconds`.
GenChannel spin(int node, Vec3 axis, float seconds, float turns = 1.0f) {
  GenChannel c;
  c.node = node;
  c.path = "rotation";
  for (int k = 0; k <= 8; ++k) {
    float q[4];
    axisAngle(q, axis, 360.0f * turns * float(k) / 8.0f);
    c.times.push_back(seconds * float(k) / 8.0f);
    c.values.insert(c.values.end(), {q[0], q[1], q[2], q[3]});
  }
  return c;
}
// Rotation key frames through the given angles (degrees) about an axis at the given times.
GenChannel turn(int node, Vec3 axis, std::vector<float> times, std::vector<float> degrees) {
  GenChannel c;
  c.node = node;
  c.path = "rotation";
  c.times = std::move(times);
  for (float d : degrees) {
    float q[4];
    axisAngle(q, axis, d);
    c.values.insert(c.values.end(), {q[0], q[1], q[2], q[3]});
  }
  return c;
}
// Translation key frames.
GenChannel move(int node, std::vector<float> times, std::vector<Vec3> points) {
  GenChannel c;
  c.node = node;
  c.path = "translation";
  c.times = std::move(times);
  for (Vec3 p : points)
    c.values.insert(c.values.end(), {p.x, p.y, p.z});
  return c;
}

// An animation called `name` of the model, of the channels given.
void animate(GenModel& m, const std::string& name, std::vector<GenChannel> channels) {
  GenAnimation a;
  a.name = name;
  a.channels = std::move(channels);
  m.animations.push_back(a);
}

// ---------------------------------------------------------------- buggies

struct BodyStyle {
  const char* name;
  float width, length, height; // of the tub
  Rgb stripe, trim;
  int panels;
  bool spoiler, armour, spikes, bigExhaust;
};

void buggyBody(Builder& b, const BodyStyle& s) {
  const std::string folder = "models/buggy/bodies/";
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + "_player1.dds", TextureMaker::livery(128, kPlayer1, s.stripe, s.trim, seed));
  b.texture(folder + s.name + "_player2.dds", TextureMaker::livery(128, kPlayer2, s.stripe, s.trim, seed));
  b.texture(folder + s.name + "_frame.dds", TextureMaker::metal(64, kFrame, seed + 1));
  b.texture(folder + s.name + "_seat.dds",
            TextureMaker::paintedPanels(64, {52, 40, 34}, {30, 24, 20}, 2, seed + 2));

  GenModel m;
  int paint = textured(m, "paint", std::string(s.name) + "_player1.dds");
  int frame = textured(m, "frame", std::string(s.name) + "_frame.dds");
  int seat = textured(m, "seat", std::string(s.name) + "_seat.dds");
  int lamp = coloured(m, "lamp", 1.0f, 0.92f, 0.6f, "asset_unlit");
  int root = m.addNode("body");
  GenNode& n = m.nodes[std::size_t(root)];
  const float w = s.width, l = s.length, h = s.height;
  // Tub, hood and tail.
  box(prim(n, paint), {w, h, l * 0.62f}, {{0, 0, -l * 0.05f}});
  wedge(prim(n, paint), {w * 0.92f, h * 0.8f, l * 0.3f}, h * 0.45f, {{0, h * 0.05f, l * 0.38f}});
  wedge(prim(n, paint), {w * 0.95f, h * 0.9f, l * 0.16f}, h * 0.3f, {{0, h * 0.1f, -l * 0.42f}, {0, 180, 0}});
  // Fenders over the wheels.
  for (float side : {-1.0f, 1.0f}) {
    for (float end : {-1.0f, 1.0f}) {
      wedge(prim(n, paint), {w * 0.26f, h * 0.3f, l * 0.3f}, h * 0.15f,
            {{side * w * 0.58f, h * 0.45f, end * l * 0.33f}, {0, end > 0 ? 0.0f : 180.0f, 0}});
    }
  }
  // Seat and roll cage.
  box(prim(n, seat), {w * 0.5f, h * 0.35f, l * 0.16f}, {{0, h * 0.6f, -l * 0.08f}});
  box(prim(n, seat), {w * 0.5f, h * 0.8f, l * 0.05f}, {{0, h * 0.95f, -l * 0.17f}, {-12, 0, 0}});
  const float cageH = h * 1.9f, cageZ = -l * 0.2f;
  for (float side : {-1.0f, 1.0f}) {
    cylinder(prim(n, frame), 0.05f, cageH, 8, {{side * w * 0.4f, h * 0.5f + cageH * 0.5f, cageZ}});
    // Bar from the top of the hoop down to the front of the tub.
    float dz = l * 0.35f, dy = cageH;
    float len = std::sqrt(dz * dz + dy * dy);
    float angle = std::atan2(dz, dy) * 180.0f / kPi;
    cylinder(prim(n, frame), 0.04f, len, 8,
             {{side * w * 0.4f, h * 0.5f + dy * 0.5f, cageZ + dz * 0.5f}, {angle, 0, 0}});
  }
  cylinder(prim(n, frame), 0.05f, w * 0.8f + 0.1f, 8, {{0, h * 0.5f + cageH, cageZ}, {0, 0, 90}});
  // Engine and exhausts at the back.
  box(prim(n, frame), {w * 0.55f, h * 0.7f, l * 0.18f}, {{0, h * 0.75f, -l * 0.36f}});
  float pipe = s.bigExhaust ? 0.11f : 0.07f;
  for (float side : {-1.0f, 1.0f})
    cylinder(prim(n, frame), pipe, h * 1.4f, 10, {{side * w * 0.2f, h * 1.3f, -l * 0.45f}, {-25, 0, 0}});
  // Bumper and lamps at the front.
  cylinder(prim(n, frame), 0.07f, w * 1.05f, 10, {{0, -h * 0.15f, l * 0.53f}, {0, 0, 90}});
  for (float side : {-1.0f, 1.0f})
    sphere(prim(n, lamp), {0.1f, 0.1f, 0.06f}, 10, 6, {{side * w * 0.33f, h * 0.3f, l * 0.535f}});
  if (s.spoiler) {
    box(prim(n, paint), {w * 0.95f, 0.06f, l * 0.12f}, {{0, h * 1.6f, -l * 0.5f}, {8, 0, 0}});
    for (float side : {-1.0f, 1.0f})
      box(prim(n, frame), {0.06f, h * 0.7f, 0.08f}, {{side * w * 0.35f, h * 1.25f, -l * 0.48f}});
  }
  if (s.armour) {
    for (float side : {-1.0f, 1.0f})
      box(prim(n, frame), {0.08f, h * 0.8f, l * 0.5f}, {{side * w * 0.53f, h * 0.1f, -l * 0.02f}});
    wedge(prim(n, frame), {w * 0.8f, h * 0.4f, 0.12f}, 0.0f, {{0, h * 0.55f, l * 0.52f}, {-20, 0, 0}});
  }
  if (s.spikes) {
    for (int i = 0; i < 5; ++i) {
      float x = (float(i) - 2.0f) * w * 0.2f;
      cone(prim(n, frame), 0.07f, 0.3f, 8, {{x, h * 0.05f, l * 0.6f}, {90, 0, 0}});
    }
  }
  b.model(folder + s.name + ".glb", std::move(m));
}

void wheel(Builder& b, const std::string& name, float radius, float width) {
  const std::string folder = "models/buggy/wheels/";
  b.texture(folder + name + "_tyre.dds", TextureMaker::tyre(128, 11));
  b.texture(folder + name + "_rim.dds", TextureMaker::metal(64, {170, 172, 178}, 12));
  GenModel m;
  int tyreMat = textured(m, "tyre", name + "_tyre.dds");
  int rimMat = textured(m, "rim", name + "_rim.dds");
  int root = m.addNode("wheel");
  GenNode& n = m.nodes[std::size_t(root)];
  // The axle is glTF's x axis (across the buggy).
  float tube = width * 0.5f;
  torus(prim(n, tyreMat), radius - tube, tube, 24, 10, {{0, 0, 0}, {0, 0, 90}});
  cylinder(prim(n, rimMat), radius - tube * 1.3f, width * 0.8f, 16, {{0, 0, 0}, {0, 0, 90}});
  // Hub cap and bolts on both faces.
  for (float side : {-1.0f, 1.0f}) {
    cylinder(prim(n, rimMat), radius * 0.22f, 0.06f, 12, {{side * width * 0.42f, 0, 0}, {0, 0, 90}});
    for (int k = 0; k < 5; ++k) {
      float a = 2 * kPi * float(k) / 5.0f;
      cylinder(
          prim(n, tyreMat), 0.025f, 0.05f, 6,
          {{side * width * 0.45f, std::sin(a) * radius * 0.35f, std::cos(a) * radius * 0.35f}, {0, 0, 90}});
    }
  }
  b.model(folder + name + ".glb", std::move(m));
}

// Weapons sit on a swivel base; barrels point forward (+z).
struct WeaponStyle {
  const char* name;
  int barrels; // around the axis (gatling when more than 3)
  float barrelLength, barrelRadius;
  bool flared; // blunderbuss muzzle
  Rgb paint;
  int kind; // 0 gun, 1 launcher pod, 2 coil/orb, 3 kit box
};

void weapon(Builder& b, const std::string& folder, const WeaponStyle& s) {
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + ".dds", TextureMaker::paintedPanels(64, s.paint, kSeam, 2, seed));
  b.texture(folder + s.name + "_metal.dds", TextureMaker::metal(64, {120, 122, 128}, seed + 1));
  GenModel m;
  int paint = textured(m, "paint", std::string(s.name) + ".dds");
  int metalMat = textured(m, "metal", std::string(s.name) + "_metal.dds");
  int glow = coloured(m, "glow", 0.4f, 0.9f, 1.0f, "asset_unlit");
  int root = m.addNode(s.name);
  GenNode& n = m.nodes[std::size_t(root)];
  cylinder(prim(n, metalMat), 0.22f, 0.12f, 14, {{0, 0.06f, 0}});
  box(prim(n, paint), {0.36f, 0.24f, 0.42f}, {{0, 0.24f, -0.02f}});
  if (s.kind == 0) {
    int count = std::max(s.barrels, 1);
    float spread = count > 3 ? 0.09f : 0.11f;
    for (int i = 0; i < count; ++i) {
      float x = 0, y = 0;
      if (count > 3) {
        float a = 2 * kPi * float(i) / float(count);
        x = std::cos(a) * spread;
        y = std::sin(a) * spread;
      } else {
        x = (float(i) - float(count - 1) * 0.5f) * spread * 1.6f;
      }
      float z = 0.2f + s.barrelLength * 0.5f;
      cylinder(prim(n, metalMat), s.barrelRadius, s.barrelLength, 10, {{x, 0.26f + y, z}, {90, 0, 0}});
      if (s.flared)
        cone(prim(n, metalMat), s.barrelRadius * 2.4f, 0.16f, 12,
             {{x, 0.26f + y, z + s.barrelLength * 0.5f}, {-90, 0, 0}});
    }
    if (count > 3)
      cylinder(prim(n, paint), spread + s.barrelRadius * 1.5f, 0.08f, 16, {{0, 0.26f, 0.25f}, {90, 0, 0}});
  } else if (s.kind == 1) {
    // A pod of tubes.
    box(prim(n, paint), {0.5f, 0.36f, 0.55f}, {{0, 0.42f, 0.05f}});
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        cylinder(prim(n, metalMat), 0.06f, 0.1f, 10,
                 {{(float(c) - 1) * 0.14f, 0.34f + float(r) * 0.16f, 0.33f}, {90, 0, 0}});
  } else if (s.kind == 2) {
    // Coils around a rod with a glowing orb.
    cylinder(prim(n, metalMat), 0.04f, s.barrelLength, 8,
             {{0, 0.3f, 0.2f + s.barrelLength * 0.5f}, {90, 0, 0}});
    for (int i = 0; i < 4; ++i)
      torus(prim(n, paint), 0.1f, 0.025f, 16, 6,
            {{0, 0.3f, 0.3f + float(i) * s.barrelLength * 0.2f}, {90, 0, 0}});
    sphere(prim(n, glow), {0.09f, 0.09f, 0.09f}, 12, 8, {{0, 0.3f, 0.25f + s.barrelLength}});
  } else {
    // A kit box with a cross.
    box(prim(n, paint), {0.44f, 0.3f, 0.34f}, {{0, 0.45f, 0}});
    box(prim(n, glow), {0.05f, 0.2f, 0.36f}, {{0, 0.5f, 0}});
    box(prim(n, glow), {0.2f, 0.05f, 0.36f}, {{0, 0.5f, 0}});
  }
  b.model(folder + s.name + ".glb", std::move(m));
}

struct RamStyle {
  const char* name;
  int kind; // 0 bar, 1 plough, 2 lance, 3 spikes, 4 grinder
  Rgb paint;
};

void ram(Builder& b, const RamStyle& s) {
  const std::string folder = "models/buggy/rams/";
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + ".dds", TextureMaker::paintedPanels(64, s.paint, kSeam, 3, seed));
  b.texture(folder + s.name + "_metal.dds", TextureMaker::metal(64, {150, 150, 156}, seed + 1));
  GenModel m;
  int paint = textured(m, "paint", std::string(s.name) + ".dds");
  int metalMat = textured(m, "metal", std::string(s.name) + "_metal.dds");
  int root = m.addNode(s.name);
  GenNode& n = m.nodes[std::size_t(root)];
  // Mounting bars from the buggy's front (z = 0) forward.
  for (float side : {-1.0f, 1.0f})
    cylinder(prim(n, metalMat), 0.05f, 0.3f, 8, {{side * 0.45f, 0, 0.15f}, {90, 0, 0}});
  switch (s.kind) {
  case 0:
    box(prim(n, paint), {1.7f, 0.3f, 0.16f}, {{0, 0, 0.35f}});
    break;
  case 1:
    wedge(prim(n, paint), {1.9f, 0.6f, 0.5f}, 0.45f, {{0, 0.05f, 0.5f}});
    break;
  case 2:
    cone(prim(n, metalMat), 0.14f, 1.6f, 12, {{0, 0.1f, 1.1f}, {90, 0, 0}});
    box(prim(n, paint), {0.9f, 0.3f, 0.12f}, {{0, 0.1f, 0.32f}});
    break;
  case 3:
    box(prim(n, paint), {1.7f, 0.35f, 0.14f}, {{0, 0, 0.34f}});
    for (int i = 0; i < 6; ++i)
      cone(prim(n, metalMat), 0.07f, 0.4f, 8, {{(float(i) - 2.5f) * 0.3f, 0, 0.6f}, {90, 0, 0}});
    break;
  default: {
    box(prim(n, paint), {1.6f, 0.2f, 0.14f}, {{0, -0.1f, 0.34f}});
    int disc = m.addNode(std::string(s.name) + "_grinder", root);
    m.nodes[std::size_t(disc)].translation[2] = 0.55f;
    GenNode& d = m.nodes[std::size_t(disc)];
    cylinder(prim(d, metalMat), 0.28f, 1.5f, 12, {{0, 0, 0}, {0, 0, 90}});
    for (int i = 0; i < 6; ++i) {
      float a = 2 * kPi * float(i) / 6.0f;
      box(prim(d, paint), {1.5f, 0.08f, 0.12f},
          {{0, std::sin(a) * 0.3f, std::cos(a) * 0.3f}, {a * 180 / kPi, 0, 0}});
    }
    animate(m, "idle", {spin(disc, {1, 0, 0}, 0.6f)});
    break;
  }
  }
  b.model(folder + s.name + ".glb", std::move(m));
}

// ---------------------------------------------------------------- enemies

Rgb levelColour(int level) {
  switch (level) {
  case 1:
    return {70, 150, 60};
  case 2:
    return {210, 120, 30};
  default:
    return {130, 60, 170};
  }
}

// An enemy's wheel: its axle is the engine's x axis (glTF's z).
void enemyWheel(Builder& b, const EnemyLayout& e) {
  const std::string base = e.modelBase() + "_wheel";
  b.texture(base + ".dds", TextureMaker::tyre(64, std::uint32_t(std::hash<std::string>()(base))), false);
  GenModel m;
  const std::string file = e.key + "_wheel.dds";
  int tyreMat = textured(m, "tyre", file);
  int hub = coloured(m, "hub", 0.62f, 0.63f, 0.66f);
  int root = m.addNode(e.key + "_wheel");
  GenNode& n = m.nodes[std::size_t(root)];
  const float tube = e.wheelWidth * 0.5f;
  torus(prim(n, tyreMat), e.wheelRadius - tube, tube, 20, 8, {{0, 0, 0}, {90, 0, 0}});
  cylinder(prim(n, hub), e.wheelRadius - tube * 1.3f, e.wheelWidth * 0.8f, 14, {{0, 0, 0}, {90, 0, 0}});
  b.model(base + ".glb", std::move(m));
}

// A turret's head: a dome with twin barrels along the engine's -x axis
// (glTF's -z), turning on the base.
void turretHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  const float s = e.scale;
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  sphere(prim(hd, paint), {0.6f * s, 0.45f * s, 0.6f * s}, 16, 8, {{0, 0.1f, 0}});
  box(prim(hd, metalMat), {0.7f * s, 0.3f * s, 0.5f * s}, {{0, 0.0f, -0.45f * s}});
  // Barrels whose muzzles are the layout's (engine x is glTF z, engine y glTF x).
  for (const EnemyLayout::Point& m : e.muzzles)
    cylinder(prim(hd, metalMat), 0.08f * s, 1.2f * s, 8, {{m.y, m.z, m.x + 0.6f * s}, {90, 0, 0}});
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// A flyer's gun head under its belly: a ball with barrels along the
// engine's -x axis, each ending at its muzzle.
void flyerGunHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  sphere(prim(hd, paint), {0.3f, 0.25f, 0.3f}, 12, 8, {{0, 0, 0}});
  for (const EnemyLayout::Point& m : e.muzzles)
    cylinder(prim(hd, metalMat), 0.07f, 0.6f, 8, {{-(m.x + 0.3f), m.z, m.y}, {0, 0, 90}});
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// A ground vehicle's gun head on its roof: a turning ring, a dome and the
// barrels along the engine's -x axis from the middle, each ending at its
// muzzle (built as the flyer's head is, turned with the vehicle models).
void vehicleGunHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  const float s = e.scale;
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  cylinder(prim(hd, metalMat), 0.4f * s, 0.12f, 14, {{0, 0.06f, 0}});
  sphere(prim(hd, paint), {0.38f * s, 0.3f * s, 0.38f * s}, 14, 8, {{0, 0.12f, 0}});
  for (const EnemyLayout::Point& m : e.muzzles) {
    const float length = -m.x;
    cylinder(prim(hd, metalMat), 0.07f * s, length, 8, {{-(m.x + 0.5f * length), m.z, m.y}, {0, 0, 90}});
  }
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// An enemy: its body (without wheels; a turret without its head), and the
// wheel or head models the prefab puts on child entities.
void enemy(Builder& b, const EnemyLayout& e) {
  const std::string& key = e.key;
  const std::string& type = e.type;
  const std::string folder = e.modelBase().substr(0, e.modelBase().size() - key.size());
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(key));
  Rgb paint = levelColour(e.level);
  b.texture(folder + key + ".dds", TextureMaker::paintedPanels(128, paint, kSeam, 4, seed));
  b.texture(folder + key + "_metal.dds", TextureMaker::metal(64, {110, 112, 118}, seed + 1));
  GenModel m;
  // Enemies flash when hit: their materials draw with the blinking effect.
  int body = textured(m, "paint", key + ".dds");
  m.materials[std::size_t(body)].effect = "asset_diff_blink";
  int metalMat = textured(m, "metal", key + "_metal.dds");
  m.materials[std::size_t(metalMat)].effect = "asset_diff_blink";
  int white = coloured(m, "porcelain", 0.92f, 0.92f, 0.95f, "asset_diff_blink");
  int water = coloured(m, "water", 0.3f, 0.6f, 0.95f, "asset_diff_blink");
  int eye = coloured(m, "eye", 1.0f, 0.25f, 0.1f, "asset_unlit");
  if (e.hasHead()) {
    GenModel head = m; // the same materials
    if (e.isTurret())
      turretHead(b, e, body, metalMat, std::move(head));
    else if (e.hovers())
      flyerGunHead(b, e, body, metalMat, std::move(head));
    else
      vehicleGunHead(b, e, body, metalMat, std::move(head));
  }
  int root = m.addNode(key);
  GenNode* n = &m.nodes[std::size_t(root)];
  const float s = e.scale;
  // Wheel arches over the wheels the prefab hangs below the body.
  auto arches = [&]() {
    for (const EnemyLayout::Point& w : e.wheels)
      box(prim(*n, metalMat), {e.wheelWidth + 0.12f, 0.1f, e.wheelRadius * 2.2f},
          {{-w.x, w.z + e.wheelRadius + 0.1f, w.y}});
  };
  if (type == "racingtub" || type == "jacuzzi" || type == "spatank" || type == "kettlerider") {
    // Tubs: an open rounded basin on wheels, with water inside.
    sphere(prim(*n, type == "spatank" ? body : white), {1.0f * s, 0.5f * s, 1.6f * s}, 18, 10,
           {{0, 0.2f, 0}});
    sphere(prim(*n, water), {0.85f * s, 0.08f * s, 1.4f * s}, 16, 6, {{0, 0.55f * s, 0}});
    box(prim(*n, body), {2.1f * s, 0.15f * s, 3.3f * s}, {{0, 0.0f, 0}});
    arches();
    if (type == "kettlerider") {
      sphere(prim(*n, metalMat), {0.5f, 0.55f, 0.5f}, 14, 8, {{0, 1.0f * s, -0.4f}});
      cylinder(prim(*n, metalMat), 0.08f, 0.6f, 8, {{0, 1.1f * s, 0.2f}, {60, 0, 0}});
      cone(prim(*n, metalMat), 0.3f * s, 0.7f * s, 10, {{0, 0.1f, 1.8f * s}, {90, 0, 0}});
    }
  } else if (type == "gunboat" || type == "aquamotorboat" || type == "aquamotortube" ||
             type == "poolbomber") {
    wedge(prim(*n, body), {1.6f * s, 0.7f * s, 3.4f * s}, 0.0f, {{0, 0.1f, 0}});
    wedge(prim(*n, body), {1.2f * s, 0.5f * s, 1.0f * s}, 0.4f * s, {{0, 0.1f, 1.9f * s}});
    box(prim(*n, white), {1.0f * s, 0.6f * s, 0.9f * s}, {{0, 0.75f * s, -0.5f * s}});
    cylinder(prim(*n, metalMat), 0.25f, 0.6f, 12, {{0, 0.2f, -1.9f * s}, {90, 0, 0}});
    arches();
    if (type == "poolbomber") {
      for (float side : {-1.0f, 1.0f})
        sphere(prim(*n, metalMat), {0.3f, 0.3f, 0.5f}, 12, 8, {{side * 0.7f * s, 0.7f * s, 0.4f}});
    }
  } else if (type == "hornet" || type == "blimp") {
    // Flyers: a body with wings or a gas bag, round the entity's origin
    // (their collision box); the gun hangs below in a head of its own.
    if (type == "blimp") {
      sphere(prim(*n, body), {1.4f * s, 1.4f * s, 3.2f * s}, 20, 12, {{0, 0.2f * s, 0}});
      box(prim(*n, metalMat), {0.8f, 0.5f, 1.4f}, {{0, -1.3f * s, 0}});
      for (float side : {-1.0f, 1.0f})
        box(prim(*n, body), {0.08f, 1.2f, 0.9f}, {{side * 0.7f, 0.2f * s, -3.0f * s}});
    } else {
      sphere(prim(*n, body), {0.6f * s, 0.6f, 1.5f * s}, 16, 10, {{0, 0, 0}});
      sphere(prim(*n, eye), {0.25f, 0.2f, 0.2f}, 10, 6, {{0, 0.1f, 1.35f * s}});
      int wings = m.addNode(key + "_wings", root);
      n = &m.nodes[std::size_t(root)];
      GenNode& wn = m.nodes[std::size_t(wings)];
      wn.translation[1] = 0.4f;
      for (float side : {-1.0f, 1.0f})
        box(prim(wn, metalMat), {1.6f * s, 0.04f, 0.5f}, {{side * 0.9f * s, 0, 0}, {0, 0, side * 10}});
      animate(m, "idle", {turn(wings, {0, 0, 1}, {0.0f, 0.05f, 0.1f}, {-12.0f, 12.0f, -12.0f})});
      n = &m.nodes[std::size_t(root)];
    }
  } else if (type == "driller" || type == "shredder" || type == "peeler" || type == "sucker" ||
             type == "quencher") {
    // Work machines: a cab on tracks with a tool in front.
    box(prim(*n, metalMat), {2.0f * s, 0.5f, 3.0f * s}, {{0, -0.15f, 0}});
    box(prim(*n, body), {1.6f * s, 1.0f * s, 2.0f * s}, {{0, 0.55f * s, -0.3f}});
    box(prim(*n, white), {1.2f * s, 0.6f * s, 0.9f * s}, {{0, 1.3f * s, -0.6f}});
    int tool = m.addNode(key + "_tool", root);
    GenNode& t = m.nodes[std::size_t(tool)];
    t.translation[1] = 0.4f * s;
    t.translation[2] = 1.6f * s;
    if (type == "driller")
      cone(prim(t, metalMat), 0.5f * s, 1.4f * s, 14, {{0, 0, 0.6f * s}, {90, 0, 0}});
    else if (type == "sucker" || type == "quencher")
      cylinder(prim(t, metalMat), 0.35f * s, 1.2f * s, 14, {{0, 0.2f, 0.5f * s}, {70, 0, 0}});
    else
      cylinder(prim(t, metalMat), 0.45f * s, 1.8f * s, 14, {{0, 0, 0.3f}, {0, 0, 90}});
    animate(m, "idle", {spin(tool, {0, 0, 1}, 0.8f)});
    n = &m.nodes[std::size_t(root)];
  } else if (type == "turret") {
    // The base, standing on the bottom of the body; the head is a model of
    // its own that turns.
    const float foot = -0.5f * e.bodySize.z;
    cylinder(prim(*n, metalMat), 0.8f * s, 0.6f, 16, {{0, foot + 0.3f, 0}});
    cylinder(prim(*n, body), 0.35f * s, 0.4f, 12, {{0, foot + 0.75f, 0}});
  } else {
    // Lorries and the rest: a truck with a cargo box.
    box(prim(*n, body), {1.9f * s, 1.1f * s, 1.4f * s}, {{0, 0.5f * s, 1.3f * s}});
    box(prim(*n, metalMat), {2.0f * s, 1.6f * s, 2.8f * s}, {{0, 0.8f * s, -0.9f * s}});
    box(prim(*n, white), {1.5f * s, 0.5f * s, 0.1f}, {{0, 0.8f * s, 2.0f * s}});
    arches();
  }
  b.model(folder + key + ".glb", std::move(m));
  if (e.isGroundVehicle())
    enemyWheel(b, e);
}

// ---------------------------------------------------------------- pick-ups and props

void collectables(Builder& b) {
  const std::string folder = "models/collectables/";
  b.texture(folder + "coin.dds", TextureMaker::metal(64, {235, 185, 40}, 21));
  b.texture(folder + "torvalen.dds", TextureMaker::crystal(64, {40, 200, 170}, 22));
  b.texture(folder + "health.dds", TextureMaker::paintedPanels(64, {235, 235, 230}, {200, 30, 30}, 2, 23));
  struct Item {
    const char* name;
    int kind;
  };
  for (Item it : {Item{"coin", 0}, Item{"torvalen", 1}, Item{"health", 2}}) {
    GenModel m;
    int mat = textured(m, it.name, std::string(it.name) + ".dds");
    int red = coloured(m, "cross", 0.85f, 0.1f, 0.1f, "asset_unlit");
    int root = m.addNode(it.name);
    int spinner = m.addNode(std::string(it.name) + "_spin", root);
    GenNode& n = m.nodes[std::size_t(spinner)];
    n.translation[1] = 0.6f;
    if (it.kind == 0) {
      cylinder(prim(n, mat), 0.35f, 0.08f, 20, {{0, 0, 0}, {90, 0, 0}});
      torus(prim(n, mat), 0.33f, 0.04f, 20, 6, {{0, 0, 0}, {90, 0, 0}});
    } else if (it.kind == 1) {
      cone(prim(n, mat), 0.22f, 0.7f, 6, {{0, 0.2f, 0}});
      cone(prim(n, mat), 0.22f, 0.35f, 6, {{0, -0.32f, 0}, {180, 0, 0}});
      cone(prim(n, mat), 0.12f, 0.45f, 6, {{0.25f, 0.05f, 0.05f}, {0, 0, -20}});
      cone(prim(n, mat), 0.12f, 0.4f, 6, {{-0.22f, 0.0f, -0.08f}, {0, 0, 22}});
    } else {
      box(prim(n, mat), {0.55f, 0.55f, 0.55f});
      box(prim(n, red), {0.57f, 0.14f, 0.4f});
      box(prim(n, red), {0.57f, 0.4f, 0.14f});
    }
    animate(m, "idle",
            {spin(spinner, {0, 1, 0}, 2.0f),
             move(spinner, {0.0f, 1.0f, 2.0f}, {{0, 0.6f, 0}, {0, 0.8f, 0}, {0, 0.6f, 0}})});
    b.model(folder + it.name + ".glb", std::move(m));
  }
}

void props(Builder& b) {
  const std::string folder = "models/props/";
  b.texture(folder + "crate.dds", TextureMaker::planks(128, {160, 112, 62}, 31));
  b.texture(folder + "barrel.dds", TextureMaker::paintedPanels(64, {180, 60, 30}, {60, 30, 20}, 3, 32));
  {
    GenModel m;
    int mat = textured(m, "wood", "crate.dds");
    int root = m.addNode("crate");
    GenNode& n = m.nodes[std::size_t(root)];
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 0.6f, 0}});
    b.model(folder + "crate.glb", std::move(m));
  }
  {
    // A practice target: two crates stacked as high as a buggy's guns,
    // standing on its origin, with a painted bullseye on the upper crate's
    // front and back.
    GenModel m;
    int mat = textured(m, "wood", "crate.dds");
    int red = coloured(m, "paint_red", 0.8f, 0.08f, 0.06f);
    int white = coloured(m, "paint_white", 0.92f, 0.9f, 0.86f);
    int root = m.addNode("target");
    GenNode& n = m.nodes[std::size_t(root)];
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 0.6f, 0}});
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 1.8f, 0}});
    for (float side : {-1.0f, 1.0f}) {
      cylinder(prim(n, white), 0.5f, 0.02f, 24, {{0, 1.8f, side * 0.61f}, {90, 0, 0}});
      cylinder(prim(n, red), 0.34f, 0.02f, 24, {{0, 1.8f, side * 0.625f}, {90, 0, 0}});
      cylinder(prim(n, white), 0.18f, 0.02f, 20, {{0, 1.8f, side * 0.64f}, {90, 0, 0}});
      cylinder(prim(n, red), 0.07f, 0.02f, 16, {{0, 1.8f, side * 0.655f}, {90, 0, 0}});
    }
    b.model(folder + "target.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "steel", "barrel.dds");
    int root = m.addNode("barrel");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, mat), 0.4f, 1.1f, 16, {{0, 0.55f, 0}});
    for (float y : {0.2f, 0.9f})
      torus(prim(n, mat), 0.4f, 0.035f, 16, 6, {{0, y, 0}});
    b.model(folder + "barrel.glb", std::move(m));
  }
  // The movers' props, centred on their origin like the boxes of their
  // bodies (sizes in glTF axes: x across, y up, z forward): a gate's plank
  // (1 wide, 2 tall, 0.3 thick), a fence post with its rail, a moving
  // platform's slab (8 x 1 x 8) and a floating buoy.
  b.texture(folder + "plank.dds", TextureMaker::planks(128, {150, 96, 52}, 33));
  b.texture(folder + "platform.dds", TextureMaker::paintedPanels(64, {90, 110, 130}, {40, 50, 60}, 4, 34));
  {
    GenModel m;
    int mat = textured(m, "wood", "plank.dds");
    int root = m.addNode("plank");
    box(prim(m.nodes[std::size_t(root)], mat), {1.0f, 2.0f, 0.3f});
    b.model(folder + "plank.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "wood", "plank.dds");
    int root = m.addNode("post");
    box(prim(m.nodes[std::size_t(root)], mat), {0.25f, 1.2f, 0.25f});
    box(prim(m.nodes[std::size_t(root)], mat), {1.4f, 0.15f, 0.12f}, {{0, 0.3f, 0}});
    b.model(folder + "fence_post.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "steel", "platform.dds");
    int stripe = coloured(m, "stripe", 0.95f, 0.75f, 0.1f);
    int root = m.addNode("platform");
    box(prim(m.nodes[std::size_t(root)], mat), {8.0f, 1.0f, 8.0f});
    for (float z : {-3.8f, 3.8f})
      box(prim(m.nodes[std::size_t(root)], stripe), {8.02f, 0.2f, 0.3f}, {{0, 0.42f, z}});
    b.model(folder + "platform.glb", std::move(m));
  }
  {
    GenModel m;
    int red = coloured(m, "buoy_red", 0.85f, 0.15f, 0.1f);
    int white = coloured(m, "buoy_white", 0.95f, 0.95f, 0.9f);
    int root = m.addNode("buoy");
    cylinder(prim(m.nodes[std::size_t(root)], red), 0.5f, 0.6f, 16, {{0, -0.1f, 0}});
    cylinder(prim(m.nodes[std::size_t(root)], white), 0.35f, 0.5f, 12, {{0, 0.45f, 0}});
    sphere(prim(m.nodes[std::size_t(root)], red), {0.2f, 0.2f, 0.2f}, 10, 8, {{0, 0.8f, 0}});
    b.model(folder + "buoy.glb", std::move(m));
  }
  // The track's hazards, standing on their origins: an explosive barrel
  // (red with a yellow warning band), a flat mine with a blinking cap, and
  // the floors of the damage zones at their sizes (acid 8 m, fire 6 m
  // square), glowing so they show from afar.
  {
    GenModel m;
    int red = coloured(m, "barrel_red", 0.78f, 0.1f, 0.06f);
    int band = coloured(m, "barrel_band", 0.95f, 0.78f, 0.08f);
    int dark = coloured(m, "barrel_rim", 0.2f, 0.2f, 0.22f);
    int root = m.addNode("barrel_explosive");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, red), 0.42f, 1.2f, 18, {{0, 0.6f, 0}});
    cylinder(prim(n, band), 0.43f, 0.22f, 18, {{0, 0.72f, 0}}, false);
    for (float y : {0.12f, 1.12f})
      torus(prim(n, dark), 0.42f, 0.04f, 18, 6, {{0, y, 0}});
    cylinder(prim(n, dark), 0.08f, 0.1f, 8, {{0.2f, 1.24f, 0}});
    b.model(folder + "barrel_explosive.glb", std::move(m));
  }
  {
    GenModel m;
    int body = coloured(m, "mine_body", 0.3f, 0.32f, 0.26f);
    int cap = coloured(m, "mine_cap", 1.0f, 0.15f, 0.05f, "asset_unlit");
    int root = m.addNode("mine");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, body), 0.5f, 0.12f, 20, {{0, 0.06f, 0}});
    cylinder(prim(n, body), 0.32f, 0.1f, 16, {{0, 0.16f, 0}});
    for (int i = 0; i < 4; ++i) {
      const float a = float(i) * kPi * 0.5f;
      cylinder(prim(n, body), 0.04f, 0.12f, 6, {{0.22f * std::cos(a), 0.25f, 0.22f * std::sin(a)}});
    }
    int blink = m.addNode("mine_light", root);
    sphere(prim(m.nodes[std::size_t(blink)], cap), {0.07f, 0.07f, 0.07f}, 8, 6, {{0, 0.24f, 0}});
    GenChannel pulse;
    pulse.node = blink;
    pulse.path = "scale";
    pulse.times = {0.0f, 0.4f, 0.8f};
    pulse.values = {1, 1, 1, 1.8f, 1.8f, 1.8f, 1, 1, 1};
    animate(m, "idle", {pulse});
    b.model(folder + "mine.glb", std::move(m));
  }
  struct Zone {
    const char* name;
    float side;
    float r, g, b;
    float rimR, rimG, rimB;
  };
  for (Zone z : {Zone{"acid_pool", 8.0f, 0.35f, 0.95f, 0.15f, 0.25f, 0.3f, 0.18f},
                 Zone{"fire_pit", 6.0f, 1.0f, 0.45f, 0.08f, 0.18f, 0.12f, 0.1f}}) {
    GenModel m;
    int glow = coloured(m, std::string(z.name) + "_glow", z.r, z.g, z.b, "asset_unlit");
    int rim = coloured(m, std::string(z.name) + "_rim", z.rimR, z.rimG, z.rimB);
    int root = m.addNode(z.name);
    GenNode& n = m.nodes[std::size_t(root)];
    const float h = 0.5f * z.side;
    box(prim(n, glow), {z.side - 0.6f, 0.06f, z.side - 0.6f}, {{0, 0.05f, 0}});
    for (float s : {-1.0f, 1.0f}) {
      box(prim(n, rim), {z.side, 0.14f, 0.3f}, {{0, 0.07f, s * (h - 0.15f)}});
      box(prim(n, rim), {0.3f, 0.14f, z.side}, {{s * (h - 0.15f), 0.07f, 0}});
    }
    // Lumps in the pool: bubbles of acid, embers of the fire.
    for (int i = 0; i < 7; ++i) {
      const float a = float(i) * 2.4f, d = (0.15f + 0.1f * float(i)) * (h - 0.6f);
      sphere(prim(n, glow), {0.35f, 0.12f, 0.35f}, 8, 4, {{d * std::cos(a), 0.08f, d * std::sin(a)}});
    }
    b.model(folder + z.name + ".glb", std::move(m));
  }
}

// The secondary weapons' own flying parts: the nuke's missile (its nose
// along +x, the missile's forward axis) and a drone (a flat body on four
// spinning rotors with a gun under its belly).
void weaponParts(Builder& b) {
  const std::string folder = "models/bullets/";
  {
    GenModel m;
    int hull = coloured(m, "nuke_hull", 0.9f, 0.78f, 0.12f);
    int band = coloured(m, "nuke_band", 0.12f, 0.12f, 0.12f);
    int glow = coloured(m, "nuke_exhaust", 1.0f, 0.55f, 0.1f, "asset_unlit");
    int root = m.addNode("nuke_missile");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, hull), 0.28f, 1.3f, 16, {{0, 0, 0}, {0, 0, -90}});
    cone(prim(n, hull), 0.28f, 0.55f, 16, {{0.92f, 0, 0}, {0, 0, -90}});
    for (float x : {-0.2f, 0.3f})
      cylinder(prim(n, band), 0.29f, 0.12f, 16, {{x, 0, 0}, {0, 0, -90}}, false);
    for (int i = 0; i < 4; ++i)
      box(prim(n, band), {0.4f, 0.04f, 0.32f}, {{-0.5f, 0, 0}, {float(i) * 90.0f + 45.0f, 0, 0}});
    cylinder(prim(n, glow), 0.16f, 0.06f, 12, {{-0.68f, 0, 0}, {0, 0, -90}});
    b.model(folder + "nuke_missile.glb", std::move(m));
  }
  {
    GenModel m;
    int body = coloured(m, "drone_body", 0.35f, 0.37f, 0.45f);
    int dark = coloured(m, "drone_dark", 0.12f, 0.12f, 0.14f);
    int eye = coloured(m, "drone_eye", 0.3f, 0.85f, 1.0f, "asset_unlit");
    int root = m.addNode("drone");
    // The node list grows below: take the root's node afresh each time.
    auto hull = [&]() -> GenNode& { return m.nodes[std::size_t(root)]; };
    cylinder(prim(hull(), body), 0.42f, 0.16f, 18);
    sphere(prim(hull(), body), {0.3f, 0.18f, 0.3f}, 12, 6, {{0, 0.1f, 0}});
    sphere(prim(hull(), eye), {0.1f, 0.06f, 0.1f}, 8, 4, {{0, 0.02f, -0.38f}});
    cylinder(prim(hull(), dark), 0.05f, 0.5f, 8, {{0, -0.14f, -0.2f}, {90, 0, 0}});
    std::vector<GenChannel> rotors;
    for (int i = 0; i < 4; ++i) {
      const float a = float(i) * kPi * 0.5f + kPi * 0.25f;
      const float x = 0.62f * std::cos(a), z = 0.62f * std::sin(a);
      box(prim(hull(), dark), {0.5f, 0.05f, 0.08f},
          {{0.4f * std::cos(a), 0.02f, 0.4f * std::sin(a)}, {0, -a * 180.0f / kPi, 0}});
      torus(prim(hull(), dark), 0.24f, 0.025f, 16, 4, {{x, 0.06f, z}});
      const int rotor = m.addNode("drone_rotor_" + std::to_string(i), root);
      GenNode& r = m.nodes[std::size_t(rotor)];
      r.translation[0] = x;
      r.translation[1] = 0.08f;
      r.translation[2] = z;
      box(prim(r, body), {0.44f, 0.015f, 0.06f});
      rotors.push_back(spin(rotor, {0, 1, 0}, 0.25f));
    }
    animate(m, "idle", std::move(rotors));
    b.model(folder + "drone.glb", std::move(m));
  }
}

// ---------------------------------------------------------------- characters

// A figure with a body, a head and two arms; its animations move them.
void character(Builder& b, const std::string& name, Rgb skinColour, Rgb spots, bool robot,
               const std::vector<std::string>& extraAnimations) {
  const std::string folder = "models/characters/";
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(name));
  b.texture(folder + name + ".dds", robot ? TextureMaker::paintedPanels(64, skinColour, spots, 3, seed)
                                          : TextureMaker::skin(64, skinColour, spots, seed));
  GenModel m;
  int skinMat = textured(m, "skin", name + ".dds");
  int eyeMat =
      coloured(m, "eyes", robot ? 0.3f : 1.0f, robot ? 0.9f : 1.0f, robot ? 1.0f : 0.85f, "asset_unlit");
  int root = m.addNode(name);
  int bodyNode = m.addNode("body", root);
  int headNode = m.addNode("head", bodyNode);
  int leftArm = m.addNode("arm_left", bodyNode);
  int rightArm = m.addNode("arm_right", bodyNode);
  m.nodes[std::size_t(bodyNode)].translation[1] = 0.5f;
  m.nodes[std::size_t(headNode)].translation[1] = 0.75f;
  m.nodes[std::size_t(leftArm)].translation[0] = 0.38f;
  m.nodes[std::size_t(leftArm)].translation[1] = 0.45f;
  m.nodes[std::size_t(rightArm)].translation[0] = -0.38f;
  m.nodes[std::size_t(rightArm)].translation[1] = 0.45f;
  if (robot) {
    box(prim(m.nodes[std::size_t(bodyNode)], skinMat), {0.6f, 0.7f, 0.45f}, {{0, 0.2f, 0}});
    box(prim(m.nodes[std::size_t(headNode)], skinMat), {0.45f, 0.38f, 0.4f}, {{0, 0.15f, 0}});
    box(prim(m.nodes[std::size_t(headNode)], eyeMat), {0.3f, 0.08f, 0.05f}, {{0, 0.2f, 0.2f}});
  } else {
    sphere(prim(m.nodes[std::size_t(bodyNode)], skinMat), {0.35f, 0.45f, 0.3f}, 14, 10, {{0, 0.2f, 0}});
    sphere(prim(m.nodes[std::size_t(headNode)], skinMat), {0.28f, 0.26f, 0.3f}, 14, 10, {{0, 0.12f, 0.03f}});
    for (float side : {-1.0f, 1.0f})
      sphere(prim(m.nodes[std::size_t(headNode)], eyeMat), {0.07f, 0.09f, 0.05f}, 8, 6,
             {{side * 0.1f, 0.2f, 0.27f}});
  }
  for (int arm : {leftArm, rightArm}) {
    float side = arm == leftArm ? 1.0f : -1.0f;
    cylinder(prim(m.nodes[std::size_t(arm)], skinMat), 0.07f, 0.55f, 8,
             {{side * 0.05f, -0.25f, 0}, {0, 0, side * 10}});
  }
  Vec3 up{0, 1, 0}, side{0, 0, 1}, across{1, 0, 0};
  animate(m, "idle",
          {turn(headNode, up, {0.0f, 1.0f, 2.0f}, {-8.0f, 8.0f, -8.0f}),
           move(bodyNode, {0.0f, 1.0f, 2.0f}, {{0, 0.5f, 0}, {0, 0.54f, 0}, {0, 0.5f, 0}})});
  animate(m, "look_left", {turn(headNode, up, {0.0f, 0.4f, 1.2f, 1.6f}, {0.0f, 70.0f, 70.0f, 0.0f})});
  animate(m, "look_right", {turn(headNode, up, {0.0f, 0.4f, 1.2f, 1.6f}, {0.0f, -70.0f, -70.0f, 0.0f})});
  animate(m, "look_back", {turn(bodyNode, up, {0.0f, 0.5f, 1.3f, 1.8f}, {0.0f, 150.0f, 150.0f, 0.0f})});
  animate(m, "aggro_left",
          {turn(leftArm, side, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.0f, 120.0f, 80.0f, 120.0f, 0.0f}),
           turn(headNode, up, {0.0f, 0.3f, 0.8f}, {0.0f, 40.0f, 0.0f})});
  animate(m, "aggro_right",
          {turn(rightArm, side, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.0f, -120.0f, -80.0f, -120.0f, 0.0f}),
           turn(headNode, up, {0.0f, 0.3f, 0.8f}, {0.0f, -40.0f, 0.0f})});
  animate(m, "impact", {turn(bodyNode, across, {0.0f, 0.15f, 0.5f}, {0.0f, -30.0f, 0.0f})});
  animate(m, "airborne",
          {turn(leftArm, side, {0.0f, 0.3f, 0.6f}, {0.0f, 150.0f, 0.0f}),
           turn(rightArm, side, {0.0f, 0.3f, 0.6f}, {0.0f, -150.0f, 0.0f})});
  animate(m, "die",
          {turn(bodyNode, across, {0.0f, 0.6f, 5.0f}, {0.0f, 80.0f, 80.0f}),
           turn(headNode, side, {0.0f, 0.6f, 5.0f}, {0.0f, 30.0f, 30.0f})});
  for (const std::string& extra : extraAnimations)
    animate(m, extra,
            {turn(rightArm, side, {0.0f, 0.3f, 0.6f, 0.9f, 1.2f}, {0.0f, -140.0f, -100.0f, -140.0f, 0.0f}),
             turn(headNode, across, {0.0f, 0.6f, 1.2f}, {0.0f, 15.0f, 0.0f})});
  b.model(folder + name + ".glb", std::move(m));
}

// ---------------------------------------------------------------- the shop

void shopFrame(Builder& b) {
  b.texture("models/shop/shop_garage_framing.dds",
            TextureMaker::paintedPanels(64, {250, 200, 40}, {120, 80, 10}, 2, 41), false);
  GenModel m;
  int mat = textured(m, "frame", "shop_garage_framing.dds");
  m.materials.back().effect = "asset_unlit";
  int root = m.addNode("framing");
  GenNode& n = m.nodes[std::size_t(root)];
  // A square frame around a shelf slot's picture, which hangs 0.35 above
  // the slot's bone in the bone's x-z plane (the model's z-y plane here).
  const float w = 0.72f, t = 0.04f, up = 0.35f;
  box(prim(n, mat), {t, t, w}, {{0, up + w / 2, 0}});
  box(prim(n, mat), {t, t, w}, {{0, up - w / 2, 0}});
  box(prim(n, mat), {t, w, t}, {{0, up, w / 2}});
  box(prim(n, mat), {t, w, t}, {{0, up, -w / 2}});
  b.model("models/shop/shop_garage_framing.model", std::move(m));
}
// The garage shop of the shop hub: the parts the shop screen animates.
void shopParts(Builder& b) {
  const std::string folder = "models/shop/";
  b.texture(folder + "shop_wood.dds", TextureMaker::planks(128, {150, 100, 60}, 51), false);
  b.texture(folder + "shop_metal.dds", TextureMaker::paintedPanels(64, {90, 110, 130}, {50, 60, 70}, 4, 52),
            false);
  b.texture(folder + "shop_paint.dds", TextureMaker::paintedPanels(64, {200, 70, 40}, {90, 30, 20}, 2, 53),
            false);
  auto newModel = [](GenModel& m, int& wood, int& metalMat, int& paint) {
    wood = textured(m, "wood", "shop_wood.dds");
    metalMat = textured(m, "metal", "shop_metal.dds");
    paint = textured(m, "paint", "shop_paint.dds");
  };
  int wood, metalMat, paint;
  {
    // The garage with a roller door that rolls up on "shopOpen".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shop");
    GenNode& n = m.nodes[std::size_t(root)];
    box(prim(n, wood), {4.4f, 0.2f, 1.2f}, {{0, 3.1f, 0}});
    for (float side : {-1.0f, 1.0f})
      box(prim(n, wood), {0.2f, 3.0f, 1.2f}, {{side * 2.1f, 1.5f, 0}});
    box(prim(n, metalMat), {4.0f, 3.0f, 0.1f}, {{0, 1.5f, -0.55f}});
    int door = m.addNode("shop_door", root);
    box(prim(m.nodes[std::size_t(door)], paint), {4.0f, 3.0f, 0.06f}, {{0, 1.5f, 0.55f}});
    animate(m, "shopOpen", {move(door, {0.0f, 1.2f}, {{0, 0, 0}, {0, 2.9f, 0}})});
    b.model(folder + "shop_garage.glb", std::move(m));
  }
  {
    // The shelf: a board with two faces of 4 rows x 3 slots that flips about
    // its upright axis ("flipRight") and moves up by one row ("scrollDown").
    // Slot bones "Bone_shelf_01" to "_12" on the front, "_13" to "_24" on the
    // back (turned to face outwards, mirrored so that they line up after the flip).
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shelf");
    int scroll = m.addNode("shelf_scroll", root);
    int pivot = m.addNode("shelf_pivot", scroll);
    GenNode& board = m.nodes[std::size_t(pivot)];
    box(prim(board, wood), {2.0f, 2.2f, 0.08f}, {{0, 0.75f, 0}});
    for (int row = 0; row < 4; ++row)
      for (float face : {-1.0f, 1.0f})
        box(prim(board, metalMat), {1.9f, 0.04f, 0.12f},
            {{0, 1.5f - float(row) * 0.5f - 0.22f, face * 0.1f}});
    for (int i = 0; i < 24; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "Bone_shelf_%02d", i + 1);
      int slot = i % 12, row = slot / 3, col = slot % 3;
      bool back = i >= 12;
      int bone = m.addNode(name, pivot);
      GenNode& bn = m.nodes[std::size_t(bone)];
      bn.translation[0] = (float(col) - 1.0f) * 0.6f * (back ? -1.0f : 1.0f);
      // The shop hangs an item's picture 0.35 up the bone's z axis, in the
      // bone's x-z plane: the bone's y axis points out of the face and its
      // z axis up, so the bone sits 0.35 below the slot's centre.
      bn.translation[1] = 1.5f - float(row) * 0.5f - 0.35f;
      bn.translation[2] = back ? -0.12f : 0.12f;
      // Bone axes as the engine reads them (glTF basis): x along the face
      // (to the viewer's left), y out of the face, z up.
      const float front[4] = {0.0f, 0.70710678f, 0.70710678f, 0.0f};
      const float rear[4] = {-0.70710678f, 0.0f, 0.0f, 0.70710678f};
      std::copy(back ? rear : front, (back ? rear : front) + 4, bn.rotation);
    }
    animate(m, "flipRight", {turn(pivot, {0, 1, 0}, {0.0f, 0.4f, 0.8f}, {0.0f, 90.0f, 180.0f})});
    animate(m, "scrollDown", {move(scroll, {0.0f, 0.5f}, {{0, 0, 0}, {0, 0.5f, 0}})});
    b.model(folder + "shop_shelf.glb", std::move(m));
  }
  {
    // The lever: raised by "leverOpen", pulled down and back by "leverPull".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("lever");
    box(prim(m.nodes[std::size_t(root)], metalMat), {0.3f, 0.2f, 0.3f});
    int handle = m.addNode("lever_handle", root);
    cylinder(prim(m.nodes[std::size_t(handle)], metalMat), 0.03f, 0.7f, 8, {{0, 0.35f, 0}});
    sphere(prim(m.nodes[std::size_t(handle)], paint), {0.08f, 0.08f, 0.08f}, 10, 6, {{0, 0.72f, 0}});
    animate(m, "leverOpen", {turn(handle, {1, 0, 0}, {0.0f, 0.6f}, {-80.0f, 0.0f})});
    animate(m, "leverPull", {turn(handle, {1, 0, 0}, {0.0f, 0.25f, 0.6f}, {0.0f, 70.0f, 0.0f})});
    b.model(folder + "shop_lever.glb", std::move(m));
  }
  {
    // The scroll door slides aside on "scrollOpen".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("scrollDoor");
    int panel = m.addNode("scrollDoor_panel", root);
    box(prim(m.nodes[std::size_t(panel)], metalMat), {0.5f, 1.0f, 0.05f});
    animate(m, "scrollOpen", {move(panel, {0.0f, 0.5f}, {{0, 0, 0}, {0.55f, 0, 0}})});
    b.model(folder + "shop_scrolldoor.glb", std::move(m));
  }
  {
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("scrollBar");
    box(prim(m.nodes[std::size_t(root)], paint), {0.08f, 1.0f, 0.06f});
    b.model(folder + "shop_scrollbar.glb", std::move(m));
  }
  {
    // The category sign: a drum turning a quarter ("nextCategory") from the
    // current name's anchor to the next one's.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("categoryName");
    int drum = m.addNode("categoryNames_drum", root);
    cylinder(prim(m.nodes[std::size_t(drum)], wood), 0.25f, 1.6f, 4, {{0, 0, 0}, {45, 0, 90}});
    // A name is a text mesh in its anchor's x-z plane (reading along x); the
    // next name's anchor lies a quarter round the drum.
    int current = m.addNode("categoryNames_current", drum);
    m.nodes[std::size_t(current)].translation[0] = -0.7f;
    m.nodes[std::size_t(current)].translation[2] = 0.19f;
    // Reading along the anchor's x (the viewer's right), facing along -y,
    // z up: a quarter turn back about the drum's axis.
    const float currentRotation[4] = {-0.70710678f, 0.0f, 0.0f, 0.70710678f};
    std::copy(currentRotation, currentRotation + 4, m.nodes[std::size_t(current)].rotation);
    int next = m.addNode("categoryNames_next", drum);
    m.nodes[std::size_t(next)].translation[0] = -0.7f;
    m.nodes[std::size_t(next)].translation[1] = 0.19f;
    // A further quarter back: it faces front once the drum turned.
    const float nextRotation[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    std::copy(nextRotation, nextRotation + 4, m.nodes[std::size_t(next)].rotation);
    animate(m, "nextCategory", {turn(drum, {1, 0, 0}, {0.0f, 0.5f}, {0.0f, 90.0f})});
    b.model(folder + "shop_categoryname.glb", std::move(m));
  }
  {
    // The category wheel: four coloured quarters on a disc.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int quarters[4] = {coloured(m, "primary", 0.9f, 0.3f, 0.2f), coloured(m, "secondary", 0.2f, 0.6f, 0.9f),
                       coloured(m, "rams", 0.9f, 0.8f, 0.2f), coloured(m, "buggies", 0.3f, 0.8f, 0.3f)};
    int root = m.addNode("categoryWheel");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, metalMat), 0.6f, 0.08f, 24, {{0, 0, 0}, {90, 0, 0}});
    for (int q = 0; q < 4; ++q) {
      float a = 90.0f * float(q) + 45.0f;
      box(prim(n, quarters[q]), {0.35f, 0.35f, 0.04f},
          {{0.3f * std::cos(a * kPi / 180), 0.3f * std::sin(a * kPi / 180), 0.05f}, {0, 0, a}});
    }
    b.model(folder + "shop_categorywheel.glb", std::move(m));
  }
  {
    // An arrow pointing up (+y); the down arrow is the same turned over.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shop_arrow");
    cone(prim(m.nodes[std::size_t(root)], paint), 0.15f, 0.2f, 3, {{0, 0.1f, 0}});
    box(prim(m.nodes[std::size_t(root)], paint), {0.08f, 0.2f, 0.04f}, {{0, -0.1f, 0}});
    b.model(folder + "shop_arrow.glb", std::move(m));
  }
}
} // namespace

// ---------------------------------------------------------------- bosses

// The three bosses, each in parts that their prefabs put together: the
// body (the root, carrying the turrets), the armoured pods of the second
// stage and the core of the last, and one shield bubble for all of them.
// The parts stand on their origins; a boss flees ahead of the players
// along the engine's +y (glTF +x) and looks back at them (glTF -x).
void bosses(Builder& b) {
  const std::string folder = "models/bosses/";
  struct Boss {
    const char* name;
    Rgb paint, seam;
    float glow[3];
  };
  const Boss list[] = {
      {"mantis", {70, 150, 60}, {30, 60, 26}, {1.0f, 0.85f, 0.1f}},
      {"wellnesstrain", {150, 40, 40}, {60, 30, 24}, {0.3f, 0.8f, 1.0f}},
      {"metalcount", {120, 124, 140}, {50, 40, 70}, {0.9f, 0.1f, 0.2f}},
  };
  for (const Boss& boss : list) {
    const std::string name = boss.name;
    b.texture(folder + name + ".dds", TextureMaker::paintedPanels(128, boss.paint, boss.seam, 4, 71));
    {
      GenModel m;
      int skin = textured(m, "armour", name + ".dds");
      int dark = coloured(m, "frame", 0.16f, 0.16f, 0.18f);
      int glow = coloured(m, "eyes", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int root = m.addNode(name);
      GenNode& n = m.nodes[std::size_t(root)];
      if (name == "mantis") {
        // A walking insect machine: thorax, abdomen, six legs, two claws.
        box(prim(n, skin), {4.0f, 2.0f, 3.0f}, {{0, 3.4f, 0}});
        sphere(prim(n, skin), {3.6f, 1.6f, 1.9f}, 16, 10, {{3.6f, 3.6f, 0}});
        sphere(prim(n, skin), {1.2f, 1.1f, 1.3f}, 12, 8, {{-2.6f, 4.0f, 0}});
        for (float side : {-1.0f, 1.0f}) {
          sphere(prim(n, glow), {0.35f, 0.35f, 0.35f}, 8, 6, {{-3.6f, 4.3f, side * 0.6f}});
          for (float x : {-1.4f, 0.2f, 1.8f}) {
            cylinder(prim(n, dark), 0.18f, 3.4f, 8, {{x, 3.2f, side * 2.6f}, {side * 60.0f, 0, 0}});
            cylinder(prim(n, dark), 0.15f, 3.2f, 8, {{x, 1.4f, side * 3.9f}, {0, 0, 0}});
          }
          cylinder(prim(n, skin), 0.3f, 3.0f, 8, {{-3.6f, 3.2f, side * 1.4f}, {0, 0, 70}});
          wedge(prim(n, dark), {0.5f, 2.2f, 0.6f}, 0.8f, {{-4.8f, 2.4f, side * 1.4f}});
        }
      } else if (name == "wellnesstrain") {
        // A locomotive with a steaming spa pool on its back.
        box(prim(n, skin), {12.0f, 3.0f, 4.2f}, {{1.0f, 2.3f, 0}});
        cylinder(prim(n, skin), 1.6f, 5.0f, 16, {{-3.0f, 4.2f, 0}, {0, 0, 90}});
        cylinder(prim(n, dark), 0.5f, 2.0f, 10, {{-4.6f, 6.2f, 0}});
        box(prim(n, dark), {4.6f, 0.6f, 3.6f}, {{3.6f, 4.1f, 0}});
        box(prim(n, glow), {4.0f, 0.1f, 3.0f}, {{3.6f, 4.45f, 0}});
        for (float side : {-1.0f, 1.0f})
          for (float x : {-4.0f, -1.0f, 2.0f, 5.0f})
            cylinder(prim(n, dark), 0.8f, 0.4f, 14, {{x, 0.8f, side * 2.2f}, {90, 0, 0}});
        sphere(prim(n, glow), {0.5f, 0.5f, 0.3f}, 10, 6, {{-5.5f, 4.2f, 0}});
      } else {
        // A towering machine count in a cape, with a coin-slot face.
        box(prim(n, skin), {2.6f, 5.0f, 3.6f}, {{0, 4.5f, 0}});
        wedge(prim(n, dark), {1.2f, 6.0f, 5.4f}, 2.0f, {{1.6f, 4.0f, 0}});
        box(prim(n, skin), {2.0f, 1.8f, 2.0f}, {{0, 8.0f, 0}});
        for (float side : {-1.0f, 1.0f}) {
          sphere(prim(n, glow), {0.25f, 0.25f, 0.25f}, 8, 6, {{-1.05f, 8.3f, side * 0.5f}});
          cylinder(prim(n, dark), 0.6f, 2.6f, 10, {{0, 1.3f, side * 1.2f}});
          cone(prim(n, dark), 0.5f, 1.2f, 8, {{0, 9.3f, side * 0.8f}});
        }
        box(prim(n, glow), {0.1f, 0.2f, 1.0f}, {{-1.05f, 7.6f, 0}});
      }
      b.model(folder + name + ".glb", std::move(m));
    }
    {
      // The armoured pod of the second stage: a plated drum with glowing vents.
      GenModel m;
      int skin = textured(m, "armour", name + ".dds");
      int glow = coloured(m, "vents", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int root = m.addNode(name + "_pod");
      GenNode& n = m.nodes[std::size_t(root)];
      cylinder(prim(n, skin), 0.9f, 1.8f, 14, {});
      for (float y : {-0.4f, 0.4f})
        torus(prim(n, glow), 0.92f, 0.08f, 14, 6, {{0, y, 0}});
      sphere(prim(n, skin), {0.9f, 0.4f, 0.9f}, 12, 6, {{0, 0.9f, 0}});
      b.model(folder + name + "_pod.glb", std::move(m));
    }
    {
      // The core of the last stage: a glowing heart in a cage.
      GenModel m;
      int glow = coloured(m, "heart", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int dark = coloured(m, "cage", 0.15f, 0.15f, 0.17f);
      int root = m.addNode(name + "_core");
      GenNode& n = m.nodes[std::size_t(root)];
      sphere(prim(n, glow), {0.9f, 0.9f, 0.9f}, 14, 10, {});
      for (int i = 0; i < 4; ++i)
        torus(prim(n, dark), 1.05f, 0.07f, 16, 6, {{0, 0, 0}, {90, float(i) * 45.0f, 0}});
      b.model(folder + name + "_core.glb", std::move(m));
    }
  }
  {
    GenModel m;
    GenMaterial mat;
    mat.name = "shield";
    mat.color[0] = 0.35f;
    mat.color[1] = 0.75f;
    mat.color[2] = 1.0f;
    mat.color[3] = 0.35f;
    mat.blend = true;
    mat.doubleSided = true;
    mat.effect = "asset_unlit";
    int shield = m.addMaterial(mat);
    int root = m.addNode("shield");
    sphere(prim(m.nodes[std::size_t(root)], shield), {1.6f, 1.6f, 1.6f}, 20, 14, {});
    b.model(folder + "shield.glb", std::move(m));
  }
}

Catalog Catalog::build() {
  Catalog cat;
  Builder b{cat};
  const BodyStyle bodies[] = {
      {"rusty", 1.6f, 3.0f, 0.5f, {150, 90, 50}, {90, 60, 40}, 4, false, false, false, false},
      {"trusty", 1.7f, 3.1f, 0.5f, {230, 230, 220}, {40, 40, 44}, 4, false, false, false, false},
      {"hasty", 1.65f, 3.3f, 0.45f, {250, 210, 40}, {30, 30, 30}, 4, true, false, false, false},
      {"swift", 1.6f, 3.5f, 0.42f, {240, 240, 240}, {20, 20, 20}, 5, true, false, false, true},
      {"fat", 2.0f, 3.2f, 0.6f, {80, 80, 80}, {230, 190, 40}, 3, false, true, false, true},
      {"massive", 2.1f, 3.4f, 0.65f, {60, 60, 66}, {200, 200, 200}, 3, false, true, true, true},
      {"serious", 1.9f, 3.4f, 0.55f, {20, 20, 24}, {210, 40, 40}, 4, true, true, false, true},
      {"uber", 2.0f, 3.6f, 0.55f, {250, 200, 30}, {20, 20, 20}, 5, true, true, true, true},
  };
  for (const BodyStyle& s : bodies)
    buggyBody(b, s);
  wheel(b, "wheel", 0.45f, 0.36f);
  wheel(b, "wheel_big", 0.55f, 0.45f);

  const WeaponStyle primaries[] = {
      {"spittingeve", 1, 0.7f, 0.06f, false, {120, 150, 60}, 0},
      {"spittinglizzie", 2, 0.7f, 0.055f, false, {60, 150, 120}, 0},
      {"spittingmary", 3, 0.75f, 0.05f, false, {170, 80, 140}, 0},
      {"bouncyblunderbuss", 1, 0.6f, 0.08f, true, {200, 120, 40}, 0},
      {"bloomyblunderbuss", 2, 0.6f, 0.08f, true, {220, 90, 120}, 0},
      {"deadlyblunderbuss", 1, 0.9f, 0.09f, true, {90, 30, 30}, 0},
      {"blastermaster", 6, 0.8f, 0.04f, false, {70, 90, 160}, 0},
      {"blastermastertornado", 8, 0.95f, 0.04f, false, {40, 60, 200}, 0},
      {"blasterexplosivo", 1, 0.8f, 0.13f, false, {220, 60, 20}, 0},
      {"bonecrusher", 1, 0.45f, 0.15f, true, {210, 200, 170}, 0},
      {"drroruzevesspecial", 1, 0.7f, 0.05f, false, {150, 60, 200}, 2},
  };
  for (const WeaponStyle& s : primaries)
    weapon(b, "models/buggy/primary/", s);
  const WeaponStyle secondaries[] = {
      {"homingmissiles", 0, 0, 0, false, {110, 120, 70}, 1},
      {"stickybombs", 0, 0, 0, false, {60, 160, 60}, 1},
      {"nuke", 0, 0, 0, false, {230, 200, 30}, 1},
      {"drones", 0, 0, 0, false, {90, 90, 110}, 1},
      {"railgun", 1, 1.2f, 0.05f, false, {60, 70, 90}, 2},
      {"teslagun", 1, 0.6f, 0.05f, false, {40, 90, 180}, 2},
      {"themagnetizer", 1, 0.5f, 0.05f, false, {200, 40, 40}, 2},
      {"blastwave", 1, 0.4f, 0.05f, false, {230, 120, 20}, 2},
      {"repairkit", 0, 0, 0, false, {220, 220, 210}, 3},
      {"superrepairkit", 0, 0, 0, false, {240, 200, 60}, 3},
  };
  for (const WeaponStyle& s : secondaries)
    weapon(b, "models/buggy/secondary/", s);
  const RamStyle rams[] = {{"ramingtonsteel", 0, {120, 120, 130}},
                           {"ramadam", 1, {200, 160, 40}},
                           {"lancealot", 2, {150, 40, 40}},
                           {"spikeddeath", 3, {50, 50, 55}},
                           {"grindermaster", 4, {220, 110, 30}}};
  for (const RamStyle& s : rams)
    ram(b, s);

  // Enemies by type key (the keys of the enemy spawners), from the game's
  // table of enemy types.
  for (const EnemyLayout& e : EnemyLayout::all())
    enemy(b, e);

  collectables(b);
  props(b);
  weaponParts(b);
  bosses(b);
  character(b, "zivedavede_driver", {120, 170, 80}, {70, 110, 50}, false, {});
  character(b, "wellbot_driver", {200, 205, 215}, {60, 60, 70}, true, {});
  character(b, "vever", {190, 140, 110}, {150, 100, 80}, false, {"stan", "R_wave", "R_scratch"});
  shopFrame(b);
  shopParts(b);
  return cat;
}

bool Catalog::writeAll(const std::string& folder, std::string& error) const {
  namespace fs = std::filesystem;
  auto write = [&](const std::string& rel, const std::vector<std::uint8_t>& bytes) {
    fs::path path = fs::path(folder) / rel;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
    return true;
  };
  for (const Texture& t : textures) {
    if (!write(t.path, t.image.encode()))
      return false;
  }
  for (const Model& m : models) {
    if (!write(m.path, GltfWriter::toGlb(m.model)))
      return false;
  }
  return true;
}
