/*
 * Builds a track map of four-cornered sectors from pairs of paths found by an object key. It
 * answers two-way queries between world x/y and progress (0 to 1 along the summed sector lengths)
 * with a lateral value (0 to 1). In the editor, the pairs are chained outward from a start entity
 * into a list of quads. That list is written to the scene's 'SECM' chunk on save and read back on
 * load. Every route ends in appendSector, which keeps each sector's start and the total length.
 * The first offered SectorMapperInformation gives the key and the debug display modes. A level
 * start clears the map, and OnLoadingSectorDataFinished fires after a load.
 */
#include "players/VantelSectorMapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Vision.h"
#include "engine/core/DynArray_cl.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"

// Null until assigned; callers such as ProgressTriggerSupport::query test it before use.
VantelSectorMapper* VantelSectorMapper::sGlobalManager = nullptr;
// Fired without data after ReadingData builds the map. It is also fired at the end of
// readSectorChunk even when the chunk was rejected, so listeners may find an empty map.
VisCallback_cl VantelSectorMapper::OnLoadingSectorDataFinished;
VisCallback_cl VantelSectorMapper::OnCollectNeededCallback;

namespace {
// Eight floats per sector (four corners, x and y), so a count of 3 must leave exactly 96 bytes
// after the chunk header.
constexpr std::size_t kQuadBytes = 8 * sizeof(float);

// The start entity's information, which the 'SECM' chunk is written and
// read for; null, with a warning, when no start entity offered any.
const SectorMapperInformation* sectorChunkStartInformation(const std::vector<SectorMapperInformation>& offered) {
  if (offered.empty()) {
    Vision::Error.Warning(
        "Fehler beim sammeln der SectorMapInformation.\nWurde ein StartEntity gesetzt mit der "
        "'VantelSectorMapperInformationComponent' Komponente ?");
    return nullptr;
  }
  // Only the first entry counts; offerInformation adds only to an empty list.
  return &offered[0];
}

// (d.y, -d.x) / |d| for the edge from a to b.
hkvVec2 edgeNormal(const hkvVec2& a, const hkvVec2& b) {
  const hkvVec2 d = b - a;
  // Example: the edge (0,0)→(10,0) gives d=(10,0) and the normal (0,-10)/10=(0,-1). Coinciding
  // corners give a zero length and a non-finite normal, which later makes inRange reject the
  // point.
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  return hkvVec2(d.y, -d.x) / len;
}

hkvVec2 unit(const hkvVec2& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  return v / len;
}

hkvVec2 midpoint(const hkvVec2& a, const hkvVec2& b) {
  return (a + b) * 0.5f;
}

// A point on the edge two sectors share may come out a rounding error
// outside both; such points count as inside (and are clamped onto the edge).
constexpr float kEdgeTolerance = 1e-4f;
bool inRange(float x) {
  return x >= -kEdgeTolerance && x <= 1.0f + kEdgeTolerance;
} // NaN fails

// The key with its last character replaced.
VString withLastChar(const char* key, char c) {
  VString k(key);
  const int n = k.GetLength();
  if (n == 0)
    return k;
  std::string s(k.AsChar());
  // Example: "TRACK_L" with 'R' becomes "TRACK_R". An empty key is returned unchanged.
  s[static_cast<std::size_t>(n - 1)] = c;
  return VString(s.c_str());
}

hkvVec2 xy(const hkvVec3& v) {
  return hkvVec2(v.x, v.y);
}
} // namespace

// --- SectorInfo ---------------------------------------------------------

