/*
 * Turns a glTF model held in memory, text or binary, into the engine's mesh. tinygltf parses it;
 * embedded images are decoded within pixel budgets, and external files are fetched only through
 * resolveUri and the caller's Files hooks. read then flattens the chosen scene's node tree into
 * the engine's nodes, parents first, and builds one surface per material. It merges every
 * primitive's triangles into shared vertex and index arrays, with each vertex posed at rest and
 * weighted to bones. Animations are read last and decide whether the skin is kept, and everything
 * is built in a fresh mesh that the target adopts only on success.
 */
#include "engine/scene/VGltfModelReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "engine/render/VTextureObject.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VGltfImageDecoder.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/scene/VisSurface_cl.h"

namespace {
using tinygltf::Model;

// Limits that keep a damaged file from asking for huge amounts of memory.
constexpr std::size_t kMaxVertices = std::size_t(1) << 22;
// These are totals over the whole model, 2^22 = 4,194,304 vertices and 2^24 = 16,777,216 indices;
// readPrimitive checks its running totals against them before the arrays grow.
constexpr std::size_t kMaxIndices = std::size_t(1) << 24;
// Caps the nodes kept by the hierarchy walk in read, which fails once it reaches this count.
constexpr std::size_t kMaxNodes = 4096;

// State shared by one reading pass. The parsed model, the name that paths are resolved against,
// the caller's hooks and the warning list all belong to the caller; error holds only the first
// failure.
struct Context {
  const Model& model;
  const char* fileName;
  const VGltfModelReader::Files& files;
  std::vector<std::string>& warnings;
  std::string error;
  const std::map<int, std::string>* leftOut = nullptr; // images the pixel budgets left out, and why
  // Keeps the first reason given and always returns false, so callers can write return c.fail(...)
  // and a generic message from an outer caller never replaces a precise inner one.
  bool fail(const std::string& why) {
    if (error.empty())
      error = why;
    return false;
  }
};

// Gives the scalars per element for an accessor type. Types not read here, such as MAT2 or MAT3,
// give 0, which viewAccessor then refuses as the wrong type.
int componentCount(int type) {
  switch (type) {
  case TINYGLTF_TYPE_SCALAR:
    return 1;
  case TINYGLTF_TYPE_VEC2:
    return 2;
  case TINYGLTF_TYPE_VEC3:
    return 3;
  case TINYGLTF_TYPE_VEC4:
    return 4;
  case TINYGLTF_TYPE_MAT4:
    return 16;
  default:
    return 0;
  }
}

// Gives the bytes per component; unknown component types give 0, which viewAccessor refuses.
int componentSize(int componentType) {
  switch (componentType) {
  case TINYGLTF_COMPONENT_TYPE_BYTE:
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    return 1;
  case TINYGLTF_COMPONENT_TYPE_SHORT:
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    return 2;
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
  case TINYGLTF_COMPONENT_TYPE_FLOAT:
    return 4;
  default:
    return 0;
  }
}

// The bytes of every element of an accessor, bounds-checked: `count`
// elements of `elementSize` bytes, `stride` apart, from `data` (null when
// the accessor has no buffer view: every element is zero).
struct AccessorView {
  const unsigned char* data = nullptr;
  std::size_t count = 0;
  std::size_t stride = 0;
  int components = 0;
  int componentType = 0;
  bool normalized = false;
};

// Checks accessor index against the expected component count and fills view. On failure
// Context::fail records why, and view must not be used. Offsets are summed in 64 bits, so large
// offsets from the file cannot wrap around.
bool viewAccessor(Context& c, int index, int wantComponents, AccessorView& view) {
  const Model& m = c.model;
  if (index < 0 || std::size_t(index) >= m.accessors.size())
    return c.fail("accessor " + std::to_string(index) + " does not exist");
  const tinygltf::Accessor& a = m.accessors[std::size_t(index)];
  if (a.sparse.isSparse)
    return c.fail("accessor " + std::to_string(index) + " is sparse (not supported)");
  int comps = componentCount(a.type);
  int csize = componentSize(a.componentType);
  if (comps != wantComponents || csize == 0)
    return c.fail("accessor " + std::to_string(index) + " has the wrong type");
  view.count = a.count;
  view.components = comps;
  view.componentType = a.componentType;
  view.normalized = a.normalized;
  std::size_t elementSize = std::size_t(comps) * std::size_t(csize);
  // With no buffer view, the accessor reads as zeros, and the readers below leave their
  // zero-filled output unchanged.
  if (a.bufferView < 0) {
    view.data = nullptr;
    view.stride = elementSize;
    return true;
  }
  if (std::size_t(a.bufferView) >= m.bufferViews.size())
    return c.fail("accessor " + std::to_string(index) + " names a missing buffer view");
  const tinygltf::BufferView& bv = m.bufferViews[std::size_t(a.bufferView)];
  if (bv.buffer < 0 || std::size_t(bv.buffer) >= m.buffers.size())
    return c.fail("buffer view " + std::to_string(a.bufferView) + " names a missing buffer");
  const std::vector<unsigned char>& buffer = m.buffers[std::size_t(bv.buffer)].data;
  // A byteStride of 0 means the elements are tightly packed.
  std::size_t stride = bv.byteStride ? bv.byteStride : elementSize;
  if (stride < elementSize)
    return c.fail("buffer view " + std::to_string(a.bufferView) + " has a stride below the element size");
  // Everything in 64-bit arithmetic, each step checked against the buffer.
  unsigned long long viewEnd = (unsigned long long)bv.byteOffset + bv.byteLength;
  unsigned long long start = (unsigned long long)bv.byteOffset + a.byteOffset;
  if (viewEnd > buffer.size() || start > viewEnd)
    return c.fail("buffer view " + std::to_string(a.bufferView) + " lies outside its buffer");
  if (a.count > 0) {
    // The span runs to the end of the last element. For example, count 10, stride 16 and 12-byte
    // elements give 9*16+12 = 156 bytes, which must fit between start and the view's end.
    unsigned long long span = (unsigned long long)(a.count - 1) * stride + elementSize;
    // Counts above 2^32 are refused outright, before the span test.
    if (a.count > (1ull << 32) || span > viewEnd - start)
      return c.fail("accessor " + std::to_string(index) + " reaches past its buffer view");
  }
  // data now points at the first element, and the checks above keep every later read at data +
  // i*stride inside the buffer.
  view.data = buffer.data() + start;
  view.stride = stride;
  return true;
}

// Converts one component at p to float, and non-finite floats become 0. Normalized unsigned types
// scale to [0,1]; for example, byte 200 gives 200/255 ≈ 0.784. Signed types divide by their
// positive maximum and are clamped, so byte -128 gives -128/127 ≈ -1.008, which becomes -1.
float readComponent(const unsigned char* p, int type, bool normalized) {
  switch (type) {
  case TINYGLTF_COMPONENT_TYPE_FLOAT: {
    float f;
    std::memcpy(&f, p, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    return normalized ? float(*p) / 255.0f : float(*p);
  case TINYGLTF_COMPONENT_TYPE_BYTE: {
    auto v = static_cast<std::int8_t>(*p);
    return normalized ? std::max(float(v) / 127.0f, -1.0f) : float(v);
  }
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return normalized ? float(v) / 65535.0f : float(v);
  }
  case TINYGLTF_COMPONENT_TYPE_SHORT: {
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
  }
  case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return float(v);
  }
  default:
    return 0.0f;
  }
}

// Floats of an accessor (count x components); integer types only when normalized.
bool readFloats(Context& c, int index, int components, std::vector<float>& out) {
  AccessorView v;
  if (!viewAccessor(c, index, components, v))
    return false;
  // Accepts floats, or integer types marked normalized; plain integers such as joint numbers go
  // through readUInts instead.
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !v.normalized)
    return c.fail("accessor " + std::to_string(index) + " holds integers where numbers are expected");
  // The output is sized before the null check, so an accessor without a buffer view yields count x
  // components zeros.
  out.assign(v.count * std::size_t(components), 0.0f);
  if (!v.data)
    return true;
  int csize = componentSize(v.componentType);
  for (std::size_t i = 0; i < v.count; ++i) {
    const unsigned char* e = v.data + i * v.stride;
    for (int k = 0; k < components; ++k)
      out[i * std::size_t(components) + std::size_t(k)] =
          readComponent(e + k * csize, v.componentType, v.normalized);
  }
  return true;
}

