/*
 * Builds and holds a triangle mesh: positions, normals, texture coordinates, a triangle index
 * list, surfaces and runs of indices per surface, plus a node hierarchy, bones and skin weights.
 * Geometry from the OBJ reader and the box, cylinder and sphere builders all goes through SetData,
 * which checks it, fills missing normals and texture coordinates, recomputes the bounding box,
 * drops submeshes and skin, and bumps m_revision. m_revision drives the caches: GetDrawChunks
 * rebuilds its chunks when it changed, and SkinInto uses it to decide whether the last skinned
 * palette still matches the target's vertices. ApplyMaterialLibrary reads MTL text onto the
 * surfaces LoadObj created from usemtl names.
 */
#include "engine/scene/VBaseMesh.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "engine/math/hkvLanes.h"
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec3Normalize.h"
#include "engine/scene/VMeshDrawChunks.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/scene/VisSurface_cl.h"

namespace {
// One face corner of an OBJ file: indices into v, vt, vn (-1: none).
struct Corner {
  // Zero-based after resolveIndex; vt and vn stay -1 when the corner leaves them out.
  long v, vt, vn;
};

// Only space and tab separate tokens; callers have already cut the line ending off.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A token of a line as a NUL-terminated string for the C number parsers,
// without a heap allocation for the usual short token.
class TokenText {
public:
  // Tokens of up to 63 bytes go into the inline buffer, longer ones into m_long; m_text points
  // into whichever holds the copy, so c_str is valid only while this object lives.
  TokenText(const char* begin, const char* end) {
    std::size_t n = static_cast<std::size_t>(end - begin);
    if (n < sizeof m_small) {
      std::memcpy(m_small, begin, n);
      m_small[n] = '\0';
      m_text = m_small;
    } else {
      m_long.assign(begin, end);
      m_text = m_long.c_str();
    }
  }
  const char* c_str() const { return m_text; }

private:
  char m_small[64];
  std::string m_long;
  const char* m_text;
};

// Reads up to count blank-separated floats from [p, end) into out and sets got to how many were
// read. A line that runs out early still returns true with got below count, so callers check got;
// tokens after count are not looked at. Any token that is not wholly a finite, in-range number
// returns false.
bool parseFloats(const char* p, const char* end, float* out, int count, int& got) {
  got = 0;
  while (got < count) {
    while (p < end && isBlank(*p))
      ++p;
    if (p >= end)
      break;
    const char* start = p;
    while (p < end && !isBlank(*p))
      ++p;
    TokenText token(start, p);
    char* stop = nullptr;
    // Cleared so that ERANGE can only come from this strtof.
    errno = 0;
    float v = std::strtof(token.c_str(), &stop);
    // A token such as "1.5x" leaves stop on the 'x' and is rejected.
    if (*stop != '\0' || errno == ERANGE || !std::isfinite(v))
      return false;
    out[got++] = v;
  }
  return true;
}

// Resolves an OBJ index (1-based, negative from the end) against `count`.
bool resolveIndex(const char* begin, const char* end, std::size_t count, long& out) {
  // An empty part such as the vertex in "/2" fails here.
  if (begin == end)
    return false;
  TokenText text(begin, end);
  char* stop = nullptr;
  errno = 0;
  long i = std::strtol(text.c_str(), &stop, 10);
  // Zero is no OBJ index; trailing characters and overflow are rejected like any other non-number.
  if (*stop != '\0' || errno == ERANGE || i == 0)
    return false;
  long n = static_cast<long>(count);
  // With count 10: i = 3 gives 2, i = -1 gives 9 (the last), while i = 11 gives 10 and i = -11
  // gives -1, both rejected below.
  long r = i > 0 ? i - 1 : n + i;
  if (r < 0 || r >= n)
    return false;
  out = r;
  return true;
}

// Reads one face corner token "v", "v/vt", "v//vn" or "v/vt/vn".
bool parseCorner(const char* begin, const char* end, std::size_t vCount, std::size_t vtCount,
                 std::size_t vnCount, Corner& corner) {
  // Each part is a begin/end pair; vt and vn start as empty ranges so absent parts stay -1.
  const char* parts[3][2] = {{begin, begin}, {end, end}, {end, end}};
  int slot = 0;
  const char* partStart = begin;
  for (const char* c = begin; c < end; ++c) {
    if (*c != '/')
      continue;
    parts[slot][0] = partStart;
    parts[slot][1] = c;
    // A third slash would make a fourth part, so the token is rejected.
    if (++slot > 2)
      return false;
    partStart = c + 1;
  }
  // For "5//2": the first slash closes "5" as part 0, the second closes an empty part 1, and "2"
  // becomes part 2; vt stays -1.
  parts[slot][0] = partStart;
  parts[slot][1] = end;
  corner = Corner{-1, -1, -1};
  if (!resolveIndex(parts[0][0], parts[0][1], vCount, corner.v))
    return false;
  // An empty vt or vn part is allowed; a present one must resolve.
  if (parts[1][0] != parts[1][1] && !resolveIndex(parts[1][0], parts[1][1], vtCount, corner.vt))
    return false;
  if (parts[2][0] != parts[2][1] && !resolveIndex(parts[2][0], parts[2][1], vnCount, corner.vn))
    return false;
  return true;
}

// Keeps the three vertex arrays the same length; add returns the index of the vertex just added.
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

// Text from a file as a message may show it: bytes outside printable ASCII
// as \xNN.
std::string printable(const std::string& text) {
  // Each byte outside 0x20..0x7E becomes four characters, e.g. byte 0x1B gives "\x1B".
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}
} // namespace