SectorInfo SectorInfo::fromCorners(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& p2,
                                   const hkvVec2& p3) {
  // Precomputes what the queries need: four edge normals for the fast query and a bounding box to
  // skip sectors cheaply. Length is the distance between the midpoints of edge p0-p3 and edge
  // p1-p2. Corners (0,0),(10,0),(10,2),(0,2) give length 10.
  SectorInfo s;
  s.p0 = p0;
  s.p1 = p1;
  s.p2 = p2;
  s.p3 = p3;
  s.normal01 = edgeNormal(p0, p1);
  s.normal12 = edgeNormal(p1, p2);
  s.normal23 = edgeNormal(p2, p3);
  s.normal30 = edgeNormal(p3, p0);
  s.minX = std::fmin(std::fmin(p0.x, p1.x), std::fmin(p2.x, p3.x));
  s.minY = std::fmin(std::fmin(p0.y, p1.y), std::fmin(p2.y, p3.y));
  s.maxX = std::fmax(std::fmax(p0.x, p1.x), std::fmax(p2.x, p3.x));
  s.maxY = std::fmax(std::fmax(p0.y, p1.y), std::fmax(p2.y, p3.y));
  s.length = midpoint(p0, p3).getDistanceTo(midpoint(p1, p2));
  return s;
}

hkvVec2 SectorInfo::pointAt(float u, float v) const {
  // Bilinear blend of the corners. With the rectangle (0,0),(10,0),(10,2),(0,2), u=0.4 and v=0.25
  // give 0.45·p0+0.3·p1+0.1·p2+0.15·p3 = (4,0.5).
  return p0 * ((1.0f - u) * (1.0f - v)) + p1 * (u * (1.0f - v)) + p2 * (u * v) + p3 * ((1.0f - u) * v);
}

// --- lifetime -------------------------------------------------------------