// Unsigned integers of an accessor (indices, joints).
bool readUInts(Context& c, int index, int components, std::vector<std::uint32_t>& out) {
  AccessorView v;
  if (!viewAccessor(c, index, components, v))
    return false;
  // Only unsigned types pass, and each is widened to 32 bits; for example, a u16 index 65535 stays
  // 65535. Signed and float accessors fail.
  if (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
    return c.fail("accessor " + std::to_string(index) + " does not hold unsigned integers");
  out.assign(v.count * std::size_t(components), 0);
  if (!v.data)
    return true;
  int csize = componentSize(v.componentType);
  for (std::size_t i = 0; i < v.count; ++i) {
    const unsigned char* e = v.data + i * v.stride;
    for (int k = 0; k < components; ++k) {
      const unsigned char* p = e + k * csize;
      std::uint32_t value = 0;
      if (csize == 1) {
        value = *p;
      } else if (csize == 2) {
        std::uint16_t u16;
        std::memcpy(&u16, p, 2);
        value = u16;
      } else {
        std::memcpy(&value, p, 4);
      }
      out[i * std::size_t(components) + std::size_t(k)] = value;
    }
  }
  return true;
}

// This is a template so it takes both the file's doubles (node matrices) and floats read from
// accessors (inverse bind matrices). m[0], m[4] and m[8] form the first row of a column-major
// matrix, so the 3x3 part is handed over row by row; m[12], m[13] and m[14] are the translation.
template <class T> hkvMat4 matrixFromGltf(const T* m) {
  // Column-major 4x4; the bottom row is taken to be (0, 0, 0, 1).
  hkvMat3 r{static_cast<float>(m[0]), static_cast<float>(m[4]), static_cast<float>(m[8]),
            static_cast<float>(m[1]), static_cast<float>(m[5]), static_cast<float>(m[9]),
            static_cast<float>(m[2]), static_cast<float>(m[6]), static_cast<float>(m[10])};
  return hkvMat4(r, hkvVec3(float(m[12]), float(m[13]), float(m[14])));
}

// Returns true for an empty vector, which is why every caller also checks the field's size first.
bool finiteAll(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// glTF's axes into the engine's: x_e = z_g, y_e = x_g, z_e = y_g.
hkvMat4 axisConversion() {
  return hkvMat4(hkvMat3(0, 0, 1, 1, 0, 0, 0, 1, 0), hkvVec3());
}

// Accumulates the whole model across primitives. The per-vertex arrays run in parallel (the same
// index is the same vertex), indices are absolute into them, runs group consecutive indices by
// surface, and boneIndex gives each (node, slot) pair a single bone.
struct Builder {
  std::vector<hkvVec3> positions, normals, bindPositions, bindNormals;
  std::vector<hkvVec2> uvs;
  std::vector<std::uint32_t> indices;
  std::vector<VSkinWeights> weights;
  std::vector<VBaseMeshSubmesh> runs;
  std::vector<VModelBone> bones;
  std::map<std::pair<int, int>, int> boneIndex; // (node, skin joint slot or -1) -> bone
};

// Reads one string from a material's extras object. A missing key, extras that are not an object,
// or a value that is not a string all give an empty string.
std::string materialString(const tinygltf::Value& extras, const char* key) {
  if (!extras.IsObject() || !extras.Has(key))
    return std::string();
  const tinygltf::Value& v = extras.Get(key);
  return v.IsString() ? v.Get<std::string>() : std::string();
}

// Adds one surface per material in file order, so surface i is material i, which readPrimitive
// relies on when it uses p.material directly. Textures are made on demand per image and cached in
// imageTextures, null results included, so an image shared by several materials is created, or
// warned about, only once.
void readSurfaces(Context& c, VBaseMesh& mesh, std::map<int, VTextureObject*>& imageTextures) {
  const Model& m = c.model;
  auto textureOf = [&](int textureIndex) -> VTextureObject* {
    if (textureIndex < 0 || std::size_t(textureIndex) >= m.textures.size())
      return nullptr;
    int source = m.textures[std::size_t(textureIndex)].source;
    if (source < 0 || std::size_t(source) >= m.images.size())
      return nullptr;
    auto cached = imageTextures.find(source);
    if (cached != imageTextures.end())
      return cached->second;
    const tinygltf::Image& img = m.images[std::size_t(source)];
    VTextureObject* tex = nullptr;
    // This branch handles an image the loader decoded. Its pixels must be exactly width x height
    // RGBA bytes (4 x 2 pixels need 32 bytes) before createTexture gets them, under a name that is
    // unique per model and image.
    if (!img.image.empty() && img.width > 0 && img.height > 0 &&
        img.image.size() == std::size_t(img.width) * std::size_t(img.height) * 4) {
      if (c.files.createTexture)
        tex = c.files.createTexture(std::string(c.fileName) + "#image" + std::to_string(source), img.width,
                                    img.height, img.image.data());
    } else if (!img.uri.empty()) {
      std::string path;
      if (!VGltfModelReader::resolveUri(c.fileName, img.uri, path))
        c.warnings.push_back("image " + std::to_string(source) + ": '" + img.uri +
                             "' is not a file inside the data folders");
      else if (c.files.loadTexture)
        tex = c.files.loadTexture(path);
    } else if (c.leftOut && c.leftOut->count(source)) {
      c.warnings.push_back("image " + std::to_string(source) + " is left out: " + c.leftOut->at(source));
    } else {
      c.warnings.push_back("image " + std::to_string(source) + " could not be decoded");
    }
    imageTextures[source] = tex;
    return tex;
  };
  for (std::size_t i = 0; i < m.materials.size(); ++i) {
    const tinygltf::Material& mat = m.materials[i];
    VSmartPtr<VisSurface_cl> s =
        new VisSurface_cl(mat.name.empty() ? ("material" + std::to_string(i)).c_str() : mat.name.c_str());
    const std::vector<double>& f = mat.pbrMetallicRoughness.baseColorFactor;
    // Only a complete, finite RGBA factor replaces the surface's default colour.
    if (f.size() == 4 && finiteAll(f))
      s->SetBaseColor(VColorRef::fromFloat(float(f[0]), float(f[1]), float(f[2]), float(f[3])));
    s->SetDiffuseTexture(textureOf(mat.pbrMetallicRoughness.baseColorTexture.index));
    // OPAQUE, or any other mode, leaves transparency and alpha testing untouched.
    if (mat.alphaMode == "BLEND") {
      s->SetTransparencyType(VIS_TRANSP_ALPHA);
    } else if (mat.alphaMode == "MASK") {
      // glTF's default cutoff is 0.5; a non-finite value falls back to it, and the result is
      // clamped to [0,1].
      float cutoff = std::isfinite(mat.alphaCutoff) ? float(mat.alphaCutoff) : 0.5f;
      s->SetAlphaTestThreshold(std::clamp(cutoff, 0.0f, 1.0f));
    }
    s->SetDoubleSided(mat.doubleSided);
    // These are engine extras: an effect name with optional effectParams. Without an effect name,
    // the params are ignored.
    std::string effect = materialString(mat.extras, "effect");
    if (!effect.empty())
      s->SetEffect(effect.c_str(), materialString(mat.extras, "effectParams").c_str());
    mesh.AddSurface(s);
  }
}

// Triangle indices of a primitive (lists, strips and fans), relative to its vertices.
bool primitiveTriangles(Context& c, const tinygltf::Primitive& p, std::size_t vertexCount,
                        std::vector<std::uint32_t>& tris) {
  // A non-indexed primitive uses 0..vertexCount-1 as its indices, so both cases share the range
  // check and the mode conversion below.
  std::vector<std::uint32_t> idx;
  if (p.indices >= 0) {
    if (!readUInts(c, p.indices, 1, idx))
      return false;
  } else {
    idx.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
      idx[i] = std::uint32_t(i);
  }
  // Every index is checked before any triangle is built, so readPrimitive can index its per-vertex
  // arrays without further bounds checks.
  for (std::uint32_t i : idx) {
    if (i >= vertexCount)
      return c.fail("an index names a vertex that does not exist");
  }
  tris.clear();
  // -1 is tinygltf's value for a missing mode, which glTF defines as triangles. A trailing partial
  // triangle is dropped, so 7 indices keep 6.
  if (p.mode == TINYGLTF_MODE_TRIANGLES || p.mode == -1) {
    idx.resize(idx.size() - idx.size() % 3);
    tris = std::move(idx);
  } else if (p.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // Strip triangles alternate the order of their first two corners so all of them face the same
    // way. Indices a b c d e give (a,b,c), (c,b,d) and (c,d,e).
    for (std::size_t i = 2; i < idx.size(); ++i) {
      if (i % 2 == 0)
        tris.insert(tris.end(), {idx[i - 2], idx[i - 1], idx[i]});
      else
        tris.insert(tris.end(), {idx[i - 1], idx[i - 2], idx[i]});
    }
  } else if (p.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // In a fan every triangle shares the first index, so 0 1 2 3 gives (0,1,2) and (0,2,3).
    for (std::size_t i = 2; i < idx.size(); ++i)
      tris.insert(tris.end(), {idx[0], idx[i - 1], idx[i]});
  } else {
    // Points and lines give no triangles. Returning true with tris empty lets readPrimitive skip
    // the primitive without failing the read.
    c.warnings.push_back("a primitive of points or lines is skipped");
  }
  return true;
}

// Returns the bone for (node, slot), appending one with the given inverse bind on first use; later
// calls with the same key ignore their matrix. A rigid node uses slot -1, and a skinned joint uses
// a key built from skin and joint slot, so one node used both ways gets separate bones.
int boneFor(Builder& b, int node, int slot, const hkvMat4& inverseBind) {
  auto key = std::make_pair(node, slot);
  auto it = b.boneIndex.find(key);
  if (it != b.boneIndex.end())
    return it->second;
  b.bones.push_back({node, inverseBind});
  int index = int(b.bones.size()) - 1;
  b.boneIndex.emplace(key, index);
  return index;
}

// Appends one primitive's vertices, triangles and bone weights to b. Positions and normals are
// stored twice: once as read (bind) and once moved into the rest pose by restModel, which is
// indexed by our node numbers. Returns true with nothing added when the primitive has no
// triangles, and false with c.error set on any mismatch.
bool readPrimitive(Context& c, Builder& b, const tinygltf::Primitive& p, int ourNode,
                   const tinygltf::Node& node, const std::map<int, int>& nodeMap,
                   const std::vector<hkvMat4>& restModel, VBaseMesh& mesh, int& defaultSurface) {
  auto attr = [&](const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  };
  int posAcc = attr("POSITION");
  if (posAcc < 0) {
    c.warnings.push_back("a primitive without positions is skipped");
    return true;
  }
  std::vector<float> pos, nrm, uv, wts;
  std::vector<std::uint32_t> joints;
  if (!readFloats(c, posAcc, 3, pos))
    return false;
  std::size_t n = pos.size() / 3;
  // The vertex cap is checked before anything is appended.
  if (b.positions.size() + n > kMaxVertices)
    return c.fail("the model has too many vertices");
  // A present attribute must have exactly one entry per position. If readFloats already failed,
  // its own error stands.
  if (attr("NORMAL") >= 0 && (!readFloats(c, attr("NORMAL"), 3, nrm) || nrm.size() != pos.size()))
    return c.fail(c.error.empty() ? "normals do not match the positions" : c.error);
  if (attr("TEXCOORD_0") >= 0 && (!readFloats(c, attr("TEXCOORD_0"), 2, uv) || uv.size() != n * 2))
    return c.fail(c.error.empty() ? "texture coordinates do not match the positions" : c.error);
  std::vector<std::uint32_t> tris;
  if (!primitiveTriangles(c, p, n, tris))
    return false;
  // Without triangles (points, lines, or fewer than three indices), nothing is added and no
  // surface is made.
  if (tris.empty())
    return true;
  if (b.indices.size() + tris.size() > kMaxIndices)
    return c.fail("the model has too many triangles");

  // Skinned by the node's skin, or moved rigidly by the node itself.
  const tinygltf::Skin* skin = nullptr;
  std::vector<float> inverseBinds;
  // A skin applies only when the node has one and the primitive has both JOINTS_0 and WEIGHTS_0.
  // Otherwise the primitive follows its node rigidly, even if the node names a skin.
  if (node.skin >= 0 && attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0) {
    if (std::size_t(node.skin) >= c.model.skins.size())
      return c.fail("a node names a skin that does not exist");
    skin = &c.model.skins[std::size_t(node.skin)];
    if (!readUInts(c, attr("JOINTS_0"), 4, joints) || joints.size() != n * 4 ||
        !readFloats(c, attr("WEIGHTS_0"), 4, wts) || wts.size() != n * 4)
      return c.fail(c.error.empty() ? "joints or weights do not match the positions" : c.error);
    if (skin->inverseBindMatrices >= 0 && !readFloats(c, skin->inverseBindMatrices, 16, inverseBinds))
      return false;
    // Without inverse bind matrices, every joint uses identity. With them, there must be at least
    // 16 floats per joint, so 3 joints need 48.
    if (skin->joints.empty() || (!inverseBinds.empty() && inverseBinds.size() < skin->joints.size() * 16))
      return c.fail("a skin's joints and inverse bind matrices do not match");
    // Every joint must be a node reached by the scene walk, since bones refer to our node numbers
    // through nodeMap.
    for (int j : skin->joints) {
      if (!nodeMap.count(j))
        return c.fail("a skin joint is not a node of the scene");
    }
  }

  int surface = -1;
  // Materials map one-to-one to the surfaces made by readSurfaces. A missing or out-of-range
  // material uses a single 'default' surface, made lazily and shared across the model.
  if (p.material >= 0 && p.material < mesh.GetSurfaceCount()) {
    surface = p.material;
  } else {
    if (defaultSurface < 0)
      defaultSurface = mesh.AddSurface(new VisSurface_cl("default"));
    surface = defaultSurface;
  }

  // This primitive's indices are offset by the vertices already stored, and the vertex cap keeps
  // that sum well within 32 bits.
  std::uint32_t base = std::uint32_t(b.positions.size());
  const hkvMat4& nodeModel = restModel[std::size_t(ourNode)];
  for (std::size_t i = 0; i < n; ++i) {
    hkvVec3 bindPos(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
    hkvVec3 bindNrm = nrm.empty() ? hkvVec3() : hkvVec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
    VSkinWeights w;
    hkvVec3 restPos, restNrm;
    if (skin) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        // Negative weights count as zero. A zero weight is pointed at slot 0, so an unused or
        // out-of-range joint number never indexes the skin.
        float weight = std::max(wts[i * 4 + std::size_t(k)], 0.0f);
        std::uint32_t slot = joints[i * 4 + std::size_t(k)];
        if (weight > 0.0f && slot >= skin->joints.size())
          return c.fail("a vertex names a joint that the skin does not have");
        if (weight <= 0.0f)
          slot = 0;
        hkvMat4 ibm;
        if (!inverseBinds.empty())
          ibm = matrixFromGltf(inverseBinds.data() + std::size_t(slot) * 16);
        int jointNode = nodeMap.at(skin->joints[slot]);
        // The key is skin*65536 + slot, so skin 1, slot 3 gives 65539; each skin and joint slot
        // gets its own key.
        w.bone[k] = std::uint16_t(boneFor(b, jointNode, node.skin * 65536 + int(slot), ibm));
        w.weight[k] = weight;
        sum += weight;
      }
      // If all weights are zero, the vertex follows its first bone fully. Otherwise the weights
      // are scaled to sum to 1, so 0.2, 0.2, 0, 0 becomes 0.5, 0.5, 0, 0.
      if (sum <= 0.0f) {
        w.weight[0] = 1.0f;
        for (int k = 1; k < 4; ++k)
          w.weight[k] = 0.0f;
      } else {
        for (float& x : w.weight)
          x /= sum;
      }
      // The rest pose is the weighted sum, over the used bones, of each bone's rest model matrix
      // times its inverse bind, applied to the bind position and normal.
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] == 0.0f)
          continue;
        const VModelBone& bone = b.bones[w.bone[k]];
        hkvMat4 mtx = restModel[std::size_t(bone.node)] * bone.inverseBind;
        restPos += mtx.transformPosition(bindPos) * w.weight[k];
        restNrm += mtx.transformDirection(bindNrm) * w.weight[k];
      }
    } else {
      // A rigid vertex gets one bone for its own node with an identity inverse bind, and is moved
      // by that node's rest matrix.
      w.bone[0] = std::uint16_t(boneFor(b, ourNode, -1, hkvMat4()));
      restPos = nodeModel.transformPosition(bindPos);
      restNrm = nodeModel.transformDirection(bindNrm);
    }
    // Zero-length normals, including those of primitives without normals, become +Z.
    if (!restNrm.normalize())
      restNrm = hkvVec3(0, 0, 1);
    b.positions.push_back(restPos);
    b.normals.push_back(restNrm);
    b.bindPositions.push_back(bindPos);
    b.bindNormals.push_back(bindNrm);
    b.uvs.push_back(uv.empty() ? hkvVec2() : hkvVec2(uv[i * 2], uv[i * 2 + 1]));
    b.weights.push_back(w);
  }
  // Bone numbers are stored in 16 bits, so more than 65535 bones fail the read.
  if (b.bones.size() > 65535)
    return c.fail("the model has too many bones");
  // The primitive joins the previous run when that run has the same surface and ends where this
  // primitive's indices start. Consecutive primitives of one material thus become one submesh.
  if (!b.runs.empty() && b.runs.back().surface == surface &&
      b.runs.back().firstIndex + b.runs.back().indexCount == int(b.indices.size())) {
    b.runs.back().indexCount += int(tris.size());
  } else {
    b.runs.push_back({int(b.indices.size()), int(tris.size()), surface});
  }
  for (std::uint32_t t : tris)
    b.indices.push_back(base + t);
  return true;
}