// Takes the arrays by value so callers can move them in. Normals or texture coordinates must be
// empty or match the position count, the index count must be a multiple of 3, and every index must
// be below the position count; on any failure the mesh keeps its old data.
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
  // Missing texture coordinates become all zero.
  if (m_texCoords.empty())
    m_texCoords.assign(n, hkvVec2());
  // Only when no normals were given; given normals are kept as they are.
  if (m_normals.empty())
    computeNormals();
  m_boundingBox.setEmpty();
  for (const hkvVec3& p : m_positions)
    m_boundingBox.expandToInclude(p);
  // Submeshes and skin data describe the old indices and vertices, so they go; surfaces and nodes
  // are kept.
  m_submeshes.clear();
  m_bindPositions.clear();
  m_bindNormals.clear();
  m_skinWeights.clear();
  // A new revision makes GetDrawChunks rebuild and SkinInto rewrite every vertex.
  ++m_revision;
  return true;
}

// The cross product's length is twice the triangle's area, so larger triangles weigh more in the
// sum; a vertex with no triangles or a zero sum gets +z.
void VBaseMesh::computeNormals() {
  // Area-weighted face normals summed per vertex.
  m_normals.assign(m_positions.size(), hkvVec3());
  // The t + 2 bound never reads past a partial trailing triangle.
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

// Reads OBJ text in three steps: a pass counting lines to reserve memory, a pass parsing v, vn,
// vt, f, usemtl and mtllib into corner lists, and a step turning distinct corners into vertices
// and faces into fan triangles grouped by material. The first bad line returns false with its
// number in error; the mesh is not touched until SetData.
bool VBaseMesh::LoadObj(const char* text, std::size_t size, VString& error) {
  std::vector<hkvVec3> v, vn;
  std::vector<hkvVec2> vt;
  // Every face's corners one after the other; face i has the corners from
  // faceStart[i] to faceStart[i + 1].
  std::vector<Corner> corners;
  std::vector<std::size_t> faceStart;
  // Material of each face (index into materialNames; -1 before any usemtl).
  std::vector<int> faceMaterial;
  std::vector<std::string> materialNames;
  std::vector<std::string> libraries;
  int currentMaterial = -1;
  // Trims blanks at both ends; blanks inside a name stay.
  auto restOfLine = [](const char* q, const char* stop) {
    while (q < stop && isBlank(*q))
      ++q;
    std::string r(q, stop);
    while (!r.empty() && isBlank(r.back()))
      r.pop_back();
    return r;
  };
  const char* p = text;
  const char* end = text + size;
  {
    // Room for what the lines will add (counted by how they start), so that
    // the arrays of a large file are not copied over and over as they grow.
    std::size_t counts[4] = {0, 0, 0, 0}; // v, vt, vn, f
    for (const char* line = p; line < end;) {
      // Counts by the first bytes only, so a "vp" line counts as a vertex and indented lines are
      // missed; the counts only size reservations.
      if (line + 1 < end && line[0] == 'v')
        ++counts[line[1] == 't' ? 1 : line[1] == 'n' ? 2 : 0];
      else if (line[0] == 'f')
        ++counts[3];
      const void* next = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
      line = next ? static_cast<const char*>(next) + 1 : end;
    }
    v.reserve(counts[0]);
    vt.reserve(counts[1]);
    vn.reserve(counts[2]);
    faceStart.reserve(counts[3] + 1);
    faceMaterial.reserve(counts[3]);
    corners.reserve(counts[3] * 3);
  }
  int lineNo = 0;
  while (p < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd)
      lineEnd = end;
    ++lineNo;
    const char* q = p;
    const char* stop = lineEnd;
    // Drops the '\r' of CRLF line endings.
    if (stop > q && stop[-1] == '\r')
      --stop;
    // p moves to the next line before parsing, so every branch, including the ignored ones,
    // advances.
    p = lineEnd < end ? lineEnd + 1 : end;
    while (q < stop && isBlank(*q))
      ++q;
    const char* keywordStart = q;
    while (q < stop && !isBlank(*q))
      ++q;
    const std::string_view keyword(keywordStart, static_cast<std::size_t>(q - keywordStart));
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
      // One or two numbers; a missing second stays 0 and becomes 1 after the flip. "vt 0.25 0.75"
      // gives (0.25, 0.25).
      if (!parseFloats(q, stop, f, 2, got) || got < 1) {
        error.Format("line %d: a texture coordinate needs numbers", lineNo);
        return false;
      }
      vt.emplace_back(f[0], 1.0f - f[1]); // OBJ's v runs upwards
    } else if (keyword == "f") {
      std::size_t first = corners.size();
      while (q < stop) {
        while (q < stop && isBlank(*q))
          ++q;
        if (q >= stop)
          break;
        const char* tokenStart = q;
        while (q < stop && !isBlank(*q))
          ++q;
        Corner corner;
        // Indices resolve against what has been read so far, so a face can only use v, vt and vn
        // lines above it, and -1 means the latest one.
        if (!parseCorner(tokenStart, q, v.size(), vt.size(), vn.size(), corner)) {
          error.Format("line %d: bad face corner '%s'", lineNo, std::string(tokenStart, q).c_str());
          return false;
        }
        corners.push_back(corner);
      }
      // Corners of a rejected face are never used because LoadObj returns at once.
      if (corners.size() - first < 3) {
        error.Format("line %d: a face needs at least three corners", lineNo);
        return false;
      }
      // faceStart and faceMaterial gain an entry only for an accepted face, so they stay the same
      // length.
      faceStart.push_back(first);
      faceMaterial.push_back(currentMaterial);
    } else if (keyword == "usemtl") {
      std::string name = restOfLine(q, stop);
      auto it = std::find(materialNames.begin(), materialNames.end(), name);
      // An existing name reuses its index; a new one gets the index it is about to take. "usemtl
      // a", "usemtl b", "usemtl a" give 0, 1, 0.
      currentMaterial = int(it - materialNames.begin());
      if (it == materialNames.end())
        materialNames.push_back(name);
    } else if (keyword == "mtllib") {
      std::string name = restOfLine(q, stop);
      if (!name.empty())
        libraries.push_back(name);
    }
    // Other statements (o, g, s, comments) carry nothing we keep.
  }
  if (faceStart.empty()) {
    error = "no faces";
    return false;
  }
  // A sentinel so faceStart[fi + 1] also works for the last face.
  faceStart.push_back(corners.size());
  // Corners with the same (v, vt, vn) are one vertex. The vertices made from
  // one position are chained from firstOfPosition[v] through `next`.
  struct Made {
    long vt, vn;
    std::uint32_t id;
    std::int64_t next;
  };
  // Heads of the per-position chains as indices into made; -1 for a position not used yet.
  std::vector<std::int64_t> firstOfPosition(v.size(), -1);
  std::vector<Made> made;
  made.reserve(v.size());
  std::vector<hkvVec3> positions, normals;
  std::vector<hkvVec2> uvs;
  positions.reserve(v.size());
  normals.reserve(v.size());
  uvs.reserve(v.size());
  std::vector<std::uint32_t> indices;
  // A face with k corners gives k - 2 triangles. One quad and one triangle: 7 corners, 2 faces, 3
  // triangles, 9 indices.
  indices.reserve((corners.size() - 2 * (faceStart.size() - 1)) * 3);
  bool allNormals = true;
  // Returns the vertex for a corner, making it on first use. "1/1/1" and "1/2/1" become two
  // vertices sharing position 1; a second "1/1/1" reuses the first.
  auto vertexOf = [&](const Corner& c) {
    std::int64_t* link = &firstOfPosition[static_cast<std::size_t>(c.v)];
    while (*link >= 0) {
      const Made& m = made[static_cast<std::size_t>(*link)];
      if (m.vt == c.vt && m.vn == c.vn)
        return m.id;
      link = &made[static_cast<std::size_t>(*link)].next;
    }
    auto id = static_cast<std::uint32_t>(positions.size());
    *link = static_cast<std::int64_t>(made.size());
    made.push_back({c.vt, c.vn, id, -1});
    positions.push_back(v[static_cast<std::size_t>(c.v)]);
    uvs.push_back(c.vt >= 0 ? vt[static_cast<std::size_t>(c.vt)] : hkvVec2());
    hkvVec3 n = c.vn >= 0 ? vn[static_cast<std::size_t>(c.vn)] : hkvVec3();
    // One corner without a usable normal discards all file normals, and SetData recomputes them
    // for the whole mesh.
    if (c.vn < 0 || !n.normalize())
      allNormals = false;
    normals.push_back(n);
    return id;
  };
  // Faces grouped by material (faces before the first usemtl first), each
  // group one run of triangles.
  std::vector<std::size_t> order(faceMaterial.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // stable_sort keeps file order within a material, and -1 (no usemtl yet) sorts first.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return faceMaterial[a] < faceMaterial[b]; });
  std::vector<VBaseMeshSubmesh> runs;
  std::vector<std::uint32_t> ids;
  for (std::size_t fi : order) {
    int material = faceMaterial[fi];
    // After sorting, each material forms exactly one contiguous run.
    if (runs.empty() || runs.back().surface != material)
      runs.push_back({int(indices.size()), 0, material});
    ids.clear();
    for (std::size_t k = faceStart[fi]; k < faceStart[fi + 1]; ++k)
      ids.push_back(vertexOf(corners[k]));
    // Fan triangulation: corners 0,1,2,3 give (0,1,2) and (0,2,3).
    for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
      indices.push_back(ids[0]);
      indices.push_back(ids[k]);
      indices.push_back(ids[k + 1]);
      runs.back().indexCount += 3;
    }
  }
  if (!allNormals)
    normals.clear();
  if (!SetData(std::move(positions), std::move(normals), std::move(uvs), std::move(indices)))
    return false;
  // Surfaces and libraries change only once SetData has accepted the geometry.
  m_surfaces.clear();
  m_objMaterialLibraries = std::move(libraries);
  // Without usemtl there are no surfaces and no runs; GetSubmesh then reports one run over all
  // indices.
  if (!materialNames.empty()) {
    // Faces before the first usemtl get a surface of their own without a name.
    bool unnamed = runs.front().surface < 0;
    if (unnamed)
      AddSurface(new VisSurface_cl(""));
    for (const std::string& name : materialNames)
      AddSurface(new VisSurface_cl(name.c_str()));
    // Shifts past the unnamed surface at 0: materials {a, b} with runs -1, 0, 1 become 0, 1, 2.
    for (VBaseMeshSubmesh& run : runs)
      run.surface += unnamed ? 1 : 0;
    // SetSubmeshes checks surfaces against GetSurfaceCount, so the surfaces must be added before
    // it.
    SetSubmeshes(std::move(runs));
  }
  return true;
}

