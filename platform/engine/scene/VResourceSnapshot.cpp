/*
 * Keeps a list of file entries that are unique by normalised name and turns that list into loads.
 * m_entries holds the entries in insertion order, and m_index maps each lower-case, forward-slash
 * name to its position. ProcessNextEntry takes the first pending entry and passes its name to
 * loadEntry, which picks a loader by extension. The list is read from and written to files or byte
 * buffers in an XML form or a binary form that begins with kBinaryMagic; LoadFromBytes picks the
 * parser by the first four bytes. Loaders live in one process-wide map that every snapshot shares
 * and that setResourceLoader fills.
 */
#include "engine/scene/VResourceSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "engine/Vision.h"
#include "engine/core/VTypedObject.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/IVFileOutStream.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/io/VXmlStrayText.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VisSceneManager_cl.h"

namespace {
constexpr char kBinaryMagic[4] = {'T', 'V', 'R', 'S'};
constexpr std::uint32_t kBinaryVersion = 1;

// Backslashes become slashes and letters become lower case, so "Tex\\Wall.DDS" and "tex/wall.dds"
// give the same key. A null name gives an empty key.
std::string normalized(const char* name) {
  std::string k(name ? name : "");
  std::replace(k.begin(), k.end(), '\\', '/');
  std::transform(k.begin(), k.end(), k.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

// The extension keeps its dot and is lower case, so "Meshes/Box.GLB" gives ".glb". A dot before
// the last slash belongs to a folder, so "dir.v/file" gives an empty extension, as does a name
// with no dot.
std::string extensionOf(const char* name) {
  std::string k = normalized(name);
  std::size_t dot = k.rfind('.');
  std::size_t slash = k.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  return k.substr(dot);
}

std::map<std::string, VResourceSnapshot::Loader>& loaders() {
  // The map is allocated once and never deleted, so it stays usable from static destructors.
  static auto* map = new std::map<std::string, VResourceSnapshot::Loader>();
  return *map;
}

bool loadEntry(const char* name) {
  std::string ext = extensionOf(name);
  // A registered loader is looked up first, so a loader registered for ".vprefab" or for a mesh
  // extension replaces the built-in handling below.
  auto it = loaders().find(ext);
  if (it != loaders().end())
    return it->second(name);
  if (ext == ".vprefab")
    return VPrefabManager::GlobalManager().LoadPrefab(name) != nullptr;
  if (ext == ".obj" || ext == ".gltf" || ext == ".glb" || ext == ".model")
    return VMeshManager::GlobalManager().LoadDynamicMesh(name) != nullptr;
  // Files that have no loader are only checked for existence; nothing is loaded for them.
  return Vision::File.Exists(name);
}
} // namespace

VResourceSnapshot::VResourceSnapshot(int usageType) : m_iUsageType(usageType) {}

VResourceSnapshot::~VResourceSnapshot() {
  // m_bScheduled is set by the scene manager, which is a friend; unscheduling here keeps the
  // manager from processing a destroyed snapshot.
  if (m_bScheduled)
    Vision::GetSceneManager().UnscheduleSnapshot(this);
}

void VResourceSnapshot::setResourceLoader(const char* extension, Loader loader) {
  // Keys are normalised the same way as in extensionOf, so the extension must be given with its
  // dot. ".DDS" and ".dds" reach the same loader.
  std::string ext = normalized(extension);
  if (loader)
    loaders()[ext] = std::move(loader);
  else
    loaders().erase(ext);
}

int VResourceSnapshot::FindEntry(const char* fileName) const {
  auto it = m_index.find(normalized(fileName));
  return it != m_index.end() ? it->second : -1;
}

int VResourceSnapshot::AddFileDependency(const VTypedObject* owner, const char* fileName, int sizeHint) {
  if (!fileName || !*fileName)
    return -1;
  // An existing entry is returned unchanged; its owner and size hint are not replaced.
  int existing = FindEntry(fileName);
  if (existing >= 0)
    return existing;
  VResourceSnapshotEntry e;
  e.m_sResourceName = fileName;
  e.m_sOwner = owner ? owner->GetTypeName() : "";
  e.m_iSizeHint = sizeHint;
  AddEntry(e);
  // AddEntry cannot refuse here, because the name is non-empty and was not found, so the new entry
  // is the last one.
  return GetResourceCount() - 1;
}

bool VResourceSnapshot::AddEntry(const VResourceSnapshotEntry& entry) {
  if (entry.m_sResourceName.IsEmpty())
    return false;
  // The stored value is the count before the push, which is the position the entry takes next. If
  // the key already exists, emplace changes nothing and the entry is not appended.
  auto [it, added] = m_index.emplace(normalized(entry.m_sResourceName.AsChar()), GetResourceCount());
  if (!added)
    return false;
  // The whole entry is copied, status included, so an entry taken from another snapshot keeps its
  // loaded or failed state.
  m_entries.push_back(entry);
  return true;
}

int VResourceSnapshot::MergeEntries(const VResourceSnapshot& other) {
  int added = 0;
  // Entries keep the other snapshot's order, and names this snapshot already has are skipped.
  for (const VResourceSnapshotEntry& e : other.m_entries)
    added += AddEntry(e) ? 1 : 0;
  return added;
}

void VResourceSnapshot::Reset() {
  m_entries.clear();
  m_index.clear();
}

int VResourceSnapshot::GetProcessedCount() const {
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                        [](const VResourceSnapshotEntry& e) { return e.IsProcessed(); }));
}