// Turns each glTF animation into a skeletal sequence on the mesh, naming unnamed ones by position.
// Nothing here fails the read: a bad channel becomes a warning and is skipped, and a sequence is
// added even when none of its channels survived.
void readAnimations(Context& c, VBaseMesh& mesh, const std::map<int, int>& nodeMap) {
  const Model& m = c.model;
  for (std::size_t a = 0; a < m.animations.size(); ++a) {
    const tinygltf::Animation& anim = m.animations[a];
    std::string name = anim.name.empty() ? "animation" + std::to_string(a) : anim.name;
    if (mesh.GetSequence(name.c_str())) {
      c.warnings.push_back("animation '" + name + "' appears twice; the first one counts");
      continue;
    }
    VSmartPtr<VisSkeletalAnimSequence_cl> seq = new VisSkeletalAnimSequence_cl(name.c_str());
    for (const tinygltf::AnimationChannel& ch : anim.channels) {
      auto node = nodeMap.find(ch.target_node);
      // Channels on nodes outside the scene walk, or with a bad sampler index, are skipped without
      // a warning.
      if (node == nodeMap.end() || ch.sampler < 0 || std::size_t(ch.sampler) >= anim.samplers.size())
        continue;
      VisSkeletalAnimSequence_cl::Channel channel;
      channel.node = node->second;
      int width = 3;
      if (ch.target_path == "translation")
        channel.path = VisSkeletalAnimSequence_cl::Path::Translation;
      else if (ch.target_path == "rotation")
        channel.path = VisSkeletalAnimSequence_cl::Path::Rotation, width = 4;
      else if (ch.target_path == "scale")
        channel.path = VisSkeletalAnimSequence_cl::Path::Scale;
      else
        continue; // morph weights are not animated
      const tinygltf::AnimationSampler& s = anim.samplers[std::size_t(ch.sampler)];
      // CUBICSPLINE is played linearly between its key values, STEP stays stepped, and any other
      // mode plays linearly.
      bool cubic = s.interpolation == "CUBICSPLINE";
      channel.interpolation = s.interpolation == "STEP" ? VisSkeletalAnimSequence_cl::Interpolation::Step
                                                        : VisSkeletalAnimSequence_cl::Interpolation::Linear;
      std::vector<float> values;
      // A fresh context per channel keeps each channel's accessor error local, so it only becomes
      // a warning and never reaches c.error.
      Context local{c.model, c.fileName, c.files, c.warnings, {}};
      if (!readFloats(local, s.input, 1, channel.times) || !readFloats(local, s.output, width, values)) {
        c.warnings.push_back("animation '" + name + "': " + local.error);
        continue;
      }
      std::size_t keys = channel.times.size();
      // Cubic splines store three values per key, so 2 rotation keys need 2*4 = 8 floats, or 24
      // when cubic.
      if (values.size() != keys * std::size_t(width) * (cubic ? 3 : 1)) {
        c.warnings.push_back("animation '" + name + "': a channel's keys and values do not match");
        continue;
      }
      if (cubic) {
        // In-tangent, value, out-tangent per key: the values alone, played linearly.
        std::vector<float> plain;
        // Key k's value starts at (3k+1)*width. With width 3, key 0 takes floats 3..5 and key 1
        // takes floats 12..14.
        for (std::size_t k = 0; k < keys; ++k)
          plain.insert(plain.end(), values.begin() + std::ptrdiff_t((k * 3 + 1) * std::size_t(width)),
                       values.begin() + std::ptrdiff_t((k * 3 + 2) * std::size_t(width)));
        values = std::move(plain);
      }
      channel.values = std::move(values);
      if (!seq->AddChannel(std::move(channel)))
        c.warnings.push_back("animation '" + name + "': a channel with bad key times is skipped");
    }
    mesh.AddSequence(seq);
  }
}

