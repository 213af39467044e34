#pragma once
// What the model catalogue's parts share: the builder that collects the
// models and textures, the materials, primitives and animation channels of
// a generated model, and the catalogue's families of models, each in a file
// of its own (BuggyModels, EnemyModels, PropModels, BossModels,
// CharacterModels, ShopModels).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Catalog.h"
#include "GenModel.h"
#include "MeshBuilder.h"
#include "TextureMaker.h"

namespace catalog {
using namespace MeshBuilder;

inline constexpr float kPi = 3.14159265358979f;

inline const Rgb kPlayer1{196, 38, 30}; // red
inline const Rgb kPlayer2{38, 84, 210}; // blue
inline const Rgb kFrame{62, 64, 70};
inline const Rgb kSeam{40, 40, 44};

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
inline int textured(GenModel& m, const std::string& name, const std::string& file) {
  GenMaterial mat;
  mat.name = name;
  mat.texture = file;
  return m.addMaterial(mat);
}
// A plain coloured material (no texture).
inline int coloured(GenModel& m, const std::string& name, float r, float g, float b,
                    const char* effect = "asset_diff_deferred") {
  GenMaterial mat;
  mat.name = name;
  mat.color[0] = r;
  mat.color[1] = g;
  mat.color[2] = b;
  mat.effect = effect;
  return m.addMaterial(mat);
}

inline GenPrimitive& prim(GenNode& node, int material) {
  for (GenPrimitive& p : node.primitives) {
    if (p.material == material)
      return p;
  }
  node.primitives.push_back({});
  node.primitives.back().material = material;
  return node.primitives.back();
}

// Key frames turning a node about an axis: `turns` full turns over `seconds`.
inline GenChannel spin(int node, Vec3 axis, float seconds, float turns = 1.0f) {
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
inline GenChannel turn(int node, Vec3 axis, std::vector<float> times, std::vector<float> degrees) {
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
inline GenChannel move(int node, std::vector<float> times, std::vector<Vec3> points) {
  GenChannel c;
  c.node = node;
  c.path = "translation";
  c.times = std::move(times);
  for (Vec3 p : points)
    c.values.insert(c.values.end(), {p.x, p.y, p.z});
  return c;
}

// An animation called `name` of the model, of the channels given.
inline void animate(GenModel& m, const std::string& name, std::vector<GenChannel> channels) {
  GenAnimation a;
  a.name = name;
  a.channels = std::move(channels);
  m.animations.push_back(a);
}

// The families, in the order the catalogue builds them.
void buggies(Builder& b);
void enemies(Builder& b);
void pickUpsAndProps(Builder& b);
void bosses(Builder& b);
void characters(Builder& b);
void shop(Builder& b);

} // namespace catalog
