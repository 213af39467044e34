#pragma once
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VString.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

class IVFileInStream;
class VCompiledTechnique;
class VResourceSnapshot;
class VisBaseEntity_cl;
class VisMeshBuffer_cl;

// Small helpers shared by the game plug-in, the main program and the script
// bindings.
namespace VantelHelper {

// State of the helper random generator (see sfrand); sfrandStartSeed at
// load.
constexpr int sfrandStartSeed = 3521351;
extern int sfrandGlobalSeed;
extern const hkvVec3 zeroVector;
// Mouse buttons as sampled after the last scene update (written by VantelApp).
extern bool LeftMouseDownLastFrame;
extern bool RightMouseDownLastFrame;

// The helper random draw: seed := seed * 16807 (32-bit, wrapping), then the
// float whose bits are (seed >> 9) | 0x40000000 (a number in [2, 4)) minus 3:
// a value in [-1, 1). Unsigned arithmetic throughout, so the result never
// leaves that range.
inline float sfrand() {
  std::uint32_t seed = static_cast<std::uint32_t>(sfrandGlobalSeed) * 16807u;
  sfrandGlobalSeed = static_cast<int>(seed);
  return std::bit_cast<float>((seed >> 9) | 0x40000000u) - 3.0f;
}

// The helper generator's state for a run given a seed of its own: every bit
// of the seed spread over the whole state, so that seeds a step apart start
// far apart, and the state made odd (an even state keeps its low zero bits
// for good; 0 would stay 0).
int sfrandSeedFor(unsigned seed);

// Sets the field of view (degrees; the vertical one follows from the
// aspect): on every renderer node when the first node slot holds one,
// otherwise on the main render context and the current one.
void setFOV(float degrees);

// Field of view conversions, degrees.
float getVerticalFOV(float horizontalDegrees, float aspect);
float getHorizontalFOV(float verticalDegrees, float aspect);

// Rotation with column 0 = normalise(direction x up), column 1 = direction
// unchanged, column 2 = normalise(column 0 x direction). A column that cannot
// be normalised (direction parallel to up, or zero) stays zero.
void constructDirectionMatrix(const hkvVec3& direction, hkvMat3& out, const hkvVec3& up);

// Texture swap by file name: every loaded diffuse texture of the entity's
// surfaces (children first when `recursive`, entities among the children
// only) whose file name (from the entity's custom texture set when it has
// one) contains `from` has every occurrence replaced by `to`; when a file of
// the new name exists, it is loaded into the entity's custom texture set
// (made when missing) for that surface. Nothing when `from` equals `to`.
void ChangeTexturesByFileName(VisBaseEntity_cl* entity, VString from, VString to, bool recursive);

// For the entity and, recursively, its child entities: on an entity that
// carries a VantelBlinkOnDamage component, every surface whose technique
// comes from the same shader effect as `technique` gets `technique` in the
// entity's custom texture set (made when missing), each with the system
// message "ChangeBlinkColorRecursive: changed surface: <name>".
void ChangeBlinkColorRecursive(VisBaseEntity_cl* entity, VCompiledTechnique* technique);

// Multiplies the positions of the first `count` vertices (-1: all; at most
// all) by `scale` and returns the size of the box around them and the
// origin (the box always contains the origin).
hkvVec3 scaleMeshBuffer(VisMeshBuffer_cl* buffer, float scale, int count);

// Appends every file below `directory` whose extension (the text after the
// last '.', the whole name without one) equals `extension` exactly, as
// directory + "/" + name; entries starting with '.' are skipped. Returns 0
// when the search ended normally or found nothing, else the errno of the
// failed step.
int SearchDirectory(std::vector<std::string>& out, const std::string& directory, const std::string& extension,
                    bool recursive);

// The machine's host name.
VString getComputerName();

// Moves `target` (x and y only) towards `follower` + the lag allowed: it
// never lags more than maxLag behind and moves at most speed * dt per call,
// slowing down inside 0.1.
void smoothFollowXY(hkvVec3& target, const hkvVec3& follower, float speed, float maxLag, float dt);

// True only in the frame in which the left mouse button goes down, with the
// cursor strictly inside the rectangle (pixels) and the input manager's
// input not blocked.
bool hasMouseClickedRectangle(float minY, float minX, float maxY, float maxX);

// The double-quoted names ending in `suffix` in a file of the engine's file
// system (see scanQuotedStrings); empty when the file cannot be opened.
std::vector<VString> getQuotedStringsFromFile(const char* file, VString suffix);

// A prefab that exists goes into `snapshot` and into the resource manager's
// export snapshot as a file dependency, together with the entries of its
// ".vres" snapshot that each of them does not have yet.
void addPrefabDependenciesToResources(const char* prefabFile, VResourceSnapshot& snapshot);

// A texture that exists and loads through the texture manager gives its
// dependencies to `snapshot` and to the resource manager's export snapshot.
void addTextureDependenciesToResources(const char* textureFile, VResourceSnapshot& snapshot);
// A particle effect that exists and loads through the particle group manager
// gives its dependencies (its file and its emitters' textures) to
// `snapshot` and to the resource manager's export snapshot.
void addParticleEffectDependenciesToResources(const char* effectFile, VResourceSnapshot& snapshot);

// Double-quoted names ending in `suffix` in a text stream, in order of
// appearance, suffix included. An occurrence of the suffix without a double
// quote before it (since the previous hit) is not a name and is skipped.
std::vector<VString> scanQuotedStrings(IVFileInStream& in, const VString& suffix);

} // namespace VantelHelper
