// The generated placeholder content: every model reads back through the
// engine's glTF reader with the textures it names, faces point outwards,
// the texture variants the game swaps to exist, and the names the game's
// content uses are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "Catalog.h"
#include "EnemyLayout.h"
#include "EnemyPrefabs.h"
#include "GltfWriter.h"
#include "engine/render/VTextureObject.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VGltfModelReader.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/scene/VisSurface_cl.h"

namespace {
const Catalog& catalog() {
  static const Catalog c = Catalog::build();
  return c;
}

struct Loaded {
  VSmartPtr<VBaseMesh> mesh;
  std::vector<std::string> textures; // data paths asked for
};

Loaded load(const Catalog::Model& m) {
  Loaded l;
  l.mesh = new VBaseMesh();
  std::vector<std::uint8_t> glb = GltfWriter::toGlb(m.model);
  VGltfModelReader::Files files;
  files.loadTexture = [&](const std::string& path) -> VTextureObject* {
    l.textures.push_back(path);
    return nullptr;
  };
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(VGltfModelReader::read(*l.mesh, glb.data(), glb.size(), m.path.c_str(), files, error, warnings))
      << m.path << ": " << error;
  EXPECT_TRUE(warnings.empty()) << m.path << ": " << (warnings.empty() ? "" : warnings[0]);
  return l;
}

bool hasTexture(const std::string& path) {
  for (const Catalog::Texture& t : catalog().textures) {
    if (t.path == path)
      return true;
  }
  return false;
}
} // namespace

