/*
 * Turns a GenModel into one binary glTF (GLB) blob. Materials become glTF materials that share
 * images by file name, and every node's primitives are packed into a single binary buffer through
 * BufferBuilder. Animation times and values go into that same buffer. Views and accessors are
 * numbered in the order nodes and then animations are walked, and mesh attributes refer to those
 * numbers. Finally the JSON and the buffer are framed as the GLB's two chunks.
 */
#include "GltfWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {
// Gathers every vertex, index and keyframe array into buffer 0, giving each array a view of its
// own and an accessor that describes it.
struct BufferBuilder {
  std::vector<std::uint8_t> bytes;
  json views = json::array();
  json accessors = json::array();

  int addView(const void* data, std::size_t size, int target) {
    // Aligns each view to 4 bytes so float and uint32 data start on their size; after 6 bytes, two
    // zero bytes move the next view to offset 8.
    while (bytes.size() % 4)
      bytes.push_back(0);
    std::size_t offset = bytes.size();
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
    // A target of 0 leaves the view untargeted, as animation data is neither a vertex nor an index
    // buffer.
    if (target)
      v["target"] = target;
    views.push_back(v);
    return int(views.size()) - 1;
  }
  int addFloats(const std::vector<float>& values, int components, const char* type, int target, bool minMax) {
    int view = addView(values.data(), values.size() * sizeof(float), target);
    // 5126 is glTF's float type; count is in whole elements, so 9 floats with 3 components give a
    // count of 3.
    json a = {{"bufferView", view},
              {"componentType", 5126},
              {"count", values.size() / std::size_t(components)},
              {"type", type}};
    // Bounds are kept per component, with value i going to component i % components; positions and
    // keyframe times ask for them.
    if (minMax) {
      std::vector<float> lo(std::size_t(components), std::numeric_limits<float>::max());
      std::vector<float> hi(std::size_t(components), std::numeric_limits<float>::lowest());
      for (std::size_t i = 0; i < values.size(); ++i) {
        lo[i % std::size_t(components)] = std::min(lo[i % std::size_t(components)], values[i]);
        hi[i % std::size_t(components)] = std::max(hi[i % std::size_t(components)], values[i]);
      }
      a["min"] = lo;
      a["max"] = hi;
    }
    accessors.push_back(a);
    return int(accessors.size()) - 1;
  }
  int addIndices(const std::vector<std::uint32_t>& indices) {
    int view = addView(indices.data(), indices.size() * 4, 34963);
    accessors.push_back(
        {{"bufferView", view}, {"componentType", 5125}, {"count", indices.size()}, {"type", "SCALAR"}});
    return int(accessors.size()) - 1;
  }
};

// Writes the value little-endian, low byte first, as GLB headers are read.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(std::uint8_t(v >> (8 * i)));
}
} // namespace

