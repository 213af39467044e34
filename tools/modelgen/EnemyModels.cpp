// The model catalogue's enemies: the vehicles, flyers and turrets of the
// game's table of enemy types.
#include <functional>

#include "CatalogKit.h"
#include "EnemyLayout.h"

namespace catalog {
namespace {

Rgb levelColour(int level) {
  switch (level) {
  case 1:
    return {70, 150, 60};
  case 2:
    return {210, 120, 30};
  default:
    return {130, 60, 170};
  }
}

// An enemy's wheel: its axle is the engine's x axis (glTF's z).
void enemyWheel(Builder& b, const EnemyLayout& e) {
  const std::string base = e.modelBase() + "_wheel";
  b.texture(base + ".dds", TextureMaker::tyre(64, std::uint32_t(std::hash<std::string>()(base))), false);
  GenModel m;
  const std::string file = e.key + "_wheel.dds";
  int tyreMat = textured(m, "tyre", file);
  int hub = coloured(m, "hub", 0.62f, 0.63f, 0.66f);
  int root = m.addNode(e.key + "_wheel");
  GenNode& n = m.nodes[std::size_t(root)];
  const float tube = e.wheelWidth * 0.5f;
  torus(prim(n, tyreMat), e.wheelRadius - tube, tube, 20, 8, {{0, 0, 0}, {90, 0, 0}});
  cylinder(prim(n, hub), e.wheelRadius - tube * 1.3f, e.wheelWidth * 0.8f, 14, {{0, 0, 0}, {90, 0, 0}});
  b.model(base + ".glb", std::move(m));
}

// A turret's head: a dome with twin barrels along the engine's -x axis
// (glTF's -z), turning on the base.
void turretHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  const float s = e.scale;
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  sphere(prim(hd, paint), {0.6f * s, 0.45f * s, 0.6f * s}, 16, 8, {{0, 0.1f, 0}});
  box(prim(hd, metalMat), {0.7f * s, 0.3f * s, 0.5f * s}, {{0, 0.0f, -0.45f * s}});
  // Barrels whose muzzles are the layout's (engine x is glTF z, engine y glTF x).
  for (const EnemyLayout::Point& m : e.muzzles)
    cylinder(prim(hd, metalMat), 0.08f * s, 1.2f * s, 8, {{m.y, m.z, m.x + 0.6f * s}, {90, 0, 0}});
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// A flyer's gun head under its belly: a ball with barrels along the
// engine's -x axis, each ending at its muzzle.
void flyerGunHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  sphere(prim(hd, paint), {0.3f, 0.25f, 0.3f}, 12, 8, {{0, 0, 0}});
  for (const EnemyLayout::Point& m : e.muzzles)
    cylinder(prim(hd, metalMat), 0.07f, 0.6f, 8, {{-(m.x + 0.3f), m.z, m.y}, {0, 0, 90}});
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// A ground vehicle's gun head on its roof: a turning ring, a dome and the
// barrels along the engine's -x axis from the middle, each ending at its
// muzzle (built as the flyer's head is, turned with the vehicle models).
void vehicleGunHead(Builder& b, const EnemyLayout& e, int paint, int metalMat, GenModel m) {
  const float s = e.scale;
  int root = m.addNode(e.key + "_head");
  GenNode& hd = m.nodes[std::size_t(root)];
  cylinder(prim(hd, metalMat), 0.4f * s, 0.12f, 14, {{0, 0.06f, 0}});
  sphere(prim(hd, paint), {0.38f * s, 0.3f * s, 0.38f * s}, 14, 8, {{0, 0.12f, 0}});
  for (const EnemyLayout::Point& m : e.muzzles) {
    const float length = -m.x;
    cylinder(prim(hd, metalMat), 0.07f * s, length, 8, {{-(m.x + 0.5f * length), m.z, m.y}, {0, 0, 90}});
  }
  b.model(e.modelBase() + "_head.glb", std::move(m));
}

// An enemy: its body (without wheels; a turret without its head), and the
// wheel or head models the prefab puts on child entities.
void enemy(Builder& b, const EnemyLayout& e) {
  const std::string& key = e.key;
  const std::string& type = e.type;
  const std::string folder = e.modelBase().substr(0, e.modelBase().size() - key.size());
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(key));
  Rgb paint = levelColour(e.level);
  b.texture(folder + key + ".dds", TextureMaker::paintedPanels(128, paint, kSeam, 4, seed));
  b.texture(folder + key + "_metal.dds", TextureMaker::metal(64, {110, 112, 118}, seed + 1));
  GenModel m;
  // Enemies flash when hit: their materials draw with the blinking effect.
  int body = textured(m, "paint", key + ".dds");
  m.materials[std::size_t(body)].effect = "asset_diff_blink";
  int metalMat = textured(m, "metal", key + "_metal.dds");
  m.materials[std::size_t(metalMat)].effect = "asset_diff_blink";
  int white = coloured(m, "porcelain", 0.92f, 0.92f, 0.95f, "asset_diff_blink");
  int water = coloured(m, "water", 0.3f, 0.6f, 0.95f, "asset_diff_blink");
  int eye = coloured(m, "eye", 1.0f, 0.25f, 0.1f, "asset_unlit");
  if (e.hasHead()) {
    GenModel head = m; // the same materials
    if (e.isTurret())
      turretHead(b, e, body, metalMat, std::move(head));
    else if (e.hovers())
      flyerGunHead(b, e, body, metalMat, std::move(head));
    else
      vehicleGunHead(b, e, body, metalMat, std::move(head));
  }
  int root = m.addNode(key);
  GenNode* n = &m.nodes[std::size_t(root)];
  const float s = e.scale;
  // Wheel arches over the wheels the prefab hangs below the body.
  auto arches = [&]() {
    for (const EnemyLayout::Point& w : e.wheels)
      box(prim(*n, metalMat), {e.wheelWidth + 0.12f, 0.1f, e.wheelRadius * 2.2f},
          {{-w.x, w.z + e.wheelRadius + 0.1f, w.y}});
  };
  if (type == "racingtub" || type == "jacuzzi" || type == "spatank" || type == "kettlerider") {
    // Tubs: an open rounded basin on wheels, with water inside.
    sphere(prim(*n, type == "spatank" ? body : white), {1.0f * s, 0.5f * s, 1.6f * s}, 18, 10,
           {{0, 0.2f, 0}});
    sphere(prim(*n, water), {0.85f * s, 0.08f * s, 1.4f * s}, 16, 6, {{0, 0.55f * s, 0}});
    box(prim(*n, body), {2.1f * s, 0.15f * s, 3.3f * s}, {{0, 0.0f, 0}});
    arches();
    if (type == "kettlerider") {
      sphere(prim(*n, metalMat), {0.5f, 0.55f, 0.5f}, 14, 8, {{0, 1.0f * s, -0.4f}});
      cylinder(prim(*n, metalMat), 0.08f, 0.6f, 8, {{0, 1.1f * s, 0.2f}, {60, 0, 0}});
      cone(prim(*n, metalMat), 0.3f * s, 0.7f * s, 10, {{0, 0.1f, 1.8f * s}, {90, 0, 0}});
    }
  } else if (type == "gunboat" || type == "aquamotorboat" || type == "aquamotortube" ||
             type == "poolbomber") {
    wedge(prim(*n, body), {1.6f * s, 0.7f * s, 3.4f * s}, 0.0f, {{0, 0.1f, 0}});
    wedge(prim(*n, body), {1.2f * s, 0.5f * s, 1.0f * s}, 0.4f * s, {{0, 0.1f, 1.9f * s}});
    box(prim(*n, white), {1.0f * s, 0.6f * s, 0.9f * s}, {{0, 0.75f * s, -0.5f * s}});
    cylinder(prim(*n, metalMat), 0.25f, 0.6f, 12, {{0, 0.2f, -1.9f * s}, {90, 0, 0}});
    arches();
    if (type == "poolbomber") {
      for (float side : {-1.0f, 1.0f})
        sphere(prim(*n, metalMat), {0.3f, 0.3f, 0.5f}, 12, 8, {{side * 0.7f * s, 0.7f * s, 0.4f}});
    }
  } else if (type == "hornet" || type == "blimp") {
    // Flyers: a body with wings or a gas bag, round the entity's origin
    // (their collision box); the gun hangs below in a head of its own.
    if (type == "blimp") {
      sphere(prim(*n, body), {1.4f * s, 1.4f * s, 3.2f * s}, 20, 12, {{0, 0.2f * s, 0}});
      box(prim(*n, metalMat), {0.8f, 0.5f, 1.4f}, {{0, -1.3f * s, 0}});
      for (float side : {-1.0f, 1.0f})
        box(prim(*n, body), {0.08f, 1.2f, 0.9f}, {{side * 0.7f, 0.2f * s, -3.0f * s}});
    } else {
      sphere(prim(*n, body), {0.6f * s, 0.6f, 1.5f * s}, 16, 10, {{0, 0, 0}});
      sphere(prim(*n, eye), {0.25f, 0.2f, 0.2f}, 10, 6, {{0, 0.1f, 1.35f * s}});
      int wings = m.addNode(key + "_wings", root);
      n = &m.nodes[std::size_t(root)];
      GenNode& wn = m.nodes[std::size_t(wings)];
      wn.translation[1] = 0.4f;
      for (float side : {-1.0f, 1.0f})
        box(prim(wn, metalMat), {1.6f * s, 0.04f, 0.5f}, {{side * 0.9f * s, 0, 0}, {0, 0, side * 10}});
      animate(m, "idle", {turn(wings, {0, 0, 1}, {0.0f, 0.05f, 0.1f}, {-12.0f, 12.0f, -12.0f})});
      n = &m.nodes[std::size_t(root)];
    }
  } else if (type == "driller" || type == "shredder" || type == "peeler" || type == "sucker" ||
             type == "quencher") {
    // Work machines: a cab on tracks with a tool in front.
    box(prim(*n, metalMat), {2.0f * s, 0.5f, 3.0f * s}, {{0, -0.15f, 0}});
    box(prim(*n, body), {1.6f * s, 1.0f * s, 2.0f * s}, {{0, 0.55f * s, -0.3f}});
    box(prim(*n, white), {1.2f * s, 0.6f * s, 0.9f * s}, {{0, 1.3f * s, -0.6f}});
    int tool = m.addNode(key + "_tool", root);
    GenNode& t = m.nodes[std::size_t(tool)];
    t.translation[1] = 0.4f * s;
    t.translation[2] = 1.6f * s;
    if (type == "driller")
      cone(prim(t, metalMat), 0.5f * s, 1.4f * s, 14, {{0, 0, 0.6f * s}, {90, 0, 0}});
    else if (type == "sucker" || type == "quencher")
      cylinder(prim(t, metalMat), 0.35f * s, 1.2f * s, 14, {{0, 0.2f, 0.5f * s}, {70, 0, 0}});
    else
      cylinder(prim(t, metalMat), 0.45f * s, 1.8f * s, 14, {{0, 0, 0.3f}, {0, 0, 90}});
    animate(m, "idle", {spin(tool, {0, 0, 1}, 0.8f)});
    n = &m.nodes[std::size_t(root)];
  } else if (type == "turret") {
    // The base, standing on the bottom of the body; the head is a model of
    // its own that turns.
    const float foot = -0.5f * e.bodySize.z;
    cylinder(prim(*n, metalMat), 0.8f * s, 0.6f, 16, {{0, foot + 0.3f, 0}});
    cylinder(prim(*n, body), 0.35f * s, 0.4f, 12, {{0, foot + 0.75f, 0}});
  } else {
    // Lorries and the rest: a truck with a cargo box.
    box(prim(*n, body), {1.9f * s, 1.1f * s, 1.4f * s}, {{0, 0.5f * s, 1.3f * s}});
    box(prim(*n, metalMat), {2.0f * s, 1.6f * s, 2.8f * s}, {{0, 0.8f * s, -0.9f * s}});
    box(prim(*n, white), {1.5f * s, 0.5f * s, 0.1f}, {{0, 0.8f * s, 2.0f * s}});
    arches();
  }
  b.model(folder + key + ".glb", std::move(m));
  if (e.isGroundVehicle())
    enemyWheel(b, e);
}

} // namespace

void enemies(Builder& b) {
  // Enemies by type key (the keys of the enemy spawners), from the game's
  // table of enemy types.
  for (const EnemyLayout& e : EnemyLayout::all())
    enemy(b, e);
}

} // namespace catalog
