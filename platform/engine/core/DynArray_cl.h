#pragma once
#include <vector>

// Growable array with holes: indexing past the end grows it, new slots take
// the array's default value (null for pointer arrays).
template <class T> class DynArray_cl {
public:
  DynArray_cl() : m_default() {}
  explicit DynArray_cl(int initialSize, T defaultValue = T())
      : m_items(static_cast<std::size_t>(initialSize), defaultValue), m_default(defaultValue) {}

  int GetSize() const { return static_cast<int>(m_items.size()); }
  void Resize(int size) { m_items.resize(static_cast<std::size_t>(size), m_default); }
  void EnsureSize(int size) {
    if (size > GetSize())
      Resize(size);
  }
  T& operator[](int i) {
    EnsureSize(i + 1);
    return m_items[static_cast<std::size_t>(i)];
  }
  // Read access; out-of-range reads give the default value.
  T Get(int i) const { return i >= 0 && i < GetSize() ? m_items[static_cast<std::size_t>(i)] : m_default; }
  // Index of the first slot that holds the default value (a free slot), or
  // the size when there is none.
  int GetFreePos() const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i] == m_default)
        return static_cast<int>(i);
    }
    return GetSize();
  }
  void Reset() { m_items.clear(); }

private:
  std::vector<T> m_items;
  T m_default;
};