VantelSectorMapper::VantelSectorMapper() {
  // Read once here; displayApplies picks the editor or game modes by it.
  inEditor = Vision::Editor.IsInEditor();
  Vision::Callbacks.OnCustomChunkSerialization.RegisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelSectorMapper::~VantelSectorMapper() {
  Vision::Callbacks.OnCustomChunkSerialization.DeregisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

// The offered information list is kept, so the next load or export still knows the object key.
// Clearing loaded lets getSectorMapList and ReadingData build again.
void VantelSectorMapper::ClearForReaload() {
  sectors.clear();
  vertexLabels.clear();
  pairLabels.clear();
  totalLength = 0.0f;
  sectorCount = 0;
  loaded = false;
}

void VantelSectorMapper::appendSector(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& p2,
                                      const hkvVec2& p3) {
  SectorInfo s = SectorInfo::fromCorners(p0, p1, p2, p3);
  // start is the summed length of all earlier sectors. Lengths 10 then 5 give starts 0 and 10 and
  // a total of 15.
  s.start = totalLength;
  totalLength += s.length;
  sectors.push_back(s);
  // If every sector so far has zero length, the previous inverse is kept rather than dividing by
  // zero.
  if (totalLength != 0.0f)
    inverseTotalLength = 1.0f / totalLength;
  ++sectorCount;
}

// --- queries ----------------------------------------------------------------

hkvVec2 VantelSectorMapper::sectorOwnDirection(const SectorInfo& s, float v) const {
  // Blends the unit directions of edges p0→p1 and p3→p2 by v, so the direction leans toward the
  // edge nearer the point.
  return unit(unit(s.p1 - s.p0) * (1.0f - v) + unit(s.p2 - s.p3) * v);
}

hkvVec2 VantelSectorMapper::getSectorDirection(std::size_t index, float u, float v) const {
  const hkvVec2 own = sectorOwnDirection(sectors[index], v);
  hkvVec2 dir = own;
  // Near the ends of a sector, the neighbour's direction is mixed in linearly: u=0.5 uses only
  // this sector, u=0 or u=1 uses half each, and u=0.2 uses 0.7 own and 0.3 previous. The first and
  // last sectors keep their own direction at the outer ends.
  if (u < 0.5f && index > 0)
    dir = own * (u + 0.5f) + sectorOwnDirection(sectors[index - 1], v) * (0.5f - u);
  else if (u >= 0.5f && index + 1 < sectors.size())
    dir = own * (1.5f - u) + sectorOwnDirection(sectors[index + 1], v) * (u - 0.5f);
  return unit(dir);
}

SectorInterpolationParams VantelSectorMapper::answer(std::size_t index, float u, float v) const {
  // inRange lets values up to kEdgeTolerance outside 0..1 through; clamping puts them back on the
  // edge.
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const SectorInfo& s = sectors[index];
  const hkvVec2 dir = getSectorDirection(index, u, v);
  SectorInterpolationParams p;
  // Example: a sector with start 10 and length 5, at u=0.4, with total 15, gives (2+10)/15=0.8.
  p.progress = (s.length * u + s.start) / totalLength;
  p.lateral = v;
  p.dirX = dir.x;
  p.dirY = dir.y;
  return p;
}

SectorInterpolationParams
VantelSectorMapper::getSectorInterpolationFromWorldPos(const hkvVec2& position) const {
  const float x = position.x, y = position.y;
  // Linear scan in map order. A point on an edge two sectors share goes to the earlier sector.
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const SectorInfo& s = sectors[i];
    if (x < s.minX || x > s.maxX || y < s.minY || y > s.maxY)
      continue;
    const float d30 = s.normal30.dot(s.p0 - position);
    const float d12 = s.normal12.dot(s.p2 - position);
    const float d01 = s.normal01.dot(s.p0 - position);
    const float d23 = s.normal23.dot(s.p2 - position);
    // u is the distance to edge p3-p0 over the sum of that distance and the distance to edge
    // p1-p2; v is the same across edges p0-p1 and p2-p3. This is exact for parallelograms. For the
    // rectangle (0,0),(10,0),(10,2),(0,2) and the point (4,0.5): d30=4 and d12=6 give u=0.4;
    // d01=0.5 and d23=1.5 give v=0.25.
    const float u = d30 / (d30 + d12);
    const float v = d01 / (d01 + d23);
    if (inRange(u) && inRange(v))
      return answer(i, u, v);
  }
  // A default-built result when no sector's box and range test accepts the point.
  return SectorInterpolationParams();
}

SectorInterpolationParams
VantelSectorMapper::getSectorInterpolationFromWorldPosExact(const hkvVec2& position) const {
  const float x = position.x, y = position.y;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const SectorInfo& s = sectors[i];
    if (x < s.minX || x > s.maxX || y < s.minY || y > s.maxY)
      continue;
    const hkvVec2 &p0 = s.p0, &p1 = s.p1, &p2 = s.p2, &p3 = s.p3;
    // Inverts pointAt exactly. Substituting the point leads to D·v² − 2(A−B)·v + A = 0 with D = A
    // − 2B + C; u is then solved from v.
    const float A = (p0.y - p1.y) * (p0.x - x) - (p0.y - y) * (p0.x - p1.x);
    const float C = (p3.y - p2.y) * (p3.x - x) - (p3.y - y) * (p3.x - p2.x);
    const float B = 0.5f * ((p3.y - p2.y) * (p0.x - x) - (p0.y - y) * (p3.x - p2.x) +
                            (p3.x - x) * (p0.y - p1.y) - (p3.y - y) * (p0.x - p1.x));
    const float D = A - 2.0f * B + C;
    float v;
    // With D near zero the equation is treated as linear. Then A−C equals 2(A−B), so v = A/(A−C).
    if (std::fabs(D) < 0.1f) {
      v = A / (A - C);
    } else {
      // A negative discriminant gives NaN, and inRange rejects the sector.
      const float r = std::sqrt(B * B - A * C);
      v = ((A - B) + r) / D;
      // The root with + is kept when it lies in 0..1, otherwise the other one; inRange below still
      // decides.
      if (v < 0.0f || v > 1.0f)
        v = ((A - B) - r) / D;
    }
    const float sv = v;
    float u;
    const float denomY = (p0.y - p1.y) * (1.0f - sv) + (p3.y - p2.y) * sv;
    // u is solved from y when the interpolated y span exceeds 0.5 and from x otherwise, avoiding
    // division by a near-zero span.
    if (std::fabs(denomY) > 0.5f)
      u = ((p0.y - y) * (1.0f - sv) + (p3.y - y) * sv) / denomY;
    else
      u = ((p0.x - x) * (1.0f - sv) + (p3.x - x) * sv) / ((p0.x - p1.x) * (1.0f - sv) + (p3.x - p2.x) * sv);
    if (inRange(u) && inRange(v))
      return answer(i, u, v);
  }
  return SectorInterpolationParams();
}

