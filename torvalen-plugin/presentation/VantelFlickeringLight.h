#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelNoiseGenerator.h"

class VisLightSource_cl;
class VisVariableList_cl;

// Makes a light source waver: every game tick its intensity and radius move
// by up to mFlickeringStrength of their base values and it bobs up and down
// by up to mMaxZOffset metres, driven by fractal noise at
// mFlickeringFrequency. Each light starts at a random place in the noise,
// so lights do not flicker in step.
class VantelFlickeringLight : public IVObjectComponent, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelFlickeringLight)
public:
  VantelFlickeringLight();
  ~VantelFlickeringLight() override;

  static void VantelFlickeringLight_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One tick of `dt` seconds.
  void step(float dt);

  float getBaseIntensity() const { return m_baseIntensity; }
  float getBaseRadius() const { return m_baseRadius; }
  const hkvVec3& getBasePosition() const { return m_basePosition; }

  float mFlickeringStrength = 0.75f;
  float mFlickeringFrequency = 2.0f;
  float mMaxZOffset = 1.0f;
  VantelNoiseGenerator noise;

private:
  VisLightSource_cl* m_light = nullptr;
  float m_baseIntensity = 0.0f;
  float m_baseRadius = 0.0f;
  hkvVec3 m_basePosition = hkvVec3(0.0f, 0.0f, 0.0f);
  bool m_registered = false;
};
