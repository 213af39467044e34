#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VSimpleVertex.h"
#include "engine/render/VTextureObject.h"

// A decal stamped on the level's static geometry: the pieces of the static
// meshes' triangles inside its projection box, textured by the projection.
// It shows fully for its lifetime, then fades out over its fade-out time and
// is removed (VWallmarkManager).
class VProjectedWallmark : public VRefCounter {
public:
  const hkvVec3& GetPosition() const { return m_vPosition; }
  const hkvVec3& GetDirection() const { return m_vDirection; }
  float GetRadius() const { return m_fRadius; }
  VTextureObject* GetTexture() const { return m_spTexture; }
  int GetTransparency() const { return m_iTransparency; }
  VColorRef GetColor() const { return m_color; }

  // Seconds since it was made.
  float GetAge() const { return m_fAge; }
  float GetLifetime() const { return m_fLifetime; }
  float GetFadeOutTime() const { return m_fFadeOut; }
  // 1 while it shows fully, falling to 0 over the fade-out.
  float GetFade() const;
  // Lifetime and fade-out are over (never when both were 0: such a wallmark
  // stays until the scene is unloaded).
  bool IsDead() const;

  // Geometry in world space, three vertices a triangle, full colour (the
  // renderer applies the fade).
  const std::vector<VSimpleVertex>& GetVertices() const { return m_vertices; }
  int GetTriangleCount() const { return int(m_vertices.size() / 3); }
  // World box around the geometry; false when there is none.
  bool GetBoundingBox(hkvVec3& min, hkvVec3& max) const;

  // Engine side.
  void age(float dt) { m_fAge += dt; }

private:
  friend class VWallmarkManager;
  VProjectedWallmark() = default;

  hkvVec3 m_vPosition;
  hkvVec3 m_vDirection;
  float m_fRadius = 0.0f;
  VSmartPtr<VTextureObject> m_spTexture;
  int m_iTransparency = 0;
  VColorRef m_color;
  float m_fAge = 0.0f;
  float m_fLifetime = 0.0f;
  float m_fFadeOut = 0.0f;
  std::vector<VSimpleVertex> m_vertices;
};
