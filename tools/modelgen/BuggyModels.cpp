// The model catalogue's buggy parts: the bodies, the wheels, the weapons and
// the rams.
#include <functional>

#include "CatalogKit.h"

namespace catalog {
namespace {

// One entry per buggy body: buggyBody scales every part from width, length and height, takes its
// livery colours from stripe and trim, and adds an optional part for each flag that is set.
struct BodyStyle {
  const char* name;
  float width, length, height; // of the tub
  Rgb stripe, trim;
  int panels;
  // spoiler adds a rear wing on two struts, armour adds side plates and a front wedge, spikes adds
  // five forward cones, and bigExhaust widens the exhaust pipes from 0.07 to 0.11.
  bool spoiler, armour, spikes, bigExhaust;
};

// Writes four textures (two liveries, frame and seat), each with a "_dead" wreck copy from
// Builder::texture's default. It then builds every part as a primitive of one root node, grouped
// by material. Parts face glTF +z, and Builder::model turns the finished model to face along the
// buggy.
void buggyBody(Builder& b, const BodyStyle& s) {
  const std::string folder = "models/buggy/bodies/";
  // The seed comes from the style's name, so each body gets its own noise. Both liveries share
  // that seed and differ only in base colour. std::hash's value depends on the standard library,
  // so another toolchain may give different textures.
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + "_player1.dds", TextureMaker::livery(128, kPlayer1, s.stripe, s.trim, seed));
  b.texture(folder + s.name + "_player2.dds", TextureMaker::livery(128, kPlayer2, s.stripe, s.trim, seed));
  // Offsetting the seed keeps the frame and seat noise from repeating the livery's.
  b.texture(folder + s.name + "_frame.dds", TextureMaker::metal(64, kFrame, seed + 1));
  b.texture(folder + s.name + "_seat.dds",
            TextureMaker::paintedPanels(64, {52, 40, 34}, {30, 24, 20}, 2, seed + 2));

