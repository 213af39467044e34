// The model catalogue's pick-ups, props and the parts the weapons fire or
// drop.
#include "CatalogKit.h"

namespace catalog {
namespace {

// Writes three textures, then builds one model per item. Each model has a root and a child "_spin"
// node raised to 0.6, which holds all the geometry and is the target of both idle channels. kind
// chooses the shape: 0 gives a disc with a rim, 1 a cluster of cones, 2 a box with a red cross.
void collectables(Builder& b) {
  const std::string folder = "models/collectables/";
  b.texture(folder + "coin.dds", TextureMaker::metal(64, {235, 185, 40}, 21));
  b.texture(folder + "torvalen.dds", TextureMaker::crystal(64, {40, 200, 170}, 22));
  b.texture(folder + "health.dds", TextureMaker::paintedPanels(64, {235, 235, 230}, {200, 30, 30}, 2, 23));
  struct Item {
    const char* name;
    int kind;
  };
  for (Item it : {Item{"coin", 0}, Item{"torvalen", 1}, Item{"health", 2}}) {
    GenModel m;
    int mat = textured(m, it.name, std::string(it.name) + ".dds");
    int red = coloured(m, "cross", 0.85f, 0.1f, 0.1f, "asset_unlit");
    int root = m.addNode(it.name);
    int spinner = m.addNode(std::string(it.name) + "_spin", root);
    // No node is added to this model after this point, so the reference stays valid while the
    // geometry is added.
    GenNode& n = m.nodes[std::size_t(spinner)];
    n.translation[1] = 0.6f;
    if (it.kind == 0) {
      // The 90-degree turn about x lays both the disc and its torus rim on the z axis, so the
      // coin's faces look along ±z.
      cylinder(prim(n, mat), 0.35f, 0.08f, 20, {{0, 0, 0}, {90, 0, 0}});
      torus(prim(n, mat), 0.33f, 0.04f, 20, 6, {{0, 0, 0}, {90, 0, 0}});
    } else if (it.kind == 1) {
      // The first cone points up and spans -0.15..0.55. The second is flipped 180 degrees about x,
      // so it points down and spans -0.495..-0.145. Together they form a double point; the two
      // tilted cones add side spikes.
      cone(prim(n, mat), 0.22f, 0.7f, 6, {{0, 0.2f, 0}});
      cone(prim(n, mat), 0.22f, 0.35f, 6, {{0, -0.32f, 0}, {180, 0, 0}});
      cone(prim(n, mat), 0.12f, 0.45f, 6, {{0.25f, 0.05f, 0.05f}, {0, 0, -20}});
      cone(prim(n, mat), 0.12f, 0.4f, 6, {{-0.22f, 0.0f, -0.08f}, {0, 0, 22}});
    } else {
      box(prim(n, mat), {0.55f, 0.55f, 0.55f});
      // Both bars are 0.57 wide against the 0.55 box, so they break through the ±x faces by 0.01:
      // one is the horizontal bar of the cross and the other the vertical one.
      box(prim(n, red), {0.57f, 0.14f, 0.4f});
      box(prim(n, red), {0.57f, 0.4f, 0.14f});
    }
    // The bob goes 0.6, 0.8, 0.6 over 2 seconds. It starts and ends at the translation set above,
    // so the loop has no jump.
    animate(m, "idle",
            {spin(spinner, {0, 1, 0}, 2.0f),
             move(spinner, {0.0f, 1.0f, 2.0f}, {{0, 0.6f, 0}, {0, 0.8f, 0}, {0, 0.6f, 0}})});
    b.model(folder + it.name + ".glb", std::move(m));
  }
}

void props(Builder& b) {
  const std::string folder = "models/props/";
  b.texture(folder + "crate.dds", TextureMaker::planks(128, {160, 112, 62}, 31));
  b.texture(folder + "barrel.dds", TextureMaker::paintedPanels(64, {180, 60, 30}, {60, 30, 20}, 3, 32));
  {
    GenModel m;
    int mat = textured(m, "wood", "crate.dds");
    int root = m.addNode("crate");
    GenNode& n = m.nodes[std::size_t(root)];
    // A 1.2 cube centred 0.6 up rests on the origin.
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 0.6f, 0}});
    b.model(folder + "crate.glb", std::move(m));
  }
  {
    // A practice target: two crates stacked as high as a buggy's guns,
    // standing on its origin, with a painted bullseye on the upper crate's
    // front and back.
    GenModel m;
    int mat = textured(m, "wood", "crate.dds");
    int red = coloured(m, "paint_red", 0.8f, 0.08f, 0.06f);
    int white = coloured(m, "paint_white", 0.92f, 0.9f, 0.86f);
    int root = m.addNode("target");
    GenNode& n = m.nodes[std::size_t(root)];
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 0.6f, 0}});
    box(prim(n, mat), {1.2f, 1.2f, 1.2f}, {{0, 1.8f, 0}});
    for (float side : {-1.0f, 1.0f}) {
      // Thin discs turned onto the z axis at ever larger distances (0.61 to 0.655) from the upper
      // crate's centre. The crate face is at 0.6, so each smaller ring sits in front of the larger
      // one behind it.
      cylinder(prim(n, white), 0.5f, 0.02f, 24, {{0, 1.8f, side * 0.61f}, {90, 0, 0}});
      cylinder(prim(n, red), 0.34f, 0.02f, 24, {{0, 1.8f, side * 0.625f}, {90, 0, 0}});
      cylinder(prim(n, white), 0.18f, 0.02f, 20, {{0, 1.8f, side * 0.64f}, {90, 0, 0}});
      cylinder(prim(n, red), 0.07f, 0.02f, 16, {{0, 1.8f, side * 0.655f}, {90, 0, 0}});
    }
    b.model(folder + "target.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "steel", "barrel.dds");
    int root = m.addNode("barrel");
    GenNode& n = m.nodes[std::size_t(root)];
    // A cylinder 1.1 long centred at 0.55 stands on the origin; the two tori are hoops at 0.2 and
    // 0.9 up.
    cylinder(prim(n, mat), 0.4f, 1.1f, 16, {{0, 0.55f, 0}});
    for (float y : {0.2f, 0.9f})
      torus(prim(n, mat), 0.4f, 0.035f, 16, 6, {{0, y, 0}});
    b.model(folder + "barrel.glb", std::move(m));
  }
  // The movers' props, centred on their origin like the boxes of their
  // bodies (sizes in glTF axes: x across, y up, z forward): a gate's plank
  // (1 wide, 2 tall, 0.3 thick), a fence post with its rail, a moving
  // platform's slab (8 x 1 x 8) and a floating buoy.
  b.texture(folder + "plank.dds", TextureMaker::planks(128, {150, 96, 52}, 33));
  b.texture(folder + "platform.dds", TextureMaker::paintedPanels(64, {90, 110, 130}, {40, 50, 60}, 4, 34));
  {
    GenModel m;
    int mat = textured(m, "wood", "plank.dds");
    int root = m.addNode("plank");
    box(prim(m.nodes[std::size_t(root)], mat), {1.0f, 2.0f, 0.3f});
    b.model(folder + "plank.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "wood", "plank.dds");
    int root = m.addNode("post");
    box(prim(m.nodes[std::size_t(root)], mat), {0.25f, 1.2f, 0.25f});
    box(prim(m.nodes[std::size_t(root)], mat), {1.4f, 0.15f, 0.12f}, {{0, 0.3f, 0}});
    b.model(folder + "fence_post.glb", std::move(m));
  }
  {
    GenModel m;
    int mat = textured(m, "steel", "platform.dds");
    int stripe = coloured(m, "stripe", 0.95f, 0.75f, 0.1f);
    int root = m.addNode("platform");
    box(prim(m.nodes[std::size_t(root)], mat), {8.0f, 1.0f, 8.0f});
    for (float z : {-3.8f, 3.8f})
      box(prim(m.nodes[std::size_t(root)], stripe), {8.02f, 0.2f, 0.3f}, {{0, 0.42f, z}});
    b.model(folder + "platform.glb", std::move(m));
  }
  {
    GenModel m;
    int red = coloured(m, "buoy_red", 0.85f, 0.15f, 0.1f);
    int white = coloured(m, "buoy_white", 0.95f, 0.95f, 0.9f);
    int root = m.addNode("buoy");
    // Stacked from bottom to top: the red float spans -0.4..0.2, the white column 0.2..0.7, and
    // the red ball 0.6..1.0.
    cylinder(prim(m.nodes[std::size_t(root)], red), 0.5f, 0.6f, 16, {{0, -0.1f, 0}});
    cylinder(prim(m.nodes[std::size_t(root)], white), 0.35f, 0.5f, 12, {{0, 0.45f, 0}});
    sphere(prim(m.nodes[std::size_t(root)], red), {0.2f, 0.2f, 0.2f}, 10, 8, {{0, 0.8f, 0}});
    b.model(folder + "buoy.glb", std::move(m));
  }
  // The track's hazards, standing on their origins: an explosive barrel
  // (red with a yellow warning band), a flat mine with a blinking cap, and
  // the floors of the damage zones at their sizes (acid 8 m, fire 6 m
  // square), glowing so they show from afar.
  {
    GenModel m;
    int red = coloured(m, "barrel_red", 0.78f, 0.1f, 0.06f);
    int band = coloured(m, "barrel_band", 0.95f, 0.78f, 0.08f);
    int dark = coloured(m, "barrel_rim", 0.2f, 0.2f, 0.22f);
    int root = m.addNode("barrel_explosive");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, red), 0.42f, 1.2f, 18, {{0, 0.6f, 0}});
    // The band is 0.01 wider than the body and has no caps, since its ends would lie inside the
    // barrel.
    cylinder(prim(n, band), 0.43f, 0.22f, 18, {{0, 0.72f, 0}}, false);
    for (float y : {0.12f, 1.12f})
      torus(prim(n, dark), 0.42f, 0.04f, 18, 6, {{0, y, 0}});
    cylinder(prim(n, dark), 0.08f, 0.1f, 8, {{0.2f, 1.24f, 0}});
    b.model(folder + "barrel_explosive.glb", std::move(m));
  }
  {
    GenModel m;
    int body = coloured(m, "mine_body", 0.3f, 0.32f, 0.26f);
    int cap = coloured(m, "mine_cap", 1.0f, 0.15f, 0.05f, "asset_unlit");
    int root = m.addNode("mine");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, body), 0.5f, 0.12f, 20, {{0, 0.06f, 0}});
    cylinder(prim(n, body), 0.32f, 0.1f, 16, {{0, 0.16f, 0}});
    for (int i = 0; i < 4; ++i) {
      // Four prongs at 90-degree steps on a circle of radius 0.22 on the raised hub.
      const float a = float(i) * kPi * 0.5f;
      cylinder(prim(n, body), 0.04f, 0.12f, 6, {{0.22f * std::cos(a), 0.25f, 0.22f * std::sin(a)}});
    }
    // The cap is a child node, so the scale channel pulses only the cap. The nine values are three
    // xyz scales for the three times: 1, 1.8, 1. No translation is set on this node, so the
    // sphere's 0.24 offset is scaled as well, lifting its centre to 0.432 at the peak.
    int blink = m.addNode("mine_light", root);
    sphere(prim(m.nodes[std::size_t(blink)], cap), {0.07f, 0.07f, 0.07f}, 8, 6, {{0, 0.24f, 0}});
    GenChannel pulse;
    pulse.node = blink;
    pulse.path = "scale";
    pulse.times = {0.0f, 0.4f, 0.8f};
    pulse.values = {1, 1, 1, 1.8f, 1.8f, 1.8f, 1, 1, 1};
    animate(m, "idle", {pulse});
    b.model(folder + "mine.glb", std::move(m));
  }
  struct Zone {
    const char* name;
    float side;
    float r, g, b;
    float rimR, rimG, rimB;
  };
  for (Zone z : {Zone{"acid_pool", 8.0f, 0.35f, 0.95f, 0.15f, 0.25f, 0.3f, 0.18f},
                 Zone{"fire_pit", 6.0f, 1.0f, 0.45f, 0.08f, 0.18f, 0.12f, 0.1f}}) {
    GenModel m;
    int glow = coloured(m, std::string(z.name) + "_glow", z.r, z.g, z.b, "asset_unlit");
    int rim = coloured(m, std::string(z.name) + "_rim", z.rimR, z.rimG, z.rimB);
    int root = m.addNode(z.name);
    GenNode& n = m.nodes[std::size_t(root)];
    // h is half the side. The glowing floor is inset 0.3 on each side so it fits inside the rims,
    // which are 0.3 thick and centred at h - 0.15, so their outer edge lies on h. For the acid
    // pool, h = 4 and the rims are centred at ±3.85.
    const float h = 0.5f * z.side;
    box(prim(n, glow), {z.side - 0.6f, 0.06f, z.side - 0.6f}, {{0, 0.05f, 0}});
    for (float s : {-1.0f, 1.0f}) {
      box(prim(n, rim), {z.side, 0.14f, 0.3f}, {{0, 0.07f, s * (h - 0.15f)}});
      box(prim(n, rim), {0.3f, 0.14f, z.side}, {{s * (h - 0.15f), 0.07f, 0}});
    }
    // Lumps in the pool: bubbles of acid, embers of the fire.
    for (int i = 0; i < 7; ++i) {
      // Steps of 2.4 radians scatter the lumps around the centre without lining them up, while
      // their distance grows from 0.15 to 0.75 of (h - 0.6). For the acid pool that is 0.51 to
      // 2.55.
      const float a = float(i) * 2.4f, d = (0.15f + 0.1f * float(i)) * (h - 0.6f);
      sphere(prim(n, glow), {0.35f, 0.12f, 0.35f}, 8, 4, {{d * std::cos(a), 0.08f, d * std::sin(a)}});
    }
    b.model(folder + z.name + ".glb", std::move(m));
  }
}

