/*
 * Keeps the scene draw passes in a static list sorted by order and calls every pass for one view.
 */
#include "engine/render/VSceneDrawPasses.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, IVSceneDrawPass*>>& passes() {
  static std::vector<std::pair<int, IVSceneDrawPass*>> list;
  return list;
}
} // namespace

void VSceneDrawPasses::add(IVSceneDrawPass* pass, int order) {
  auto& list = passes();
  // Null pointers and passes already in the list are ignored, whatever their order.
  if (!pass || std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.second == pass; }))
    return;
  // upper_bound puts a new pass after those of equal order. Adding a pass with order 2 to the
  // orders 1, 2, 2 places it fourth, so ties run in the order they were added.
  auto pos = std::upper_bound(list.begin(), list.end(), order,
                              [](int o, const std::pair<int, IVSceneDrawPass*>& p) { return o < p.first; });
  list.insert(pos, {order, pass});
}

void VSceneDrawPasses::remove(IVSceneDrawPass* pass) {
  auto& list = passes();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.second == pass; }),
             list.end());
}

void VSceneDrawPasses::recordAll(const VisRenderContext_cl& context, VDrawList& frame, int view) {
  // The list is copied before the loop, so a pass that adds or removes passes while recording does
  // not disturb the loop.
  std::vector<std::pair<int, IVSceneDrawPass*>> list = passes();
  for (const auto& p : list)
    p.second->recordSceneDraw(context, frame, view);
}
