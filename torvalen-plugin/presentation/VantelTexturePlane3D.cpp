/*
 * Builds a textured quad in world space from a mesh buffer object. The texture sets the reference
 * size, and clipping, scales, colour and alpha shape the six vertices, which are rebuilt after
 * each change. The object's rotation and position place the quad's corners, whose screen
 * projections answer the mouse hover and click tests. setTextur or setTextureObject must create
 * the buffer first, because rebuildVertices does nothing without it. After clearMeshBuffer, each
 * setter that checks m_spObject does nothing.
 */
#include "presentation/VantelTexturePlane3D.h"

#include <algorithm>

#include "engine/input/VMousePC.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelHelper.h"
#include "vehicles/VantelInputManager.h"

VantelTexturePlane3D::VantelTexturePlane3D() : m_spObject(new VisMeshBufferObject_cl()) {
  m_spObject->SetOrder(256, 50);
  m_spObject->SetUseEulerAngles(TRUE);
  // Static call: sub-order sorting is switched on for every mesh buffer object, not only this one.
  VisMeshBufferObject_cl::SetSubOrderSorting(true);
}

VantelTexturePlane3D::~VantelTexturePlane3D() {
  m_spBuffer = nullptr;
  m_spObject = nullptr;
}

void VantelTexturePlane3D::useTexture(VTextureObject* texture) {
  // A null texture gives size 0, so the quad collapses to a point.
  float w = texture ? float(texture->GetTextureWidth()) : 0.0f;
  float h = texture ? float(texture->GetTextureHeight()) : 0.0f;
  // The texture's size becomes the reference for the UVs, and the clip box resets to the whole
  // texture.
  m_sizeX = m_refWidth = w;
  m_sizeY = m_refHeight = h;
  m_clipLeft = 0.0f;
  m_clipRight = w;
  m_clipTop = 0.0f;
  m_clipBottom = h;
  rebuildVertices();
  // m_spBuffer must exist here; both callers create it first.
  for (int i = 0; i < VisMeshBuffer_cl::MAX_CHANNELS; ++i)
    m_spBuffer->SetChannelTexture(texture, i);
}

void VantelTexturePlane3D::setTextur(const char* file) {
  // Each call makes a new six-vertex buffer and replaces any earlier one on the object.
  m_spBuffer = new VisMeshBuffer_cl(6);
  m_spBuffer->SetDefaultTransparency(VIS_TRANSP_ALPHA);
  VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(file);
  useTexture(texture);
  if (m_spObject)
    m_spObject->SetMeshBuffer(m_spBuffer);
}

void VantelTexturePlane3D::setTextureObject(VTextureObject* texture) {
  if (!m_spBuffer) {
    // Without a quad yet, one is made as setTextur would.
    m_spBuffer = new VisMeshBuffer_cl(6);
    m_spBuffer->SetDefaultTransparency(VIS_TRANSP_ALPHA);
    if (m_spObject)
      m_spObject->SetMeshBuffer(m_spBuffer);
  }
  useTexture(texture);
}

void VantelTexturePlane3D::replaceTextureObject(VTextureObject* texture) {
  // Keeps the size, clipping and UVs; only the channel textures change.
  if (!m_spBuffer)
    return;
  for (int i = 0; i < VisMeshBuffer_cl::MAX_CHANNELS; ++i)
    m_spBuffer->SetChannelTexture(texture, i);
}

void VantelTexturePlane3D::rebuildVertices() {
  if (!m_spBuffer)
    return;
  // Half extents of the quad in the object's XZ plane; the quad lies at y 0.
  const float hx = m_sizeX * kUnitsPerTexel * m_scale * m_scaleX * 0.5f;
  const float hz = m_sizeY * kUnitsPerTexel * m_scale * m_scaleY * 0.5f;
  // A reference size of 0 is taken as 1 so the UV division never divides by zero.
  const float refW = m_refWidth > 0.0f ? m_refWidth : 1.0f, refH = m_refHeight > 0.0f ? m_refHeight : 1.0f;
  // A texture 256 wide clipped from 64 to 192 gives u from 0.25 to 0.75.
  const float l = m_clipLeft / refW, r = m_clipRight / refW, t = m_clipTop / refH, b = m_clipBottom / refH;
  // Two triangles, (tl, bl, br) and (tl, br, tr), matched by the UVs below.
  const hkvVec3 p[6] = {{-hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, -hz}, {hx, 0, hz}};
  const hkvVec2 uv[6] = {{l, t}, {l, b}, {r, b}, {l, t}, {r, b}, {r, t}};
  if (m_spBuffer->GetVertexCount() != 6)
    m_spBuffer->SetVertexCount(6);
  auto* v = static_cast<VSimpleVertex*>(m_spBuffer->LockVertices());
  for (int i = 0; i < 6; ++i)
    v[i].set(p[i], m_color, uv[i]);
  m_spBuffer->UnLockVertices();
}

void VantelTexturePlane3D::setPosition(const hkvVec3& position) {
  if (m_spObject)
    m_spObject->SetPosition(position);
}

void VantelTexturePlane3D::setOrientation(const hkvVec3& eulerAngles) {
  if (m_spObject)
    m_spObject->SetOrientation(eulerAngles);
}