// Centred on the origin with four vertices per face, so each face has a flat normal and its own
// 0..1 texture coordinates: 24 vertices, 12 triangles.
void VBaseMesh::CreateBox(const hkvVec3& size) {
  Builder b;
  hkvVec3 h = size * 0.5f;
  // Each face: normal n and axes u, v with u x v = n.
  const hkvVec3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  // Scales componentwise by half the size. Size (2, 4, 6) gives h (1, 2, 3), and the +x face has
  // centre (1,0,0), u (0,2,0), w (0,0,3).
  auto scale = [&](const hkvVec3& a) { return hkvVec3(a.x * h.x, a.y * h.y, a.z * h.z); };
  for (const auto& f : faces) {
    hkvVec3 c = scale(f[0]), u = scale(f[1]), w = scale(f[2]);
    std::uint32_t i0 = b.add(c - u - w, f[0], hkvVec2(0, 1));
    std::uint32_t i1 = b.add(c + u - w, f[0], hkvVec2(1, 1));
    std::uint32_t i2 = b.add(c + u + w, f[0], hkvVec2(1, 0));
    std::uint32_t i3 = b.add(c - u + w, f[0], hkvVec2(0, 0));
    // The first edges run along 2u and 2u + 2w, whose cross product points along n, so both
    // triangles wind counter-clockwise seen from outside.
    b.tri(i0, i1, i2);
    b.tri(i0, i2, i3);
  }
  SetData(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

// The axis runs along z, centred on the origin. Each side ring has segments + 1 vertices so the
// seam has u = 0 and u = 1; the caps get their own vertices with flat normals. 16 segments give 34
// side and 36 cap vertices and 64 triangles.
void VBaseMesh::CreateCylinder(float radius, float height, int segments) {
  // Fewer than three segments are raised to three.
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
      // The top cap winds counter-clockwise seen from +z; the bottom is reversed so it faces -z.
      if (capSide)
        b.tri(centre, ring[k], ring[k + 1]);
      else
        b.tri(centre, ring[k + 1], ring[k]);
    }
  }
  SetData(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(b.indices));
}

