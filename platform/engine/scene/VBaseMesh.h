#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/hkvMat4.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/world/VBoundingBox.h"

class VMeshDrawChunks;
class VResourceSnapshot;
class VTypedObject;

// A run of triangles drawn with one surface (material) of the model:
// `indexCount` indices from `firstIndex`; surface -1 means none (the
// renderer's flat colour).
struct VBaseMeshSubmesh {
  int firstIndex = 0;
  int indexCount = 0;
  int surface = -1;
};

// A node of the model's hierarchy (a bone for animation and bone proxies):
// its name, its parent (-1 for a top node; parents come before their
// children) and its rest transform relative to the parent.
struct VModelNode {
  VString name;
  int parent = -1;
  hkvVec3 translation;
  hkvQuat rotation;
  hkvVec3 scale{1, 1, 1};
};

// A node's local transform in a pose.
struct VModelNodePose {
  hkvVec3 translation;
  hkvQuat rotation;
  hkvVec3 scale{1, 1, 1};
};

// A matrix of the skinning palette: the node whose transform moves the
// vertices and the inverse of its transform in the pose the vertices were
// made in.
struct VModelBone {
  int node = -1;
  hkvMat4 inverseBind;
};

// Up to four bones moving a vertex, with weights summing to 1.
struct VSkinWeights {
  std::uint16_t bone[4] = {0, 0, 0, 0};
  float weight[4] = {1, 0, 0, 0};
};

// A model: triangle mesh data on the CPU (per-vertex positions, normals and
// texture coordinates, three vertex indices per triangle, counter-clockwise
// seen from the front, and the bounding box of the positions), its surfaces
// (materials) with the runs of triangles drawn with each, and, for models
// from glTF files, the node hierarchy, the skinning data and the named
// animation sequences. Built from a glTF 2.0 file, a Wavefront OBJ file
// (with its material library) or as one of the engine's primitives; physics
// builds collision shapes from the positions (the rest pose) and the
// renderer draws it. Units are metres, z is up; texture coordinate (0, 0)
// is the top-left corner of the image.
//
// Primitive descriptions (the name a primitive mesh is known by):
//   "#box sx sy sz"                      centred box with these edge lengths
//   "#cylinder radius height [segments]" along z, centred (16 segments)
//   "#sphere radius [segments [rings]]"  centred (16 segments, 8 rings)
class VBaseMesh : public VRefCounter {
public:
  VBaseMesh() = default;
  ~VBaseMesh() override;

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
  // Replaces positions and normals only (same count; a deformed copy of an
  // animated model). False (nothing changed) when the counts differ.
  bool UpdateVertices(const std::vector<hkvVec3>& positions, const std::vector<hkvVec3>& normals);
  // Grows with every change of the vertex or index data or of the runs
  // (the renderer uploads a mesh again when it changed).
  unsigned GetRevision() const { return m_revision; }
  // The mesh cut into chunks of nearby triangles, for drawing only what a
  // view can see (VMeshDrawChunks); null for a mesh too small to be worth
  // it. Made on first use, and again after a change of the data or runs.
  const VMeshDrawChunks* GetDrawChunks() const;
  // The index list the renderer draws from: the chunks' when there are any
  // (the same triangles, each run's sorted cell by cell), else GetIndices.
  const std::vector<std::uint32_t>& GetDrawIndices() const;

  // Surfaces and the runs of triangles drawn with them. Without runs the
  // whole mesh is one run without a surface.
  int GetSurfaceCount() const { return static_cast<int>(m_surfaces.size()); }
  VisSurface_cl* GetSurface(int index) const;
  // Index of the surface of that name (case ignored), -1 when none.
  int FindSurface(const char* name) const;
  int AddSurface(VisSurface_cl* surface);
  int GetSubmeshCount() const;
  VBaseMeshSubmesh GetSubmesh(int index) const;
  // False (nothing changed) when a run leaves the index list, does not hold
  // whole triangles or names a surface that does not exist.
  bool SetSubmeshes(std::vector<VBaseMeshSubmesh> submeshes);

  // Node hierarchy (bones). Nodes are found by name ignoring case.
  int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
  const VModelNode& GetNode(int index) const { return m_nodes[static_cast<std::size_t>(index)]; }
  int FindNode(const char* name) const;
  // Transform from the top nodes' space into model space (the file's axes
  // turned into the engine's).
  const hkvMat4& GetRootTransform() const { return m_rootTransform; }
  // False (nothing changed) when a parent does not come before its child.
  bool SetNodes(std::vector<VModelNode> nodes, const hkvMat4& rootTransform);
  // Model-space transforms of the nodes in a pose (null: the rest pose).
  void ComputeNodeTransforms(const std::vector<VModelNodePose>* pose, std::vector<hkvMat4>& modelSpace) const;
  // The rest pose as a pose.
  void GetRestPose(std::vector<VModelNodePose>& pose) const;