bool VantelSectorMapper::findSectorForProgress(float progress, std::size_t& index, float& u) const {
  // Finds the sector whose span from start to start+length holds progress·totalLength; at a shared
  // boundary the earlier sector wins with u=1. Example: total 15 and progress 0.8 give d=12,
  // sector start 10 with length 5, and u=(0.8−0.667)/0.333=0.4.
  const float d = progress * totalLength;
  const float k = 1.0f / totalLength;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const SectorInfo& s = sectors[i];
    if (s.start <= d && d <= s.start + s.length) {
      index = i;
      u = (progress - s.start * k) / (s.length * k);
      return true;
    }
  }
  return false;
}

hkvVec2
VantelSectorMapper::getWorldPosFromSectorInterpolation(const SectorInterpolationParams& params) const {
  std::size_t index = 0;
  float u = 0.0f;
  if (!findSectorForProgress(params.progress, index, u))
    return hkvVec2(-1.0f, -1.0f);
  return sectors[index].pointAt(u, params.lateral);
}

void VantelSectorMapper::getWorldPosAndDirection(float progress, float lateral, hkvVec3& position,
                                                 hkvVec3& direction) const {
  std::size_t index = 0;
  float u = 0.0f;
  if (!findSectorForProgress(progress, index, u)) {
    Vision::Error.Warning("getWorldPosAndDirection(%f, %f) hat keine Worldpos gefunden!", progress, lateral);
    // position and direction are left untouched when nothing is found.
    return;
  }
  const hkvVec2 p = sectors[index].pointAt(u, lateral);
  const hkvVec2 d = getSectorDirection(index, u, lateral);
  // The map is flat; z is set to 0 for both.
  position.set(p.x, p.y, 0.0f);
  direction.set(d.x, d.y, 0.0f);
}

