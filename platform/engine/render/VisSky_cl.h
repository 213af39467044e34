#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/math/VColorRef.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/world/VisObject3D_cl.h"

class VisVariableList_cl;

// The sky of a scene: a dome around each camera, coloured from the horizon
// colour at eye level to the zenith colour overhead and the ground colour
// below the horizon, with a glow where the view's light comes from. It is
// drawn after the opaque world in the pixels the world left empty, so it
// never hides anything. Scene sources set the editor variables
// "ZenithColor", "HorizonColor", "GroundColor", "SunGlow" (0: none, 1: a
// bright glow) and "Enabled". With several skies alive the newest one shows.
class VisSky_cl : public VisObject3D_cl, public IVisSceneDrawParticipant {
  VTYPE_DECLARE(VisSky_cl)
public:
  VisSky_cl();
  ~VisSky_cl() override;

  VColorRef GetZenithColor() const { return m_zenith; }
  VColorRef GetHorizonColor() const { return m_horizon; }
  VColorRef GetGroundColor() const { return m_ground; }
  void SetColors(VColorRef zenith, VColorRef horizon, VColorRef ground);
  float GetSunGlow() const { return m_fSunGlow; }
  // Clamped to 0..1; values that are not numbers are ignored.
  void SetSunGlow(float glow);
  bool IsEnabled() const { return m_bEnabled != FALSE; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled ? TRUE : FALSE; }

  // The colour of the sky seen in world direction `dir` (normalised) when
  // the light travels along `lightDir`.
  VColorRef colorAt(const hkvVec3& dir, const hkvVec3& lightDir) const;
  // The same under the renderer's time of day at `dayTime` (the sky's own
  // colours are its midday ones), the glow in the light's colour.
  VColorRef colorAt(const hkvVec3& dir, const hkvVec3& lightDir, float dayTime) const;

  // The sky that shows (the newest enabled one), or null.
  static VisSky_cl* GetActiveSky();

  void drawScene(VSceneDrawContext& context) override;

  // Archive: version byte, the three colours, the glow, enabled, then the
  // 3D object's data.
  void Serialize(VArchive& ar) override;

  static void VisSky_cl_BuildVarList(VisVariableList_cl* vars);

private:
  // What the colour of every direction of one view depends on: the colours
  // of the moment and the direction towards the light (worked out once per
  // view, not once per vertex of the dome).
  struct Palette {
    VColorRef zenith, horizon, ground, glowColor;
    float glow = 0.0f;
    hkvVec3 toSun;
    bool hasSun = false;
    bool operator==(const Palette& o) const;
  };
  Palette paletteFor(const hkvVec3& lightDir, const float* dayTime) const;
  static VColorRef colorAt(const hkvVec3& dir, const Palette& palette);

  // The colours of the dome's vertices under m_domePalette: a sky keeps its
  // colours while its light stands still, so a frame only moves the dome to
  // its camera.
  std::vector<VColorRef> m_domeColors;
  Palette m_domePalette;

  VColorRef m_zenith{70, 120, 200, 255};
  VColorRef m_horizon{190, 210, 230, 255};
  VColorRef m_ground{120, 130, 120, 255};
  float m_fSunGlow = 0.6f;
  BOOL m_bEnabled = TRUE;
};
