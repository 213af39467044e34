#pragma once
class VDrawList;
class VisRenderContext_cl;

// Something drawn into a render context's view after the world's meshes:
// particle effects and wallmarks. Passes are called in ascending order, each
// with the frame being recorded and the index of the context's view in it.
class IVSceneDrawPass {
public:
  virtual ~IVSceneDrawPass() = default;
  virtual void recordSceneDraw(const VisRenderContext_cl& context, VDrawList& frame, int view) = 0;
};

namespace VSceneDrawPasses {
// A pass added twice is kept once; removing an unknown one does nothing.
void add(IVSceneDrawPass* pass, int order);
void remove(IVSceneDrawPass* pass);
void recordAll(const VisRenderContext_cl& context, VDrawList& frame, int view);
} // namespace VSceneDrawPasses