TEST(ModelCatalog, EveryModelReadsBackWithItsTexturesAndOutwardFaces) {
  for (const Catalog::Model& m : catalog().models) {
    SCOPED_TRACE(m.path);
    Loaded l = load(m);
    ASSERT_GT(l.mesh->GetTriangleCount(), 0);
    for (const std::string& t : l.textures)
      EXPECT_TRUE(hasTexture(t)) << t;
    // Each triangle's winding agrees with its vertices' normals.
    const auto& pos = l.mesh->GetPositions();
    const auto& nrm = l.mesh->GetNormals();
    const auto& idx = l.mesh->GetIndices();
    int inward = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      hkvVec3 a = pos[idx[i]], b = pos[idx[i + 1]], c = pos[idx[i + 2]];
      hkvVec3 face = (b - a).cross(c - a);
      if (face.getLength() < 1e-6f)
        continue;
      hkvVec3 n = nrm[idx[i]] + nrm[idx[i + 1]] + nrm[idx[i + 2]];
      inward += face.dot(n) < 0.0f;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST(ModelCatalog, SwappedTextureNamesExist) {
  // Wrecks swap ".dds" for "_dead.dds" on the whole buggy; player 2's buggy
  // swaps "player1" for "player2".
  for (const Catalog::Texture& t : catalog().textures) {
    if (t.path.rfind("models/buggy/", 0) == 0 && t.path.find("_dead.dds") == std::string::npos) {
      std::string dead = t.path.substr(0, t.path.size() - 4) + "_dead.dds";
      EXPECT_TRUE(hasTexture(dead)) << dead;
    }
    std::size_t p1 = t.path.find("player1");
    if (p1 != std::string::npos) {
      std::string p2 = t.path;
      p2.replace(p1, 7, "player2");
      EXPECT_TRUE(hasTexture(p2)) << p2;
    }
  }
}

TEST(ModelCatalog, HoldsTheNamesTheGameUses) {
  std::map<std::string, const Catalog::Model*> byPath;
  for (const Catalog::Model& m : catalog().models)
    byPath[m.path] = &m;
  struct Required {
    const char* path;
    std::vector<const char*> animations;
  };
  const Required required[] = {
      {"models/shop/shop_garage_framing.model", {}},
      {"models/buggy/bodies/rusty.glb", {}},
      {"models/buggy/bodies/uber.glb", {}},
      {"models/buggy/wheels/wheel.glb", {}},
      {"models/buggy/primary/spittingeve.glb", {}},
      {"models/buggy/secondary/homingmissiles.glb", {}},
      {"models/buggy/rams/spikeddeath.glb", {}},
      {"models/vehicles/racingtub_lvl1.glb", {}},
      {"models/vehicles/aquamotorboat_lvl1.glb", {}},
      {"models/vehicles/racingtub_lvl1_wheel.glb", {}},
      {"models/vehicles/hornet_lvl1.glb", {"idle"}},
      {"models/vehicles/driller_lvl2.glb", {"idle"}},
      {"models/turrets/turret_lvl2.glb", {}},
      {"models/turrets/turret_lvl2_head.glb", {}},
      {"models/collectables/coin.glb", {"idle"}},
      {"models/collectables/torvalen.glb", {"idle"}},
      {"models/props/crate.glb", {}},
      {"models/props/target.glb", {}},
      {"models/characters/zivedavede_driver.glb",
       {"idle", "look_left", "look_right", "look_back", "aggro_left", "aggro_right", "impact", "airborne",
        "die"}},
      {"models/characters/vever.glb", {"idle", "stan", "R_wave"}},
      {"models/shop/shop_garage.glb", {"shopOpen"}},
      {"models/shop/shop_shelf.glb", {"flipRight", "scrollDown"}},
      {"models/shop/shop_lever.glb", {"leverOpen", "leverPull"}},
      {"models/shop/shop_scrolldoor.glb", {"scrollOpen"}},
      {"models/shop/shop_categoryname.glb", {"nextCategory"}},
      {"models/shop/shop_categorywheel.glb", {}},
      {"models/shop/shop_arrow.glb", {}},
  };
  for (const Required& r : required) {
    SCOPED_TRACE(r.path);
    auto it = byPath.find(r.path);
    ASSERT_NE(it, byPath.end());
    Loaded l = load(*it->second);
    for (const char* a : r.animations) {
      VisSkeletalAnimSequence_cl* seq = l.mesh->GetSequence(a);
      ASSERT_TRUE(seq) << a;
      EXPECT_GT(seq->GetLength(), 0.0f) << a;
    }
    if (!r.animations.empty())
      EXPECT_TRUE(l.mesh->IsDeformable());
  }
  // The shop screen rides items on the shelf's 24 slot bones and the
  // category names on the sign's two anchors.
  Loaded shelf = load(*byPath.at("models/shop/shop_shelf.glb"));
  for (int i = 1; i <= 24; ++i) {
    char bone[32];
    std::snprintf(bone, sizeof(bone), "Bone_shelf_%02d", i);
    EXPECT_GE(shelf.mesh->FindNode(bone), 0) << bone;
  }
  Loaded sign = load(*byPath.at("models/shop/shop_categoryname.glb"));
  EXPECT_GE(sign.mesh->FindNode("categoryNames_current"), 0);
  EXPECT_GE(sign.mesh->FindNode("categoryNames_next"), 0);
}

TEST(ModelCatalog, BuggyPartsHaveTheSizesOfABuggy) {
  // Parts mounted on a buggy face its direction of travel, local +y; z up.
  for (const Catalog::Model& m : catalog().models) {
    if (m.path.rfind("models/buggy/bodies/", 0) != 0)
      continue;
    SCOPED_TRACE(m.path);
    VBoundingBox box = load(m).mesh->GetBoundingBox();
    hkvVec3 size = box.getSize();
    EXPECT_GT(size.y, 2.8f);
    EXPECT_LT(size.y, 4.5f);
    EXPECT_GT(size.x, 1.5f);
    EXPECT_LT(size.x, 3.0f);
    EXPECT_GT(size.y, size.x);
    EXPECT_GT(size.z, 0.8f);
    // The head lamps shine forward, along +y.
    Loaded l = load(m);
    int lampVertices = 0;
    for (int i = 0; i < l.mesh->GetSubmeshCount(); ++i) {
      const VBaseMeshSubmesh run = l.mesh->GetSubmesh(i);
      if (std::string(l.mesh->GetSurface(run.surface)->GetName()) != "lamp")
        continue;
      for (int k = run.firstIndex; k < run.firstIndex + run.indexCount; ++k) {
        EXPECT_GT(l.mesh->GetPositions()[l.mesh->GetIndices()[std::size_t(k)]].y, size.y * 0.35f);
        ++lampVertices;
      }
    }
    EXPECT_GT(lampVertices, 0);
  }
  const Catalog::Model* wheel = nullptr;
  for (const Catalog::Model& m : catalog().models)
    wheel = m.path == "models/buggy/wheels/wheel.glb" ? &m : wheel;
  ASSERT_TRUE(wheel);
  hkvVec3 size = load(*wheel).mesh->GetBoundingBox().getSize();
  EXPECT_NEAR(size.x, 0.9f, 0.05f); // diameter along the direction of travel
  EXPECT_NEAR(size.z, 0.9f, 0.05f);
  EXPECT_NEAR(size.y, 0.36f, 0.05f); // width across
}

// Every enemy type of the table has its models, cut where its prefab puts
// separate entities: the body, the wheels that turn on their own, a
// turret's head that turns on its base. The prefab names exactly these.
TEST(ModelCatalog, EveryEnemyHasItsPartsWhereItsPrefabPutsThem) {
  std::map<std::string, const Catalog::Model*> byPath;
  for (const Catalog::Model& m : catalog().models)
    byPath[m.path] = &m;
  ASSERT_EQ(EnemyLayout::all().size(), 39u);
  for (const EnemyLayout& e : EnemyLayout::all()) {
    SCOPED_TRACE(e.key);
    ASSERT_TRUE(byPath.count(e.modelBase() + ".glb"));
    const std::string prefab = EnemyPrefabs::build(e).xml;
    EXPECT_NE(prefab.find("mesh=\"" + e.modelBase() + ".glb\""), std::string::npos);
    const hkvVec3 body = load(*byPath.at(e.modelBase() + ".glb")).mesh->GetBoundingBox().getSize();
    if (e.isGroundVehicle()) {
      // Drives along +y, like the buggy; its wheels are models of their own.
      EXPECT_GT(body.y, body.x);
      ASSERT_EQ(e.wheels.size(), 4u);
      ASSERT_TRUE(byPath.count(e.modelBase() + "_wheel.glb"));
      const hkvVec3 wheel = load(*byPath.at(e.modelBase() + "_wheel.glb")).mesh->GetBoundingBox().getSize();
      EXPECT_NEAR(wheel.y, 2.0f * e.wheelRadius, 0.05f);
      EXPECT_NEAR(wheel.z, 2.0f * e.wheelRadius, 0.05f);
      EXPECT_NEAR(wheel.x, e.wheelWidth, 0.05f); // the axle is x
      std::size_t tyres = 0;
      for (std::size_t at = prefab.find(e.key + "_wheel.glb"); at != std::string::npos;
           at = prefab.find(e.key + "_wheel.glb", at + 1))
        ++tyres;
      EXPECT_EQ(tyres, 4u);
      EXPECT_NE(prefab.find("VantelHavokChassis"), std::string::npos);
    }
    // Whatever moves has the scripted driver; rammers boost, flyers fly along the track.
    EXPECT_EQ(prefab.find("VantelKIInputScriptable") != std::string::npos, !e.isTurret());
    EXPECT_EQ(prefab.find("VantelBoost") != std::string::npos, e.rams);
    EXPECT_EQ(prefab.find("VantelSimpleSectorMovement") != std::string::npos, e.hovers());
    // Every armed enemy turns its guns in a head: a turret's on its base
    // about the vertical, a flyer's under its belly and a ground vehicle's
    // on its roof freely, so that they can shoot at the buggies behind them.
    EXPECT_EQ(e.hasHead(), !e.bullet.empty());
    EXPECT_EQ(prefab.find("VantelWeaponTurret") != std::string::npos, e.hasHead());
    if (e.hasHead()) {
      // Its guns are the head's children: none is left on the body.
      const std::size_t head = prefab.find("key=\"head\"");
      ASSERT_NE(head, std::string::npos);
      EXPECT_GT(prefab.find("key=\"shot_pos_1\""), head);
    }
    if (e.hasHead() && e.isGroundVehicle()) {
      // On the roof, above the collision box, and thrown clear at the death.
      EXPECT_GE(e.headPlace.z, 0.5f * e.bodySize.z);
      EXPECT_GT(prefab.find("VantelOnDieDetachPhysicalize"), prefab.find("key=\"head\""));
    }
    if (e.hasHead()) {
      ASSERT_TRUE(byPath.count(e.modelBase() + "_head.glb"));
      const VBoundingBox head = load(*byPath.at(e.modelBase() + "_head.glb")).mesh->GetBoundingBox();
      // The barrels look along the head's -x: their muzzles lie just beyond them.
      for (const EnemyLayout::Point& m : e.muzzles) {
        EXPECT_LT(m.x, head.m_vMin.x + 0.2f);
        EXPECT_GT(m.x, head.m_vMin.x - 0.3f);
      }
      EXPECT_NE(prefab.find(e.key + "_head.glb"), std::string::npos);
      EXPECT_NE(prefab.find(std::string("name=\"mFixedZPos\" value=\"") + (e.isTurret() ? "TRUE" : "FALSE")),
                std::string::npos);
    }
    if (e.hovers()) {
      // The head hangs at the bottom of the body.
      EXPECT_LE(e.headPlace.z, -0.5f * e.bodySize.z);
      // The flyer's script keeps it at its height over the ground.
      EXPECT_NE(prefab.find("scripts/flyer.lua"), std::string::npos);
      EXPECT_NE(prefab.find("VantelTriggerOnDieScriptComponent"), std::string::npos);
    }
    // Armed enemies carry a gun per muzzle with the table's bullet.
    if (!e.bullet.empty())
      EXPECT_NE(prefab.find("prefabs/bullets/" + e.bullet + ".vprefab"), std::string::npos);
    EXPECT_EQ(!e.bullet.empty(), !e.muzzles.empty());
    for (const char* component : {"VantelDamageable", "VantelEnemy", "VantelEnemyExplodeOnDie",
                                  "VantelAddScoreOnDie", "VantelBlinkOnDamage", "explosionPos"})
      EXPECT_NE(prefab.find(component), std::string::npos) << component;
    // Boats, and only boats, can float; their water comes from the level.
    const bool boat = e.family == EnemyLayout::Family::Boat;
    EXPECT_EQ(prefab.find("VantelHavokBuoyancy") != std::string::npos, boat);
    if (boat)
      EXPECT_LT(prefab.find("VantelHavokRigidBody"), prefab.find("VantelHavokBuoyancy"));
  }
}
