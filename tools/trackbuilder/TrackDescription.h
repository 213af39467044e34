#pragma once
#include <string>
#include <utility>
#include <vector>

// A track as its designer writes it: a centre line of segments with the
// road's width, banking, height changes, walls and surface, and the entities
// placed along it. Text format, one statement per line, '#' starts a
// comment, values with spaces go in double quotes:
//
//   theme riverbed|castle|underground|test   look of road, ground and walls
//   surface asphalt|dirt|cobble|metal        road texture (default: the theme's)
//   ground flat|hills|canyon|cave            terrain beside the road
//   width 12                                 road width in metres from here on
//   start X Y Z HEADING                      first point; heading in degrees,
//                                            0 = +x, counter-clockwise
//   walls none|left|right|both [HEIGHT]      walls beside the road from here on
//   include FILE                             reads FILE (relative to this one)
//   enemies auto|none                        the builder's enemy spawn points
//                                            (auto, the default; a track that
//                                            places its own spawn points gets
//                                            none from the builder; spawn
//                                            points of boats, whose mIcon
//                                            names a boat type, do not count)
//   daytime                                  the day follows the players
//   intro SECONDS                            the level opens with a camera
//                                            flight to the start (1 to 30 s)
//                                            that ends the intro by itself
//
//   straight LENGTH [options]
//   curve RADIUS ANGLE [options]             ANGLE > 0 turns left, < 0 right
//   jump LENGTH HEIGHT [gap=G] [options]     a kicker LENGTH long rising HEIGHT
//                                            at its lip, then G metres without
//                                            road (a pit); the segment is
//                                            LENGTH + G long
//   segment options: rise=H (height change over the segment), bank=DEG (bank
//   at its end, positive lifts the right edge), width=W (width at its end),
//   walls=none|left|right|both (this segment only)
//
//   entity CLASS [at=POS] [lateral=L] [height=H] [yaw=DEG] [pitch=DEG] [key=K]
//          [name=N] [mesh=M] [every=STEP until=POS] [VARIABLE=VALUE ...]
//   component CLASS [name=N] [VARIABLE=VALUE ...]   on the entity above
//   script FILE                                      on the entity above (an
//          enemy spawn point, VantelTriggerEnemyOnPlayerProgress, without one
//          runs the level's own script, which spawns its enemies)
//   piece MESH X Y Z [size=X/Y/Z] [mass=KG]          a loose piece of the entity
//          above (a gate's plank, a fence's post): a child entity X Y Z metres
//          from it in its own frame (x along the driving direction, y to the
//          left, z up) with a dynamic box body of `size` (1/1/1) and `mass`
//          (20 kg) on the Debris layer; it rests (and sleeps) until something
//          breaks the entity or knocks it over
//
//   hazard barrel|mine|acid|fire [at=POS] [lateral=L] [yaw=DEG] [key=K]
//          [every=STEP until=POS] [damage=D]
//          a ready-made hazard (TrackHazards.h): an explosive barrel, a mine
//          that explodes under a buggy, a pool of acid or a burning patch
//          that hurt whatever is in them; component and script statements
//          may follow as after an entity. Hazards stay off the run-up to a
//          jump and the road where the buggies land (TrackGeometry's
//          HAZARD_CLEAR_APPROACH and HAZARD_CLEAR_LANDING): the builder moves
//          the hazards that lie there back before the run-up (or on past the
//          landing, when that is the shorter way), together and keeping
//          their spacing, and says so in a note
//
//   boss NAME [at=POS]                       the level is a boss fight: the
//          players meet the boss NAME at POS (60 m); the boss script
//          (scripts/bosses/NAME.lua) sets it on the road and the boss's
//          defeat completes the level, which has no finish. The road from
//          POS to the end must be a straight, level run along +y
//
//   water at=POS until=POS [level=H] [margin=M] [key=K]
//          a water surface from at to until: a flat plane H metres (0.5) above
//          the road at `at`, reaching M metres (15) beyond both road edges. It
//          is drawn, and every VantelHavokBuoyancy placed on it without its
//          own mWaterPlaneZPos floats at its height
//   zone ice|mud|water at=POS until=POS [friction=F] [damping=D]
//          [effect=FILE|none] [sound=EVENT|none] [key=K]
//   zone conveyor|wind at=POS until=POS [direction=forward|back|left|right]
//          [strength=A] [norm=KG] [key=K]
//          a patch of other ground from at to until: trigger boxes along the
//          road (at most 25 m long, 2 m beyond both edges, never overlapping
//          on curves), keyed K (zone_N). Ice, mud and water boxes carry a
//          VantelWheelEffectZone each; the kind gives the values that the
//          options may change:
//            ice    friction 0.3, damping 0,   particles/ice_frost.xml,
//                   audio/sfx/vehicles/drive_ice
//            mud    friction 1.6, damping 1.5, particles/mud_spray.xml,
//                   audio/sfx/vehicles/drive_mud
//            water  friction 0.8, damping 0.6, particles/water_splash.xml,
//                   audio/sfx/vehicles/drive_water
//          friction multiplies the wheels' grip (0.05 to 5), damping is the
//          buggy's extra linear damping (0 to 20), effect the wheels' particle
//          effect, sound the event the buggy's engine sound adds while inside.
//          The sound must be an event of the game's event project (the
//          builder names the choices of its group when it is not); so must
//          the mDriveThroughSound of a VantelWheelEffectZone component.
//          Conveyor and wind boxes carry a VantelHavokForceField that pushes
//          whatever is inside along the road's direction at the box
//          (`direction` as the road runs there):
//            conveyor  forward, strength 300 (a booster belt), norm 1000
//            wind      left, strength 1200 (a gust), norm 1000
//          strength is the field's mForceStrength (1 to 10000; bodies of
//          `norm` kg are pushed at strength / 60 m/s2), norm its mNormMass
//          (-1: the same force for any mass). Ice, mud and conveyor belts are
//          drawn on the road; water is drawn by its `water` statement
//   path KEY at=POS until=POS [lateral=L] [height=H] [step=S] [closed=1]
//          a path (VisPath_cl keyed KEY) along the road from at to until,
//          `lateral` across (0.5) and `height` above the surface (1), a node
//          every S metres (10); for path followers (patrols, boats, platforms)
//
//   enemy TYPE at=POS [count=N|E/N/H] [behaviour=B] [side=front|behind]
//          [offset=F] [lateral=L] [score=F] [torvalen=F] [gold=F] [key=K]
//          an enemy spawn point (VantelTriggerEnemyOnPlayerProgress running
//          the level's script): when the players' progress passes POS the
//          level script spawns `count` enemies of the enemy type key TYPE
//          (one of the 39 of data/enemies/enemy_types.def, the turrets
//          included). count is one number for every difficulty or three for
//          easy/normal/hard (0: none on that difficulty); behaviour is
//          default, wave_simple, driveby or jumpout (default); side says
//          whether they appear in front of the players or behind them
//          (front); offset how far, in steps of 50 m (0: the enemy script's
//          own distance); lateral where across the road (a turret stands at
//          the edge nearer to it); score, torvalen and gold are the spawn
//          point's weights in the level's reward budgets (1)
//   level NAME [NAME ...]                    the statements that follow, up to
//          the next `level` line or the end of the file, belong to the tracks
//          NAME.track only ("level *" ends the section): one file (the enemy
//          table, common/enemies.table) holds the enemies of every level
//
// POS is metres along the centre line ("35"), from the end when negative
// ("-20"), or a share of the track ("40%"). lateral is 0 on the left edge,
// 1 on the right edge (0.5 by default; values outside go beyond the edges).
// height is above the road surface, yaw turns the entity from the driving
// direction (its local +x), pitch (-90 to 90) then tips its +x down (a
// camera position looking down on something). every/until repeats the entity from at to until.
struct TrackDescription {
  struct Error {
    std::string file;
    int line = 0;
    std::string reason;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + reason; }
  };

  enum class Kind { Straight, Curve, Jump };
  enum Walls { WallsNone = 0, WallsLeft = 1, WallsRight = 2, WallsBoth = 3 };

  struct Segment {
    Kind kind = Kind::Straight;
    float length = 0.0f; // straight length, kicker length (jump)
    float radius = 0.0f; // curve
    float angle = 0.0f;  // curve, degrees
    float jumpHeight = 0.0f;
    float gap = 0.0f;
    float rise = 0.0f;
    float bankStart = 0.0f, bankEnd = 0.0f; // degrees
    float widthStart = 0.0f, widthEnd = 0.0f;
    int walls = WallsNone;
    float wallHeight = 0.0f;
    std::string file;
    int line = 0;
  };

  // A position along the track: metres, from the end, or a share.
  struct Position {
    enum class Unit { Metres, FromEnd, Share } unit = Unit::Metres;
    float value = 0.0f;
  };

  struct Component {
    std::string className;
    std::string name;
    std::vector<std::pair<std::string, std::string>> variables;
  };

  struct Piece {
    std::string mesh;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float sizeX = 1.0f, sizeY = 1.0f, sizeZ = 1.0f;
    float mass = 20.0f;
  };

  // A point light hanging on an entity that wavers like a flame (a
  // VisLightSource_cl with a VantelFlickeringLight).
  struct FlickeringLight {
    float height = 1.0f; // above the entity
    std::string color = "255/255/255/255";
    float intensity = 1.0f;
    float radius = 10.0f;
    float strength = 0.25f, frequency = 5.0f, zOffset = 0.25f;
  };

  struct Entity {
    std::string className;
    std::string key;
    std::string name;
    std::string mesh;
    std::string script;
    Position at;
    bool repeated = false;
    float every = 0.0f;
    Position until;
    float lateral = 0.5f;
    float height = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<Component> components;
    std::vector<Piece> pieces;
    // Runs the level's own script (the enemy spawn points of `enemy`).
    bool levelScript = false;
    // Particle effects (their files) shown on the entity.
    std::vector<std::string> effects;
    std::vector<FlickeringLight> lights;
    // A hazard's reach along the road either side of its place (0: no hazard).
    float hazardReach = 0.0f;
    std::string file;
    int line = 0;
  };

  struct Water {
    std::string key;
    Position at, until;
    float level = 0.5f;
    float margin = 15.0f;
    std::string file;
    int line = 0;
  };

  // A patch of other ground (ice, mud, water) or a push (a conveyor belt,
  // wind) along the road.
  struct Zone {
    enum class Direction { Forward, Back, Left, Right };
    std::string kind;
    std::string key;
    Position at, until;
    float friction = 1.0f;
    float damping = 0.0f;
    std::string effect; // wheel particle effect, empty: none
    std::string sound;  // extra engine sound event, empty: none
    // Pushing kinds (conveyor, wind): a force field instead of a wheel
    // effect zone, pushing `direction` as the road runs.
    bool pushes = false;
    Direction direction = Direction::Forward;
    float strength = 0.0f;
    float normMass = 1000.0f;
    // Drawn on the road with the kind's texture.
    bool drawn = false;
    std::string file;
    int line = 0;
  };

  struct Path {
    std::string key;
    Position at, until;
    float lateral = 0.5f;
    float height = 1.0f;
    float step = 10.0f;
    bool closed = false;
    std::string file;
    int line = 0;
  };

  std::string theme = "test";
  std::string surface; // empty: the theme's
  std::string ground;  // empty: the theme's
  float startX = 0.0f, startY = 0.0f, startZ = 0.0f, startHeading = 0.0f;
  float startWidth = 12.0f;
  bool autoEnemies = true;
  // "daytime": the renderer's day time follows the players along the road
  // (midnight at the start, noon half-way).
  bool dayFollowsProgress = false;
  // "intro SECONDS": the level opens with a camera flight to the start that
  // ends the intro by itself after this many seconds (0: no intro of its
  // own; the players skip it with the accept or back key either way).
  float introSeconds = 0.0f;
  // "boss NAME": the boss of the level (empty: none), where the fight starts.
  std::string boss;
  Position bossAt{Position::Unit::Metres, 60.0f};
  std::string bossFile;
  int bossLine = 0;
  std::vector<Segment> segments;
  std::vector<Entity> entities;
  std::vector<Water> waters;
  std::vector<Zone> zones;
  std::vector<Path> paths;
  std::vector<Error> errors;

  // Parses `text` read from `file` (includes are read relative to it); all
  // problems are collected in `errors`. True when there is none.
  bool parse(const std::string& text, const std::string& file);
  bool parseFile(const std::string& file);

private:
  struct State;
  void parseText(const std::string& text, const std::string& file, State& state, int depth);
  void parseEnemy(const std::vector<std::string>& words, const std::string& file, int line, State& state);
  void error(const std::string& file, int line, const std::string& reason) {
    errors.push_back({file, line, reason});
  }
};

// The known themes and surfaces (the builder draws their textures).
const std::vector<std::string>& trackThemes();
const std::vector<std::string>& trackSurfaces();
const std::vector<std::string>& trackGrounds();
// The enemy type keys an `enemy` statement accepts, in the spawners' order,
// and the behaviour keys.
const std::vector<std::string>& enemyTypeKeys();
const std::vector<std::string>& enemyBehaviours();
// The kinds of the zone statement; false for an unknown kind. `zone` gets
// the kind's values.
bool zoneKind(const std::string& kind, TrackDescription::Zone& zone);