void VResourceSnapshot::ResetStatus() {
  for (VResourceSnapshotEntry& e : m_entries)
    e.m_iStatus = VResourceSnapshotEntry::STATUS_PENDING;
}

bool VResourceSnapshot::ProcessNextEntry() {
  // Each call scans from the start for the first pending entry and handles only that one. Entries
  // that a loader appends are reached by later calls.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].IsProcessed())
      continue;
    // Copy: a loader may add entries to this snapshot.
    VString name = m_entries[i].m_sResourceName;
    bool ok = loadEntry(name.AsChar());
    if (!ok)
      Vision::Error.Warning("Resource '%s' could not be loaded", name.AsChar());
    // The entry is looked up again by index rather than held by reference, for the same reason the
    // name was copied above.
    m_entries[i].m_iStatus =
        ok ? VResourceSnapshotEntry::STATUS_LOADED : VResourceSnapshotEntry::STATUS_FAILED;
    // Returns true whether or not the load worked; only an empty pending set gives false.
    return true;
  }
  return false;
}

bool VResourceSnapshot::LoadFromFile(const char* fileName) {
  std::vector<unsigned char> bytes;
  std::string error;
  // On every failure path the current entries are left untouched.
  if (!Vision::File.ReadFile(fileName, bytes, VFileLimits::ResourceList, error)) {
    // Missing is no fault (a scene or prefab without a list); there but not
    // readable is.
    if (Vision::File.FoundAsNonFile(fileName))
      Vision::Error.Warning("Resource snapshot '%s' is not a file (a folder?); it is not read", fileName);
    else if (error != VisFile_cl::NotFound)
      Vision::Error.Warning("Resource snapshot '%s' cannot be read (%s)", fileName, error.c_str());
    else if (Vision::File.Exists(fileName))
      Vision::Error.Warning("Resource snapshot '%s' cannot be read", fileName);
    // A plain missing file reaches this point without any warning.
    return false;
  }
  return LoadFromBytes(bytes.data(), bytes.size(), fileName);
}

bool VResourceSnapshot::LoadFromBytes(const unsigned char* data, std::size_t size, const char* name) {
  // Data shorter than four bytes, or data that does not start with the magic, goes to the XML
  // parser.
  if (size >= 4 && std::memcmp(data, kBinaryMagic, 4) == 0)
    return parseBinary(data, size, name);
  return parseXml(data, size, name);
}

