#include "engine/scene/VBaseMesh.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "engine/math/hkvMath.h"

namespace {
// One face corner of an OBJ file: indices into v, vt, vn (-1: none).
struct Corner {
  long v, vt, vn;
  bool operator<(const Corner& o) const { return std::tie(v, vt, vn) < std::tie(o.v, o.vt, o.vn); }
};

bool parseFloats(const char* p, const char* end, float* out, int count, int& got) {
  got = 0;
  while (got < count) {
    while (p < end && (*p == ' ' || *p == '\t'))
      ++p;
    if (p >= end)
      break;
    std::string token;
    while (p < end && *p != ' ' && *p != '\t')
      token += *p++;
    char* stop = nullptr;
    errno = 0;
    float v = std::strtof(token.c_str(), &stop);
    if (*stop != '\0' || errno == ERANGE || !std::isfinite(v))
      return false;
    out[got++] = v;
  }
  return true;
}

// Resolves an OBJ index (1-based, negative from the end) against `count`.
bool resolveIndex(const std::string& text, std::size_t count, long& out) {
  if (text.empty())
    return false;
  char* stop = nullptr;
  errno = 0;
  long i = std::strtol(text.c_str(), &stop, 10);
  if (*stop != '\0' || errno == ERANGE || i == 0)
    return false;
  long n = static_cast<long>(count);
  long r = i > 0 ? i - 1 : n + i;
  if (r < 0 || r >= n)
    return false;
  out = r;
  return true;
}

struct Builder {
  std::vector<hkvVec3> positions, normals;
  std::vector<hkvVec2> uvs;
  std::vector<std::uint32_t> indices;
  std::uint32_t add(const hkvVec3& p, const hkvVec3& n, const hkvVec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
};
} // namespace

bool VBaseMesh::SetData(std::vector<hkvVec3> positions, std::vector<hkvVec3> normals,
                        std::vector<hkvVec2> texCoords, std::vector<std::uint32_t> indices) {
  std::size_t n = positions.size();
  if ((!normals.empty() && normals.size() != n) || (!texCoords.empty() && texCoords.size() != n) ||
      indices.size() % 3 != 0)
    return false;
  for (std::uint32_t i : indices) {
    if (i >= n)
      return false;
  }
  m_positions = std::move(positions);
  m_normals = std::move(normals);
  m_texCoords = std::move(texCoords);
  m_indices = std::move(indices);
  if (m_texCoords.empty())
    m_texCoords.assign(n, hkvVec2());
  if (m_normals.empty())
    computeNormals();
  m_boundingBox.setEmpty();
  for (const hkvVec3& p : m_positions)
    m_boundingBox.expandToInclude(p);
  return true;
}

void VBaseMesh::computeNormals() {
  // Area-weighted face normals summed per vertex.
  m_normals.assign(m_positions.size(), hkvVec3());
  for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3) {
    const hkvVec3& a = m_positions[m_indices[t]];
    const hkvVec3& b = m_positions[m_indices[t + 1]];
    const hkvVec3& c = m_positions[m_indices[t + 2]];
    hkvVec3 n = (b - a).cross(c - a);
    for (int k = 0; k < 3; ++k)
      m_normals[m_indices[t + static_cast<std::size_t>(k)]] += n;
  }
  for (hkvVec3& n : m_normals) {
    if (!n.normalize())
      n = hkvVec3(0, 0, 1);
  }
}

