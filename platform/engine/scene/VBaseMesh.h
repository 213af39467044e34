#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VBoundingBox.h"

// Triangle mesh data on the CPU: per-vertex positions, normals and texture
// coordinates, three vertex indices per triangle (counter-clockwise seen
// from the front), and the bounding box of the positions. Built from a
// Wavefront OBJ file or as one of the engine's primitives; physics builds
// collision shapes from it and the renderer uploads it. Units are metres,
// z is up; texture coordinate (0, 0) is the top-left corner of the image.
//
// Primitive descriptions (the name a primitive mesh is known by):
//   "#box sx sy sz"                      centred box with these edge lengths
//   "#cylinder radius height [segments]" along z, centred (16 segments)
//   "#sphere radius [segments [rings]]"  centred (16 segments, 8 rings)
class VBaseMesh : public VRefCounter {
public:
  VBaseMesh() = default;

  // The file name or primitive description the mesh was made from.
  const char* GetFilename() const { return m_sFilename.AsChar(); }
  void SetFilename(const char* name) { m_sFilename = name; }

  int GetVertexCount() const { return static_cast<int>(m_positions.size()); }
  int GetTriangleCount() const { return static_cast<int>(m_indices.size() / 3); }
  const std::vector<hkvVec3>& GetPositions() const { return m_positions; }
  const std::vector<hkvVec3>& GetNormals() const { return m_normals; }
  const std::vector<hkvVec2>& GetTexCoords() const { return m_texCoords; }
  const std::vector<std::uint32_t>& GetIndices() const { return m_indices; }
  const VBoundingBox& GetBoundingBox() const { return m_boundingBox; }

  // Builders; each replaces the content. LoadObj reads v, vt, vn and f lines
  // (polygons become triangle fans, negative indices count from the end,
  // other statements are skipped); normals missing in the file are computed.
  // On bad data it keeps the old content and says why in `error`.
  bool LoadObj(const char* text, std::size_t size, VString& error);
  void CreateBox(const hkvVec3& size);
  void CreateCylinder(float radius, float height, int segments = 16);
  void CreateSphere(float radius, int segments = 16, int rings = 8);
  bool CreateFromPrimitiveDescription(const char* description, VString& error);
  static bool IsPrimitiveDescription(const char* name) { return name && name[0] == '#'; }

  // Replaces the content; false (nothing changed) when the arrays do not fit
  // together or an index is out of range. Empty normals or texture
  // coordinates are filled in.
  bool SetData(std::vector<hkvVec3> positions, std::vector<hkvVec3> normals, std::vector<hkvVec2> texCoords,
               std::vector<std::uint32_t> indices);

private:
  void computeNormals();

  VString m_sFilename;
  std::vector<hkvVec3> m_positions;
  std::vector<hkvVec3> m_normals;
  std::vector<hkvVec2> m_texCoords;
  std::vector<std::uint32_t> m_indices;
  VBoundingBox m_boundingBox;
};
