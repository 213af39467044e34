// The model catalogue's characters: figures with a body, a head and two arms.
#include <functional>

#include "CatalogKit.h"

namespace catalog {
namespace {

// A figure with a body, a head and two arms; its animations move them.
void character(Builder& b, const std::string& name, Rgb skinColour, Rgb spots, bool robot,
               const std::vector<std::string>& extraAnimations) {
  const std::string folder = "models/characters/";
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(name));
  // A robot gets painted panels, anyone else skin; both take the same colour, spot colour and
  // seed.
  b.texture(folder + name + ".dds", robot ? TextureMaker::paintedPanels(64, skinColour, spots, 3, seed)
                                          : TextureMaker::skin(64, skinColour, spots, seed));
  GenModel m;
  int skinMat = textured(m, "skin", name + ".dds");
  int eyeMat =
      coloured(m, "eyes", robot ? 0.3f : 1.0f, robot ? 0.9f : 1.0f, robot ? 1.0f : 0.85f, "asset_unlit");
  // The hierarchy is root, body, then head and both arms under the body, so the head and arms
  // follow every body animation. Animations target the body, head and arms, never the root.
  int root = m.addNode(name);
  int bodyNode = m.addNode("body", root);
  int headNode = m.addNode("head", bodyNode);
  int leftArm = m.addNode("arm_left", bodyNode);
  int rightArm = m.addNode("arm_right", bodyNode);
  // Offsets are from the parent: the body is 0.5 up, the head 0.75 above the body, and the arms
  // ±0.38 sideways and 0.45 up.
  m.nodes[std::size_t(bodyNode)].translation[1] = 0.5f;
  m.nodes[std::size_t(headNode)].translation[1] = 0.75f;
  m.nodes[std::size_t(leftArm)].translation[0] = 0.38f;
  m.nodes[std::size_t(leftArm)].translation[1] = 0.45f;
  m.nodes[std::size_t(rightArm)].translation[0] = -0.38f;
  m.nodes[std::size_t(rightArm)].translation[1] = 0.45f;
  if (robot) {
    box(prim(m.nodes[std::size_t(bodyNode)], skinMat), {0.6f, 0.7f, 0.45f}, {{0, 0.2f, 0}});
    box(prim(m.nodes[std::size_t(headNode)], skinMat), {0.45f, 0.38f, 0.4f}, {{0, 0.15f, 0}});
    box(prim(m.nodes[std::size_t(headNode)], eyeMat), {0.3f, 0.08f, 0.05f}, {{0, 0.2f, 0.2f}});
  } else {
    sphere(prim(m.nodes[std::size_t(bodyNode)], skinMat), {0.35f, 0.45f, 0.3f}, 14, 10, {{0, 0.2f, 0}});
    sphere(prim(m.nodes[std::size_t(headNode)], skinMat), {0.28f, 0.26f, 0.3f}, 14, 10, {{0, 0.12f, 0.03f}});
    for (float side : {-1.0f, 1.0f})
      sphere(prim(m.nodes[std::size_t(headNode)], eyeMat), {0.07f, 0.09f, 0.05f}, 8, 6,
             {{side * 0.1f, 0.2f, 0.27f}});
  }
  for (int arm : {leftArm, rightArm}) {
    // The left arm sits at +x and gets side +1, so the arms are mirrored and tilted ±10° outwards.
    float side = arm == leftArm ? 1.0f : -1.0f;
    cylinder(prim(m.nodes[std::size_t(arm)], skinMat), 0.07f, 0.55f, 8,
             {{side * 0.05f, -0.25f, 0}, {0, 0, side * 10}});
  }
  // Turning about up swings the head or body round. Turning about side raises or lowers the arms,
  // and turning about across tips the body forwards or backwards.
  Vec3 up{0, 1, 0}, side{0, 0, 1}, across{1, 0, 0};
  // Translation keys set the node's whole position, so the bob repeats the body's 0.5 rest height
  // and rises 4 cm at 1 s.
  animate(m, "idle",
          {turn(headNode, up, {0.0f, 1.0f, 2.0f}, {-8.0f, 8.0f, -8.0f}),
           move(bodyNode, {0.0f, 1.0f, 2.0f}, {{0, 0.5f, 0}, {0, 0.54f, 0}, {0, 0.5f, 0}})});
  // The look animations hold their angle for 0.8 s, then return to zero so the next animation
  // starts from rest.
  animate(m, "look_left", {turn(headNode, up, {0.0f, 0.4f, 1.2f, 1.6f}, {0.0f, 70.0f, 70.0f, 0.0f})});
  animate(m, "look_right", {turn(headNode, up, {0.0f, 0.4f, 1.2f, 1.6f}, {0.0f, -70.0f, -70.0f, 0.0f})});
  animate(m, "look_back", {turn(bodyNode, up, {0.0f, 0.5f, 1.3f, 1.8f}, {0.0f, 150.0f, 150.0f, 0.0f})});
  animate(m, "aggro_left",
          {turn(leftArm, side, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.0f, 120.0f, 80.0f, 120.0f, 0.0f}),
           turn(headNode, up, {0.0f, 0.3f, 0.8f}, {0.0f, 40.0f, 0.0f})});
  animate(m, "aggro_right",
          {turn(rightArm, side, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.0f, -120.0f, -80.0f, -120.0f, 0.0f}),
           turn(headNode, up, {0.0f, 0.3f, 0.8f}, {0.0f, -40.0f, 0.0f})});
  animate(m, "impact", {turn(bodyNode, across, {0.0f, 0.15f, 0.5f}, {0.0f, -30.0f, 0.0f})});
  animate(m, "airborne",
          {turn(leftArm, side, {0.0f, 0.3f, 0.6f}, {0.0f, 150.0f, 0.0f}),
           turn(rightArm, side, {0.0f, 0.3f, 0.6f}, {0.0f, -150.0f, 0.0f})});
  // The last two keys are equal, so the body and head hold their fallen pose until 5 s.
  animate(m, "die",
          {turn(bodyNode, across, {0.0f, 0.6f, 5.0f}, {0.0f, 80.0f, 80.0f}),
           turn(headNode, side, {0.0f, 0.6f, 5.0f}, {0.0f, 30.0f, 30.0f})});
  // Each extra name gets the same right-arm swing and head nod; only the name differs.
  for (const std::string& extra : extraAnimations)
    animate(m, extra,
            {turn(rightArm, side, {0.0f, 0.3f, 0.6f, 0.9f, 1.2f}, {0.0f, -140.0f, -100.0f, -140.0f, 0.0f}),
             turn(headNode, across, {0.0f, 0.6f, 1.2f}, {0.0f, 15.0f, 0.0f})});
  b.model(folder + name + ".glb", std::move(m));
}

} // namespace

void characters(Builder& b) {
  character(b, "zivedavede_driver", {120, 170, 80}, {70, 110, 50}, false, {});
  character(b, "wellbot_driver", {200, 205, 215}, {60, 60, 70}, true, {});
  // Only vever has extra animations.
  character(b, "vever", {190, 140, 110}, {150, 100, 80}, false, {"stan", "R_wave", "R_scratch"});
}

} // namespace catalog
