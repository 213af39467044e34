/*
 * Implements the shared helpers, most of which stand alone. They cover field-of-view setting and
 * conversion, direction matrices, a directory scan, smoothed XY following, a rectangle click test,
 * texture and technique swaps that walk child entities, mesh scaling, resource-snapshot dependency
 * collection and a streaming scan for quoted names. The dependency helpers write each result into
 * the given snapshot and, when it is a different object, into the resource manager's export
 * snapshot. The click test relies on LeftMouseDownLastFrame being updated after every scene
 * update.
 */
#include "framework/VantelHelper.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VMousePC.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/io/IVFileInStream.h"
#include "engine/render/VisMeshBuffer_cl.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisSurfaceTextureSet_cl.h"
#include "engine/scene/VisSurface_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelResourceManager.h"
#include "vehicles/VantelInputManager.h"

namespace VantelHelper {

// Shared by every sfrand caller; assigning a value from sfrandSeedFor fixes the sequence of draws
// that follows.
int sfrandGlobalSeed = sfrandStartSeed;
const hkvVec3 zeroVector(0.0f, 0.0f, 0.0f);
bool LeftMouseDownLastFrame = false;
bool RightMouseDownLastFrame = false;

namespace {
constexpr float kDegToRad = 0.017453292f;
// The FOV conversions work on a half angle, so the doubling and the radian-to-degree factor are
// folded into this one constant.
constexpr float kTwoRadToDeg = 114.59155f; // 360 / pi

// Normalised copy, lengths in double precision; zero when it has no length.
hkvVec3 normalisedOrZero(const hkvVec3& v) {
  // Squaring in double avoids the overflow that squaring large float components would cause.
  double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                         static_cast<double>(v.z) * v.z);
  // Catches zero, NaN and infinite lengths, so degenerate input yields the zero vector instead of
  // NaN components.
  if (!(len > 0.0) || !std::isfinite(len))
    return hkvVec3();
  return hkvVec3(static_cast<float>(v.x / len), static_cast<float>(v.y / len), static_cast<float>(v.z / len));
}
} // namespace

int sfrandSeedFor(unsigned seed) {
  // Unsigned 32-bit arithmetic, so the multiplications wrap instead of overflowing a signed int.
  std::uint32_t mixed = seed + 0x9E3779B9u;
  mixed = (mixed ^ (mixed >> 16)) * 0x85EBCA6Bu;
  mixed = (mixed ^ (mixed >> 13)) * 0xC2B2AE35u;
  mixed ^= mixed >> 16;
  // An odd state stays odd under sfrand's multiplication by the odd 16807, so the state can never
  // become 0.
  return static_cast<int>(mixed | 1u);
}

void setFOV(float degrees) {
  // Node slot 0 decides the mode: when it is empty, later slots are not looked at, even if they
  // hold nodes.
  if (Vision::Renderer.GetRendererNode(0)) {
    for (int i = 0; i < VisRenderer_cl::MAX_RENDERER_NODES; ++i) {
      if (VisRendererNode_cl* node = Vision::Renderer.GetRendererNode(i))
        node->SetFOV(degrees, 0.0f);
    }
    return;
  }
  // The main and current contexts may be one object, which then gets the same value twice.
  if (VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext())
    main->SetFOV(degrees, 0.0f);
  if (VisRenderContext_cl* current = VisRenderContext_cl::GetCurrentContext())
    current->SetFOV(degrees, 0.0f);
}

float getVerticalFOV(float horizontalDegrees, float aspect) {
  // Example: horizontal 90 at aspect 16/9 gives tan 45 = 1, divided by 1.778 = 0.5625; atan of
  // that is about 29.4 degrees, doubled to about 58.7 vertical.
  return std::atan(std::tan(horizontalDegrees * kDegToRad * 0.5f) / aspect) * kTwoRadToDeg;
}

float getHorizontalFOV(float verticalDegrees, float aspect) {
  // The inverse of getVerticalFOV for the same aspect.
  return std::atan(std::tan(verticalDegrees * kDegToRad * 0.5f) * aspect) * kTwoRadToDeg;
}

void constructDirectionMatrix(const hkvVec3& direction, hkvMat3& out, const hkvVec3& up) {
  // Direction is stored as given, so the result is orthonormal only for a unit direction.
  hkvVec3 right = normalisedOrZero(direction.cross(up));
  out.setColumn(0, right);
  out.setColumn(1, direction);
  // Recomputing up from right and direction makes column 2 perpendicular to both, even when the
  // given up was not.
  out.setColumn(2, normalisedOrZero(right.cross(direction)));
}

