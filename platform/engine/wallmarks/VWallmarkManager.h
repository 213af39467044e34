#pragma once
#include <functional>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/wallmarks/VProjectedWallmark.h"

class VTextureObject;

// The engine's wallmark manager: decals projected onto the level's static
// geometry (VisStaticMeshInstance_cl), aged on the engine timer after the
// scene's update and drawn on the opaque world before everything blended,
// each texture in one geometry command labelled with the texture's name. Unloading a scene removes every
// wallmark; when more than MAX_WALLMARKS exist, the oldest goes.
class VWallmarkManager : public IVisSceneDrawParticipant {
public:
  static constexpr int MAX_WALLMARKS = 256;
  // Most triangles one wallmark keeps (the first ones found).
  static constexpr int MAX_TRIANGLES = 4096;
  // Depth bias of the wallmarks' geometry: they win the depth test against
  // the surface they lie on.
  static constexpr float DEPTH_BIAS = 2.0f;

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
  void drawScene(VSceneDrawContext& context) override;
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
