#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisMeshBufferObject_cl.h"
#include "engine/render/VisMeshBuffer_cl.h"

class VisObject3D_cl;

// A textured quad placed in the world (the world map's and the shop's
// pictures): a mesh-buffer object with one six-vertex mesh buffer whose size
// follows its texture, 0.00265 world units per texel, in the object's x-z
// plane, clipped to part of the texture, scaled, tinted and faded.
class VantelTexturePlane3D {
public:
  // World units per texel.
  static constexpr float kUnitsPerTexel = 0.00265f;

  VantelTexturePlane3D();
  ~VantelTexturePlane3D();
  VantelTexturePlane3D(const VantelTexturePlane3D&) = delete;
  VantelTexturePlane3D& operator=(const VantelTexturePlane3D&) = delete;

  // A new quad showing the texture file (alpha blended), sized and clipped
  // to the whole texture.
  void setTextur(const char* file);
  // The same with a loaded texture, keeping the mesh buffer.
  void setTextureObject(VTextureObject* texture);
  // Only swaps the texture; size and clipping stay.
  void replaceTextureObject(VTextureObject* texture);

  void setPosition(const hkvVec3& position);
  void setOrientation(const hkvVec3& eulerAngles);
  void setRotationMatrix(const hkvMat3& rotation);
  void setLocalPosition(const hkvVec3& position);
  void setLocalOrientation(const hkvVec3& eulerAngles);
  void AttachToParent(VisObject3D_cl* parent);
  void DetachFromParent();
  hkvVec3 getPosition() const;

  void setScale(float scale);
  void setScaleX(float scale);
  void setScaleY(float scale);
  float getSizeX() const { return m_scale * m_sizeX; }
  float getSizeY() const { return m_scale * m_sizeY; }

  // Alpha 0..1: 0 hides the quad (visibility bitmask 0), anything else shows it.
  void setAlpha(float alpha);
  void setColor(unsigned char red, unsigned char green, unsigned char blue);
  // Texels of the texture shown; -1 for right or bottom keeps that edge.
  void setClipping(float left, float right, float top, float bottom);
  void setTechnique(VCompiledTechnique* technique);
  // Rebuilds the quad's vertices from size, scale, clipping and colour.
  void updateMeshBuffer() { rebuildVertices(); }
  // Disposes of the quad's object and lets the object and mesh buffer go.
  void clearMeshBuffer();

  // The quad's edges on the screen (pixels): each the mean of its two
  // corners' projections. False without an object.
  bool calculate2DScreenDimensions(float& top, float& left, float& bottom, float& right) const;
  bool isMouseOverTexturePlane() const;
  // Over the quad, the left button went down this frame, and input is not blocked.
  bool hasMouseClickedTexturePlane() const;

  VisMeshBufferObject_cl* getMeshObject() const { return m_spObject; }
  VisMeshBuffer_cl* getMeshBuffer() const { return m_spBuffer; }
  VColorRef getVertexColor() const { return m_color; }

private:
  void rebuildVertices();
  void useTexture(VTextureObject* texture);
  void corners(hkvVec3 out[4]) const;

  VSmartPtr<VisMeshBufferObject_cl> m_spObject;
  VSmartPtr<VisMeshBuffer_cl> m_spBuffer;
  float m_sizeX = 0.0f, m_sizeY = 0.0f;
  float m_scale = 1.0f, m_scaleX = 1.0f, m_scaleY = 1.0f;
  float m_refWidth = 0.0f, m_refHeight = 0.0f;
  float m_clipLeft = 0.0f, m_clipRight = 0.0f, m_clipTop = 0.0f, m_clipBottom = 0.0f;
  VColorRef m_color{255, 255, 255, 255};
};
