#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"

// A material of a model: the part of its triangles drawn with one diffuse
// texture, colour, transparency and technique. Made by the model readers
// from glTF materials and OBJ material libraries.
class VisSurface_cl : public VRefCounter {
public:
  explicit VisSurface_cl(const char* name = "") : m_sName(name) {}

  const char* GetName() const { return m_sName.AsChar(); }
  void SetName(const char* name) { m_sName = name; }

  // The diffuse texture (null: none; the surface is drawn in its colour)
  // and the name it was loaded by.
  VTextureObject* GetDiffuseTexture() const { return m_spDiffuse; }
  void SetDiffuseTexture(VTextureObject* texture) { m_spDiffuse = texture; }
  const char* GetDiffuseTextureName() const { return m_spDiffuse ? m_spDiffuse->GetFilename() : ""; }

  // Colour multiplied with the texture (the material's base colour).
  VColorRef GetBaseColor() const { return m_baseColor; }
  void SetBaseColor(VColorRef color) { m_baseColor = color; }

  // VIS_TRANSP_NONE (opaque or alpha-tested) or VIS_TRANSP_ALPHA (blended).
  int GetTransparencyType() const { return m_transparency; }
  void SetTransparencyType(int transparency) { m_transparency = transparency; }
  // Pixels with less alpha are dropped (0: none are).
  float GetAlphaTestThreshold() const { return m_alphaThreshold; }
  void SetAlphaTestThreshold(float threshold) { m_alphaThreshold = threshold; }
  bool IsDoubleSided() const { return m_doubleSided; }
  void SetDoubleSided(bool doubleSided) { m_doubleSided = doubleSided; }

  // The effect the surface asks for (a shader library effect name and a
  // parameter string); empty: the renderer's plain lit shading.
  const char* GetEffectName() const { return m_sEffect.AsChar(); }
  const char* GetEffectParams() const { return m_sEffectParams.AsChar(); }
  void SetEffect(const char* effectName, const char* paramString);

  // The technique made from that effect: looked up through Vision::Shaders
  // on first use and again when the loaded libraries change; null while no
  // library has the effect. SetTechnique overrides it.
  VCompiledTechnique* GetTechnique();
  void SetTechnique(VCompiledTechnique* technique);

private:
  VString m_sName;
  VSmartPtr<VTextureObject> m_spDiffuse;
  VColorRef m_baseColor{255, 255, 255, 255};
  int m_transparency = VIS_TRANSP_NONE;
  float m_alphaThreshold = 0.0f;
  bool m_doubleSided = false;
  VString m_sEffect;
  VString m_sEffectParams;
  VSmartPtr<VCompiledTechnique> m_spTechnique;
  bool m_techniqueSet = false;
  int m_techniqueGeneration = 0;
};
