#pragma once

// Entity data blocks the game sends with the replication manager's
// data-block message (every value a 32-bit big-endian word).
struct NetworkDataBlock {
  enum Enum : unsigned int {
    StageIndex = 0,               // int stage (VantelStageScripts)
    PhysicsState = 200,           // 13 floats: position, rotation, linear and angular velocity
    PhysicsStateReduced = 202,    // the same, quantised (VantelNetworkPhysics::writeReducedState)
    InputState = 400,             // the driver's controls (VantelNetworkInput::Record)
    InputStateReduced = 402,      // the same in 3 bytes (VantelNetworkInput::writeReducedRecord)
    RemoveEntity = 401,           // no payload: the client removes its copy
    DamageState = 500,            // int damage type, int source, float damage total
    DamageEvent = 501,            // float amount
    Heal = 502,                   // float amount
    TorvalenValue = 600,          // float current torvalen
    FellBelowWorld = 601,         // float penalty, vector respawn position
    FellBelowWorldOnSector = 602, // float penalty, float track progress, float respawn height
  };
};
