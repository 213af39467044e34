/*
 * Loads meshes by name and caches them under a key that ignores case and slash direction. A
 * primitive description is built directly. A file is read through Vision::File, and its bytes go
 * to the glTF reader or the OBJ loader; for OBJ, the material libraries are applied afterwards. A
 * file that exists but fails to read is replaced by a one-metre checker box and cached like a real
 * model. The glTF reader shares m_scenePixelsLeft across loads until StartScene resets it.
 */
#include "engine/scene/VMeshManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VGltfModelReader.h"
#include "engine/scene/VisSurface_cl.h"

namespace {
// The suffix is compared as given against the lowered text, so callers must pass it in lower case.
bool endsWithNoCase(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n)
    return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
      return false;
  }
  return true;
}

constexpr const char* kStandInSurface = "#standin";

// The checker texture of stand-ins: 8 x 8 magenta and black cells.
VTextureObject* standInTexture() {
  // This builds a 64 x 64 image whose cells are 8 pixels wide. Pixel (3,3) is in cell 0+0, which
  // is even, so it is magenta; pixel (8,0) is in cell 1, so it is near-black (20,20,20).
  std::vector<std::uint8_t> rgba(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool on = ((x / 8) + (y / 8)) % 2 == 0;
      std::uint8_t* p = &rgba[std::size_t((y * 64 + x) * 4)];
      p[0] = on ? 255 : 20;
      p[1] = on ? 0 : 20;
      p[2] = on ? 255 : 20;
      p[3] = 255;
    }
  }
  return Vision::TextureManager.createTexture("#standin", 64, 64, rgba.data());
}
} // namespace

VMeshManager& VMeshManager::GlobalManager() {
  // Never destroyed: meshes may still be held by objects released at exit.
  static auto* manager = new VMeshManager();
  return *manager;
}

std::string VMeshManager::key(const char* name) {
  // Backslashes become slashes and letters are lowered, so "Models\Tree.GLB" and "models/tree.glb"
  // share one entry. A null name gives the empty key.
  std::string k(name ? name : "");
  std::replace(k.begin(), k.end(), '\\', '/');
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

bool VMeshManager::IsLoaded(const char* name) const {
  return m_meshes.count(key(name)) != 0;
}

VDynamicMesh* VMeshManager::LoadDynamicMesh(const char* name) {
  if (!name || !*name)
    return nullptr;
  std::string k = key(name);
  auto it = m_meshes.find(k);
  // A cached mesh is returned as it is, including the checker box that stands for a file that
  // failed earlier.
  if (it != m_meshes.end())
    return it->second;
  VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh());
  VString error;
  if (VBaseMesh::IsPrimitiveDescription(name)) {
    // A bad description gives null and caches nothing, so each later request tries again and warns
    // again.
    if (!mesh->CreateFromPrimitiveDescription(name, error)) {
      Vision::Error.Warning("Mesh %s", error.AsChar());
      return nullptr;
    }
  } else {
    std::vector<unsigned char> bytes;
    std::string why;
    bool ok = false;
    try {
      if (Vision::File.ReadFile(name, bytes, VFileLimits::Model, why))
        ok = loadFile(*mesh, name, bytes, why);
      else if (why == VisFile_cl::NotFound) {
        Vision::Error.Warning("Mesh file '%s' not found", name);
        return nullptr;
      }
    } catch (const std::bad_alloc&) {
      // A file far larger than any model, or one that asks for more than
      // the machine has: the stand-in, not the end of the game.
      why = "out of memory";
      // Swapping with an empty vector frees the buffer's memory; clear alone would keep it.
      std::vector<unsigned char>().swap(bytes);
    }
    if (!ok) {
      Vision::Error.Warning("Mesh file '%s' cannot be read (%s); a stand-in is shown", name, why.c_str());
      // The box is built in a fresh mesh, so nothing a failed read may have put into the first
      // mesh mixes with it. Its one surface name is what IsStandIn tests.
      mesh = new VDynamicMesh();
      mesh->CreateBox(hkvVec3(1, 1, 1));
      VisSurface_cl* surface = new VisSurface_cl(kStandInSurface);
      surface->SetDiffuseTexture(standInTexture());
      mesh->AddSurface(surface);
    }
    // The box takes the file's name as well, so it is known by the model it replaces.
    mesh->SetFilename(name);
  }
  // Failed files are cached too, so later requests for the same name get the same box without
  // reading the file again.
  m_meshes.emplace(k, mesh);
  return mesh;
}

