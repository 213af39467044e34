// The model catalogue's shop: the garage, its shelf, lever, doors and signs.
#include <cstdio>

#include "CatalogKit.h"

namespace catalog {
namespace {

void shopFrame(Builder& b) {
  b.texture("models/shop/shop_garage_framing.dds",
            TextureMaker::paintedPanels(64, {250, 200, 40}, {120, 80, 10}, 2, 41), false);
  GenModel m;
  int mat = textured(m, "frame", "shop_garage_framing.dds");
  m.materials.back().effect = "asset_unlit";
  int root = m.addNode("framing");
  GenNode& n = m.nodes[std::size_t(root)];
  // A square frame around a shelf slot's picture, which hangs 0.35 above
  // the slot's bone in the bone's x-z plane (the model's z-y plane here).
  const float w = 0.72f, t = 0.04f, up = 0.35f;
  box(prim(n, mat), {t, t, w}, {{0, up + w / 2, 0}});
  box(prim(n, mat), {t, t, w}, {{0, up - w / 2, 0}});
  box(prim(n, mat), {t, w, t}, {{0, up, w / 2}});
  box(prim(n, mat), {t, w, t}, {{0, up, -w / 2}});
  b.model("models/shop/shop_garage_framing.model", std::move(m));
}
// The garage shop of the shop hub: the parts the shop screen animates.
void shopParts(Builder& b) {
  const std::string folder = "models/shop/";
  b.texture(folder + "shop_wood.dds", TextureMaker::planks(128, {150, 100, 60}, 51), false);
  b.texture(folder + "shop_metal.dds", TextureMaker::paintedPanels(64, {90, 110, 130}, {50, 60, 70}, 4, 52),
            false);
  b.texture(folder + "shop_paint.dds", TextureMaker::paintedPanels(64, {200, 70, 40}, {90, 30, 20}, 2, 53),
            false);
  auto newModel = [](GenModel& m, int& wood, int& metalMat, int& paint) {
    wood = textured(m, "wood", "shop_wood.dds");
    metalMat = textured(m, "metal", "shop_metal.dds");
    paint = textured(m, "paint", "shop_paint.dds");
  };
  int wood, metalMat, paint;
  {
    // The garage with a roller door that rolls up on "shopOpen".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shop");
    GenNode& n = m.nodes[std::size_t(root)];
    box(prim(n, wood), {4.4f, 0.2f, 1.2f}, {{0, 3.1f, 0}});
    for (float side : {-1.0f, 1.0f})
      box(prim(n, wood), {0.2f, 3.0f, 1.2f}, {{side * 2.1f, 1.5f, 0}});
    box(prim(n, metalMat), {4.0f, 3.0f, 0.1f}, {{0, 1.5f, -0.55f}});
    int door = m.addNode("shop_door", root);
    box(prim(m.nodes[std::size_t(door)], paint), {4.0f, 3.0f, 0.06f}, {{0, 1.5f, 0.55f}});
    animate(m, "shopOpen", {move(door, {0.0f, 1.2f}, {{0, 0, 0}, {0, 2.9f, 0}})});
    b.model(folder + "shop_garage.glb", std::move(m));
  }
  {
    // The shelf: a board with two faces of 4 rows x 3 slots that flips about
    // its upright axis ("flipRight") and moves up by one row ("scrollDown").
    // Slot bones "Bone_shelf_01" to "_12" on the front, "_13" to "_24" on the
    // back (turned to face outwards, mirrored so that they line up after the flip).
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shelf");
    int scroll = m.addNode("shelf_scroll", root);
    int pivot = m.addNode("shelf_pivot", scroll);
    GenNode& board = m.nodes[std::size_t(pivot)];
    box(prim(board, wood), {2.0f, 2.2f, 0.08f}, {{0, 0.75f, 0}});
    for (int row = 0; row < 4; ++row)
      for (float face : {-1.0f, 1.0f})
        box(prim(board, metalMat), {1.9f, 0.04f, 0.12f},
            {{0, 1.5f - float(row) * 0.5f - 0.22f, face * 0.1f}});
    for (int i = 0; i < 24; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "Bone_shelf_%02d", i + 1);
      int slot = i % 12, row = slot / 3, col = slot % 3;
      bool back = i >= 12;
      int bone = m.addNode(name, pivot);
      GenNode& bn = m.nodes[std::size_t(bone)];
      bn.translation[0] = (float(col) - 1.0f) * 0.6f * (back ? -1.0f : 1.0f);
      // The shop hangs an item's picture 0.35 up the bone's z axis, in the
      // bone's x-z plane: the bone's y axis points out of the face and its
      // z axis up, so the bone sits 0.35 below the slot's centre.
      bn.translation[1] = 1.5f - float(row) * 0.5f - 0.35f;
      bn.translation[2] = back ? -0.12f : 0.12f;
      // Bone axes as the engine reads them (glTF basis): x along the face
      // (to the viewer's left), y out of the face, z up.
      const float front[4] = {0.0f, 0.70710678f, 0.70710678f, 0.0f};
      const float rear[4] = {-0.70710678f, 0.0f, 0.0f, 0.70710678f};
      std::copy(back ? rear : front, (back ? rear : front) + 4, bn.rotation);
    }
    animate(m, "flipRight", {turn(pivot, {0, 1, 0}, {0.0f, 0.4f, 0.8f}, {0.0f, 90.0f, 180.0f})});
    animate(m, "scrollDown", {move(scroll, {0.0f, 0.5f}, {{0, 0, 0}, {0, 0.5f, 0}})});
    b.model(folder + "shop_shelf.glb", std::move(m));
  }
  {
    // The lever: raised by "leverOpen", pulled down and back by "leverPull".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("lever");
    box(prim(m.nodes[std::size_t(root)], metalMat), {0.3f, 0.2f, 0.3f});
    int handle = m.addNode("lever_handle", root);
    cylinder(prim(m.nodes[std::size_t(handle)], metalMat), 0.03f, 0.7f, 8, {{0, 0.35f, 0}});
    sphere(prim(m.nodes[std::size_t(handle)], paint), {0.08f, 0.08f, 0.08f}, 10, 6, {{0, 0.72f, 0}});
    animate(m, "leverOpen", {turn(handle, {1, 0, 0}, {0.0f, 0.6f}, {-80.0f, 0.0f})});
    animate(m, "leverPull", {turn(handle, {1, 0, 0}, {0.0f, 0.25f, 0.6f}, {0.0f, 70.0f, 0.0f})});
    b.model(folder + "shop_lever.glb", std::move(m));
  }
  {
    // The scroll door slides aside on "scrollOpen".
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("scrollDoor");
    int panel = m.addNode("scrollDoor_panel", root);
    box(prim(m.nodes[std::size_t(panel)], metalMat), {0.5f, 1.0f, 0.05f});
    animate(m, "scrollOpen", {move(panel, {0.0f, 0.5f}, {{0, 0, 0}, {0.55f, 0, 0}})});
    b.model(folder + "shop_scrolldoor.glb", std::move(m));
  }
  {
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("scrollBar");
    box(prim(m.nodes[std::size_t(root)], paint), {0.08f, 1.0f, 0.06f});
    b.model(folder + "shop_scrollbar.glb", std::move(m));
  }
  {
    // The category sign: a drum turning a quarter ("nextCategory") from the
    // current name's anchor to the next one's.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("categoryName");
    int drum = m.addNode("categoryNames_drum", root);
    cylinder(prim(m.nodes[std::size_t(drum)], wood), 0.25f, 1.6f, 4, {{0, 0, 0}, {45, 0, 90}});
    // A name is a text mesh in its anchor's x-z plane (reading along x); the
    // next name's anchor lies a quarter round the drum.
    int current = m.addNode("categoryNames_current", drum);
    m.nodes[std::size_t(current)].translation[0] = -0.7f;
    m.nodes[std::size_t(current)].translation[2] = 0.19f;
    // Reading along the anchor's x (the viewer's right), facing along -y,
    // z up: a quarter turn back about the drum's axis.
    const float currentRotation[4] = {-0.70710678f, 0.0f, 0.0f, 0.70710678f};
    std::copy(currentRotation, currentRotation + 4, m.nodes[std::size_t(current)].rotation);
    int next = m.addNode("categoryNames_next", drum);
    m.nodes[std::size_t(next)].translation[0] = -0.7f;
    m.nodes[std::size_t(next)].translation[1] = 0.19f;
    // A further quarter back: it faces front once the drum turned.
    const float nextRotation[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    std::copy(nextRotation, nextRotation + 4, m.nodes[std::size_t(next)].rotation);
    animate(m, "nextCategory", {turn(drum, {1, 0, 0}, {0.0f, 0.5f}, {0.0f, 90.0f})});
    b.model(folder + "shop_categoryname.glb", std::move(m));
  }
  {
    // The category wheel: four coloured quarters on a disc.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int quarters[4] = {coloured(m, "primary", 0.9f, 0.3f, 0.2f), coloured(m, "secondary", 0.2f, 0.6f, 0.9f),
                       coloured(m, "rams", 0.9f, 0.8f, 0.2f), coloured(m, "buggies", 0.3f, 0.8f, 0.3f)};
    int root = m.addNode("categoryWheel");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, metalMat), 0.6f, 0.08f, 24, {{0, 0, 0}, {90, 0, 0}});
    for (int q = 0; q < 4; ++q) {
      float a = 90.0f * float(q) + 45.0f;
      box(prim(n, quarters[q]), {0.35f, 0.35f, 0.04f},
          {{0.3f * std::cos(a * kPi / 180), 0.3f * std::sin(a * kPi / 180), 0.05f}, {0, 0, a}});
    }
    b.model(folder + "shop_categorywheel.glb", std::move(m));
  }
  {
    // An arrow pointing up (+y); the down arrow is the same turned over.
    GenModel m;
    newModel(m, wood, metalMat, paint);
    int root = m.addNode("shop_arrow");
    cone(prim(m.nodes[std::size_t(root)], paint), 0.15f, 0.2f, 3, {{0, 0.1f, 0}});
    box(prim(m.nodes[std::size_t(root)], paint), {0.08f, 0.2f, 0.04f}, {{0, -0.1f, 0}});
    b.model(folder + "shop_arrow.glb", std::move(m));
  }
}

} // namespace

void shop(Builder& b) {
  shopFrame(b);
  shopParts(b);
}

} // namespace catalog