std::vector<std::uint8_t> GltfWriter::toGlb(const GenModel& model) {
  BufferBuilder b;
  json doc;
  doc["asset"] = {{"version", "2.0"}, {"generator", "torvalen-modelgen"}};
  json images = json::array(), textures = json::array(), materials = json::array();
  std::vector<std::string> imageNames;
  for (const GenMaterial& m : model.materials) {
    json mat = {{"name", m.name}};
    json pbr = {{"baseColorFactor", {m.color[0], m.color[1], m.color[2], m.color[3]}},
                {"metallicFactor", 0.0},
                {"roughnessFactor", 0.8}};
    if (!m.texture.empty()) {
      // Materials that share a texture file reuse one image. The index is the found position, or
      // the size before the push for a new file, and images and textures always grow together so
      // both share it.
      auto it = std::find(imageNames.begin(), imageNames.end(), m.texture);
      int image = int(it - imageNames.begin());
      if (it == imageNames.end()) {
        imageNames.push_back(m.texture);
        images.push_back({{"uri", m.texture}});
        textures.push_back({{"source", image}});
      }
      pbr["baseColorTexture"] = {{"index", image}};
    }
    mat["pbrMetallicRoughness"] = pbr;
    if (m.blend)
      mat["alphaMode"] = "BLEND";
    if (m.doubleSided)
      mat["doubleSided"] = true;
    if (!m.effect.empty())
      mat["extras"] = {{"effect", m.effect}, {"effectParams", m.effectParams}};
    materials.push_back(mat);
  }
  json nodes = json::array(), meshes = json::array(), roots = json::array();
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const GenNode& n = model.nodes[i];
    json node = {{"name", n.name}};
    if (n.translation[0] != 0 || n.translation[1] != 0 || n.translation[2] != 0)
      node["translation"] = {n.translation[0], n.translation[1], n.translation[2]};
    if (n.rotation[0] != 0 || n.rotation[1] != 0 || n.rotation[2] != 0 || n.rotation[3] != 1)
      node["rotation"] = {n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]};
    if (n.scale[0] != 1 || n.scale[1] != 1 || n.scale[2] != 1)
      node["scale"] = {n.scale[0], n.scale[1], n.scale[2]};
    json prims = json::array();
    for (const GenPrimitive& p : n.primitives) {
      // Primitives without indices are left out, and a node whose primitives are all empty gets no
      // mesh.
      if (p.indices.empty())
        continue;
      json attributes = {{"POSITION", b.addFloats(p.positions, 3, "VEC3", 34962, true)},
                         {"NORMAL", b.addFloats(p.normals, 3, "VEC3", 34962, false)},
                         {"TEXCOORD_0", b.addFloats(p.uvs, 2, "VEC2", 34962, false)}};
      prims.push_back(
          {{"attributes", attributes}, {"indices", b.addIndices(p.indices)}, {"material", p.material}});
    }
    if (!prims.empty()) {
      meshes.push_back({{"name", n.name}, {"primitives", prims}});
      node["mesh"] = int(meshes.size()) - 1;
    }
    json children = json::array();
    // Children are found by scanning all nodes for this parent, which costs time quadratic in the
    // node count.
    for (std::size_t k = 0; k < model.nodes.size(); ++k) {
      if (model.nodes[k].parent == int(i))
        children.push_back(k);
    }
    if (!children.empty())
      node["children"] = children;
    // Parentless nodes become the scene's roots.
    if (n.parent < 0)
      roots.push_back(i);
    nodes.push_back(node);
  }
  json animations = json::array();
  for (const GenAnimation& a : model.animations) {
    json samplers = json::array(), channels = json::array();
    for (const GenChannel& c : a.channels) {
      int input = b.addFloats(c.times, 1, "SCALAR", 0, true);
      // Rotation keys are quaternions with 4 values each; translation and scale keys have 3.
      int width = c.path == "rotation" ? 4 : 3;
      int output = b.addFloats(c.values, width, width == 4 ? "VEC4" : "VEC3", 0, false);
      samplers.push_back(
          {{"input", input}, {"output", output}, {"interpolation", c.step ? "STEP" : "LINEAR"}});
      channels.push_back(
          {{"sampler", int(samplers.size()) - 1}, {"target", {{"node", c.node}, {"path", c.path}}}});
    }
    animations.push_back({{"name", a.name}, {"samplers", samplers}, {"channels", channels}});
  }
  doc["scene"] = 0;
  doc["scenes"] = json::array({json{{"nodes", roots}}});
  doc["nodes"] = nodes;
  if (!meshes.empty())
    doc["meshes"] = meshes;
  if (!materials.empty())
    doc["materials"] = materials;
  if (!textures.empty()) {
    doc["textures"] = textures;
    doc["images"] = images;
  }
  if (!animations.empty())
    doc["animations"] = animations;
  // Pads the binary chunk to a multiple of 4, as GLB chunks require.
  while (b.bytes.size() % 4)
    b.bytes.push_back(0);
  doc["buffers"] = json::array({json{{"byteLength", b.bytes.size()}}});
  doc["bufferViews"] = b.views;
  doc["accessors"] = b.accessors;

  std::string text = doc.dump();
  // Pads the JSON chunk with spaces rather than zeros, so the JSON stays valid text.
  while (text.size() % 4)
    text += ' ';
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  put32(out, 2);
  // The total length adds the 12-byte header to each chunk's 8-byte header and payload; for
  // example, 100 bytes of JSON and 64 of binary give 192.
  put32(out, std::uint32_t(12 + 8 + text.size() + 8 + b.bytes.size()));
  put32(out, std::uint32_t(text.size()));
  put32(out, 0x4E4F534A); // JSON
  out.insert(out.end(), text.begin(), text.end());
  put32(out, std::uint32_t(b.bytes.size()));
  put32(out, 0x004E4942); // BIN
  out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  return out;
}
