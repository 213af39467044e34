#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VSimpleRenderState_t.h"

// Debug drawing and printing shared by the components (lines, circles, text
// at world positions) and the render state every debug line of the game is
// drawn with. It handles no event.
class DebugManager : public IVisCallbackHandler_cl {
public:
  DebugManager() = default;
  ~DebugManager() override = default;
  DebugManager(const DebugManager&) = delete;
  DebugManager& operator=(const DebugManager&) = delete;

  static DebugManager& GlobalManager() { return *sGlobalManager; }
  static DebugManager* sGlobalManager;

  // Set by the console command "justgimmethemoney"; 0 when the library loads.
  static float JustGimmeTheMoneyFactor;

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}

  // Opaque, double-sided, filtered, without depth write, drawn over the scene.
  const VSimpleRenderState_t& getDebugLineRenderState() const { return m_lineState; }

  // A line from `origin` 10 units along the unit direction; nothing when the
  // direction is (nearly) zero or not finite.
  void drawDirection(const hkvVec3& direction, const hkvVec3& origin, VColorRef color) const;
  // A circle of `segments` lines in the x/y plane at the centre's height,
  // starting on the +x side and turning towards -y; nothing for segments <= 0.
  void drawCircle(const hkvVec3& centre, float radius, int segments, VColorRef color) const;
  // Text at the screen point of a world position.
  static void printAtWorldPosition(const hkvVec3& position, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // The same, moved by (dx, dy) pixels.
  static void printAtWorldPositionWithOffset(const hkvVec3& position, float dx, float dy, const char* format,
                                             ...) __attribute__((format(printf, 4, 5)));

private:
  VSimpleRenderState_t m_lineState{VIS_TRANSP_NONE,
                                   RENDERSTATEFLAG_ALWAYSVISIBLE | RENDERSTATEFLAG_FILTERING |
                                       RENDERSTATEFLAG_NODEPTHWRITE | RENDERSTATEFLAG_DOUBLESIDED};
};
