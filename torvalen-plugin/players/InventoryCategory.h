#pragma once

// Kind of an inventory object (the database's category_id minus 1).
struct InventoryCategory {
  enum Enum : int {
    Weapons = 0, // primary weapons
    Rams = 1,
    BuggyUpgrades = 2, // buggy bodies
    SecondaryWeapons = 3,
  };
};