// A grid of (rings + 1) x (segments + 1) vertices with theta running from the +z pole to the -z
// pole; pole rows and the seam column are duplicated for texture coordinates. 16 segments and 8
// rings give 153 vertices and 224 triangles, the pole rows having one triangle per segment.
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
  // The skipped triangle in a pole row would have two corners on the pole.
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

// Skips the first character, splits the rest on blanks and commas, takes the first word as the
// kind (any case) and the others as sizes. "#sphere 2, 32" gives radius 2, 32 segments and the
// default 8 rings.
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
    // Zero, negative, non-finite or larger than 1e6 is rejected, so a size or count given here is
    // always positive.
    if (*stop != '\0' || !std::isfinite(f) || f <= 0.0f || f > 1.0e6f) {
      error.Format("'%s': '%s' is not a positive size", description, words[i].c_str());
      return false;
    }
    n.push_back(f);
  }
  // Counts are truncated and capped at 256: 12.7 gives 12, while 0.5 gives 0, which the builders
  // raise to their minimum.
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
  // The description becomes the filename, which lets AddDependencies recognise a primitive and
  // list no file for it.
  SetFilename(description);
  return true;
}

VBaseMesh::~VBaseMesh() = default;

const VMeshDrawChunks* VBaseMesh::GetDrawChunks() const {
  // Built lazily once per revision; when worthChunking says no, the null result is cached too
  // until the revision changes.
  if (!m_drawChunksMade || m_drawChunksRevision != m_revision) {
    m_drawChunks.reset();
    if (VMeshDrawChunks::worthChunking(*this))
      m_drawChunks = std::make_shared<const VMeshDrawChunks>(*this);
    m_drawChunksMade = true;
    m_drawChunksRevision = m_revision;
  }
  return m_drawChunks.get();
}

const std::vector<std::uint32_t>& VBaseMesh::GetDrawIndices() const {
  const VMeshDrawChunks* chunks = GetDrawChunks();
  // Without chunks the plain index list is drawn.
  return chunks ? chunks->indices() : m_indices;
}