  GenModel m;
  // The model refers only to the player-1 livery; the player-2 file is written beside it under the
  // same prefix. textured takes the bare file name, without the folder.
  int paint = textured(m, "paint", std::string(s.name) + "_player1.dds");
  int frame = textured(m, "frame", std::string(s.name) + "_frame.dds");
  int seat = textured(m, "seat", std::string(s.name) + "_seat.dds");
  int lamp = coloured(m, "lamp", 1.0f, 0.92f, 0.6f, "asset_unlit");
  int root = m.addNode("body");
  GenNode& n = m.nodes[std::size_t(root)];
  // Every size below is a fraction of these three. For example, rusty (1.6, 3.0, 0.5) gets a tub
  // of 1.6 × 0.5 × 1.86, centred 0.15 behind the origin.
  const float w = s.width, l = s.length, h = s.height;
  // Tub, hood and tail.
  box(prim(n, paint), {w, h, l * 0.62f}, {{0, 0, -l * 0.05f}});
  // The hood's wedge sits forward at +0.38 l. The tail's wedge sits at −0.42 l, turned 180° about
  // y so that its slope faces backwards.
  wedge(prim(n, paint), {w * 0.92f, h * 0.8f, l * 0.3f}, h * 0.45f, {{0, h * 0.05f, l * 0.38f}});
  wedge(prim(n, paint), {w * 0.95f, h * 0.9f, l * 0.16f}, h * 0.3f, {{0, h * 0.1f, -l * 0.42f}, {0, 180, 0}});
  // Fenders over the wheels.
  for (float side : {-1.0f, 1.0f}) {
    // There is one fender per wheel corner, and the rear pair is turned 180° so the wedges mirror
    // front to back.
    for (float end : {-1.0f, 1.0f}) {
      wedge(prim(n, paint), {w * 0.26f, h * 0.3f, l * 0.3f}, h * 0.15f,
            {{side * w * 0.58f, h * 0.45f, end * l * 0.33f}, {0, end > 0 ? 0.0f : 180.0f, 0}});
    }
  }
  // Seat and roll cage.
  box(prim(n, seat), {w * 0.5f, h * 0.35f, l * 0.16f}, {{0, h * 0.6f, -l * 0.08f}});
  // The seat back leans 12° backwards about x.
  box(prim(n, seat), {w * 0.5f, h * 0.8f, l * 0.05f}, {{0, h * 0.95f, -l * 0.17f}, {-12, 0, 0}});
  const float cageH = h * 1.9f, cageZ = -l * 0.2f;
  for (float side : {-1.0f, 1.0f}) {
    // Each hoop post is centred half its height above h × 0.5, so its top is level with the
    // crossbar at h × 0.5 + cageH.
    cylinder(prim(n, frame), 0.05f, cageH, 8, {{side * w * 0.4f, h * 0.5f + cageH * 0.5f, cageZ}});
    // Bar from the top of the hoop down to the front of the tub.
    float dz = l * 0.35f, dy = cageH;
    // The brace runs from the hoop top down to 0.35 l ahead. Its length comes from Pythagoras, and
    // the tilt about x from atan2. For rusty, dz = 1.05 and dy = 0.95, which gives a length of
    // about 1.42 and an angle of about 47.9°. It is centred at the brace's midpoint.
    float len = std::sqrt(dz * dz + dy * dy);
    float angle = std::atan2(dz, dy) * 180.0f / kPi;
    cylinder(prim(n, frame), 0.04f, len, 8,
             {{side * w * 0.4f, h * 0.5f + dy * 0.5f, cageZ + dz * 0.5f}, {angle, 0, 0}});
  }
  // Turned 90° about z so it lies along x. It is 0.8 w long to span the posts at ±0.4 w, plus 0.1
  // so it covers both posts' 0.05 radius.
  cylinder(prim(n, frame), 0.05f, w * 0.8f + 0.1f, 8, {{0, h * 0.5f + cageH, cageZ}, {0, 0, 90}});
  // Engine and exhausts at the back.
  box(prim(n, frame), {w * 0.55f, h * 0.7f, l * 0.18f}, {{0, h * 0.75f, -l * 0.36f}});
  float pipe = s.bigExhaust ? 0.11f : 0.07f;
  // Two pipes at ±0.2 w behind the engine, each tilted 25° about x.
  for (float side : {-1.0f, 1.0f})
    cylinder(prim(n, frame), pipe, h * 1.4f, 10, {{side * w * 0.2f, h * 1.3f, -l * 0.45f}, {-25, 0, 0}});
  // Bumper and lamps at the front.
  cylinder(prim(n, frame), 0.07f, w * 1.05f, 10, {{0, -h * 0.15f, l * 0.53f}, {0, 0, 90}});
  // The lamps are flattened spheres drawn in the unlit lamp material.
  for (float side : {-1.0f, 1.0f})
    sphere(prim(n, lamp), {0.1f, 0.1f, 0.06f}, 10, 6, {{side * w * 0.33f, h * 0.3f, l * 0.535f}});
  if (s.spoiler) {
    box(prim(n, paint), {w * 0.95f, 0.06f, l * 0.12f}, {{0, h * 1.6f, -l * 0.5f}, {8, 0, 0}});
    for (float side : {-1.0f, 1.0f})
      box(prim(n, frame), {0.06f, h * 0.7f, 0.08f}, {{side * w * 0.35f, h * 1.25f, -l * 0.48f}});
  }
  if (s.armour) {
    for (float side : {-1.0f, 1.0f})
      box(prim(n, frame), {0.08f, h * 0.8f, l * 0.5f}, {{side * w * 0.53f, h * 0.1f, -l * 0.02f}});
    wedge(prim(n, frame), {w * 0.8f, h * 0.4f, 0.12f}, 0.0f, {{0, h * 0.55f, l * 0.52f}, {-20, 0, 0}});
  }
  if (s.spikes) {
    for (int i = 0; i < 5; ++i) {
      // x runs from −0.4 w to +0.4 w in steps of 0.2 w. For massive (w 2.1), that is −0.84, −0.42,
      // 0, 0.42 and 0.84.
      float x = (float(i) - 2.0f) * w * 0.2f;
      // Turned 90° about x so each cone's axis lies along z, at the front of the body.
      cone(prim(n, frame), 0.07f, 0.3f, 8, {{x, h * 0.05f, l * 0.6f}, {90, 0, 0}});
    }
  }
  // The path is under models/buggy/ but not wheels/, so Builder::model turns the model a quarter.
  b.model(folder + s.name + ".glb", std::move(m));
}

// The textures use fixed seeds, so every wheel shares the same tyre and rim pattern. The path is
// under models/buggy/wheels/, so Builder::model leaves the model unturned.
void wheel(Builder& b, const std::string& name, float radius, float width) {
  const std::string folder = "models/buggy/wheels/";
  b.texture(folder + name + "_tyre.dds", TextureMaker::tyre(128, 11));
  b.texture(folder + name + "_rim.dds", TextureMaker::metal(64, {170, 172, 178}, 12));
  GenModel m;
  int tyreMat = textured(m, "tyre", name + "_tyre.dds");
  int rimMat = textured(m, "rim", name + "_rim.dds");
  int root = m.addNode("wheel");
  GenNode& n = m.nodes[std::size_t(root)];
  // The axle is glTF's x axis (across the buggy).
  float tube = width * 0.5f;
  // The ring radius is radius − tube, so the tyre's outer edge reaches radius. For "wheel" (0.45,
  // 0.36), the tube is 0.18 and the ring is 0.27. Turning 90° about z puts the ring's axis on x.
  torus(prim(n, tyreMat), radius - tube, tube, 24, 10, {{0, 0, 0}, {0, 0, 90}});
  // For "wheel", the rim radius is 0.45 − 0.234 = 0.216.
  cylinder(prim(n, rimMat), radius - tube * 1.3f, width * 0.8f, 16, {{0, 0, 0}, {0, 0, 90}});
  // Hub cap and bolts on both faces.
  for (float side : {-1.0f, 1.0f}) {
    cylinder(prim(n, rimMat), radius * 0.22f, 0.06f, 12, {{side * width * 0.42f, 0, 0}, {0, 0, 90}});
    // Five bolts 72° apart on a circle of 0.35 radius in the y–z plane, drawn in the tyre
    // material.
    for (int k = 0; k < 5; ++k) {
      float a = 2 * kPi * float(k) / 5.0f;
      cylinder(
          prim(n, tyreMat), 0.025f, 0.05f, 6,
          {{side * width * 0.45f, std::sin(a) * radius * 0.35f, std::cos(a) * radius * 0.35f}, {0, 0, 90}});
    }
  }
  b.model(folder + name + ".glb", std::move(m));
}

// Weapons sit on a swivel base; barrels point forward (+z).
struct WeaponStyle {
  const char* name;
  int barrels; // around the axis (gatling when more than 3)
  // Only kind 0 reads barrelRadius, and only kinds 0 and 2 read barrelLength, so kinds 1 and 3
  // list zeros.
  float barrelLength, barrelRadius;
  // Read only by kind 0.
  bool flared; // blunderbuss muzzle
  Rgb paint;
  int kind; // 0 gun, 1 launcher pod, 2 coil/orb, 3 kit box
};

// The folder is passed in because primaries and secondaries differ. Both sit under models/buggy/,
// so every weapon is turned to face along the buggy. All weapons share the swivel cylinder and
// box, and kind picks the rest. Any kind other than 0, 1 or 2 becomes a kit box.
void weapon(Builder& b, const std::string& folder, const WeaponStyle& s) {
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + ".dds", TextureMaker::paintedPanels(64, s.paint, kSeam, 2, seed));
  b.texture(folder + s.name + "_metal.dds", TextureMaker::metal(64, {120, 122, 128}, seed + 1));
  GenModel m;
  int paint = textured(m, "paint", std::string(s.name) + ".dds");
  int metalMat = textured(m, "metal", std::string(s.name) + "_metal.dds");
  int glow = coloured(m, "glow", 0.4f, 0.9f, 1.0f, "asset_unlit");
  int root = m.addNode(s.name);
  GenNode& n = m.nodes[std::size_t(root)];
  cylinder(prim(n, metalMat), 0.22f, 0.12f, 14, {{0, 0.06f, 0}});
  box(prim(n, paint), {0.36f, 0.24f, 0.42f}, {{0, 0.24f, -0.02f}});
  if (s.kind == 0) {
    // A style with zero barrels still gets one.
    int count = std::max(s.barrels, 1);
    float spread = count > 3 ? 0.09f : 0.11f;
    for (int i = 0; i < count; ++i) {
      float x = 0, y = 0;
      // More than three barrels go on a ring: six barrels sit 60° apart on a circle of 0.09. Up to
      // three sit in a centred row 0.176 apart: two at ±0.088, three at −0.176, 0 and 0.176.
      if (count > 3) {
        float a = 2 * kPi * float(i) / float(count);
        x = std::cos(a) * spread;
        y = std::sin(a) * spread;
      } else {
        x = (float(i) - float(count - 1) * 0.5f) * spread * 1.6f;
      }
      // Each barrel is centred half its length ahead of z 0.2, so its back end sits at 0.2
      // whatever its length.
      float z = 0.2f + s.barrelLength * 0.5f;
      cylinder(prim(n, metalMat), s.barrelRadius, s.barrelLength, 10, {{x, 0.26f + y, z}, {90, 0, 0}});
      // The flare sits on the barrel's front end, 2.4 times the barrel's radius.
      if (s.flared)
        cone(prim(n, metalMat), s.barrelRadius * 2.4f, 0.16f, 12,
             {{x, 0.26f + y, z + s.barrelLength * 0.5f}, {-90, 0, 0}});
    }
    // This collar holds the ring of barrels: its radius is the ring's plus 1.5 barrel radii.
    if (count > 3)
      cylinder(prim(n, paint), spread + s.barrelRadius * 1.5f, 0.08f, 16, {{0, 0.26f, 0.25f}, {90, 0, 0}});
  } else if (s.kind == 1) {
    // A pod of tubes.
    box(prim(n, paint), {0.5f, 0.36f, 0.55f}, {{0, 0.42f, 0.05f}});
    // A 2 × 3 grid of tube mouths at x −0.14, 0 and 0.14, and y 0.34 and 0.50.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        cylinder(prim(n, metalMat), 0.06f, 0.1f, 10,
                 {{(float(c) - 1) * 0.14f, 0.34f + float(r) * 0.16f, 0.33f}, {90, 0, 0}});
  } else if (s.kind == 2) {
    // Coils around a rod with a glowing orb.
    cylinder(prim(n, metalMat), 0.04f, s.barrelLength, 8,
             {{0, 0.3f, 0.2f + s.barrelLength * 0.5f}, {90, 0, 0}});
    // Four coils 0.2 barrelLength apart, from z 0.3. The orb below sits 0.05 past the rod's tip at
    // 0.2 + barrelLength.
    for (int i = 0; i < 4; ++i)
      torus(prim(n, paint), 0.1f, 0.025f, 16, 6,
            {{0, 0.3f, 0.3f + float(i) * s.barrelLength * 0.2f}, {90, 0, 0}});
    sphere(prim(n, glow), {0.09f, 0.09f, 0.09f}, 12, 8, {{0, 0.3f, 0.25f + s.barrelLength}});
  } else {
    // A kit box with a cross.
    box(prim(n, paint), {0.44f, 0.3f, 0.34f}, {{0, 0.45f, 0}});
    // The two glow bars cross to make the kit box's cross.
    box(prim(n, glow), {0.05f, 0.2f, 0.36f}, {{0, 0.5f, 0}});
    box(prim(n, glow), {0.2f, 0.05f, 0.36f}, {{0, 0.5f, 0}});
  }
  b.model(folder + s.name + ".glb", std::move(m));
}