bool VResourceSnapshot::parseXml(const unsigned char* data, std::size_t size, const char* name) {
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(data, size, kXmlKeepStrayText);
  if (!result) {
    Vision::Error.Warning("Resource snapshot '%s': %s at byte %td", name, result.description(),
                          result.offset);
    return false;
  }
  pugi::xml_node root = doc.child("resourcesnapshot");
  if (!root) {
    Vision::Error.Warning("Resource snapshot '%s': no <resourcesnapshot> element", name);
    return false;
  }
  // The list is kept: what it names is still what the scene needs.
  const std::ptrdiff_t stray = xmlStrayTextOffset(doc);
  // A stray-text warning does not fail the load.
  if (stray >= 0)
    Vision::Error.Warning("Resource snapshot '%s': text outside the <resourcesnapshot> element at byte %td "
                          "(the file is damaged there)",
                          name, stray);
  // Entries are gathered first, and the snapshot is reset only after every <resource> has passed.
  // A nameless resource therefore leaves the old content in place.
  std::vector<VResourceSnapshotEntry> entries;
  for (pugi::xml_node r : root.children("resource")) {
    const char* file = r.attribute("name").as_string();
    if (!*file) {
      Vision::Error.Warning("Resource snapshot '%s': a <resource> without a name", name);
      return false;
    }
    VResourceSnapshotEntry e;
    e.m_sResourceName = file;
    e.m_sOwner = r.attribute("owner").as_string();
    // A missing size attribute reads as 0, meaning unknown size; a missing owner reads as an empty
    // string.
    e.m_iSizeHint = r.attribute("size").as_int();
    entries.push_back(e);
  }
  Reset();
  for (const auto& e : entries)
    AddEntry(e);
  return true;
}

bool VResourceSnapshot::parseBinary(const unsigned char* data, std::size_t size, const char* name) {
  VMemoryInStream in(data, size, name);
  VArchive ar(&in, name);
  char magic[4];
  std::uint32_t version = 0, count = 0;
  // The magic is read again only to step past it, since LoadFromBytes has already checked it.
  ar.Read(magic, 4);
  ar >> version >> count;
  if (ar.hasError())
    return false;
  if (version != kBinaryVersion) {
    ar.fail("unsupported resource snapshot version %u", version);
    return false;
  }
  // The count is bounded before anything is read into entries. For example, with 120 bytes left,
  // at most 10 entries are accepted.
  if (count > ar.Remaining() / 12) {
    ar.fail("%u entries do not fit into the data", count);
    return false;
  }
  std::vector<VResourceSnapshotEntry> entries;
  // Reading stops at the first archive error. Close below then reports the failure, and the
  // snapshot stays as it was.
  for (std::uint32_t i = 0; i < count && !ar.hasError(); ++i) {
    VResourceSnapshotEntry e;
    std::int32_t sizeHint = 0;
    ar >> e.m_sResourceName >> e.m_sOwner >> sizeHint;
    e.m_iSizeHint = sizeHint;
    entries.push_back(e);
  }
  if (!ar.Close())
    return false;
  Reset();
  for (const auto& e : entries)
    AddEntry(e);
  return true;
}

std::vector<unsigned char> VResourceSnapshot::SaveToBytes(bool binary) const {
  if (binary) {
    VMemoryOutStream out;
    {
      VArchive ar(&out);
      ar.Write(kBinaryMagic, 4);
      ar << kBinaryVersion << static_cast<std::uint32_t>(m_entries.size());
      for (const VResourceSnapshotEntry& e : m_entries)
        ar << e.m_sResourceName << e.m_sOwner << static_cast<std::int32_t>(e.m_iSizeHint);
      ar.Close();
    }
    return out.TakeData();
  }
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("resourcesnapshot");
  root.append_attribute("version") = 1;
  for (const VResourceSnapshotEntry& e : m_entries) {
    pugi::xml_node r = root.append_child("resource");
    r.append_attribute("name") = e.m_sResourceName.AsChar();
    // An empty owner is left out, and parseXml reads it back as an empty string.
    if (!e.m_sOwner.IsEmpty())
      r.append_attribute("owner") = e.m_sOwner.AsChar();
    r.append_attribute("size") = e.m_iSizeHint;
  }
  std::ostringstream text;
  doc.save(text, "  ");
  std::string s = text.str();
  return std::vector<unsigned char>(s.begin(), s.end());
}

bool VResourceSnapshot::SaveToFile(const char* fileName, bool binary) const {
  std::unique_ptr<IVFileOutStream> out = Vision::File.Create(fileName);
  // A file that cannot be created gives false without a warning.
  if (!out)
    return false;
  std::vector<unsigned char> bytes = SaveToBytes(binary);
  if (out->Write(bytes.data(), bytes.size()) != bytes.size() || !out->Close()) {
    Vision::Error.Warning("Resource snapshot '%s' could not be written", fileName);
    return false;
  }
  return true;
}
