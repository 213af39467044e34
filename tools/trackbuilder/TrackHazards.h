#pragma once
#include <string>
#include <vector>

#include "TrackDescription.h"

// The ready-made hazards a track places with one statement:
//
//   hazard barrel|mine|acid|fire [at=POS] [lateral=L] [yaw=DEG] [key=K]
//          [every=STEP until=POS] [damage=D]
//
//   barrel  an explosive barrel: shots and rams break it, and it explodes
//           (7 m, `damage` 40 to players and enemies alike)
//   mine    a flat mine on the road: it explodes under whatever drives onto
//           it (5 m, `damage` 30, throws the buggy up); a shot sets it off too
//   acid    a pool of acid 8 m square: `damage` 6 every half second to
//           everything in it
//   fire    a burning patch 6 m square: `damage` 10 every half second; its
//           flames light what is around (a flickering light)
//
// Each becomes a VantelBaseEntity with its model, body, components and
// effects, as if written out with entity/component statements.
namespace TrackHazards {

const std::vector<std::string>& kinds();

// Makes `e` (its place already set) into a hazard of `kind`; a `damage` of 0
// keeps the kind's own. False with a reason for an unknown kind or a
// negative damage.
bool fill(const std::string& kind, float damage, TrackDescription::Entity& e, std::string& error);

} // namespace TrackHazards