// Kind 4, and any value outside 0–3, builds the grinder through the switch's default.
struct RamStyle {
  const char* name;
  int kind; // 0 bar, 1 plough, 2 lance, 3 spikes, 4 grinder
  Rgb paint;
};

void ram(Builder& b, const RamStyle& s) {
  const std::string folder = "models/buggy/rams/";
  std::uint32_t seed = std::uint32_t(std::hash<std::string>()(s.name));
  b.texture(folder + s.name + ".dds", TextureMaker::paintedPanels(64, s.paint, kSeam, 3, seed));
  b.texture(folder + s.name + "_metal.dds", TextureMaker::metal(64, {150, 150, 156}, seed + 1));
  GenModel m;
  int paint = textured(m, "paint", std::string(s.name) + ".dds");
  int metalMat = textured(m, "metal", std::string(s.name) + "_metal.dds");
  int root = m.addNode(s.name);
  GenNode& n = m.nodes[std::size_t(root)];
  // Mounting bars from the buggy's front (z = 0) forward.
  for (float side : {-1.0f, 1.0f})
    cylinder(prim(n, metalMat), 0.05f, 0.3f, 8, {{side * 0.45f, 0, 0.15f}, {90, 0, 0}});
  switch (s.kind) {
  case 0:
    box(prim(n, paint), {1.7f, 0.3f, 0.16f}, {{0, 0, 0.35f}});
    break;
  case 1:
    wedge(prim(n, paint), {1.9f, 0.6f, 0.5f}, 0.45f, {{0, 0.05f, 0.5f}});
    break;
  case 2:
    // The lance is 1.6 long and centred at 1.1, so it reaches from 0.3 to 1.9 ahead of the mount.
    cone(prim(n, metalMat), 0.14f, 1.6f, 12, {{0, 0.1f, 1.1f}, {90, 0, 0}});
    box(prim(n, paint), {0.9f, 0.3f, 0.12f}, {{0, 0.1f, 0.32f}});
    break;
  case 3:
    box(prim(n, paint), {1.7f, 0.35f, 0.14f}, {{0, 0, 0.34f}});
    // Six spikes at x −0.75 to +0.75, 0.3 apart.
    for (int i = 0; i < 6; ++i)
      cone(prim(n, metalMat), 0.07f, 0.4f, 8, {{(float(i) - 2.5f) * 0.3f, 0, 0.6f}, {90, 0, 0}});
    break;
  // The grinder drum gets a child node of its own so it can spin. Builder::faceAlongTheBuggy turns
  // only root nodes, so the spin channel on this child keeps working after the turn.
  default: {
    box(prim(n, paint), {1.6f, 0.2f, 0.14f}, {{0, -0.1f, 0.34f}});
    // n is used only before this call; the new node is reached through m.nodes by its index.
    int disc = m.addNode(std::string(s.name) + "_grinder", root);
    // The node sits 0.55 ahead of the mount, so the spin turns the drum about its own centre.
    m.nodes[std::size_t(disc)].translation[2] = 0.55f;
    GenNode& d = m.nodes[std::size_t(disc)];
    cylinder(prim(d, metalMat), 0.28f, 1.5f, 12, {{0, 0, 0}, {0, 0, 90}});
    // Six blades 60° apart on a 0.3 circle, each turned by its own angle converted to degrees.
    for (int i = 0; i < 6; ++i) {
      float a = 2 * kPi * float(i) / 6.0f;
      box(prim(d, paint), {1.5f, 0.08f, 0.12f},
          {{0, std::sin(a) * 0.3f, std::cos(a) * 0.3f}, {a * 180 / kPi, 0, 0}});
    }
    // One full turn about x every 0.6 s, made of nine rotation keys.
    animate(m, "idle", {spin(disc, {1, 0, 0}, 0.6f)});
    break;
  }
  }
  b.model(folder + s.name + ".glb", std::move(m));
}

} // namespace

