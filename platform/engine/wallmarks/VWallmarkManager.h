#pragma once
#include <functional>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/VSceneDrawPasses.h"
#include "engine/wallmarks/VProjectedWallmark.h"

class VTextureObject;

// The engine's wallmark manager: decals projected onto the level's static
// geometry (VisStaticMeshInstance_cl), aged on the engine timer after the
// scene's update and drawn before the particle effects, each texture in one
// batch. Unloading a scene removes every wallmark; when more than
// MAX_WALLMARKS exist, the oldest goes.
class VWallmarkManager : public IVSceneDrawPass {
public:
  static constexpr int MAX_WALLMARKS = 256;
  // Most triangles one wallmark keeps (the first ones found).
  static constexpr int MAX_TRIANGLES = 4096;
  static constexpr int DRAW_ORDER = 100;
  // Metres the wallmarks are drawn towards the camera, above their surface.
  static constexpr float DEPTH_OFFSET = 0.02f;

  static VWallmarkManager& GlobalManager();

  // Stamps `texture` onto the static geometry around `position`, projected
  // from `origin` (the projection runs from origin through position): the
  // box is 2 x radius wide and high across that direction and `depth` long
  // along it, centred on position; surfaces turned away from the origin get
  // nothing. The texture is turned by `rotation` degrees about the
  // direction. `transparency` is a VIS_TransparencyType (additive adds,
  // every other kind blends by alpha), `color` tints it. It shows for
  // `lifetime` seconds and then fades out over `fadeOutTime` (both 0: it
  // stays until the scene is unloaded). Null, with nothing stamped, when no
  // static geometry lies in the box or a value is unusable.
  VProjectedWallmark* CreateProjectedWallmark(const hkvVec3& position, const hkvVec3& origin, float radius,
                                              float depth, VTextureObject* texture, int transparency,
                                              VColorRef color, float rotation, float lifetime,
                                              float fadeOutTime);

  int GetWallmarkCount() const { return int(m_wallmarks.size()); }
  VProjectedWallmark* GetWallmark(int index) const;
  void RemoveAllWallmarks() { m_wallmarks.clear(); }
  // Ages the wallmarks and removes those that have faded out.
  void Tick(float dt);

  // Engine side.
  void recordSceneDraw(const VisRenderContext_cl& context, VDrawList& frame, int view) override;
  void start();
  void stop();

private:
  // Runs an action of the manager when a callback fires.
  struct Hook : IVisCallbackHandler_cl {
    std::function<void()> action;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { action(); }
  };
  VWallmarkManager();
  Hook m_frameHook, m_unloadHook;
  std::vector<VSmartPtr<VProjectedWallmark>> m_wallmarks; // oldest first
};