// What the embedded images of the model being read may still decode.
struct ImageBudget {
  // Pixels (width x height) this model may still decode; read replaces this default with
  // Files::modelPixels.
  std::size_t modelLeft = VGltfModelReader::MaxModelPixels;
  // Shared across the scene's models when the caller passes one; null means there is no scene-wide
  // limit.
  std::size_t* sceneLeft = nullptr;
  std::map<int, std::string> leftOut; // image index -> why
};

// tinygltf's image callback. It returns true on every path so the model still loads, and an image
// it cannot or may not decode keeps empty pixels. Size refusals are recorded in leftOut for
// readSurfaces to report, and only a successful decode is charged to the budgets.
bool imageLoader(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
  auto* budget = static_cast<ImageBudget*>(user);
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Not fatal: the surfaces go without this texture.
  if (err)
    err->clear();
  image->image.clear();
  // probe reads only the header, so the size limits are checked before any decoding work.
  if (!VGltfImageDecoder::probe(bytes, size, w, h))
    return true;
  if (w > VGltfImageDecoder::MaxSide || h > VGltfImageDecoder::MaxSide) {
    budget->leftOut[index] = std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
                             std::to_string(VGltfImageDecoder::MaxSide) + " a picture may have on a side";
    return true;
  }
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  // For example, a 2048 x 2048 image is 4,194,304 pixels. With 3,000,000 left for the model, it is
  // left out and neither budget is charged.
  const bool sceneFull = budget->sceneLeft && pixels > *budget->sceneLeft;
  if (pixels > budget->modelLeft || sceneFull) {
    budget->leftOut[index] = std::to_string(w) + " x " + std::to_string(h) + " pixels would go beyond the " +
                             (sceneFull ? std::to_string(*budget->sceneLeft) + " pixels the scene's models"
                                        : std::to_string(budget->modelLeft) + " pixels the model") +
                             " may still decode";
    return true;
  }
  if (!VGltfImageDecoder::decode(bytes, size, w, h, rgba))
    return true;
  budget->modelLeft -= pixels;
  if (budget->sceneLeft)
    *budget->sceneLeft -= pixels;
  // The image is marked as 8-bit RGBA, which readSurfaces confirms through the width*height*4 size
  // check.
  image->width = w;
  image->height = h;
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(rgba);
  return true;
}