void buggies(Builder& b) {
  // Fields in order: name, width, length, height, stripe, trim, panels, then the spoiler, armour,
  // spikes and bigExhaust flags.
  const BodyStyle bodies[] = {
      {"rusty", 1.6f, 3.0f, 0.5f, {150, 90, 50}, {90, 60, 40}, 4, false, false, false, false},
      {"trusty", 1.7f, 3.1f, 0.5f, {230, 230, 220}, {40, 40, 44}, 4, false, false, false, false},
      {"hasty", 1.65f, 3.3f, 0.45f, {250, 210, 40}, {30, 30, 30}, 4, true, false, false, false},
      {"swift", 1.6f, 3.5f, 0.42f, {240, 240, 240}, {20, 20, 20}, 5, true, false, false, true},
      {"fat", 2.0f, 3.2f, 0.6f, {80, 80, 80}, {230, 190, 40}, 3, false, true, false, true},
      {"massive", 2.1f, 3.4f, 0.65f, {60, 60, 66}, {200, 200, 200}, 3, false, true, true, true},
      {"serious", 1.9f, 3.4f, 0.55f, {20, 20, 24}, {210, 40, 40}, 4, true, true, false, true},
      {"uber", 2.0f, 3.6f, 0.55f, {250, 200, 30}, {20, 20, 20}, 5, true, true, true, true},
  };
  for (const BodyStyle& s : bodies)
    buggyBody(b, s);
  wheel(b, "wheel", 0.45f, 0.36f);
  wheel(b, "wheel_big", 0.55f, 0.45f);

  // Every primary is a gun (kind 0) except the last, which is a coil (kind 2).
  const WeaponStyle primaries[] = {
      {"spittingeve", 1, 0.7f, 0.06f, false, {120, 150, 60}, 0},
      {"spittinglizzie", 2, 0.7f, 0.055f, false, {60, 150, 120}, 0},
      {"spittingmary", 3, 0.75f, 0.05f, false, {170, 80, 140}, 0},
      {"bouncyblunderbuss", 1, 0.6f, 0.08f, true, {200, 120, 40}, 0},
      {"bloomyblunderbuss", 2, 0.6f, 0.08f, true, {220, 90, 120}, 0},
      {"deadlyblunderbuss", 1, 0.9f, 0.09f, true, {90, 30, 30}, 0},
      {"blastermaster", 6, 0.8f, 0.04f, false, {70, 90, 160}, 0},
      {"blastermastertornado", 8, 0.95f, 0.04f, false, {40, 60, 200}, 0},
      {"blasterexplosivo", 1, 0.8f, 0.13f, false, {220, 60, 20}, 0},
      {"bonecrusher", 1, 0.45f, 0.15f, true, {210, 200, 170}, 0},
      {"drroruzevesspecial", 1, 0.7f, 0.05f, false, {150, 60, 200}, 2},
  };
  for (const WeaponStyle& s : primaries)
    weapon(b, "models/buggy/primary/", s);
  // Pods and kit boxes leave barrels, length and radius at zero, since those kinds ignore them.
  const WeaponStyle secondaries[] = {
      {"homingmissiles", 0, 0, 0, false, {110, 120, 70}, 1},
      {"stickybombs", 0, 0, 0, false, {60, 160, 60}, 1},
      {"nuke", 0, 0, 0, false, {230, 200, 30}, 1},
      {"drones", 0, 0, 0, false, {90, 90, 110}, 1},
      {"railgun", 1, 1.2f, 0.05f, false, {60, 70, 90}, 2},
      {"teslagun", 1, 0.6f, 0.05f, false, {40, 90, 180}, 2},
      {"themagnetizer", 1, 0.5f, 0.05f, false, {200, 40, 40}, 2},
      {"blastwave", 1, 0.4f, 0.05f, false, {230, 120, 20}, 2},
      {"repairkit", 0, 0, 0, false, {220, 220, 210}, 3},
      {"superrepairkit", 0, 0, 0, false, {240, 200, 60}, 3},
  };
  for (const WeaponStyle& s : secondaries)
    weapon(b, "models/buggy/secondary/", s);
  // One ram for each kind from 0 to 4.
  const RamStyle rams[] = {{"ramingtonsteel", 0, {120, 120, 130}},
                           {"ramadam", 1, {200, 160, 40}},
                           {"lancealot", 2, {150, 40, 40}},
                           {"spikeddeath", 3, {50, 50, 55}},
                           {"grindermaster", 4, {220, 110, 30}}};
  for (const RamStyle& s : rams)
    ram(b, s);
}

} // namespace catalog