bool VBaseMesh::LoadObj(const char* text, std::size_t size, VString& error) {
  std::vector<hkvVec3> v, vn;
  std::vector<hkvVec2> vt;
  std::vector<std::vector<Corner>> faces;
  const char* p = text;
  const char* end = text + size;
  int lineNo = 0;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n')
      ++lineEnd;
    ++lineNo;
    const char* q = p;
    const char* stop = lineEnd;
    if (stop > q && stop[-1] == '\r')
      --stop;
    p = lineEnd < end ? lineEnd + 1 : end;
    while (q < stop && (*q == ' ' || *q == '\t'))
      ++q;
    std::string keyword;
    while (q < stop && *q != ' ' && *q != '\t')
      keyword += *q++;
    float f[3] = {0, 0, 0};
    int got = 0;
    if (keyword == "v") {
      if (!parseFloats(q, stop, f, 3, got) || got != 3) {
        error.Format("line %d: a vertex needs three numbers", lineNo);
        return false;
      }
      v.emplace_back(f[0], f[1], f[2]);
    } else if (keyword == "vn") {
      if (!parseFloats(q, stop, f, 3, got) || got != 3) {
        error.Format("line %d: a normal needs three numbers", lineNo);
        return false;
      }
      vn.emplace_back(f[0], f[1], f[2]);
    } else if (keyword == "vt") {
      if (!parseFloats(q, stop, f, 2, got) || got < 1) {
        error.Format("line %d: a texture coordinate needs numbers", lineNo);
        return false;
      }
      vt.emplace_back(f[0], 1.0f - f[1]); // OBJ's v runs upwards
    } else if (keyword == "f") {
      std::vector<Corner> face;
      while (q < stop) {
        while (q < stop && (*q == ' ' || *q == '\t'))
          ++q;
        if (q >= stop)
          break;
        std::string token;
        while (q < stop && *q != ' ' && *q != '\t')
          token += *q++;
        std::string parts[3];
        int slot = 0;
        for (char c : token) {
          if (c == '/') {
            if (++slot > 2)
              break;
          } else {
            parts[slot] += c;
          }
        }
        Corner corner{-1, -1, -1};
        if (slot > 2 || !resolveIndex(parts[0], v.size(), corner.v) ||
            (!parts[1].empty() && !resolveIndex(parts[1], vt.size(), corner.vt)) ||
            (!parts[2].empty() && !resolveIndex(parts[2], vn.size(), corner.vn))) {
          error.Format("line %d: bad face corner '%s'", lineNo, token.c_str());
          return false;
        }
        face.push_back(corner);
      }
      if (face.size() < 3) {
        error.Format("line %d: a face needs at least three corners", lineNo);
        return false;
      }
      faces.push_back(std::move(face));
    }
    // Other statements (o, g, s, usemtl, mtllib, comments) carry nothing we keep.
  }
  if (faces.empty()) {
    error = "no faces";
    return false;
  }
  std::map<Corner, std::uint32_t> unique;
  std::vector<hkvVec3> positions, normals;
  std::vector<hkvVec2> uvs;
  std::vector<std::uint32_t> indices;
  bool allNormals = true;
  for (const auto& face : faces) {
    std::vector<std::uint32_t> ids;
    for (const Corner& c : face) {
      auto it = unique.find(c);
      if (it == unique.end()) {
        it = unique.emplace(c, static_cast<std::uint32_t>(positions.size())).first;
        positions.push_back(v[static_cast<std::size_t>(c.v)]);
        uvs.push_back(c.vt >= 0 ? vt[static_cast<std::size_t>(c.vt)] : hkvVec2());
        hkvVec3 n = c.vn >= 0 ? vn[static_cast<std::size_t>(c.vn)] : hkvVec3();
        if (c.vn < 0 || !n.normalize())
          allNormals = false;
        normals.push_back(n);
      }
      ids.push_back(it->second);
    }
    for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
      indices.push_back(ids[0]);
      indices.push_back(ids[k]);
      indices.push_back(ids[k + 1]);
    }
  }
  if (!allNormals)
    normals.clear();
  return SetData(std::move(positions), std::move(normals), std::move(uvs), std::move(indices));
}