int VantelSectorMapper::GetLevelLength() const {
  // A map read from a damaged file may be longer than an int holds.
  const float rounded = totalLength + 0.5f;
  // 2147483520 is the largest float below 2^31, so the cast cannot overflow. NaN yields 0, and
  // huge or infinite lengths yield INT_MAX. Example: 1234.6 rounds to 1235.
  if (!(rounded < 2147483520.0f))
    return std::isnan(rounded) ? 0 : std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

// --- building from the paths -------------------------------------------------

void VantelSectorMapper::createNavSpline(VisPath_cl* left, VisPath_cl* right, NavPathPair& pair) {
  // points interleave the two paths as l0, r0, l1, r1, …. Unequal node counts leave points empty,
  // which callers take as failure.
  pair.left = left;
  pair.right = right;
  pair.points.clear();
  const int n = left->GetPathNodeCount();
  if (n != right->GetPathNodeCount()) {
    Vision::Error.Warning(
        "VantelSectorMapper::createNavSpline; ungleichlange Splines, überprüfe Path Pair(left "
        "ID): %llx.\nAbbruch, es wurde keine SectorMap erstellt.",
        static_cast<unsigned long long>(left->GetUniqueID()));
    return;
  }
  pair.points.reserve(static_cast<std::size_t>(2 * n));
  for (int j = 0; j < n; ++j) {
    pair.points.push_back(xy(left->GetPathNodeWorldPosition(j)));
    pair.points.push_back(xy(right->GetPathNodeWorldPosition(j)));
  }
  pair.identifier = left->GetUniqueID();
  if (n > 0) {
    pair.startMidpoint = midpoint(pair.points[0], pair.points[1]);
    const hkvVec2 endMidpoint = midpoint(pair.points[pair.points.size() - 2], pair.points.back());
    // centre is the midpoint between the start and end cross-section midpoints; chaining compares
    // pairs by it.
    pair.centre = midpoint(pair.startMidpoint, endMidpoint);
  } else {
    pair.startMidpoint.setZero();
    pair.centre.setZero();
  }
}

bool VantelSectorMapper::displayApplies(int mode) const {
  // Mode 1 shows in the game only, 2 in the editor only and 3 in both; any other value shows
  // nothing.
  return inEditor ? (mode == 2 || mode == 3) : (mode == 1 || mode == 3);
}

std::vector<SectorQuad> VantelSectorMapper::getSectorMapList(const char* objectKey) {
  std::vector<SectorQuad> result;
  if (!objectKey || !*objectKey) {
    Vision::Error.Warning("VantelSectorMapper::getSectorMapList; empty ObjectKey.\nEs wurde keine SectorMap "
                          "erstellt !");
    loaded = false;
    return result;
  }
  // Once built, later calls return an empty list until ClearForReaload resets loaded.
  if (loaded)
    return result;

  vertexLabels.clear();
  pairLabels.clear();
  DynArray_cl<VisPath_cl*> lefts, rights;
  const int leftCount = Vision::Game.SearchPaths(objectKey, lefts);
  // Left paths are found by the key as given, right paths by the key with its last character set
  // to 'R'. "TRACK_L" therefore pairs with "TRACK_R", and the start entity is looked up as
  // "TRACK_L_START".
  const int rightCount = Vision::Game.SearchPaths(withLastChar(objectKey, 'R').AsChar(), rights);
  const VString key = withLastChar(objectKey, 'L');
  if (leftCount == 0 || rightCount == 0) {
    Vision::Error.Warning(
        "VantelSectorMapper::getSectorMapList; keine Objekte mit dem ObjectKey: '%s' gefunden "
        "\nEs wurde keine SectorMap erstellt !",
        key.AsChar());
    loaded = false;
    return result;
  }
  // Pairs are matched by their place in the search: every left path needs a
  // right partner.
  if (rightCount < leftCount) {
    Vision::Error.Warning(
        "VantelSectorMapper::getSectorMapList; %d left paths but only %d right paths with the "
        "key '%s'.\nNo sector map was built.",
        leftCount, rightCount, key.AsChar());
    loaded = false;
    return result;
  }

  // The i-th left path is paired with the i-th right path. A pair with unequal node counts ends
  // the build with an empty list.
  std::vector<NavPathPair> candidates(static_cast<std::size_t>(leftCount));
  for (int i = 0; i < leftCount; ++i) {
    createNavSpline(lefts.Get(i), rights.Get(i), candidates[static_cast<std::size_t>(i)]);
    if (candidates[static_cast<std::size_t>(i)].points.empty())
      return result;
  }

  // Start entity and the pair it stands at.
  VString startKey(key);
  startKey += "_START";
  VisBaseEntity_cl* start = Vision::Game.SearchEntity(startKey.AsChar());
  if (!start) {
    Vision::Error.Warning("VantelSectorMapper::getStartingInstance: keinne StartEntity gefunden !");
    return result;
  }
  const hkvVec3 startPos = start->GetPosition();
  int startIndex = -1;
  // The start pair is the left path whose own position is nearest the start entity; its nodes are
  // not compared.
  float best = 1e9f;
  for (int i = 0; i < leftCount; ++i) {
    const float d = lefts.Get(i)->GetPosition().getDistanceTo(startPos);
    if (d < best) {
      best = d;
      startIndex = i;
    }
  }
  if (startIndex >= 0 && lefts.Get(startIndex)->GetPathNodeCount() == 0) {
    loaded = false;
    return result;
  }
  NavPathPair startPair;
  if (startIndex >= 0)
    createNavSpline(lefts.Get(startIndex), rights.Get(startIndex), startPair);
  if (startPair.points.empty()) {
    Vision::Error.Warning(
        "VantelSectorMapper::getSectorMapList; keinen Startpunkt mit dem ObjectKey '%s_START' "
        "gefunden.\nEs wurde keine SectorMap erstllt !",
        key.AsChar());
    loaded = false;
    return result;
  }

  // Chain the pairs: each next one is the candidate whose centre lies
  // nearest to the centre of the one added last.
  std::vector<NavPathPair> ordered;
  ordered.push_back(startPair);
  // identifier is the left path's unique id, so no pair is chained twice, including the start
  // pair, which is also among the candidates.
  auto alreadyOrdered = [&](std::uint64_t id) {
    for (const NavPathPair& p : ordered)
      if (p.identifier == id)
        return true;
    return false;
  };
  for (;;) {
    int pick = -1;
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (alreadyOrdered(candidates[i].identifier))
        continue;
      const float d = candidates[i].centre.getDistanceTo(ordered.back().centre);
      // Equal non-zero distances keep the earlier candidate, while zero distances go to the later
      // one. The loop ends once every candidate is ordered.
      if (d < nearest || d == 0.0f) {
        nearest = d;
        pick = static_cast<int>(i);
      }
    }
    if (pick < 0)
      break;
    NavPathPair next;
    createNavSpline(candidates[static_cast<std::size_t>(pick)].left,
                    candidates[static_cast<std::size_t>(pick)].right, next);
    ordered.push_back(next);
  }

  // Quads per pair, each strip turned so that it is driven away from where
  // the previous one ended.
  const bool numbers = !mSectorMapperInformationList.empty() &&
                       displayApplies(mSectorMapperInformationList[0].numberDisplayMode);
  hkvVec2 reference = xy(startPos);
  for (const NavPathPair& pair : ordered) {
    const std::size_t nodes = pair.points.size() / 2;
    if (nodes < 2)
      continue; // a one-node pair has no road to measure
    std::vector<SectorQuad> quads;
    for (std::size_t j = 0; j + 1 < nodes; ++j) {
      const hkvVec2& l0 = pair.points[2 * j];
      const hkvVec2& r0 = pair.points[2 * j + 1];
      const hkvVec2& l1 = pair.points[2 * j + 2];
      const hkvVec2& r1 = pair.points[2 * j + 3];
      // Nodes j and j+1 give the quad a=l0, b=r0, c=r1, d=l1.
      quads.push_back({l0, r0, r1, l1});
    }
    const hkvVec2 startMid = midpoint(quads.front().a, quads.front().b);
    const hkvVec2 endMid = midpoint(quads.back().c, quads.back().d);
    // A strip whose far end lies nearer the previous strip's end is flipped, and each quad is
    // rewritten as c, d, a, b so that a and b again form its entry cross-section. Example: with
    // the reference at (0,0), a strip from (100,0) to (5,0) is reversed.
    if (endMid.getDistanceToSquared(reference) < startMid.getDistanceToSquared(reference)) {
      std::vector<SectorQuad> reversed;
      for (auto it = quads.rbegin(); it != quads.rend(); ++it)
        reversed.push_back({it->c, it->d, it->a, it->b});
      quads.swap(reversed);
    }
    result.insert(result.end(), quads.begin(), quads.end());
    reference = midpoint(quads.back().c, quads.back().d);

    if (numbers) {
      for (std::size_t j = 0; j < quads.size(); ++j) {
        // Each corner point gets its index within the strip; the last quad's far corners finish
        // the count. A strip of 3 quads labels 0 to 7, and its pair label shows 8.
        vertexLabels.push_back({quads[j].a.x, quads[j].a.y, static_cast<float>(2 * j)});
        vertexLabels.push_back({quads[j].b.x, quads[j].b.y, static_cast<float>(2 * j + 1)});
      }
      const std::size_t last = quads.size();
      vertexLabels.push_back({quads.back().d.x, quads.back().d.y, static_cast<float>(2 * last)});
      vertexLabels.push_back({quads.back().c.x, quads.back().c.y, static_cast<float>(2 * last + 1)});
      const hkvVec2 firstMid = midpoint(quads.front().a, quads.front().b);
      pairLabels.push_back({firstMid.x, firstMid.y, static_cast<float>(pair.points.size())});
    }
  }
  // loaded is set even when every pair had fewer than two nodes and the list is empty.
  loaded = true;
  return result;
}

