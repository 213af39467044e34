#pragma once
#include <vector>

// List of pointers whose slots may be null. Removing an element clears its
// slot; the list never shrinks, so indices stay valid while it is walked.
template <class T> class VPListT {
public:
  int GetLength() const { return static_cast<int>(m_items.size()); }
  T* Get(int i) const { return m_items[static_cast<std::size_t>(i)]; }
  T* operator[](int i) const { return Get(i); }
  void Set(int i, T* p) { m_items[static_cast<std::size_t>(i)] = p; }

  int Append(T* p) {
    m_items.push_back(p);
    return GetLength() - 1;
  }
  // Appends unless already present; returns the element's index.
  int AppendOnce(T* p) {
    int i = Find(p);
    return i >= 0 ? i : Append(p);
  }
  int Find(const T* p) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i] == p)
        return static_cast<int>(i);
    }
    return -1;
  }
  // Clears the first slot holding p; false when p is not in the list.
  bool Remove(const T* p) {
    int i = Find(p);
    if (i < 0)
      return false;
    m_items[static_cast<std::size_t>(i)] = nullptr;
    return true;
  }
  void RemoveAt(int i) { m_items[static_cast<std::size_t>(i)] = nullptr; }
  void Clear() { m_items.clear(); }
  // Number of non-null slots.
  int CountValid() const {
    int n = 0;
    for (T* p : m_items)
      n += p != nullptr;
    return n;
  }

private:
  std::vector<T*> m_items;
};
