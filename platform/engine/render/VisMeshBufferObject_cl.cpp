/*
 * Tracks every live mesh-buffer object in a registry and turns each one into draw commands for a
 * view. For each buffer, draw copies its whole triangles, the object's world matrix and the
 * buffer's channel-0 texture into a command, then fills shader constants and transparency from the
 * object's technique or else the buffer's own. A static switch records whether sub-order sorting
 * is on. Disposed objects, and objects whose visibility mask shares no bit with the view's filter,
 * emit nothing.
 */
#include "engine/render/VisMeshBufferObject_cl.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/time/IVTimer.h"

#include <algorithm>

#include "engine/core/VModule.h"
#include "engine/render/VDrawList.h"

VTYPE_IMPLEMENT(VisMeshBufferObject_cl, VisObject3D_cl, &gEngineModule)

namespace {
std::vector<VisMeshBufferObject_cl*>& objects() {
  // Never destroyed: objects may go after static destruction began.
  static auto* all = new std::vector<VisMeshBufferObject_cl*>();
  return *all;
}
// A process-wide flag read by GetSubOrderSorting; it starts off.
bool& subOrderSorting() {
  static bool enabled = false;
  return enabled;
}
} // namespace

VisMeshBufferObject_cl::VisMeshBufferObject_cl() {
  objects().push_back(this);
}

// Delegates to the default constructor, so the object is registered before its first buffer is
// added.
VisMeshBufferObject_cl::VisMeshBufferObject_cl(VisMeshBuffer_cl* meshBuffer) : VisMeshBufferObject_cl() {
  AddMeshBuffer(meshBuffer);
}

VisMeshBufferObject_cl::~VisMeshBufferObject_cl() {
  auto& all = objects();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<VisMeshBufferObject_cl*>& VisMeshBufferObject_cl::GetAll() {
  return objects();
}

// Null buffers are refused with -1, so every stored buffer is non-null; otherwise the new buffer's
// index is returned.
int VisMeshBufferObject_cl::AddMeshBuffer(VisMeshBuffer_cl* meshBuffer) {
  if (!meshBuffer)
    return -1;
  m_buffers.emplace_back(meshBuffer);
  return int(m_buffers.size()) - 1;
}

void VisMeshBufferObject_cl::SetMeshBuffer(VisMeshBuffer_cl* meshBuffer) {
  // Holds a reference while the list is cleared, so passing a buffer this object already holds
  // does not free it before it is added again.
  VSmartPtr<VisMeshBuffer_cl> keep = meshBuffer;
  m_buffers.clear();
  AddMeshBuffer(meshBuffer);
}

VisMeshBuffer_cl* VisMeshBufferObject_cl::GetMeshBuffer(int index) const {
  return index >= 0 && index < int(m_buffers.size()) ? m_buffers[std::size_t(index)].GetPtr() : nullptr;
}

void VisMeshBufferObject_cl::SetOrder(int order, int subOrder) {
  m_iOrder = order;
  m_iSubOrder = subOrder;
}

void VisMeshBufferObject_cl::SetSubOrderSorting(bool enabled) {
  subOrderSorting() = enabled;
}

bool VisMeshBufferObject_cl::GetSubOrderSorting() {
  return subOrderSorting();
}

void VisMeshBufferObject_cl::DisposeObject() {
  // The flag is set before the base class runs, so draw skips the object from then on.
  m_bDisposed = true;
  VisObject3D_cl::DisposeObject();
}

void VisMeshBufferObject_cl::draw(VSceneDrawContext& context) {
  if (m_bDisposed || (m_iVisibleBitmask & context.renderFilterMask) == 0)
    return;
  hkvMat4 world = GetWorldMatrix();
  for (const auto& buffer : m_buffers) {
    // Buffers with fewer than three vertices make no triangle and are skipped.
    if (buffer->GetVertexCount() < 3)
      continue;
    VDrawCommand& c = context.addGeometry();
    const std::vector<VSimpleVertex>& v = buffer->GetVertices();
    // Drops a trailing partial triangle: 8 vertices copy 6, matching itemCount 8 / 3 = 2.
    c.geometry.assign(v.begin(), v.begin() + std::ptrdiff_t(v.size() - v.size() % 3));
    std::copy(world.data(), world.data() + 16, c.transform);
    c.texture = buffer->GetChannelTexture(0);
    c.textureName = c.texture ? c.texture->GetFilename() : "";
    // Transparent buffers do not write depth, so objects behind them still draw.
    c.state = VSimpleRenderState_t(buffer->GetDefaultTransparency(),
                                   RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_FILTERING |
                                       (buffer->GetDefaultTransparency() != VIS_TRANSP_NONE
                                            ? unsigned(RENDERSTATEFLAG_NODEPTHWRITE)
                                            : 0u));
    // The object's technique overrides the buffer's default technique.
    VCompiledTechnique* technique = m_spTechnique ? m_spTechnique.GetPtr() : buffer->GetDefaultTechnique();
    if (technique) {
      c.techniqueName = technique->GetEffectName();
      c.lit = false;
      if (VCompiledShaderPass* pass = technique->GetShader(0)) {
        // Starts from constant buffer 1 of the technique's first pass, then lets the pass fill in
        // this object's values.
        c.constants = *pass->GetConstantBuffer(1);
        pass->UpdateObjectConstants(this, c.constants);
      }
      // Animated effects scroll their texture: the offset of this moment,
      // "AnimSpeed" texture lengths a second along v, kept within one length.
      if (c.constants.GetRegisterByName("AnimSpeed") >= 0) {
        // Without a timer the offset is 0. For example, a time of 2.5 s and an AnimSpeed of 0.3
        // give 0.75; the floor also keeps negative scrolls within [0, 1).
        const double now = Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
        const double scroll = now * double(c.constants.GetFloat("AnimSpeed"));
        c.constants.SetValue("UVScroll", {0.0f, float(scroll - std::floor(scroll)), 0.0f, 0.0f});
      }
      VCompiledEffect* effect = technique->GetSourceEffect();
      // A non-negative effect transparency replaces the buffer's transparency.
      if (effect && effect->GetTransparency() >= 0)
        c.state.SetTransparency(effect->GetTransparency());
    }
    c.label = GetObjectKey();
    c.itemCount = buffer->GetVertexCount() / 3;
  }
}
