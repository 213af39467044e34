// The model catalogue's bosses.
#include "CatalogKit.h"

namespace catalog {

// The three bosses, each in parts that their prefabs put together: the
// body (the root, carrying the turrets), the armoured pods of the second
// stage and the core of the last, and one shield bubble for all of them.
// The parts stand on their origins; a boss flees ahead of the players
// along the engine's +y (glTF +x) and looks back at them (glTF -x).
void bosses(Builder& b) {
  const std::string folder = "models/bosses/";
  struct Boss {
    const char* name;
    Rgb paint, seam;
    float glow[3];
  };
  const Boss list[] = {
      {"mantis", {70, 150, 60}, {30, 60, 26}, {1.0f, 0.85f, 0.1f}},
      {"wellnesstrain", {150, 40, 40}, {60, 30, 24}, {0.3f, 0.8f, 1.0f}},
      {"metalcount", {120, 124, 140}, {50, 40, 70}, {0.9f, 0.1f, 0.2f}},
  };
  for (const Boss& boss : list) {
    const std::string name = boss.name;
    b.texture(folder + name + ".dds", TextureMaker::paintedPanels(128, boss.paint, boss.seam, 4, 71));
    {
      GenModel m;
      int skin = textured(m, "armour", name + ".dds");
      int dark = coloured(m, "frame", 0.16f, 0.16f, 0.18f);
      int glow = coloured(m, "eyes", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int root = m.addNode(name);
      GenNode& n = m.nodes[std::size_t(root)];
      if (name == "mantis") {
        // A walking insect machine: thorax, abdomen, six legs, two claws.
        box(prim(n, skin), {4.0f, 2.0f, 3.0f}, {{0, 3.4f, 0}});
        sphere(prim(n, skin), {3.6f, 1.6f, 1.9f}, 16, 10, {{3.6f, 3.6f, 0}});
        sphere(prim(n, skin), {1.2f, 1.1f, 1.3f}, 12, 8, {{-2.6f, 4.0f, 0}});
        for (float side : {-1.0f, 1.0f}) {
          sphere(prim(n, glow), {0.35f, 0.35f, 0.35f}, 8, 6, {{-3.6f, 4.3f, side * 0.6f}});
          for (float x : {-1.4f, 0.2f, 1.8f}) {
            cylinder(prim(n, dark), 0.18f, 3.4f, 8, {{x, 3.2f, side * 2.6f}, {side * 60.0f, 0, 0}});
            cylinder(prim(n, dark), 0.15f, 3.2f, 8, {{x, 1.4f, side * 3.9f}, {0, 0, 0}});
          }
          cylinder(prim(n, skin), 0.3f, 3.0f, 8, {{-3.6f, 3.2f, side * 1.4f}, {0, 0, 70}});
          wedge(prim(n, dark), {0.5f, 2.2f, 0.6f}, 0.8f, {{-4.8f, 2.4f, side * 1.4f}});
        }
      } else if (name == "wellnesstrain") {
        // A locomotive with a steaming spa pool on its back.
        box(prim(n, skin), {12.0f, 3.0f, 4.2f}, {{1.0f, 2.3f, 0}});
        cylinder(prim(n, skin), 1.6f, 5.0f, 16, {{-3.0f, 4.2f, 0}, {0, 0, 90}});
        cylinder(prim(n, dark), 0.5f, 2.0f, 10, {{-4.6f, 6.2f, 0}});
        box(prim(n, dark), {4.6f, 0.6f, 3.6f}, {{3.6f, 4.1f, 0}});
        box(prim(n, glow), {4.0f, 0.1f, 3.0f}, {{3.6f, 4.45f, 0}});
        for (float side : {-1.0f, 1.0f})
          for (float x : {-4.0f, -1.0f, 2.0f, 5.0f})
            cylinder(prim(n, dark), 0.8f, 0.4f, 14, {{x, 0.8f, side * 2.2f}, {90, 0, 0}});
        sphere(prim(n, glow), {0.5f, 0.5f, 0.3f}, 10, 6, {{-5.5f, 4.2f, 0}});
      } else {
        // A towering machine count in a cape, with a coin-slot face.
        box(prim(n, skin), {2.6f, 5.0f, 3.6f}, {{0, 4.5f, 0}});
        wedge(prim(n, dark), {1.2f, 6.0f, 5.4f}, 2.0f, {{1.6f, 4.0f, 0}});
        box(prim(n, skin), {2.0f, 1.8f, 2.0f}, {{0, 8.0f, 0}});
        for (float side : {-1.0f, 1.0f}) {
          sphere(prim(n, glow), {0.25f, 0.25f, 0.25f}, 8, 6, {{-1.05f, 8.3f, side * 0.5f}});
          cylinder(prim(n, dark), 0.6f, 2.6f, 10, {{0, 1.3f, side * 1.2f}});
          cone(prim(n, dark), 0.5f, 1.2f, 8, {{0, 9.3f, side * 0.8f}});
        }
        box(prim(n, glow), {0.1f, 0.2f, 1.0f}, {{-1.05f, 7.6f, 0}});
      }
      b.model(folder + name + ".glb", std::move(m));
    }
    {
      // The armoured pod of the second stage: a plated drum with glowing vents.
      GenModel m;
      int skin = textured(m, "armour", name + ".dds");
      int glow = coloured(m, "vents", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int root = m.addNode(name + "_pod");
      GenNode& n = m.nodes[std::size_t(root)];
      cylinder(prim(n, skin), 0.9f, 1.8f, 14, {});
      for (float y : {-0.4f, 0.4f})
        torus(prim(n, glow), 0.92f, 0.08f, 14, 6, {{0, y, 0}});
      sphere(prim(n, skin), {0.9f, 0.4f, 0.9f}, 12, 6, {{0, 0.9f, 0}});
      b.model(folder + name + "_pod.glb", std::move(m));
    }
    {
      // The core of the last stage: a glowing heart in a cage.
      GenModel m;
      int glow = coloured(m, "heart", boss.glow[0], boss.glow[1], boss.glow[2], "asset_unlit");
      int dark = coloured(m, "cage", 0.15f, 0.15f, 0.17f);
      int root = m.addNode(name + "_core");
      GenNode& n = m.nodes[std::size_t(root)];
      sphere(prim(n, glow), {0.9f, 0.9f, 0.9f}, 14, 10, {});
      for (int i = 0; i < 4; ++i)
        torus(prim(n, dark), 1.05f, 0.07f, 16, 6, {{0, 0, 0}, {90, float(i) * 45.0f, 0}});
      b.model(folder + name + "_core.glb", std::move(m));
    }
  }
  {
    GenModel m;
    GenMaterial mat;
    mat.name = "shield";
    mat.color[0] = 0.35f;
    mat.color[1] = 0.75f;
    mat.color[2] = 1.0f;
    mat.color[3] = 0.35f;
    mat.blend = true;
    mat.doubleSided = true;
    mat.effect = "asset_unlit";
    int shield = m.addMaterial(mat);
    int root = m.addNode("shield");
    sphere(prim(m.nodes[std::size_t(root)], shield), {1.6f, 1.6f, 1.6f}, 20, 14, {});
    b.model(folder + "shield.glb", std::move(m));
  }
}

} // namespace catalog