bool VBaseMesh::UpdateVertices(const std::vector<hkvVec3>& positions, const std::vector<hkvVec3>& normals) {
  // Counts must match the current ones; indices, texture coordinates and the bounding box are left
  // as they are.
  if (positions.size() != m_positions.size() || normals.size() != m_normals.size())
    return false;
  m_positions = positions;
  m_normals = normals;
  ++m_revision;
  return true;
}

VisSurface_cl* VBaseMesh::GetSurface(int index) const {
  // Out-of-range indices give nullptr.
  return index >= 0 && index < GetSurfaceCount() ? m_surfaces[std::size_t(index)].GetPtr() : nullptr;
}

int VBaseMesh::FindSurface(const char* name) const {
  for (int i = 0; i < GetSurfaceCount(); ++i) {
    // Case-insensitive; a null name looks for a surface with an empty name.
    if (VString(m_surfaces[std::size_t(i)]->GetName()).EqualsNoCase(name ? name : ""))
      return i;
  }
  return -1;
}

int VBaseMesh::AddSurface(VisSurface_cl* surface) {
  // A null surface is replaced by a default one; the new surface's index is returned.
  m_surfaces.emplace_back(surface ? surface : new VisSurface_cl());
  return GetSurfaceCount() - 1;
}

int VBaseMesh::GetSubmeshCount() const {
  if (!m_submeshes.empty())
    return int(m_submeshes.size());
  // Without explicit runs, any indices count as one submesh.
  return m_indices.empty() ? 0 : 1;
}

VBaseMeshSubmesh VBaseMesh::GetSubmesh(int index) const {
  if (!m_submeshes.empty())
    return index >= 0 && index < int(m_submeshes.size()) ? m_submeshes[std::size_t(index)]
                                                         : VBaseMeshSubmesh();
  VBaseMeshSubmesh all;
  all.indexCount = index == 0 ? int(m_indices.size()) : 0;
  // The implicit run has surface 0 only when the mesh has exactly one surface, otherwise none
  // (-1).
  all.surface = index == 0 && m_surfaces.size() == 1 ? 0 : -1;
  return all;
}

bool VBaseMesh::SetSubmeshes(std::vector<VBaseMeshSubmesh> submeshes) {
  for (const VBaseMeshSubmesh& r : submeshes) {
    // Each run must start and end on a triangle, lie inside the index list and name -1 or an
    // existing surface; one bad run rejects all of them.
    if (r.firstIndex < 0 || r.indexCount < 0 || r.firstIndex % 3 != 0 || r.indexCount % 3 != 0 ||
        std::size_t(r.firstIndex) + std::size_t(r.indexCount) > m_indices.size() || r.surface < -1 ||
        r.surface >= GetSurfaceCount())
      return false;
  }
  m_submeshes = std::move(submeshes);
  // The runs decide the order of the drawn index list (GetDrawIndices).
  ++m_revision;
  return true;
}

int VBaseMesh::FindNode(const char* name) const {
  for (int i = 0; i < GetNodeCount(); ++i) {
    if (m_nodes[std::size_t(i)].name.EqualsNoCase(name ? name : ""))
      return i;
  }
  return -1;
}

bool VBaseMesh::SetNodes(std::vector<VModelNode> nodes, const hkvMat4& rootTransform) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // A parent must come before its child, so ComputeNodeTransforms can work in one forward pass.
    if (nodes[i].parent < -1 || nodes[i].parent >= int(i))
      return false;
  }
  m_nodes = std::move(nodes);
  m_rootTransform = rootTransform;
  // The skin refers to nodes by index, so it is dropped with the old hierarchy.
  m_bones.clear();
  m_bindPositions.clear();
  m_bindNormals.clear();
  m_skinWeights.clear();
  return true;
}

void VBaseMesh::GetRestPose(std::vector<VModelNodePose>& pose) const {
  pose.resize(m_nodes.size());
  for (std::size_t i = 0; i < m_nodes.size(); ++i)
    pose[i] = {m_nodes[i].translation, m_nodes[i].rotation, m_nodes[i].scale};
}

namespace {
// The rotation's columns scaled per axis, then the translation: scale first, then rotate, then
// move.
hkvMat4 trsMatrix(const hkvVec3& t, const hkvQuat& r, const hkvVec3& s) {
  hkvMat3 m = r.getAsMat3();
  m.setColumn(0, m.getColumn(0) * s.x);
  m.setColumn(1, m.getColumn(1) * s.y);
  m.setColumn(2, m.getColumn(2) * s.z);
  return hkvMat4(m, t);
}
} // namespace

void VBaseMesh::ComputeNodeTransforms(const std::vector<VModelNodePose>* pose,
                                      std::vector<hkvMat4>& modelSpace) const {
  modelSpace.resize(m_nodes.size());
  // Pose entries replace rest values; a null or shorter pose leaves the remaining nodes at rest.
  // Roots are placed by m_rootTransform.
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const VModelNode& n = m_nodes[i];
    hkvMat4 local = pose && i < pose->size()
                        ? trsMatrix((*pose)[i].translation, (*pose)[i].rotation, (*pose)[i].scale)
                        : trsMatrix(n.translation, n.rotation, n.scale);
    modelSpace[i] = (n.parent >= 0 ? modelSpace[std::size_t(n.parent)] : m_rootTransform) * local;
  }
}

