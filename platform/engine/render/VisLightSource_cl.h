#pragma once
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/math/VColorRef.h"
#include "engine/world/VisObject3D_cl.h"

class VisVariableList_cl;

// A point light: it lights the lit surfaces within its radius in its colour
// times its intensity, fading out towards the radius
// ((1 - (d / radius)^2)^2 at distance d). The renderer uses the lights that
// reach a view, nearest to the camera first, at most MAX_LIGHTS_PER_VIEW of
// them; the one directional light of the view comes on top.
//
// Every light source that exists counts (scenes load theirs as scene
// objects; code keeps its own with a VSmartPtr). Scene sources set the
// editor variables "Color", "Intensity", "Radius" and "Enabled".
class VisLightSource_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisLightSource_cl)
public:
  static constexpr int MAX_LIGHTS_PER_VIEW = 8;

  VisLightSource_cl();
  ~VisLightSource_cl() override;

  VColorRef GetColor() const { return m_color; }
  void SetColor(VColorRef color) { m_color = color; }
  // Brightness factor (1: the colour at full strength); negative values
  // count as 0.
  float GetIntensity() const { return m_fIntensity; }
  void SetIntensity(float intensity);
  // Reach in metres (greater than 0).
  float GetRadius() const { return m_fRadius; }
  void SetRadius(float radius);
  bool IsEnabled() const { return m_bEnabled != FALSE; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled ? TRUE : FALSE; }

  // Every light source alive, in creation order.
  static const std::vector<VisLightSource_cl*>& GetAllLights();

  // Archive: version byte, colour, intensity, radius, enabled, then the 3D
  // object's data.
  void Serialize(VArchive& ar) override;

  static void VisLightSource_cl_BuildVarList(VisVariableList_cl* vars);

private:
  VColorRef m_color{255, 255, 255, 255};
  float m_fIntensity = 1.0f;
  float m_fRadius = 10.0f;
  BOOL m_bEnabled = TRUE;
};
