#pragma once

// The part of a buggy a module spawn concerns. Each maps to an equipment
// slot of PlayerGlobalState (see PlayerGlobalState::getModuleSlot).
struct BuggyModule {
  enum Enum : int {
    Body = 0,
    FrontRam = 1,
    SideRam = 2,
    PrimaryWeapon = 3,
    SecondaryWeapon = 4,
  };
};