void VBaseMesh::CreateBox(const hkvVec3& size) {
  Builder b;
  hkvVec3 h = size * 0.5f;
  // Each face: normal n and axes u, v with u x v = n.
  const hkvVec3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  auto scale = [&](const hkvVec3& a) { return hkvVec3(a.x * h.x, a.y * h.y, a.z * h.z); };
  for (const auto& f : faces) {
    hkvVec3 c = scale(f[0]), u = scale(f[1]), w = scale(f[2]);
    std::uint32_t i0 = b.add(c - u - w, f[0], hkvVec2(0, 1));
    std::uint32_t i1 = b.add(c + u - w, f[0], hkvVec2(1, 1));
    std::uint32_t i2 = b.add(c + u + w, f[0], hkvVec2(1, 0));
    std::uint32_t i3 = b.add(c - u + w, f[0], hkvVec2(0, 0));
    b.tri(i0, i1, i2);
    b.tri(i0, i2, i3);
  }
  SetData(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

void VBaseMesh::CreateCylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  float hz = height * 0.5f;
  std::vector<std::uint32_t> bottom, top;
  for (int i = 0; i <= segments; ++i) {
    float a = 2.0f * hkvMath::pi * static_cast<float>(i) / static_cast<float>(segments);
    hkvVec3 n(std::cos(a), std::sin(a), 0.0f);
    float u = static_cast<float>(i) / static_cast<float>(segments);
    bottom.push_back(b.add(hkvVec3(n.x * radius, n.y * radius, -hz), n, hkvVec2(u, 1)));
    top.push_back(b.add(hkvVec3(n.x * radius, n.y * radius, hz), n, hkvVec2(u, 0)));
  }
  for (int i = 0; i < segments; ++i) {
    auto k = static_cast<std::size_t>(i);
    b.tri(bottom[k], bottom[k + 1], top[k + 1]);
    b.tri(bottom[k], top[k + 1], top[k]);
  }
  for (int capSide = 0; capSide < 2; ++capSide) {
    float z = capSide ? hz : -hz;
    hkvVec3 n(0, 0, capSide ? 1.0f : -1.0f);
    std::uint32_t centre = b.add(hkvVec3(0, 0, z), n, hkvVec2(0.5f, 0.5f));
    std::vector<std::uint32_t> ring;
    for (int i = 0; i <= segments; ++i) {
      float a = 2.0f * hkvMath::pi * static_cast<float>(i) / static_cast<float>(segments);
      ring.push_back(b.add(hkvVec3(std::cos(a) * radius, std::sin(a) * radius, z), n,
                           hkvVec2(0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a))));
    }
    for (int i = 0; i < segments; ++i) {
      auto k = static_cast<std::size_t>(i);
      if (capSide)
        b.tri(centre, ring[k], ring[k + 1]);
      else
        b.tri(centre, ring[k + 1], ring[k]);
    }
  }
  SetData(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

void VBaseMesh::CreateSphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Builder b;
  auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r <= rings; ++r) {
    float theta = hkvMath::pi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      float phi = 2.0f * hkvMath::pi * static_cast<float>(s) / static_cast<float>(segments);
      hkvVec3 n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      b.add(n * radius, n,
            hkvVec2(static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(r) / static_cast<float>(rings)));
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = at(r, s), bl = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      if (r != rings - 1)
        b.tri(a, bl, c); // degenerate at the lower pole
      if (r != 0)
        b.tri(a, c, d); // degenerate at the upper pole
    }
  }
  SetData(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

bool VBaseMesh::CreateFromPrimitiveDescription(const char* description, VString& error) {
  if (!IsPrimitiveDescription(description)) {
    error = "not a primitive description";
    return false;
  }
  std::vector<std::string> words;
  std::string cur;
  for (const char* p = description + 1;; ++p) {
    if (*p == '\0' || *p == ' ' || *p == '\t' || *p == ',') {
      if (!cur.empty())
        words.push_back(cur);
      cur.clear();
      if (*p == '\0')
        break;
    } else {
      cur += *p;
    }
  }
  std::vector<float> n;
  for (std::size_t i = 1; i < words.size(); ++i) {
    char* stop = nullptr;
    float f = std::strtof(words[i].c_str(), &stop);
    if (*stop != '\0' || !std::isfinite(f) || f <= 0.0f || f > 1.0e6f) {
      error.Format("'%s': '%s' is not a positive size", description, words[i].c_str());
      return false;
    }
    n.push_back(f);
  }
  auto count = [&](float f) { return static_cast<int>(std::min(f, 256.0f)); };
  std::string kind = words.empty() ? std::string() : words[0];
  for (char& c : kind)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (kind == "box" && n.size() == 3)
    CreateBox(hkvVec3(n[0], n[1], n[2]));
  else if (kind == "cylinder" && (n.size() == 2 || n.size() == 3))
    CreateCylinder(n[0], n[1], n.size() == 3 ? count(n[2]) : 16);
  else if (kind == "sphere" && n.size() >= 1 && n.size() <= 3)
    CreateSphere(n[0], n.size() >= 2 ? count(n[1]) : 16, n.size() == 3 ? count(n[2]) : 8);
  else {
    error.Format("'%s' is not a known primitive (#box sx sy sz, #cylinder r h [segments], #sphere r "
                 "[segments [rings]])",
                 description);
    return false;
  }
  SetFilename(description);
  return true;
}