bool VBaseMesh::SetSkin(std::vector<VModelBone> bones, std::vector<hkvVec3> bindPositions,
                        std::vector<hkvVec3> bindNormals, std::vector<VSkinWeights> weights) {
  const std::size_t n = m_positions.size();
  // One bind position, normal and weight set per current vertex, and at most 65535 bones.
  if (bindPositions.size() != n || bindNormals.size() != n || weights.size() != n || bones.size() > 65535)
    return false;
  for (const VModelBone& b : bones) {
    if (b.node < 0 || b.node >= GetNodeCount())
      return false;
  }
  for (const VSkinWeights& w : weights) {
    for (int k = 0; k < 4; ++k) {
      // Only non-zero weights must name an existing bone; a zero weight may carry any index.
      if (w.weight[k] != 0.0f && w.bone[k] >= bones.size())
        return false;
    }
  }
  m_bones = std::move(bones);
  m_bindPositions = std::move(bindPositions);
  m_bindNormals = std::move(bindNormals);
  m_skinWeights = std::move(weights);
  return true;
}

void VBaseMesh::SkinVertices(const std::vector<hkvMat4>& nodeModel, std::vector<hkvVec3>& positions,
                             std::vector<hkvVec3>& normals) const {
  // A mesh that cannot be skinned, or a node list of the wrong length, gives the rest vertices.
  if (!IsDeformable() || nodeModel.size() != m_nodes.size()) {
    positions = m_positions;
    normals = m_normals;
    return;
  }
  positions.resize(m_bindPositions.size());
  normals.resize(m_bindPositions.size());
  static std::vector<hkvMat4> palette;
  // An empty previous palette counts every bone as moved, so every vertex is written.
  skin(nodeModel, positions.data(), normals.data(), {}, palette);
}

bool VBaseMesh::SkinInto(const std::vector<hkvMat4>& nodeModel, VBaseMesh& target) const {
  // The target must have this mesh's vertex and normal counts; otherwise nothing changes.
  if (target.m_positions.size() != m_positions.size() || target.m_normals.size() != m_normals.size())
    return false;
  if (!IsDeformable() || nodeModel.size() != m_nodes.size() || m_bindPositions.size() != m_positions.size() ||
      m_normals.size() != m_positions.size()) {
    target.m_positions = m_positions;
    target.m_normals = m_normals;
    target.m_skinnedPalette.clear();
  } else {
    // The vertices still hold the last skinning unless something else
    // changed them since.
    static const std::vector<hkvMat4> none;
    static std::vector<hkvMat4> palette;
    // The old palette is used only when the target's revision is still the one its last skinning
    // set, i.e. nothing else has changed its vertices since; otherwise every vertex is rewritten.
    const bool kept = target.m_skinnedRevision == target.m_revision && !target.m_skinnedPalette.empty();
    skin(nodeModel, target.m_positions.data(), target.m_normals.data(), kept ? target.m_skinnedPalette : none,
         palette);
    // The target keeps this palette, and the static vector takes the target's old storage for the
    // next call.
    target.m_skinnedPalette.swap(palette);
  }
  ++target.m_revision;
  // Recorded after the increment: revision 7 becomes 8 and so does m_skinnedRevision; a later
  // UpdateVertices makes it 9, and the next SkinInto rewrites all vertices.
  target.m_skinnedRevision = target.m_revision;
  return true;
}

namespace {
// A bone's matrix as the skinning applies it: the columns of its rotation
// part and its translation.
struct BoneLanes {
  hkvLanes column[3];
  hkvLanes translation;

  // rotation * v, summed as hkvMat3Apply sums it.
  hkvLanes turn(const hkvVec3& v) const {
    return column[0] * hkvSplat(v.x) + column[1] * hkvSplat(v.y) + column[2] * hkvSplat(v.z);
  }
};
} // namespace