// The secondary weapons' own flying parts: the nuke's missile (its nose
// along +x, the missile's forward axis) and a drone (a flat body on four
// spinning rotors with a gun under its belly).
void weaponParts(Builder& b) {
  // The missile's parts are turned -90 degrees about z, which maps each solid's local +y axis onto
  // +x.
  const std::string folder = "models/bullets/";
  {
    GenModel m;
    int hull = coloured(m, "nuke_hull", 0.9f, 0.78f, 0.12f);
    int band = coloured(m, "nuke_band", 0.12f, 0.12f, 0.12f);
    int glow = coloured(m, "nuke_exhaust", 1.0f, 0.55f, 0.1f, "asset_unlit");
    int root = m.addNode("nuke_missile");
    GenNode& n = m.nodes[std::size_t(root)];
    cylinder(prim(n, hull), 0.28f, 1.3f, 16, {{0, 0, 0}, {0, 0, -90}});
    // The hull spans -0.65..0.65 along x. The nose cone, 0.55 tall and centred at 0.92, spans
    // 0.645..1.195 with its tip on +x.
    cone(prim(n, hull), 0.28f, 0.55f, 16, {{0.92f, 0, 0}, {0, 0, -90}});
    for (float x : {-0.2f, 0.3f})
      cylinder(prim(n, band), 0.29f, 0.12f, 16, {{x, 0, 0}, {0, 0, -90}}, false);
    for (int i = 0; i < 4; ++i)
      box(prim(n, band), {0.4f, 0.04f, 0.32f}, {{-0.5f, 0, 0}, {float(i) * 90.0f + 45.0f, 0, 0}});
    // The exhaust spans -0.71..-0.65, just behind the hull's rear end.
    cylinder(prim(n, glow), 0.16f, 0.06f, 12, {{-0.68f, 0, 0}, {0, 0, -90}});
    b.model(folder + "nuke_missile.glb", std::move(m));
  }
  {
    GenModel m;
    int body = coloured(m, "drone_body", 0.35f, 0.37f, 0.45f);
    int dark = coloured(m, "drone_dark", 0.12f, 0.12f, 0.14f);
    int eye = coloured(m, "drone_eye", 0.3f, 0.85f, 1.0f, "asset_unlit");
    int root = m.addNode("drone");
    // The node list grows below: take the root's node afresh each time.
    auto hull = [&]() -> GenNode& { return m.nodes[std::size_t(root)]; };
    cylinder(prim(hull(), body), 0.42f, 0.16f, 18);
    sphere(prim(hull(), body), {0.3f, 0.18f, 0.3f}, 12, 6, {{0, 0.1f, 0}});
    sphere(prim(hull(), eye), {0.1f, 0.06f, 0.1f}, 8, 4, {{0, 0.02f, -0.38f}});
    cylinder(prim(hull(), dark), 0.05f, 0.5f, 8, {{0, -0.14f, -0.2f}, {90, 0, 0}});
    std::vector<GenChannel> rotors;
    for (int i = 0; i < 4; ++i) {
      // The rotors sit at 45 degrees plus 90-degree steps, 0.62 out: for i = 0, x = z ≈ 0.438.
      // Turning an arm by -a degrees about y maps its length (x) onto (cos a, 0, sin a), so each
      // arm points out along its rotor's direction.
      const float a = float(i) * kPi * 0.5f + kPi * 0.25f;
      const float x = 0.62f * std::cos(a), z = 0.62f * std::sin(a);
      box(prim(hull(), dark), {0.5f, 0.05f, 0.08f},
          {{0.4f * std::cos(a), 0.02f, 0.4f * std::sin(a)}, {0, -a * 180.0f / kPi, 0}});
      torus(prim(hull(), dark), 0.24f, 0.025f, 16, 4, {{x, 0.06f, z}});
      // Each rotor gets a child node of its own, so its spin channel turns only its blade. The
      // four channels are collected into a single idle animation.
      const int rotor = m.addNode("drone_rotor_" + std::to_string(i), root);
      GenNode& r = m.nodes[std::size_t(rotor)];
      r.translation[0] = x;
      r.translation[1] = 0.08f;
      r.translation[2] = z;
      box(prim(r, body), {0.44f, 0.015f, 0.06f});
      rotors.push_back(spin(rotor, {0, 1, 0}, 0.25f));
    }
    animate(m, "idle", std::move(rotors));
    b.model(folder + "drone.glb", std::move(m));
  }
}

} // namespace

// Runs the three groups in turn. Each group writes its textures before the models that name them.
void pickUpsAndProps(Builder& b) {
  collectables(b);
  props(b);
  weaponParts(b);
}

} // namespace catalog
