#pragma once
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"

struct VRenderView;

// The renderer's time of day (Vision::Renderer.GetTimeOfDay()). A day time
// of 0 to 1 stands for one whole day: 0 midnight, 0.25 sunrise in the east,
// 0.5 noon (the sun 60 degrees high in the south), 0.75 sunset in the west.
// It moves the sun's light and colours it (white by day, warm near the
// horizon, a dim blue moonlight from the opposite side by night), sets the
// share and colour of the ambient light and tints the sky's colours (the
// sky's own colours are its midday ones). Until a day time is set it is
// inactive: views keep their fixed light and skies their own colours; the
// end of the world (Vision::DeInitWorld) makes it inactive again.
class VTimeOfDay {
public:
  // What a day time gives.
  struct Lighting {
    hkvVec3 lightDir;          // the direction the light travels (normalised, downwards)
    float lightColor[3];       // 0..1 per channel
    float ambient;             // share of ambient light, 0..1
    float ambientColor[3];     // 0..1 per channel
    float daylight;            // 0 night .. 1 day
    float dusk;                // 0 .. 1 while the sun is near the horizon
  };

  // Wrapped into [0, 1) and activates; a value that is not a number is ignored.
  void SetDayTime(float dayTime);
  float GetDayTime() const { return m_dayTime; }
  bool IsActive() const { return m_active; }
  void Reset();

  static Lighting lightingAt(float dayTime);
  Lighting GetLighting() const { return lightingAt(m_dayTime); }

  // The sky's colours at a day time, from its midday colours.
  static void tintSky(float dayTime, VColorRef& zenith, VColorRef& horizon, VColorRef& ground);

  // Gives an active time of day's light to a view; nothing while inactive.
  void applyTo(VRenderView& view) const;

private:
  float m_dayTime = 0.5f;
  bool m_active = false;
};
