#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"

class VChunkFile;
class VisPath_cl;

// Track coordinates of a point: progress along the whole track (0 at the
// start, 1 at the end), lateral position across the road (0 on the left
// edge, 1 on the right edge) and the unit driving direction there. All four
// are -1 when the point lies on no sector.
struct SectorInterpolationParams {
  float progress = -1.0f;
  float lateral = -1.0f;
  float dirX = -1.0f;
  float dirY = -1.0f;

  bool isOnTrack() const { return progress != -1.0f; }
};

// One four-cornered piece of the road, in the ground plane. p0-p3 is the
// start edge, p1-p2 the end edge; p0-p1 is the lateral 0 side. Normals,
// length, start and box are computed once when the sector is appended.
struct SectorInfo {
  hkvVec2 p0, p1, p2, p3;
  hkvVec2 normal01, normal12, normal23, normal30;
  float length = 0.0f; // between the midpoints of the start and the end edge
  float start = 0.0f;  // sum of the lengths of the sectors before this one
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;

  // Fills the normals, the length and the box from the four corners.
  static SectorInfo fromCorners(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& p2, const hkvVec2& p3);
  // The bilinear point at (u along, v across).
  hkvVec2 pointAt(float u, float v) const;
};

// The stored form of one sector (eight floats in the 'SECM' chunk): A and B
// are the corners of its start cross-section (lateral 0 first), D and C
// those of its end cross-section (D on the lateral 0 side).
struct SectorQuad {
  hkvVec2 a, b, c, d;
};

// A label of the debug display: a world position and the number shown.
struct SectorDebugLabel {
  float x = 0.0f;
  float y = 0.0f;
  float number = 0.0f;
};

// What the track's start entity tells the mapper (its information
// component): the object key of the left paths and the debug display modes
// (0 off, 1 in the running game, 2 in the editor, 3 both).
struct SectorMapperInformation {
  VString objectKey;
  std::int32_t lineDisplayMode = 0;
  std::int32_t numberDisplayMode = 0;
};

// One pair of edge paths (left and right) with the same number of nodes;
// node j of both paths is the road's cross-section j.
struct NavPathPair {
  VisPath_cl* left = nullptr;
  VisPath_cl* right = nullptr;
  hkvVec2 startMidpoint;
  hkvVec2 centre;
  std::vector<hkvVec2> points; // left 0, right 0, left 1, right 1, ...
  std::uint64_t identifier = 0;
};

// Measures the level along its track. The road is a strip of sectors built
// at export from the left and right edge paths and stored in the scene's
// 'SECM' chunk; at load the sectors come back from the chunk. The mapper
// answers world position -> track coordinates (fast and exact) and track
// coordinates -> world position and direction, in x and y only.
class VantelSectorMapper : public IVisCallbackHandler_cl {
public:
  VantelSectorMapper();
  ~VantelSectorMapper() override;
  VantelSectorMapper(const VantelSectorMapper&) = delete;
  VantelSectorMapper& operator=(const VantelSectorMapper&) = delete;

  static VantelSectorMapper& GlobalSectorMapper() { return *sGlobalManager; }
  static VantelSectorMapper* sGlobalManager;

  static constexpr std::uint32_t SECM_CHUNK_ID = 0x5345434D;

  // Fired each time a sector list has been read from a scene or built from
  // the paths (no data object).
  static VisCallback_cl OnLoadingSectorDataFinished;
  // Exists for the plug-in's interface; nothing fires it.
  static VisCallback_cl OnCollectNeededCallback;

  // --- queries (main thread; they never change the mapper) --------------
  // Fast query: distance ratios to the sector's edges; exact on
  // parallelograms, an approximation on other quadrilaterals.
  SectorInterpolationParams getSectorInterpolationFromWorldPos(const hkvVec2& position) const;
  // Exact query: the inverse of the sector's bilinear patch.
  SectorInterpolationParams getSectorInterpolationFromWorldPosExact(const hkvVec2& position) const;
  // World x and y at params.progress and params.lateral (direction not
  // read); (-1, -1) when no sector holds the progress.
  hkvVec2 getWorldPosFromSectorInterpolation(const SectorInterpolationParams& params) const;
  // World position and unit driving direction (both with z = 0) at the
  // track coordinates. When no sector holds the progress, neither output is
  // written and a warning is given.
  void getWorldPosAndDirection(float progress, float lateral, hkvVec3& position, hkvVec3& direction) const;
  // Track length rounded to whole metres.
  int GetLevelLength() const;
  bool isLoaded() const { return loaded; }
  bool isSectormapperReady() const { return !sectors.empty(); }
  // Empties the sectors and the debug labels; totalLength, sectorCount 0,
  // loaded false (inverseTotalLength keeps its value).
  void ClearForReaload();

  // --- building and storage ----------------------------------------------
  // Appends a sector built from its four corners.
  void appendSector(const hkvVec2& p0, const hkvVec2& p1, const hkvVec2& p2, const hkvVec2& p3);
  void appendSector(const SectorQuad& quad) { appendSector(quad.a, quad.d, quad.c, quad.b); }
  // Builds the sector quads, in track order, from the paths with key
  // `objectKey` (left) and its "R" partner (right), ordered and oriented from
  // the start entity "<key ending in L>_START". Empty on any failure (with a
  // warning); sets `loaded` on success and fills the debug labels.
  std::vector<SectorQuad> getSectorMapList(const char* objectKey);
  // Fills `pair` from two paths; its points stay empty (warning) when the
  // node counts differ.
  static void createNavSpline(VisPath_cl* left, VisPath_cl* right, NavPathPair& pair);
  // Editor: builds the sector list from the paths unless it is loaded.
  bool ReadingData();

  // The 'SECM' chunk: version byte 0, int32 N, N quads of eight floats.
  // Reading takes the open chunk of `file`; a damaged chunk (count and size
  // disagree, corners not finite) loads no sectors and warns. Writing builds
  // the quads from the paths and writes the whole chunk; nothing is written
  // when nothing could be built.
  void readSectorChunk(VChunkFile& file);
  void writeSectorChunk(VChunkFile& file);

  // Registers the start entity's information (the information component).
  // `replace` overwrites an existing first entry (a change in the editor);
  // otherwise an entry is only added to an empty list. Key "EMPTY" offers
  // nothing.
  void offerInformation(const SectorMapperInformation& info, bool replace);

  // Draws the debug lines and numbers of the first information entry.
  void drawDebug() const;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Members (in this order).
  std::vector<SectorInfo> sectors;
  float totalLength = 0.0f;
  float inverseTotalLength = 0.0f;
  std::int32_t sectorCount = 0;
  std::vector<SectorDebugLabel> vertexLabels;
  std::vector<SectorDebugLabel> pairLabels;
  std::vector<SectorMapperInformation> mSectorMapperInformationList;
  bool loaded = false;
  bool inEditor = false;

private:
  // Direction inside one sector at lateral v, before blending.
  hkvVec2 sectorOwnDirection(const SectorInfo& s, float v) const;
  // Blended driving direction at (u, v) of sector `index`.
  hkvVec2 getSectorDirection(std::size_t index, float u, float v) const;
  SectorInterpolationParams answer(std::size_t index, float u, float v) const;
  // The sector holding progress, and u inside it; false when none does.
  bool findSectorForProgress(float progress, std::size_t& index, float& u) const;
  // Whether a display mode (0-3) shows in the current context.
  bool displayApplies(int mode) const;
};
