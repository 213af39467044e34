#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TrackDescription.h"

// A triangle mesh as the builder writes it: per-vertex position, normal and
// texture coordinate (OBJ convention, v upwards), three indices per
// triangle, counter-clockwise seen from the front.
struct TrackMesh {
  struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t add(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
  }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // Normals from the triangles (area-weighted, shared vertices smoothed).
  void computeNormals();
  bool empty() const { return indices.empty(); }
  // Wavefront OBJ text using the material `material` from `mtlFile`.
  std::string toObj(const std::string& mtlFile, const std::string& material) const;
};

// The track laid out in the world: the centre line sampled every few metres
// with the road's edges, then the meshes and the placement of entities.
class TrackGeometry {
public:
  struct Sample {
    float s = 0.0f;                     // metres along the centre line
    float x = 0.0f, y = 0.0f, z = 0.0f; // road surface centre
    float heading = 0.0f;               // radians, 0 = +x
    float width = 0.0f;
    float bank = 0.0f;                     // degrees, positive lifts the right edge
    float lx = 0.0f, ly = 0.0f, lz = 0.0f; // left edge
    float rx = 0.0f, ry = 0.0f, rz = 0.0f; // right edge
    int segment = 0;
    bool gap = false;    // no road here (inside a jump's gap)
    float kicker = 0.0f; // height of a kicker above the road here
    int walls = 0;
    float wallHeight = 0.0f;
  };
  struct Placement {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float yaw = 0.0f;   // degrees, the entity's +x along the driving direction plus its own yaw
    float pitch = 0.0f; // degrees, positive tips the entity's +x down
  };
  // A jump: its kicker from `kicker` to its lip, then its gap to `end`
  // (the lip when it has none); metres along the track.
  struct Jump {
    float kicker = 0.0f, lip = 0.0f, end = 0.0f;
  };
  struct PlacedEntity {
    const TrackDescription::Entity* entity = nullptr;
    int index = 0; // among the repetitions
    Placement placement;
    float s = 0.0f; // metres along the track
  };
  // A water surface: a flat plane at height z over [s0, s1].
  struct PlacedWater {
    const TrackDescription::Water* water = nullptr;
    float s0 = 0.0f, s1 = 0.0f;
    float z = 0.0f;
  };
  struct PlacedPath {
    const TrackDescription::Path* path = nullptr;
    std::vector<Placement> nodes;
  };
  // A zone's trigger boxes along the road: each centred on the road at
  // ZONE_BOX_HEIGHT above it, turned along it, `length` along the road and
  // `width` across, ZONE_BOX_TALL high.
  struct ZoneBox {
    Placement placement;
    float length = 0.0f, width = 0.0f;
  };
  // A wheel effect zone keeps no record of who is inside: a body crossing
  // from one box into the next enters the next before it leaves the last.
  // So the boxes of a zone of several apply their ground on entering and
  // leave it be on leaving, and thin edge boxes around the zone give the
  // plain ground back when a body leaves them outwards: one across the road
  // at the zone's end, one on each side of every box, and one across the
  // road ZONE_EDGE_BEFORE metres before the zone's start (for bodies going
  // the wrong way; far enough that one coming in has left it before it
  // enters the zone). A zone of one box does both itself and has no edge.
  struct PlacedZone {
    const TrackDescription::Zone* zone = nullptr;
    float s0 = 0.0f, s1 = 0.0f; // metres along the track
    std::vector<ZoneBox> boxes;
    std::vector<ZoneBox> edges;
  };
  // Road kept clear of hazards: before a jump's kicker, where the buggies
  // line up for it, and after its end, where they come down (at the AI
  // driver's 30 m/s a buggy flies 25-35 m from the lip of a 1.5-2 m kicker).
  static constexpr float HAZARD_CLEAR_APPROACH = 30.0f;
  static constexpr float HAZARD_CLEAR_LANDING = 25.0f;
  // Hazards this close to one that moves go with it.
  static constexpr float HAZARD_GROUP = 10.0f;
  static constexpr float ZONE_EDGE_THICK = 1.0f;
  static constexpr float ZONE_EDGE_BEFORE = 12.0f;
  // How high a drawn zone lies over the road.
  static constexpr float ZONE_SURFACE_LIFT = 0.04f;
  static constexpr float ZONE_BOX_MAX_LENGTH = 25.0f;
  static constexpr float ZONE_BOX_BEYOND_EDGE = 2.0f;
  static constexpr float ZONE_BOX_HEIGHT = 1.0f;
  static constexpr float ZONE_BOX_TALL = 4.0f;
  static constexpr float ZONE_BOX_GAP = 0.25f;

  // A track with a finish (every track but a boss's, whose fight runs to
  // the road's end) runs on straight and level for this many metres past
  // the description's last piece, as wide as it ends and with its walls:
  // the game runs on behind the results screen for a moment after the
  // finish, and a buggy that crossed it at full speed must still be on the
  // road then (TrackProgress::ROAD_PAST_FINISH).
  static constexpr float RUN_OUT = 85.0f;

  // Lays out the track and checks it (it must not come close to or cross
  // itself, entities must lie on it). False with errors naming the
  // description's lines.
  bool build(const TrackDescription& description);