// Handed to the file callbacks: the model's name, for resolving relative URIs, and the caller's
// hooks.
struct FsUser {
  const char* fileName;
  const VGltfModelReader::Files* files;
};

// Reports a file as present when a reader is given and the URI resolves inside the data folders;
// whether it can actually be read is left to fsRead.
bool fsExists(const std::string& path, void* user) {
  auto* u = static_cast<FsUser*>(user);
  std::string resolved;
  return u->files->readFile && VGltfModelReader::resolveUri(u->fileName, path, resolved);
}

// URIs are returned unchanged, since fsExists and fsRead resolve them against the model's folder.
std::string fsExpand(const std::string& path, void*) {
  return path;
}

// Fetches an external buffer or image only through resolveUri and Files::readFile. A failure
// appends one line to err, with the reader's reason when it gave one.
bool fsRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto* u = static_cast<FsUser*>(user);
  std::string resolved;
  std::string why;
  if (!u->files->readFile || !VGltfModelReader::resolveUri(u->fileName, path, resolved) ||
      !u->files->readFile(resolved, *out, why)) {
    if (err)
      *err += "file '" + path + "' cannot be read" + (why.empty() ? "" : " (" + why + ")") + "\n";
    return false;
  }
  return true;
}

// Refuses every write request.
bool fsWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err)
    *err += "models are never written\n";
  return false;
}
} // namespace