int SearchDirectory(std::vector<std::string>& out, const std::string& directory, const std::string& extension,
                    bool recursive) {
  // An unopenable directory also returns 0, so callers cannot tell a missing directory from an
  // empty one.
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return 0; // nothing found at all
  int result = 0;
  for (;;) {
    // readdir returns null both at the end and on error; clearing errno first is how the two are
    // told apart.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) {
      result = errno;
      break;
    }
    std::string name = entry->d_name;
    // This also skips "." and "..", so the recursion never climbs back up or loops on itself.
    if (name.empty() || name[0] == '.')
      continue;
    std::string path = directory + "/" + name;
    bool isDir = entry->d_type == DT_DIR;
    // Some file systems report no type, and a link must be followed to learn its target, so stat
    // decides; a failed stat counts the entry as a file.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      isDir = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (isDir) {
      if (recursive) {
        // The first error in a subdirectory stops the whole search; the paths found so far stay in
        // out.
        int sub = SearchDirectory(out, path, extension, true);
        if (sub != 0) {
          result = sub;
          break;
        }
      }
      continue;
    }
    auto dot = name.rfind('.');
    // Example: "a.tar.gz" gives "gz" and "Makefile" gives "Makefile"; the comparison is
    // case-sensitive.
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    if (ext == extension)
      out.push_back(path);
  }
  ::closedir(dir);
  return result;
}

VString getComputerName() {
  char buf[256] = {};
  // One byte is left spare and set to zero below, because gethostname need not terminate a
  // truncated name.
  if (::gethostname(buf, 255) != 0)
    return VString();
  buf[255] = '\0';
  return VString(buf);
}

void smoothFollowXY(hkvVec3& target, const hkvVec3& follower, float speed, float maxLag, float dt) {
  float dx = target.x - follower.x;
  float dy = target.y - follower.y;
  float e = std::sqrt(dx * dx + dy * dy);
  // The target already sits on the follower in XY; returning here also avoids dividing by zero
  // below.
  if (e == 0.0f)
    return;
  float ux = dx / e;
  float uy = dy / e;
  float excessX = 0.0f;
  float excessY = 0.0f;
  // Beyond maxLag the surplus becomes a fixed offset along the same direction, and only the
  // remaining maxLag distance is eased.
  if (e > maxLag) {
    excessX = ux * (e - maxLag);
    excessY = uy * (e - maxLag);
    e = maxLag;
  }
  // The exact test on 0.1 handles maxLag 0.1, where the ease formula would divide by zero.
  float ease;
  if (maxLag == 0.1f)
    ease = 1.0f;
  else if (e < 0.1f)
    ease = 0.0f;
  else if (e > maxLag)
    ease = 1.0f;
  else
    ease = (e - 0.1f) / (maxLag - 0.1f);
  float step = ease * speed * dt;
  float r = step < e ? step : e;
  // Example: follower at 0, target at x 2, maxLag 1, speed 1, dt 0.5. Then e 2 gives an excess of
  // 1 and e 1, ease is (1 - 0.1) / 0.9 = 1, step is 0.5, and target x becomes 0 + 1 + 0.5 = 1.5.
  target.x = follower.x + excessX + ux * r;
  target.y = follower.y + excessY + uy * r;
}

bool hasMouseClickedRectangle(float minY, float minX, float maxY, float maxX) {
  // Press edge only: LeftMouseDownLastFrame stays true while the button is held, so holding it
  // does not repeat the click. Note the parameter order, Y before X.
  if (!Vision::Mouse.IsLeftButtonPressed() || LeftMouseDownLastFrame)
    return false;
  const float x = Vision::Mouse.GetX();
  const float y = Vision::Mouse.GetY();
  // Strict comparisons, so a click exactly on the border does not count.
  if (!(minX < x && x < maxX && minY < y && y < maxY))
    return false;
  // Without an input manager the click is never blocked.
  return !(VantelInputManager::sGlobalManager && VantelInputManager::sGlobalManager->isGuiMouseBlocked());
}