// Builds from the paths directly rather than from the chunk. When already built, it returns true
// without firing the event again.
bool VantelSectorMapper::ReadingData() {
  if (mSectorMapperInformationList.empty()) {
    Vision::Error.Warning(
        "VantelSectorMapper::ReadingData[Editor]: mSectorMapperInformationList ist leer.\nWurd "
        "eine 'StartEntity' mit der 'VantelSectorMapperInformationComponent' Komponente gesetzt ?");
    return false;
  }
  if (loaded)
    return true;
  for (const SectorQuad& q : getSectorMapList(mSectorMapperInformationList[0].objectKey.AsChar()))
    appendSector(q);
  Vantel::fireWithoutData(OnLoadingSectorDataFinished);
  return true;
}

void VantelSectorMapper::offerInformation(const SectorMapperInformation& info, bool replace) {
  // The key "EMPTY" is ignored. The first real offer is kept, and a later one replaces it only
  // with replace set.
  if (info.objectKey == "EMPTY")
    return;
  if (mSectorMapperInformationList.empty())
    mSectorMapperInformationList.push_back(info);
  else if (replace)
    mSectorMapperInformationList[0] = info;
}

// --- the 'SECM' chunk ---------------------------------------------------------

void VantelSectorMapper::writeSectorChunk(VChunkFile& file) {
  // Clearing first makes getSectorMapList build fresh. While exporting, sectors are appended again
  // only when line display in the editor (modes 2 and 3) is on.
  ClearForReaload();
  const SectorMapperInformation* start = sectorChunkStartInformation(mSectorMapperInformationList);
  if (!start)
    return;
  const SectorMapperInformation& info = *start;
  const std::vector<SectorQuad> quads = getSectorMapList(info.objectKey.AsChar());
  if (quads.empty()) {
    Vision::Error.Warning("VantelSectorMapper::WritingData; SectorMapper Daten konnten nicht gespeichert "
                          "werden: leere SectorMapList");
    return;
  }
  const bool showLines = info.lineDisplayMode == 2 || info.lineDisplayMode == 3;
  file.StartChunk(SECM_CHUNK_ID);
  // Header: one byte written as 0, then the quad count. readSectorChunk checks the remaining size
  // against count·kQuadBytes.
  file.WriteChar(0);
  file.WriteInt(static_cast<std::int32_t>(quads.size()));
  for (const SectorQuad& q : quads) {
    // Corners in a, b, c, d order, x before y: 8 floats per quad, matching kQuadBytes.
    for (const hkvVec2& p : {q.a, q.b, q.c, q.d}) {
      file.WriteFloat(p.x);
      file.WriteFloat(p.y);
    }
    if (showLines)
      appendSector(q);
  }
  if (file.HasError())
    Vision::Error.Warning(
        "VantelSectorMapper::WritingData; SectorMapper Daten konnten nicht gespeichert werden !");
  file.EndChunk();
}