  const std::vector<Sample>& samples() const { return m_samples; }
  // The whole road, its run-out past the finish included.
  float length() const { return m_length; }
  // The road the description lays; its positions ("at=-30", "at=40%")
  // count on this.
  float describedLength() const { return m_describedLength; }
  const std::vector<PlacedEntity>& entities() const { return m_entities; }
  const std::vector<Jump>& jumps() const { return m_jumps; }
  // What the builder changed on its own (hazards moved off a jump's
  // run-up or landing), as notes on the description's lines.
  const std::vector<TrackDescription::Error>& notes() const { return m_notes; }
  const std::vector<PlacedWater>& waters() const { return m_waters; }
  const std::vector<PlacedPath>& paths() const { return m_paths; }
  const std::vector<PlacedZone>& zones() const { return m_zones; }
  // The height of the water over the track at `s` (the first water that
  // covers it); false when there is none.
  bool waterAt(float s, float& z) const;
  const std::vector<TrackDescription::Error>& errors() const { return m_errors; }

  // The point at `s` metres (clamped to the track) and `lateral` across,
  // `height` above the surface.
  Placement placeAt(float s, float lateral, float height, float yaw) const;
  // Metres along the track of a position; false when it lies off the track.
  bool resolve(const TrackDescription::Position& pos, float& s) const;

  // The meshes: road (with kickers and edge skirts), terrain and walls.
  TrackMesh buildRoad() const;
  // With `dropBesideRoad` a level shoulder runs a few metres out from the
  // road's edges, and at its brink the ground drops sheer into a ravine
  // (DROP_DEPTH below the edges): a buggy that leaves the road drives back
  // onto it or falls below the level's death height at once. Every jump's gap
  // is a pit with upright walls across the road and its shoulders, at least
  // DROP_DEPTH deep; the shoulders beside the kicker and the landing stay.
  // With `brink` given, the outer BRINK_BAND metres of the shoulders and
  // their outer sides go there instead, to be laid with BRINK_FRICTION.
  TrackMesh buildGround(const std::string& style, bool dropBesideRoad = false,
                        TrackMesh* brink = nullptr) const;
  static constexpr float DROP_DEPTH = 30.0f;
  // A buggy that goes over the brink slowly can come to lie on its belly on
  // the shoulder's outer band, its outer wheels over the ravine: that band
  // is slick (the friction of its collision geometry; the ground's is 0.5),
  // so that the wheels still on the shoulder pull it along and off the
  // brink, back onto the shoulder or down into the ravine, rather than the
  // belly's friction holding it there. Wheels grip it as any ground. Beside
  // a wall (not its flares) the band keeps the ground's friction.
  static constexpr float BRINK_BAND = 1.0f;
  static constexpr float BRINK_FRICTION = 0.1f;
  TrackMesh buildWalls() const;
  // A water plane: the road's cross-section widened by the margin each side,
  // flat at the water's height.
  TrackMesh buildWater(const PlacedWater& water) const;
  // A drawn zone (ice, mud, a conveyor belt): the road's surface from s0 to
  // s1 (not over gaps), ZONE_SURFACE_LIFT above it, edge to edge; its
  // texture repeats every 4 m and runs along the zone's push.
  TrackMesh buildZoneSurface(const PlacedZone& zone) const;

private:
  void sample(const TrackDescription& d);
  void check(const TrackDescription& d);
  void placeEntities(const TrackDescription& d);
  // How far each entity of `d` moves along the track (0 but for hazards on
  // a jump's run-up or landing), given where each lies ([from, to]).
  std::vector<float> hazardShifts(const TrackDescription& d,
                                  const std::vector<std::pair<float, float>>& spans,
                                  const std::vector<bool>& placed);
  void checkBossRun(const TrackDescription& d);
  void placeWatersAndPaths(const TrackDescription& d);
  void placeZones(const TrackDescription& d);
  // One of the road's edges at each sample, for a strip of ground along it:
  // where the edge lies, the ground's height under it, the way out from the
  // road there, and the strip's width and vertices once they are made.
  struct RoadEdge {
    float x = 0.0f, y = 0.0f, top = 0.0f, outX = 0.0f, outY = 0.0f, width = 0.0f;
    std::uint32_t inner = 0, outer = 0;
  };
  std::vector<RoadEdge> roadEdges(bool left) const;
  // The ground's verges along the road's edges, down to the ground whose
  // height at (x, y) `groundZ` gives.
  void addVerges(TrackMesh& mesh, const std::function<float(float, float)>& groundZ) const;
  // The ground's grid beside a ravine, for the shoulders laid over it: how
  // far out from the nearest road's edge (x, y) lies, whether it lies before
  // the grid's brink, and the ground's height there.
  struct ShoulderGround {
    std::function<float(float, float)> roadOut;
    std::function<bool(float, float)> beforeBrink;
    std::function<float(float, float)> z;
  };
  // Beside a ravine, the level shoulders along the road's edges instead.
  // The outer band and sides go into `brink` (which may be `mesh`).
  void addShoulders(TrackMesh& mesh, TrackMesh& brink, const ShoulderGround& ground) const;

  std::vector<Sample> m_samples;
  float m_length = 0.0f;
  float m_describedLength = 0.0f;
  std::vector<PlacedEntity> m_entities;
  std::vector<Jump> m_jumps;
  std::vector<TrackDescription::Error> m_notes;
  std::vector<PlacedWater> m_waters;
  std::vector<PlacedPath> m_paths;
  std::vector<PlacedZone> m_zones;
  std::vector<TrackDescription::Error> m_errors;
  std::vector<const TrackDescription::Segment*> m_segments;
};
