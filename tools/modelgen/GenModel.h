#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A model as the generator builds it, in glTF's axes (y up, the model's
// front along +z, +x to its left), metres.

struct GenMaterial {
  std::string name;
  float color[4] = {1, 1, 1, 1};
  // Texture file name relative to the model's folder; empty: none.
  std::string texture;
  bool blend = false;
  bool doubleSided = false;
  // Shader effect and parameter string (the material's extras).
  std::string effect = "asset_diff_deferred";
  std::string effectParams;
};

// One run of triangles with one material.
struct GenPrimitive {
  std::vector<float> positions; // x, y, z per vertex
  std::vector<float> normals;   // x, y, z per vertex
  std::vector<float> uvs;       // u, v per vertex
  std::vector<std::uint32_t> indices;
  int material = 0;
  std::size_t vertexCount() const { return positions.size() / 3; }
};

struct GenNode {
  std::string name;
  int parent = -1;
  float translation[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1}; // quaternion x, y, z, w
  float scale[3] = {1, 1, 1};
  std::vector<GenPrimitive> primitives;
};

struct GenChannel {
  int node = 0;
  std::string path; // "translation", "rotation" or "scale"
  std::vector<float> times;
  std::vector<float> values;
  bool step = false;
};

struct GenAnimation {
  std::string name;
  std::vector<GenChannel> channels;
};

struct GenModel {
  std::vector<GenMaterial> materials;
  std::vector<GenNode> nodes; // parents before children
  std::vector<GenAnimation> animations;

  int addMaterial(const GenMaterial& m) {
    materials.push_back(m);
    return int(materials.size()) - 1;
  }
  int addNode(const std::string& name, int parent = -1) {
    GenNode n;
    n.name = name;
    n.parent = parent;
    nodes.push_back(n);
    return int(nodes.size()) - 1;
  }
};