// Turns a URI relative to modelFile into a data-folder path with '/' separators and no '.' or '..'
// parts. Escapes are decoded first, so '%2E%2E' counts as '..'. Absolute paths, anything
// containing ':' (drive letters, schemes such as data:) and NUL bytes are refused, as are paths
// that climb above the top or come out empty. Model 'models/car/car.gltf' with URI
// '..%2Ftex/a.png' gives 'models/tex/a.png'.
bool VGltfModelReader::resolveUri(const char* modelFile, const std::string& uri, std::string& path) {
  // Decode %xx escapes.
  std::string name;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Only a complete two-hex-digit escape is decoded; a '%' followed by anything else is kept as
    // it is.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      name += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      name += uri[i];
    }
  }
  if (name.empty() || name.find('\0') != std::string::npos || name.find(':') != std::string::npos ||
      name[0] == '/' || name[0] == '\\')
    return false;
  std::string folder = modelFile ? modelFile : "";
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // The folder is the model's folder with its trailing slash, or empty when the model's name has
  // no folder part.
  std::size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  std::string joined = folder + name;
  std::replace(joined.begin(), joined.end(), '\\', '/');
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The test uses <= so the part after the last slash is also visited. Empty parts from '//' or a
  // trailing slash are dropped below.
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos)
      end = joined.size();
    std::string part = joined.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      // Up one folder, but never above the data folder's top.
      if (parts.empty())
        return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // A URI that resolves to the top itself, such as 'a/..', names no file.
  if (parts.empty())
    return false;
  path.clear();
  for (std::size_t i = 0; i < parts.size(); ++i)
    path += (i ? "/" : "") + parts[i];
  return true;
}

