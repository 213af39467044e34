#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/VResourceSnapshotEntry.h"

class VTypedObject;

// A list of files something needs (a scene, a prefab), for loading them
// ahead of time. Entries are unique by file name (without regard to case and
// slashes), in the order they were added.
//
// Stored forms: text (XML, "<resourcesnapshot>" with one "<resource>" per
// entry) and binary ("TVRS", version, count, then name, owner and size per
// entry). Both are written through Vision::File's output directory and read
// through its data directories; loading detects the form.
//
// Background loading: VisSceneManager_cl::ScheduleSnapshot processes the
// entries a few at a time in its per-frame tick. Processing an entry loads
// it through the loader registered for its file extension (prefabs and
// meshes by default, others such as textures register their own) or, for
// other files, checks that the file exists; the entry's status tells the
// result (a missing file is a warning).
class VResourceSnapshot {
public:
  explicit VResourceSnapshot(int usageType = 0);
  ~VResourceSnapshot();
  VResourceSnapshot(const VResourceSnapshot&) = delete;
  VResourceSnapshot& operator=(const VResourceSnapshot&) = delete;

  int GetUsageType() const { return m_iUsageType; }
  int GetResourceCount() const { return static_cast<int>(m_entries.size()); }
  VResourceSnapshotEntry& GetResourceEntry(int index) { return m_entries[static_cast<std::size_t>(index)]; }
  const VResourceSnapshotEntry& GetResourceEntry(int index) const {
    return m_entries[static_cast<std::size_t>(index)];
  }
  // Index of the entry for the file, or -1.
  int FindEntry(const char* fileName) const;
  bool ContainsEntry(const char* fileName) const { return FindEntry(fileName) >= 0; }

  // Adds a file the owner (may be null) needs; an entry that exists already
  // is kept as it is. Returns the entry's index (-1 for an empty name).
  int AddFileDependency(const VTypedObject* owner, const char* fileName, int sizeHint);
  // Adds a copy of the entry unless one for its file exists; returns whether it was added.
  bool AddEntry(const VResourceSnapshotEntry& entry);
  // Adds copies of the other snapshot's entries that this one does not
  // have; returns how many.
  int MergeEntries(const VResourceSnapshot& other);
  void Reset();

  int GetProcessedCount() const;
  bool AreAllEntriesProcessed() const { return GetProcessedCount() == GetResourceCount(); }
  // Every entry's status back to pending.
  void ResetStatus();
  // Processes the next pending entry; false when none is left.
  bool ProcessNextEntry();
  // True while scheduled with the scene manager and not all entries are processed.
  bool IsLoading() const { return m_bScheduled && !AreAllEntriesProcessed(); }

  // Replaces the content with the file's (text or binary form); false when
  // it cannot be read: silently when there is no such file, with a warning
  // naming it when it is damaged, a folder or unreadable.
  bool LoadFromFile(const char* fileName);
  bool SaveToFile(const char* fileName, bool binary = false) const;
  bool LoadFromBytes(const unsigned char* data, std::size_t size, const char* name);
  std::vector<unsigned char> SaveToBytes(bool binary) const;

  // Loader for files with the extension (".dds"); it answers whether the
  // file loaded. An empty function removes it.
  using Loader = std::function<bool(const char* fileName)>;
  static void setResourceLoader(const char* extension, Loader loader);

private:
  friend class VisSceneManager_cl;
  bool parseXml(const unsigned char* data, std::size_t size, const char* name);
  bool parseBinary(const unsigned char* data, std::size_t size, const char* name);

  int m_iUsageType;
  std::vector<VResourceSnapshotEntry> m_entries;
  std::unordered_map<std::string, int> m_index; // normalised file name -> entry
  bool m_bScheduled = false;
};
