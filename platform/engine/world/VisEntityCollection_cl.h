#pragma once
#include <vector>

class VisBaseEntity_cl;

// A list of entity pointers, for operations that work on a chosen set of
// entities (line traces against a few entities). It holds no references:
// an entity must stay in the scene while it is in a collection, or be taken
// out first.
class VisEntityCollection_cl {
public:
  // The initial capacity and the growth step of the list; the growth step is
  // kept for the engine's interface and has no effect here.
  explicit VisEntityCollection_cl(int capacity = 0, int growBy = 1024) {
    (void)growBy;
    if (capacity > 0)
      m_entities.reserve(static_cast<std::size_t>(capacity));
  }

  void AppendEntry(VisBaseEntity_cl* entity) { m_entities.push_back(entity); }
  void Clear() { m_entities.clear(); }
  int GetNumEntries() const { return static_cast<int>(m_entities.size()); }
  VisBaseEntity_cl* GetEntry(int i) const { return m_entities[static_cast<std::size_t>(i)]; }

private:
  std::vector<VisBaseEntity_cl*> m_entities;
};