// Each palette entry is the bone's node matrix times its inverse bind matrix. A vertex none of
// whose weighted bones moved is skipped and keeps what positions and normals already hold.
void VBaseMesh::skin(const std::vector<hkvMat4>& nodeModel, hkvVec3* positions, hkvVec3* normals,
                     const std::vector<hkvMat4>& previous, std::vector<hkvMat4>& palette) const {
  // Per bone: its matrix, the parts of it the vertices take (what
  // transformPosition and transformDirection take each time) and whether it
  // moved since the previous palette. The work lists live on from call to
  // call (models are skinned on the main thread while drawing).
  static std::vector<BoneLanes> bone;
  static std::vector<unsigned char> moved;
  const std::size_t bones = m_bones.size();
  palette.resize(bones);
  bone.resize(bones);
  moved.resize(bones);
  // Only a previous palette with one matrix per bone is compared.
  const bool compare = previous.size() == bones;
  for (std::size_t b = 0; b < bones; ++b) {
    palette[b] = nodeModel[std::size_t(m_bones[b].node)] * m_bones[b].inverseBind;
    const hkvMat3 rotation = palette[b].getRotationalPart();
    for (int c = 0; c < 3; ++c)
      bone[b].column[c] = hkvLanesOf(rotation.getColumn(c));
    bone[b].translation = hkvLanesOf(palette[b].getTranslation());
    // Bitwise comparison of the 16 floats, so any change in representation, even 0 to -0, counts
    // as a move.
    moved[b] = !compare || std::memcmp(palette[b].data(), previous[b].data(), 16 * sizeof(float)) != 0;
  }
  const std::size_t n = m_bindPositions.size();
  for (std::size_t i = 0; i < n; ++i) {
    const VSkinWeights& w = m_skinWeights[i];
    hkvLanes p, nl;
    // Exactly one bone at full weight takes a single transform.
    if (w.weight[0] == 1.0f && w.weight[1] == 0.0f && w.weight[2] == 0.0f && w.weight[3] == 0.0f) {
      // Bound to one bone (a node-animated part): one transform.
      const std::size_t b = w.bone[0];
      if (!moved[b])
        continue;
      p = bone[b].turn(m_bindPositions[i]) + bone[b].translation;
      nl = bone[b].turn(m_bindNormals[i]);
    } else {
      bool any = false;
      // If any weighted bone moved, the whole vertex is recomputed from all its weights.
      for (int k = 0; k < 4; ++k)
        any = any || (w.weight[k] != 0.0f && moved[w.bone[k]]);
      if (!any)
        continue;
      p = hkvSplat(0.0f);
      nl = hkvSplat(0.0f);
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] == 0.0f)
          continue;
        const BoneLanes& bl = bone[w.bone[k]];
        p += (bl.turn(m_bindPositions[i]) + bl.translation) * hkvSplat(w.weight[k]);
        nl += bl.turn(m_bindNormals[i]) * hkvSplat(w.weight[k]);
      }
    }
    hkvVec3 nr(nl[0], nl[1], nl[2]);
    // A zero-length blended normal falls back to the rest normal, or +z without one.
    if (!hkvVec3Normalize(nr))
      nr = i < m_normals.size() ? m_normals[i] : hkvVec3(0, 0, 1);
    positions[i].set(p[0], p[1], p[2]);
    normals[i] = nr;
  }
}

VisSkeletalAnimSequence_cl* VBaseMesh::GetSequence(int index) const {
  return index >= 0 && index < GetSequenceCount() ? m_sequences[std::size_t(index)].GetPtr() : nullptr;
}

VisSkeletalAnimSequence_cl* VBaseMesh::GetSequence(const char* name) const {
  if (!name)
    return nullptr;
  for (const auto& seq : m_sequences) {
    // The first case-insensitive match wins.
    if (VString(seq->GetName()).EqualsNoCase(name))
      return seq;
  }
  return nullptr;
}

void VBaseMesh::AddSequence(VisSkeletalAnimSequence_cl* sequence) {
  // A null sequence is ignored.
  if (sequence)
    m_sequences.emplace_back(sequence);
}

void VBaseMesh::AdoptContent(VBaseMesh& other) {
  // Adopting itself does nothing.
  if (&other == this)
    return;
  m_positions = std::move(other.m_positions);
  m_normals = std::move(other.m_normals);
  m_texCoords = std::move(other.m_texCoords);
  m_indices = std::move(other.m_indices);
  m_boundingBox = other.m_boundingBox;
  m_surfaces = std::move(other.m_surfaces);
  m_submeshes = std::move(other.m_submeshes);
  m_nodes = std::move(other.m_nodes);
  m_rootTransform = other.m_rootTransform;
  m_bones = std::move(other.m_bones);
  m_bindPositions = std::move(other.m_bindPositions);
  m_bindNormals = std::move(other.m_bindNormals);
  m_skinWeights = std::move(other.m_skinWeights);
  m_sequences = std::move(other.m_sequences);
  m_objMaterialLibraries = std::move(other.m_objMaterialLibraries);
  m_extraFiles = std::move(other.m_extraFiles);
  // The source is left as a default mesh; the filename is not taken over.
  other = VBaseMesh();
  ++m_revision;
}

// Copies the filename, geometry, surface list and runs but no nodes, bones, skin or sequences, so
// the copy serves as a SkinInto target with the same vertex counts.
VSmartPtr<VBaseMesh> VBaseMesh::CreateDeformableCopy() const {
  VSmartPtr<VBaseMesh> copy = new VBaseMesh();
  copy->m_sFilename = m_sFilename;
  copy->m_positions = m_positions;
  copy->m_normals = m_normals;
  copy->m_texCoords = m_texCoords;
  copy->m_indices = m_indices;
  copy->m_boundingBox = m_boundingBox;
  copy->m_surfaces = m_surfaces;
  copy->m_submeshes = m_submeshes;
  return copy;
}