  // Skinning: every vertex is moved by up to four bones from its position
  // in bind space. A model that has it can be deformed by its animations.
  bool IsDeformable() const { return !m_skinWeights.empty(); }
  const std::vector<VModelBone>& GetBones() const { return m_bones; }
  // False (nothing changed) when the arrays do not match the vertices or
  // name bones or nodes that do not exist.
  bool SetSkin(std::vector<VModelBone> bones, std::vector<hkvVec3> bindPositions,
               std::vector<hkvVec3> bindNormals, std::vector<VSkinWeights> weights);
  // Positions and normals of the vertices with the nodes at `nodeModel`
  // (from ComputeNodeTransforms).
  void SkinVertices(const std::vector<hkvMat4>& nodeModel, std::vector<hkvVec3>& positions,
                    std::vector<hkvVec3>& normals) const;
  // The same, straight into the vertices of `target` (this model's
  // deformable copy, CreateDeformableCopy); false (nothing changed) when its
  // vertex count differs.
  bool SkinInto(const std::vector<hkvMat4>& nodeModel, VBaseMesh& target) const;

  // Animation sequences by index or name (case ignored; null when missing).
  int GetSequenceCount() const { return static_cast<int>(m_sequences.size()); }
  VisSkeletalAnimSequence_cl* GetSequence(int index) const;
  VisSkeletalAnimSequence_cl* GetSequence(const char* name) const;
  void AddSequence(VisSkeletalAnimSequence_cl* sequence);

  // Takes over everything of `other` but its file name (`other` is left
  // empty).
  void AdoptContent(VBaseMesh& other);

  // A mesh with the same triangles, surfaces and runs whose vertices can be
  // changed on its own (UpdateVertices): what an animated entity draws.
  VSmartPtr<VBaseMesh> CreateDeformableCopy() const;

  // Adds the files the model needs to a snapshot, for `owner`: the model
  // file (unless a primitive), the files it reads besides (buffers, material
  // libraries) and the texture files of its surfaces.
  void AddDependencies(const VTypedObject* owner, VResourceSnapshot& snapshot) const;
  void AddExtraFile(const std::string& file) { m_extraFiles.push_back(file); }

  // The names of the material libraries an OBJ file refers to (mtllib) and
  // applying one: each "newmtl" fills the surface of that name (Kd colour,
  // d or Tr transparency, map_Kd texture, which `resolveTexture` turns into
  // the surface's texture through `setTexture`) and goes into `defined`.
  // Problems go to `warnings`: a file that is not text is not applied at all
  // (false), lines that are no material statements are counted.
  const std::vector<std::string>& GetObjMaterialLibraries() const { return m_objMaterialLibraries; }
  bool ApplyMaterialLibrary(const char* text, std::size_t size,
                            const std::function<void(VisSurface_cl*, const std::string&)>& setTexture,
                            std::vector<std::string>& warnings, std::set<std::string>* defined = nullptr);

private:
  // Skins the vertices into the arrays (as many as there are bind
  // positions). `previous`, when not empty, is the palette the arrays were
  // last skinned with: a vertex whose bones' matrices are the same as then
  // already holds its result and is left alone. `palette` receives the
  // palette of this call.
  void skin(const std::vector<hkvMat4>& nodeModel, hkvVec3* positions, hkvVec3* normals,
            const std::vector<hkvMat4>& previous, std::vector<hkvMat4>& palette) const;

  void computeNormals();

  VString m_sFilename;
  std::vector<hkvVec3> m_positions;
  std::vector<hkvVec3> m_normals;
  std::vector<hkvVec2> m_texCoords;
  std::vector<std::uint32_t> m_indices;
  VBoundingBox m_boundingBox;
  unsigned m_revision = 0;
  mutable std::shared_ptr<const VMeshDrawChunks> m_drawChunks;
  mutable bool m_drawChunksMade = false;
  mutable unsigned m_drawChunksRevision = 0; // m_revision they were made from
  std::vector<VSmartPtr<VisSurface_cl>> m_surfaces;
  std::vector<VBaseMeshSubmesh> m_submeshes;
  std::vector<VModelNode> m_nodes;
  hkvMat4 m_rootTransform;
  std::vector<VModelBone> m_bones;
  std::vector<hkvVec3> m_bindPositions;
  std::vector<hkvVec3> m_bindNormals;
  std::vector<VSkinWeights> m_skinWeights;
  // On a deformable copy: the palette its vertices were last skinned with
  // and the revision that left them (SkinInto).
  std::vector<hkvMat4> m_skinnedPalette;
  unsigned m_skinnedRevision = 0;
  std::vector<VSmartPtr<VisSkeletalAnimSequence_cl>> m_sequences;
  std::vector<std::string> m_objMaterialLibraries;
  std::vector<std::string> m_extraFiles;
};