namespace {
// The entities among an object's children.
std::vector<VisBaseEntity_cl*> childEntities(VisBaseEntity_cl* entity) {
  // Children that are other 3D objects are left out, so the recursions never reach entities below
  // them.
  std::vector<VisBaseEntity_cl*> children;
  for (int i = 0; i < entity->GetNumChildren(); ++i) {
    VisObject3D_cl* child = entity->GetChild(i);
    if (child && child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
      children.push_back(static_cast<VisBaseEntity_cl*>(child));
  }
  return children;
}
} // namespace

void ChangeTexturesByFileName(VisBaseEntity_cl* entity, VString from, VString to, bool recursive) {
  // A null entity or identical names means nothing is replaced, and children are not visited
  // either.
  if (!entity || from == to)
    return;
  if (recursive) {
    // Children are done first, so they are handled even when this entity has no mesh.
    for (VisBaseEntity_cl* child : childEntities(entity))
      ChangeTexturesByFileName(child, from, to, true);
  }
  VDynamicMesh* mesh = entity->GetMesh();
  if (!mesh)
    return;
  for (int i = 0; i < mesh->GetSurfaceCount(); ++i) {
    VisSurface_cl* surface = mesh->GetSurface(i);
    // Surfaces without a loaded diffuse texture keep whatever the custom set holds for them.
    if (!surface->GetDiffuseTexture() || !surface->GetDiffuseTexture()->IsLoaded())
      continue;
    VisSurfaceTextureSet_cl* set = entity->GetCustomTextureSet();
    // The texture currently shown: the custom set's override for surface i if there is one,
    // otherwise the mesh's own texture.
    VTextureObject* current =
        set && set->GetDiffuseTexture(i) ? set->GetDiffuseTexture(i) : surface->GetDiffuseTexture();
    VString name = current->GetFilename();
    // Replace returns the number of replacements, so 0 means the name does not contain from; an
    // empty from never matches. These checks come before any set is created, so an entity with no
    // match gets no custom set.
    if (from.IsEmpty() || name.Replace(from, to) == 0 || !Vision::File.Exists(name))
      continue;
    // The set is created once, on the first surface that needs it, and reused for later surfaces.
    if (!set) {
      set = entity->CreateCustomTextureSet();
      entity->SetCustomTextureSet(set);
    }
    VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(name);
    // A texture that fails to load leaves the surface unchanged, although the set may already have
    // been created.
    if (texture && texture->IsLoaded())
      set->SetDiffuseTexture(i, texture);
  }
}

void ChangeBlinkColorRecursive(VisBaseEntity_cl* entity, VCompiledTechnique* technique) {
  if (!entity || !technique)
    return;
  VDynamicMesh* mesh = entity->GetMesh();
  // Only entities with that component are changed; children are visited regardless, below.
  if (mesh && entity->Components().GetComponentOfBaseType("VantelBlinkOnDamage")) {
    VSmartPtr<VisSurfaceTextureSet_cl> set = entity->GetCustomTextureSet();
    // A fresh set is attached at the end even when no surface matched.
    if (!set)
      set = entity->CreateCustomTextureSet();
    // The set's surface i is taken to be the mesh's surface i.
    for (int i = 0; i < set->GetSurfaceCount(); ++i) {
      VCompiledTechnique* current = set->GetTechnique(i);
      // No technique override in the set, so the mesh surface's own technique is used.
      if (!current)
        current = mesh->GetSurface(i)->GetTechnique();
      // Matching on the source effect rather than the technique pointer catches techniques
      // compiled differently from the same effect.
      if (current && current->GetSourceEffect() == technique->GetSourceEffect()) {
        set->SetTechnique(i, technique);
        Vision::Error.SystemMessage("ChangeBlinkColorRecursive: changed surface: %s",
                                    mesh->GetSurface(i)->GetName());
      }
    }
    entity->SetCustomTextureSet(set);
  }
  for (VisBaseEntity_cl* child : childEntities(entity))
    ChangeBlinkColorRecursive(child, technique);
}

hkvVec3 scaleMeshBuffer(VisMeshBuffer_cl* buffer, float scale, int count) {
  if (!buffer)
    return hkvVec3();
  int n = buffer->GetVertexCount();
  // A negative count, or one at or above the vertex count, means all vertices.
  if (count >= 0 && count < n)
    n = count;
  // Both start at the zero vector, which is why the box always contains the origin. Example: x
  // values 1 and 3 scaled by 2 become 2 and 6, so the x size is 6, not 4.
  hkvVec3 lo, hi;
  // The buffer must hold VSimpleVertex data, and lock and unlock must pair, so nothing may return
  // between them.
  auto* v = static_cast<VSimpleVertex*>(buffer->LockVertices());
  for (int i = 0; i < n; ++i) {
    hkvVec3& p = v[i].pos;
    p = p * scale;
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  buffer->UnLockVertices();
  return hi - lo;
}

void addPrefabDependenciesToResources(const char* prefabFile, VResourceSnapshot& snapshot) {
  if (!prefabFile || !Vision::File.Exists(prefabFile))
    return;
  VResourceSnapshot* exportSnapshot = VantelResourceManager::sGlobalManager
                                          ? &VantelResourceManager::sGlobalManager->getExportSnapshot()
                                          : nullptr;
  snapshot.AddFileDependency(nullptr, prefabFile, 2048);
  // Skipped when the export snapshot is the given one, so nothing is added twice.
  if (exportSnapshot && exportSnapshot != &snapshot)
    exportSnapshot->AddFileDependency(nullptr, prefabFile, 2048);
  VString vres(prefabFile);
  if (vres.EndsWithNoCase(".vprefab"))
    vres = vres.Left(vres.GetLength() - 8);
  vres += ".vres";
  VResourceSnapshot prefabSnapshot;
  // A missing or unreadable .vres is not an error, since the prefab file itself is already
  // recorded.
  if (!Vision::File.Exists(vres) || !prefabSnapshot.LoadFromFile(vres))
    return;
  snapshot.MergeEntries(prefabSnapshot);
  if (exportSnapshot && exportSnapshot != &snapshot)
    exportSnapshot->MergeEntries(prefabSnapshot);
}

namespace {
// Null when there is no resource manager, or when its export snapshot is the given one, which
// keeps callers from adding entries twice.
VResourceSnapshot* exportSnapshotBeside(const VResourceSnapshot& snapshot) {
  VResourceSnapshot* exportSnapshot = VantelResourceManager::sGlobalManager
                                          ? &VantelResourceManager::sGlobalManager->getExportSnapshot()
                                          : nullptr;
  return exportSnapshot != &snapshot ? exportSnapshot : nullptr;
}
} // namespace

void addTextureDependenciesToResources(const char* textureFile, VResourceSnapshot& snapshot) {
  // Null, empty and missing names are rejected before any load is attempted.
  if (!textureFile || !*textureFile || !Vision::File.Exists(textureFile))
    return;
  VSmartPtr<VTextureObject> texture = Vision::TextureManager.Load2DTexture(textureFile);
  if (!texture || !texture->IsLoaded())
    return;
  texture->GetDependencies(snapshot);
  if (VResourceSnapshot* exportSnapshot = exportSnapshotBeside(snapshot))
    texture->GetDependencies(*exportSnapshot);
}

void addParticleEffectDependenciesToResources(const char* effectFile, VResourceSnapshot& snapshot) {
  if (!effectFile || !*effectFile || !Vision::File.Exists(effectFile))
    return;
  VSmartPtr<VisParticleEffectFile_cl> effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(effectFile);
  if (!effect)
    return;
  effect->GetDependencies(snapshot);
  if (VResourceSnapshot* exportSnapshot = exportSnapshotBeside(snapshot))
    effect->GetDependencies(*exportSnapshot);
}

std::vector<VString> getQuotedStringsFromFile(const char* file, VString suffix) {
  // A null file name gives an empty result without touching the file system.
  std::unique_ptr<IVFileInStream> in = file ? Vision::File.Open(file) : nullptr;
  if (!in)
    return {};
  return scanQuotedStrings(*in, suffix);
}

std::vector<VString> scanQuotedStrings(IVFileInStream& in, const VString& suffix) {
  std::vector<VString> result;
  const std::string& suf = suffix.str();
  // An empty suffix would match after every character, so it yields nothing.
  if (suf.empty())
    return result;
  // For suffixes that contain "enemyType", the search skips the character just before the suffix,
  // so a quote directly in front of it is not taken as the opening quote.
  const std::size_t back = suf.find("enemyType") != std::string::npos ? 2 : 1;
  std::string buffer;
  char chunk[4096];
  std::size_t n;
  while ((n = in.Read(chunk, sizeof chunk)) > 0) {
    for (std::size_t c = 0; c < n; ++c) {
      // Characters are added one at a time, so a suffix split across two 4096-byte reads is still
      // found.
      buffer += chunk[c];
      if (buffer.size() < suf.size() || buffer.compare(buffer.size() - suf.size(), suf.size(), suf) != 0)
        continue;
      const std::size_t suffixAt = buffer.size() - suf.size();
      // Walk back from just before the suffix to the nearest double quote,
      // never before the start of the buffer.
      std::size_t quote = std::string::npos;
      for (std::size_t i = suffixAt >= back ? suffixAt - back + 1 : 0; i > 0; --i) {
        if (buffer[i - 1] == '"') {
          quote = i - 1;
          break;
        }
      }
      if (quote != std::string::npos)
        result.emplace_back(buffer.substr(quote + 1, suffixAt - quote - 1) + suf);
      // Cleared even when no quote was found, so that occurrence is dropped, and the next search
      // covers only text after this hit.
      buffer.clear();
    }
  }
  return result;
}

} // namespace VantelHelper