bool VBaseMesh::ApplyMaterialLibrary(
    const char* text, std::size_t size,
    const std::function<void(VisSurface_cl*, const std::string&)>& setTexture,
    std::vector<std::string>& warnings, std::set<std::string>* defined) {
  // Statements of the format the game does not use are passed over; any
  // other line shows a damaged or foreign file.
  static const std::set<std::string> kKnown = {
      "newmtl",   "Ka",    "Kd",     "Ks",     "Ke",     "Ns",        "Ni",     "d",      "Tr",
      "Tf",       "illum", "map_Ka", "map_Kd", "map_Ks", "map_Ke",    "map_Ns", "map_d",  "map_bump",
      "map_Bump", "bump",  "disp",   "decal",  "refl",   "sharpness", "Pr",     "Pm",     "Ps",
      "Pc",       "Pcr",   "aniso",  "anisor", "norm",   "map_Pr",    "map_Pm", "map_Ps", "map_Pc"};
  // Any control byte other than tab, CR or LF rejects the whole file before a surface is touched.
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
      warnings.push_back("not a material library (binary data at byte " + std::to_string(i) + ")");
      return false;
    }
  }
  int strangeLines = 0;
  std::string firstStrange;
  VisSurface_cl* current = nullptr;
  const char* p = text;
  const char* end = text + size;
  int lineNo = 0;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n')
      ++lineEnd;
    ++lineNo;
    std::string line(p, lineEnd);
    p = lineEnd < end ? lineEnd + 1 : end;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    std::size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#')
      continue;
    std::size_t b = line.find_first_of(" \t", a);
    std::string keyword = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
    std::string rest;
    if (b != std::string::npos) {
      std::size_t c = line.find_first_not_of(" \t", b);
      if (c != std::string::npos)
        rest = line.substr(c);
    }
    // Unknown keywords are counted; only the first is reported, cut to 32 bytes and escaped by
    // printable.
    if (!kKnown.count(keyword)) {
      if (strangeLines++ == 0)
        firstStrange = "line " + std::to_string(lineNo) + " '" + printable(keyword.substr(0, 32)) + "'";
      continue;
    }
    if (keyword == "newmtl") {
      // Names match surfaces case-insensitively; an unknown name leaves current null, so the
      // statements up to the next newmtl are skipped, though the name still goes into defined.
      int index = FindSurface(rest.c_str());
      current = index >= 0 ? GetSurface(index) : nullptr;
      if (defined)
        defined->insert(rest);
      continue;
    }
    if (!current)
      continue;
    float f[3] = {0, 0, 0};
    int got = 0;
    if (keyword == "Kd") {
      if (!parseFloats(rest.data(), rest.data() + rest.size(), f, 3, got) || got != 3) {
        warnings.push_back("line " + std::to_string(lineNo) + ": Kd needs three numbers");
        continue;
      }
      // Keeps the existing alpha, so a d line before Kd keeps its opacity.
      VColorRef c = VColorRef::fromFloat(f[0], f[1], f[2], current->GetBaseColor().a / 255.0f);
      current->SetBaseColor(c);
    } else if (keyword == "d" || keyword == "Tr") {
      if (!parseFloats(rest.data(), rest.data() + rest.size(), f, 1, got) || got != 1) {
        warnings.push_back("line " + std::to_string(lineNo) + ": " + keyword + " needs a number");
        continue;
      }
      // d is opacity and Tr transparency: "Tr 0.25" gives 0.75; results are clamped to 0..1.
      float opacity = std::clamp(keyword == "d" ? f[0] : 1.0f - f[0], 0.0f, 1.0f);
      VColorRef c = current->GetBaseColor();
      c.a = VColorRef::fromFloat(0, 0, 0, opacity).a;
      current->SetBaseColor(c);
      current->SetTransparencyType(opacity < 1.0f ? VIS_TRANSP_ALPHA : VIS_TRANSP_NONE);
    } else if (keyword == "map_Kd") {
      // Options ("-o u v", "-s ...") come first; the file name is the last word.
      std::size_t last = rest.find_last_of(" \t");
      std::string file = last == std::string::npos ? rest : rest.substr(last + 1);
      if (file.empty()) {
        warnings.push_back("line " + std::to_string(lineNo) + ": map_Kd without a file");
        continue;
      }
      if (setTexture)
        setTexture(current, file);
    }
  }
  if (strangeLines > 0)
    warnings.push_back(std::to_string(strangeLines) +
                       " line(s) are no material statements (the first: " + firstStrange + ")");
  // Whoever writes a material library ends its lines; a file cut in the
  // middle of one may still read as whole, with the statements after the cut
  // (a texture, a colour) gone.
  if (size > 0 && text[size - 1] != '\n')
    warnings.push_back("line " + std::to_string(lineNo) +
                       " has no line break: the file may be cut short there");
  // Warnings do not fail the read; only binary data returns false.
  return true;
}

void VBaseMesh::AddDependencies(const VTypedObject* owner, VResourceSnapshot& snapshot) const {
  // Primitives are built in memory and depend on no file.
  if (IsPrimitiveDescription(GetFilename()))
    return;
  if (!m_sFilename.IsEmpty())
    snapshot.AddFileDependency(owner, GetFilename(), 0);
  for (const std::string& f : m_extraFiles)
    snapshot.AddFileDependency(owner, f.c_str(), 0);
  for (const auto& s : m_surfaces) {
    const char* texture = s->GetDiffuseTextureName();
    // Textures made in memory (embedded images, stand-ins) carry a '#'.
    if (*texture && !std::strchr(texture, '#'))
      snapshot.AddFileDependency(owner, texture, 0);
  }
}