// Parses bytes as glTF and replaces mesh's content only on success. error gets the first failure,
// and warnings collects both tinygltf's warnings and the reader's own. The order matters: nodes
// and rest transforms come before primitives, which use them; surfaces come before primitives,
// which index them; animations come before the skin decision.
bool VGltfModelReader::read(VBaseMesh& mesh, const unsigned char* bytes, std::size_t size,
                            const char* fileName, const Files& files, std::string& error,
                            std::vector<std::string>& warnings) {
  Model model;
  std::string err, warn;
  bool loaded = false;
  ImageBudget budget;
  budget.modelLeft = files.modelPixels;
  budget.sceneLeft = files.scenePixelsLeft;
  try {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&imageLoader, &budget);
    FsUser user{fileName ? fileName : "", &files};
    tinygltf::FsCallbacks fs{&fsExists, &fsExpand, &fsRead, &fsWrite, &user};
    loader.SetFsCallbacks(fs);
    // Binary glTF starts with the magic 'glTF', and everything else is parsed as JSON text. The
    // length is capped at 32 bits for tinygltf's unsigned size, and the base folder is empty
    // because the file callbacks resolve paths themselves.
    if (size >= 4 && std::memcmp(bytes, "glTF", 4) == 0)
      loaded = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes,
                                           unsigned(std::min<std::size_t>(size, 0xFFFFFFFFu)), "");
    else
      loaded = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes),
                                          unsigned(std::min<std::size_t>(size, 0xFFFFFFFFu)), "");
  } catch (const std::exception& e) {
    // An exception from the parser becomes an ordinary read error.
    err = e.what();
    loaded = false;
  }
  if (!warn.empty())
    warnings.push_back(warn);
  if (!loaded) {
    error = err.empty() ? "not a glTF model" : err;
    // Trailing newlines from the messages (fsRead adds one per line) are trimmed.
    while (!error.empty() && error.back() == '\n')
      error.pop_back();
    return false;
  }

  Context c{model, fileName ? fileName : "", files, warnings, {}, &budget.leftOut};
  // The nodes of the scene, parents before children.
  std::vector<int> roots;
  // The default scene is used when it is valid, else scene 0. A file without scenes uses every
  // node that is no node's child as a root.
  if (!model.scenes.empty()) {
    int scene = model.defaultScene >= 0 && std::size_t(model.defaultScene) < model.scenes.size()
                    ? model.defaultScene
                    : 0;
    roots = model.scenes[std::size_t(scene)].nodes;
  } else {
    std::set<int> children;
    for (const tinygltf::Node& n : model.nodes)
      children.insert(n.children.begin(), n.children.end());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
      if (!children.count(int(i)))
        roots.push_back(int(i));
    }
  }
  std::map<int, int> nodeMap; // glTF node -> ours
  std::vector<int> gltfOf;    // ours -> glTF node
  std::vector<VModelNode> nodes;
  std::vector<std::pair<int, int>> stack; // (glTF node, our parent)
  // Roots and children are pushed in reverse so the stack pops them in file order. The walk is
  // depth-first, so every node gets its number after its parent's.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    stack.push_back({*it, -1});
  while (!stack.empty()) {
    auto [g, parent] = stack.back();
    stack.pop_back();
    if (g < 0 || std::size_t(g) >= model.nodes.size()) {
      error = "a scene names node " + std::to_string(g) + ", which does not exist";
      return false;
    }
    // A node reached twice, as a shared child or through a cycle, is refused, which also keeps the
    // walk finite.
    if (nodeMap.count(g)) {
      error = "node " + std::to_string(g) + " appears twice in the hierarchy";
      return false;
    }
    if (nodes.size() >= kMaxNodes) {
      error = "the model has too many nodes";
      return false;
    }
    const tinygltf::Node& n = model.nodes[std::size_t(g)];
    VModelNode node;
    node.name = n.name.empty() ? ("node" + std::to_string(g)).c_str() : n.name.c_str();
    node.parent = parent;
    // A full matrix is split into translation, per-axis scale taken as the columns' lengths, and
    // rotation from the columns divided by those lengths. Columns of length 2, 1 and 1 give scale
    // (2, 1, 1), and a zero-length column is left undivided.
    if (n.matrix.size() == 16 && finiteAll(n.matrix)) {
      hkvMat4 mtx = matrixFromGltf(n.matrix.data());
      node.translation = mtx.getTranslation();
      hkvMat3 r = mtx.getRotationalPart();
      hkvVec3 cols[3] = {r.getColumn(0), r.getColumn(1), r.getColumn(2)};
      node.scale.set(cols[0].getLength(), cols[1].getLength(), cols[2].getLength());
      for (int k = 0; k < 3; ++k) {
        if (node.scale[k] > 0.0f)
          r.setColumn(k, cols[k] / node.scale[k]);
      }
      node.rotation.setFromMat3(r);
      if (!node.rotation.normalize())
        node.rotation.setIdentity();
    } else {
      // Each separate TRS field that is missing or not finite leaves VModelNode's default for it.
      if (n.translation.size() == 3 && finiteAll(n.translation))
        node.translation.set(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
      if (n.rotation.size() == 4 && finiteAll(n.rotation)) {
        node.rotation.set(float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                          float(n.rotation[3]));
        if (!node.rotation.normalize())
          node.rotation.setIdentity();
      }
      if (n.scale.size() == 3 && finiteAll(n.scale))
        node.scale.set(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
    }
    int ours = int(nodes.size());
    nodeMap[g] = ours;
    gltfOf.push_back(g);
    nodes.push_back(node);
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      stack.push_back({*it, ours});
  }

  // Everything is built in a fresh mesh first, so a failure leaves `mesh` alone.
  VSmartPtr<VBaseMesh> result = new VBaseMesh();
  // Nodes go in with the glTF-to-engine axis change; restModel then holds each node's rest-pose
  // model matrix, indexed by our node number.
  result->SetNodes(nodes, axisConversion());
  std::vector<hkvMat4> restModel;
  result->ComputeNodeTransforms(nullptr, restModel);
  std::map<int, VTextureObject*> imageTextures;
  readSurfaces(c, *result, imageTextures);
  Builder b;
  int defaultSurface = -1;
  // Primitives are read in our node order, so vertex order follows the hierarchy walk.
  for (std::size_t ours = 0; ours < gltfOf.size(); ++ours) {
    const tinygltf::Node& n = model.nodes[std::size_t(gltfOf[ours])];
    if (n.mesh < 0)
      continue;
    if (std::size_t(n.mesh) >= model.meshes.size()) {
      error = "a node names a mesh that does not exist";
      return false;
    }
    for (const tinygltf::Primitive& p : model.meshes[std::size_t(n.mesh)].primitives) {
      if (!readPrimitive(c, b, p, int(ours), n, nodeMap, restModel, *result, defaultSurface)) {
        error = c.error;
        return false;
      }
    }
  }
  // A model with no triangles at all fails, even when it has nodes or animations.
  if (b.indices.empty()) {
    error = "the model has no triangles";
    return false;
  }
  if (!result->SetData(b.positions, b.normals, b.uvs, b.indices) || !result->SetSubmeshes(b.runs)) {
    error = "the model's triangles do not fit together";
    return false;
  }
  readAnimations(c, *result, nodeMap);
  // Skinning data only matters when something can move the nodes.
  if (result->GetSequenceCount() > 0 && !result->SetSkin(std::move(b.bones), std::move(b.bindPositions),
                                                         std::move(b.bindNormals), std::move(b.weights))) {
    error = "the model's skin does not fit its vertices";
    return false;
  }

  // Files behind external buffers are recorded on the mesh as extra files. Embedded data: URIs and
  // URIs that do not resolve are not recorded.
  for (const tinygltf::Buffer& buffer : model.buffers) {
    std::string path;
    if (!buffer.uri.empty() && buffer.uri.compare(0, 5, "data:") != 0 &&
        VGltfModelReader::resolveUri(c.fileName, buffer.uri, path))
      result->AddExtraFile(path);
  }
  // Only at this point does the caller's mesh change.
  mesh.AdoptContent(*result);
  return true;
}