void VantelTexturePlane3D::setRotationMatrix(const hkvMat3& rotation) {
  if (m_spObject)
    m_spObject->SetRotationMatrix(rotation);
}

void VantelTexturePlane3D::setLocalPosition(const hkvVec3& position) {
  if (m_spObject)
    m_spObject->SetLocalPosition(position);
}

void VantelTexturePlane3D::setLocalOrientation(const hkvVec3& eulerAngles) {
  if (m_spObject)
    m_spObject->SetLocalOrientation(eulerAngles);
}

void VantelTexturePlane3D::AttachToParent(VisObject3D_cl* parent) {
  if (m_spObject)
    m_spObject->AttachToParent(parent);
}

void VantelTexturePlane3D::DetachFromParent() {
  if (m_spObject)
    m_spObject->DetachFromParent();
}

hkvVec3 VantelTexturePlane3D::getPosition() const {
  return m_spObject ? m_spObject->GetPosition() : hkvVec3();
}

void VantelTexturePlane3D::setScale(float scale) {
  m_scale = scale;
  rebuildVertices();
}

void VantelTexturePlane3D::setScaleX(float scale) {
  // A per-axis scale resets the uniform scale to 1.
  m_scale = 1.0f;
  m_scaleX = scale;
  rebuildVertices();
}

void VantelTexturePlane3D::setScaleY(float scale) {
  m_scale = 1.0f;
  m_scaleY = scale;
  rebuildVertices();
}

void VantelTexturePlane3D::setAlpha(float alpha) {
  // Alpha 0.5 gives 127; values outside 0..1 are clamped.
  m_color.a = static_cast<std::uint8_t>(std::clamp(int(alpha * 255.0f), 0, 255));
  rebuildVertices();
  if (m_spObject)
    m_spObject->SetVisibleBitmask(alpha != 0.0f ? 0xFFFFFFFFu : 0u);
}

void VantelTexturePlane3D::setColor(unsigned char red, unsigned char green, unsigned char blue) {
  m_color.setRGB(red, green, blue);
  rebuildVertices();
}

void VantelTexturePlane3D::setClipping(float left, float right, float top, float bottom) {
  m_clipLeft = left;
  m_clipTop = top;
  // −1 keeps the current right or bottom edge; left and top are always taken.
  if (right != -1.0f)
    m_clipRight = right;
  if (bottom != -1.0f)
    m_clipBottom = bottom;
  // The quad's size becomes the clipped span: 64..192 gives 128 texels.
  m_sizeX = m_clipRight - m_clipLeft;
  m_sizeY = m_clipBottom - m_clipTop;
  rebuildVertices();
}

void VantelTexturePlane3D::setTechnique(VCompiledTechnique* technique) {
  if (m_spObject)
    m_spObject->SetTechnique(technique);
}

void VantelTexturePlane3D::clearMeshBuffer() {
  if (m_spObject)
    m_spObject->DisposeObject();
  m_spObject = nullptr;
  m_spBuffer = nullptr;
}

void VantelTexturePlane3D::corners(hkvVec3 out[4]) const {
  const float hx = m_sizeX * kUnitsPerTexel * m_scale * m_scaleX * 0.5f;
  const float hz = m_sizeY * kUnitsPerTexel * m_scale * m_scaleY * 0.5f;
  const hkvVec3 local[4] = {{-hx, 0, hz}, {hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}}; // tl, tr, bl, br
  // Needs m_spObject; calculate2DScreenDimensions checks it before calling.
  for (int i = 0; i < 4; ++i)
    out[i] = m_spObject->GetRotationMatrix() * local[i] + m_spObject->GetPosition();
}

bool VantelTexturePlane3D::calculate2DScreenDimensions(float& top, float& left, float& bottom,
                                                       float& right) const {
  if (!m_spObject)
    return false;
  hkvVec3 c[4];
  corners(c);
  float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    Vision::Game.Project2D(c[i], x[i], y[i]);
  // Each edge is the average of two projected corners, so a tilted plane gives an approximate box.
  top = (y[0] + y[1]) * 0.5f;
  bottom = (y[2] + y[3]) * 0.5f;
  left = (x[0] + x[2]) * 0.5f;
  right = (x[1] + x[3]) * 0.5f;
  return true;
}

bool VantelTexturePlane3D::isMouseOverTexturePlane() const {
  float top, left, bottom, right;
  if (!calculate2DScreenDimensions(top, left, bottom, right))
    return false;
  const float mx = Vision::Mouse.GetX(), my = Vision::Mouse.GetY();
  // The tests are strict: a mouse on an edge is not over the plane.
  return left < mx && mx < right && top < my && my < bottom;
}

bool VantelTexturePlane3D::hasMouseClickedTexturePlane() const {
  // True only on the frame the left button goes down, and never while the input manager blocks GUI
  // mouse input.
  return isMouseOverTexturePlane() && Vision::Mouse.IsLeftButtonPressed() &&
         !VantelHelper::LeftMouseDownLastFrame &&
         !(VantelInputManager::sGlobalManager && VantelInputManager::sGlobalManager->isGuiMouseBlocked());
}
