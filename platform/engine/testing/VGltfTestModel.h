/*
 * Builds small glTF 2.0 documents in memory for tests. Callers add materials, textures, meshes and
 * nodes as JSON and get back each one's index. The numeric data behind accessors goes into one
 * growing byte buffer, and every accessor call adds one buffer view and one accessor that point at
 * its bytes. text() serialises a copy of the document, embeds the whole buffer as a base64 data
 * URI and drops top-level arrays that stayed empty. triangle() shows the usual order: create the
 * accessors first, then put their indices into a primitive for mesh().
 */
#pragma once
// Test helper: small glTF files, written as JSON with the buffer
// embedded as a data URI.
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class VGltfTestModel {
public:
  nlohmann::json doc;

  // Every array the helpers push into starts out empty, so "size minus one" is the right index
  // from the first call on; text() drops the arrays that stay empty.
  VGltfTestModel() {
    doc["asset"] = {{"version", "2.0"}};
    for (const char* key : {"nodes", "meshes", "materials", "accessors", "bufferViews", "skins", "animations",
                            "images", "textures"})
      doc[key] = nlohmann::json::array();
  }

  // An accessor over new bytes of the buffer; returns its index.
  int floats(const std::vector<float>& v, const char* type) {
    // Four bytes per float; the count is the number of values divided by the components per
    // element, e.g. 9 values as VEC3 give 3 elements.
    return accessor(v.data(), v.size() * 4, 5126, count(v.size(), type), type);
  }
  int indices(const std::vector<std::uint16_t>& v) {
    return accessor(v.data(), v.size() * 2, 5123, v.size(), "SCALAR");
  }
  int bytes(const std::vector<std::uint8_t>& v, const char* type) {
    return accessor(v.data(), v.size(), 5121, count(v.size(), type), type);
  }

  int material(nlohmann::json m) {
    doc["materials"].push_back(std::move(m));
    return int(doc["materials"].size()) - 1;
  }
  // A texture reading the image at `uri`; returns the texture index.
  int texture(const std::string& uri) {
    doc["images"].push_back({{"uri", uri}});
    doc["textures"].push_back({{"source", int(doc["images"].size()) - 1}});
    return int(doc["textures"].size()) - 1;
  }
  // A mesh of one primitive per (positions, indices, material) triple.
  int mesh(nlohmann::json primitives) {
    doc["meshes"].push_back({{"primitives", std::move(primitives)}});
    return int(doc["meshes"].size()) - 1;
  }
  int node(nlohmann::json n) {
    doc["nodes"].push_back(std::move(n));
    return int(doc["nodes"].size()) - 1;
  }
  void scene(std::vector<int> roots) {
    // There is always exactly one scene, index 0; a second call replaces it and its roots.
    doc["scene"] = 0;
    doc["scenes"] = nlohmann::json::array({nlohmann::json{{"nodes", roots}}});
  }

  // The file's text, with the buffer embedded.
  std::string text() {
    // Works on a copy, so calling text() twice gives the same output, and doc keeps its empty
    // arrays for later additions.
    nlohmann::json d = doc;
    if (!m_bytes.empty())
      d["buffers"] = nlohmann::json::array({nlohmann::json{
          {"byteLength", m_bytes.size()}, {"uri", "data:application/octet-stream;base64," + base64()}}});
    for (const char* key : {"nodes", "meshes", "materials", "accessors", "bufferViews", "skins", "animations",
                            "images", "textures"}) {
      if (d[key].empty())
        d.erase(key);
    }
    return d.dump();
  }

  // A triangle (three corners, one normal) with texture coordinates.
  nlohmann::json triangle(float x, float y, float z, int materialIndex) {
    int pos = floats({x, y, z, x + 1, y, z, x, y + 1, z}, "VEC3");
    int nrm = floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    int uv = floats({0, 0, 1, 0, 0, 1}, "VEC2");
    int idx = indices({0, 1, 2});
    nlohmann::json p = {{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}}},
                        {"indices", idx}};
    if (materialIndex >= 0)
      p["material"] = materialIndex;
    return p;
  }

private:
  static std::size_t count(std::size_t n, const char* type) {
    std::string t = type;
    // Any type name other than the four listed is divided by 16.
    std::size_t c = t == "SCALAR" ? 1 : t == "VEC2" ? 2 : t == "VEC3" ? 3 : t == "VEC4" ? 4 : 16;
    return n / c;
  }
  int accessor(const void* data, std::size_t size, int componentType, std::size_t n, const char* type) {
    // Pads to a multiple of four first: in triangle() the index view ends at byte 102, so the next
    // accessor's data starts at 104.
    while (m_bytes.size() % 4)
      m_bytes.push_back(0);
    std::size_t offset = m_bytes.size();
    m_bytes.resize(offset + size);
    std::memcpy(m_bytes.data() + offset, data, size);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    doc["accessors"].push_back({{"bufferView", int(doc["bufferViews"].size()) - 1},
                                {"componentType", componentType},
                                {"count", n},
                                {"type", type}});
    return int(doc["accessors"].size()) - 1;
  }
  std::string base64() const { return base64(m_bytes); }

public:
  static std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four six-bit characters; a short last group writes '=' for each missing
    // byte, so a single byte gives two characters and "==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      std::uint32_t v = std::uint32_t(bytes[i]) << 16;
      if (i + 1 < bytes.size())
        v |= std::uint32_t(bytes[i + 1]) << 8;
      if (i + 2 < bytes.size())
        v |= bytes[i + 2];
      out += k[(v >> 18) & 63];
      out += k[(v >> 12) & 63];
      out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
      out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
  }

private:
  std::vector<std::uint8_t> m_bytes;
};
