#pragma once
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VisMeshBuffer_cl.h"
#include "engine/world/VisObject3D_cl.h"

// A 3D object that draws mesh buffers at its place (textured quads, text
// meshes). Mesh-buffer objects are drawn in every view whose filter mask
// shares a bit with their visibility bitmask, after the opaque world, sorted
// by render order (VRenderOrder; 256 by default) and, while sub-order
// sorting is on, by sub-order; objects of equal rank in creation order.
// Mesh buffers are drawn double-sided, unlit, in their vertex colours times
// their channel-0 texture.
class VisMeshBufferObject_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisMeshBufferObject_cl)
public:
  VisMeshBufferObject_cl();
  explicit VisMeshBufferObject_cl(VisMeshBuffer_cl* meshBuffer);
  ~VisMeshBufferObject_cl() override;

  int AddMeshBuffer(VisMeshBuffer_cl* meshBuffer);
  void RemoveAllMeshBuffers() { m_buffers.clear(); }
  // Replaces every mesh buffer by this one (null: none).
  void SetMeshBuffer(VisMeshBuffer_cl* meshBuffer);
  int GetMeshBufferCount() const { return int(m_buffers.size()); }
  VisMeshBuffer_cl* GetMeshBuffer(int index) const;

  void SetOrder(int order, int subOrder = 0);
  int GetOrder() const { return m_iOrder; }
  int GetSubOrder() const { return m_iSubOrder; }
  // Sorting by sub-order among objects of one render order (off at start).
  static void SetSubOrderSorting(bool enabled);
  static bool GetSubOrderSorting();

  void SetVisibleBitmask(unsigned mask) { m_iVisibleBitmask = mask; }
  unsigned GetVisibleBitmask() const { return m_iVisibleBitmask; }
  // A technique for all its mesh buffers (null: each buffer's own).
  void SetTechnique(VCompiledTechnique* technique) { m_spTechnique = technique; }
  VCompiledTechnique* GetTechnique() const { return m_spTechnique; }
  // Kept for the callers' sake: the orientation is always available both
  // as Euler angles and as a matrix.
  void SetUseEulerAngles(BOOL use) { m_bEulerAngles = use; }
  BOOL GetUseEulerAngles() const { return m_bEulerAngles; }

  // A disposed object is no longer drawn.
  void DisposeObject() override;
  bool IsDisposed() const { return m_bDisposed; }

  // Every mesh-buffer object alive, in creation order.
  static const std::vector<VisMeshBufferObject_cl*>& GetAll();
  // Adds the commands of one object for a view (the renderer's side).
  void draw(VSceneDrawContext& context);

private:
  std::vector<VSmartPtr<VisMeshBuffer_cl>> m_buffers;
  int m_iOrder = VRenderOrder::MESH_BUFFERS;
  int m_iSubOrder = 0;
  unsigned m_iVisibleBitmask = 0xFFFFFFFFu;
  VSmartPtr<VCompiledTechnique> m_spTechnique;
  BOOL m_bEulerAngles = FALSE;
  bool m_bDisposed = false;
};
