#pragma once
#include <string>
#include <vector>

// Where the parts of every enemy type sit, for its models and its prefab
// alike: one description per row of the game's enemy type table
// (data/enemies/enemy_types.def). Places are in the engine's axes of the
// enemy's entity (x right, y forward, z up; a turret's head looks along its
// local -x), metres.
struct EnemyLayout {
  enum class Family { Tub, Boat, Truck, Machine, Flyer, Blimp, Turret };
  struct Point {
    float x = 0, y = 0, z = 0;
  };

  // From the table.
  std::string key;  // "racingtub_lvl1"
  std::string type; // "racingtub"
  int level = 1;
  Family family = Family::Tub;
  float health = 0.0f;
  float topSpeedKmh = 0.0f;
  std::string bullet; // empty: unarmed
  float shotsPerSecond = 0.0f;
  bool rams = false;

  float scale = 1.0f; // of the level's bigger models
  // Ground vehicles: four wheels (front left, front right, rear left, rear
  // right), their hard points on the chassis.
  float wheelRadius = 0.0f;
  float wheelWidth = 0.0f;
  std::vector<Point> wheels;
  // The body's collision box, centred on the entity.
  Point bodySize;
  // The guns' muzzles (shot positions); where the enemy has a head that
  // aims them (hasHead), relative to the head.
  std::vector<Point> muzzles;
  // Where the explosions of its death go off.
  std::vector<Point> explosionPlaces;
  // The head that turns the guns towards the nearest player: a turret's on
  // its base, a flyer's under its belly, a ground vehicle's on its roof.
  Point headPlace;

  bool isGroundVehicle() const { return !wheels.empty(); }
  bool hovers() const { return family == Family::Flyer || family == Family::Blimp; }
  bool isTurret() const { return family == Family::Turret; }
  // Every armed enemy turns its guns in a head of its own, so that it can
  // fire at a player wherever the player is: behind it as well as ahead.
  bool hasHead() const { return !bullet.empty(); }
  // "models/vehicles/racingtub_lvl1" or "models/turrets/turret_lvl1".
  std::string modelBase() const;
  // "prefabs/vehicles/racingtub_lvl1.vprefab" or "prefabs/turrets/turret_lvl1.vprefab".
  std::string prefabName() const;

  // Every enemy type, in the table's order.
  static const std::vector<EnemyLayout>& all();
};