int VMeshManager::PurgeUnusedMeshes() {
  int n = 0;
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    // A count of one means only this map's smart pointer holds the object, so erasing it here
    // releases the object.
    if (it->second->GetRefCount() == 1) {
      it = m_meshes.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

bool VMeshManager::IsStandIn(const VDynamicMesh* mesh) const {
  return mesh && mesh->GetSurfaceCount() == 1 &&
         std::strcmp(mesh->GetSurface(0)->GetName(), kStandInSurface) == 0;
}

bool VMeshManager::loadFile(VDynamicMesh& mesh, const char* name, const std::vector<unsigned char>& bytes,
                            std::string& error) {
  std::string file(name);
  std::vector<std::string> warnings;
  auto loadTexture = [](const std::string& path) -> VTextureObject* {
    return Vision::TextureManager.Load2DTexture(path.c_str());
  };
  bool ok = false;
  // glTF by extension or by content (binary magic, or JSON text), so that
  // models under other extensions (".model") read as well; OBJ otherwise.
  std::size_t first = 0;
  // Leading whitespace is skipped so that JSON like "  {\"asset\"..." still counts as glTF by its
  // first '{'. The binary magic is checked only at offset 0.
  while (first < bytes.size() && std::isspace(bytes[first]))
    ++first;
  bool gltf = endsWithNoCase(file, ".gltf") || endsWithNoCase(file, ".glb") ||
              (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) ||
              (first < bytes.size() && bytes[first] == '{');
  if (gltf) {
    VGltfModelReader::Files files;
    files.readFile = [](const std::string& path, std::vector<unsigned char>& out, std::string& why) {
      return Vision::File.ReadFile(path.c_str(), out, VFileLimits::Model, why);
    };
    files.loadTexture = loadTexture;
    files.createTexture = [](const std::string& texName, int w, int h, const std::uint8_t* rgba) {
      return Vision::TextureManager.createTexture(texName.c_str(), w, h, rgba);
    };
    // Every glTF model draws on the manager's pixel budget, so embedded images are counted across
    // the scene until the next StartScene.
    files.scenePixelsLeft = &m_scenePixelsLeft;
    ok = VGltfModelReader::read(mesh, bytes.data(), bytes.size(), name, files, error, warnings);
  } else {
    VString objError;
    ok = mesh.LoadObj(reinterpret_cast<const char*>(bytes.data()), bytes.size(), objError);
    error = objError.AsChar();
    if (ok) {
      // Material libraries and their textures are named relative to the
      // OBJ file's folder.
      std::set<std::string> defined;
      // With no libraries, librariesRead starts false, so the undefined-material check below is
      // skipped.
      bool librariesRead = !mesh.GetObjMaterialLibraries().empty();
      for (const std::string& lib : mesh.GetObjMaterialLibraries()) {
        std::string libPath;
        std::vector<unsigned char> libBytes;
        // The NotFound default applies when resolveUri refuses the name, so an escaping library
        // name is reported as not found.
        std::string libError = VisFile_cl::NotFound;
        if (!VGltfModelReader::resolveUri(name, lib, libPath) ||
            !Vision::File.ReadFile(libPath.c_str(), libBytes, VFileLimits::MaterialLibrary, libError)) {
          warnings.push_back(
              "material library '" + lib + "' " +
              (libError == VisFile_cl::NotFound ? libError : "cannot be read (" + libError + ")"));
          librariesRead = false;
          continue;
        }
        mesh.AddExtraFile(libPath);
        std::vector<std::string> libWarnings;
        const bool applied = mesh.ApplyMaterialLibrary(
            reinterpret_cast<const char*>(libBytes.data()), libBytes.size(),
            [&](VisSurface_cl* surface, const std::string& texture) {
              std::string path;
              // Texture names are resolved from the library's folder, which may differ from the
              // OBJ file's folder.
              if (VGltfModelReader::resolveUri(libPath.c_str(), texture, path))
                surface->SetDiffuseTexture(loadTexture(path));
              else
                warnings.push_back("texture '" + texture + "' is not a file inside the data folders");
            },
            libWarnings, &defined);
        // One library that fails to apply also turns the undefined-material check off.
        librariesRead = librariesRead && applied;
        for (const std::string& w : libWarnings)
          warnings.push_back(lib + ": " + w);
      }
      // A material the faces use that its libraries leave out: a library cut
      // short or damaged (a missing library was reported already).
      for (int i = 0; librariesRead && i < mesh.GetSurfaceCount(); ++i) {
        // Surfaces with empty names are skipped; defined holds the materials named in every
        // library read so far.
        const std::string material = mesh.GetSurface(i)->GetName();
        if (!material.empty() && !defined.count(material))
          warnings.push_back("material '" + material + "' is in none of its material libraries");
      }
    }
  }
  // Warnings are reported even when the load fails, so they appear next to the box warning.
  for (const std::string& w : warnings)
    Vision::Error.Warning("Mesh file '%s': %s", name, w.c_str());
  return ok;
}