void VantelSectorMapper::readSectorChunk(VChunkFile& file) {
  ClearForReaload();
  const SectorMapperInformation* start = sectorChunkStartInformation(mSectorMapperInformationList);
  if (!start)
    return;
  const SectorMapperInformation& info = *start;

  // Check the whole chunk before taking anything from it: a damaged chunk
  // gives an empty map rather than a half or nonsensical one.
  const char* problem = nullptr;
  std::uint8_t version = 0;
  std::int32_t count = 0;
  std::vector<SectorQuad> quads;
  if (!file.ReadChar(version) || !file.ReadInt(count)) {
    problem = "the chunk is shorter than its header";
  } else if (count < 0) {
    problem = "the sector count is negative";
  } else if (file.GetRemainingChunkBytes() != static_cast<std::size_t>(count) * kQuadBytes) {
    problem = "the sector count does not match the chunk's size";
  } else {
    quads.resize(static_cast<std::size_t>(count));
    for (SectorQuad& q : quads) {
      float f[8];
      for (float& v : f)
        file.ReadFloat(v);
      // Reading goes on after a non-finite corner; problem stays set, and no quad from this chunk
      // is appended.
      for (float v : f)
        if (!std::isfinite(v))
          problem = "a sector corner is not a finite number";
      q = {hkvVec2(f[0], f[1]), hkvVec2(f[2], f[3]), hkvVec2(f[4], f[5]), hkvVec2(f[6], f[7])};
    }
  }

  if (!problem && !file.HasError()) {
    // In game display modes the path build runs only to fill vertexLabels and pairLabels; its
    // quads are discarded.
    if (info.numberDisplayMode == 1 || info.numberDisplayMode == 3)
      getSectorMapList(info.objectKey.AsChar()); // for the debug labels only
    for (const SectorQuad& q : quads)
      appendSector(q);
  }
  // Fired on success and on a rejected chunk alike, but not when no information was offered.
  Vantel::fireWithoutData(OnLoadingSectorDataFinished);
  if (problem)
    Vision::Error.Warning(
        "VantelSectorMapper::ReadingData; SectorMapper Daten konnten nicht geladen werden: %s "
        "('%s')",
        problem, file.getName());
  else if (file.HasError())
    Vision::Error.Warning("VantelSectorMapper::ReadingData; SectorMapper Daten konnten nicht geladen werden");
}

// --- debug display and callbacks -------------------------------------------------

void VantelSectorMapper::drawDebug() const {
  if (mSectorMapperInformationList.empty())
    return;
  const SectorMapperInformation& info = mSectorMapperInformationList[0];
  if (displayApplies(info.lineDisplayMode)) {
    const VColorRef white(255, 255, 255, 255);
    auto line = [&](const hkvVec2& a, const hkvVec2& b) {
      Vision::Game.DrawSingleLine(hkvVec3(a.x, a.y, 0.0f), hkvVec3(b.x, b.y, 0.0f), white);
    };
    for (const SectorInfo& s : sectors) {
      // Each sector is outlined on z=0 through p0, p3, p2, p1 and back.
      line(s.p0, s.p3);
      line(s.p3, s.p2);
      line(s.p2, s.p1);
      line(s.p1, s.p0);
    }
  }
  if (!displayApplies(info.numberDisplayMode))
    return;
  const float width = static_cast<float>(Vision::Video.GetXRes());
  const float height = static_cast<float>(Vision::Video.GetYRes());
  auto project = [&](const SectorDebugLabel& label, float z, float& sx, float& sy) {
    // A label is printed only when its projection lands strictly inside the screen.
    return Vision::Game.Project2D(hkvVec3(label.x, label.y, z), sx, sy) && sx > 0.0f && sx < width &&
           sy > 0.0f && sy < height;
  };
  for (const SectorDebugLabel& label : vertexLabels) {
    // Label height grows with its number: 3 is drawn at 0.2, 7 at 1.0 and 12 at 1.5.
    const float z = label.number > 10.0f ? 1.5f : label.number > 4.0f ? 1.0f : 0.2f;
    float sx = 0.0f, sy = 0.0f;
    if (project(label, z, sx, sy))
      Vision::Message.Print(0, static_cast<int>(sx), static_cast<int>(sy), "%.0f", label.number);
  }
  for (std::size_t i = 0; i < pairLabels.size(); ++i) {
    const SectorDebugLabel& label = pairLabels[i];
    float sx = 0.0f, sy = 0.0f;
    // Pair labels are lifted to 5 when the pair has more than 15 points, else to 3.
    if (project(label, label.number > 15.0f ? 5.0f : 3.0f, sx, sy))
      Vision::Message.Print(0, static_cast<int>(sx), static_cast<int>(sy), "Index: %u  count(vertex): %.0f",
                            static_cast<unsigned>(i), label.number);
  }
}

void VantelSectorMapper::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnCustomChunkSerialization) {
    // The sender check above justifies this cast.
    auto* chunk = static_cast<VCustomSceneChunkDataObject*>(data);
    if (chunk->IsLoading()) {
      if (chunk->m_iChunkID != SECM_CHUNK_ID)
        return;
      // The chunk is marked processed only when information exists. Reading still runs, and
      // without information it only warns.
      if (!mSectorMapperInformationList.empty())
        chunk->m_bProcessed = true;
      readSectorChunk(chunk->m_File);
    } else {
      if (!mSectorMapperInformationList.empty())
        chunk->m_bProcessed = true;
      // Saving carries no chunk id to check; the 'SECM' chunk is added here.
      writeSectorChunk(chunk->m_File);
    }
  } else if (data->m_pSender == &Vision::Callbacks.OnFrameUpdatePreRender) {
    drawDebug();
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingStarted) {
    // A new level begins with an empty map; the offered information stays.
    ClearForReaload();
  }
}
