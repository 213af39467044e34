#pragma once
#include <atomic>

// GCC 12 cannot see that DeleteThis only runs for heap objects whose count
// reached zero and warns about deleting pointers held in member arrays.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif

// Intrusive reference count. The last Release deletes the object through
// DeleteThis. Copies start with their own count of zero.
class VRefCounter {
public:
  VRefCounter() = default;
  VRefCounter(const VRefCounter&) : m_refs(0) {}
  VRefCounter& operator=(const VRefCounter&) { return *this; }
  virtual ~VRefCounter() = default;

  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      DeleteThis();
  }
  int GetRefCount() const { return m_refs.load(std::memory_order_relaxed); }

protected:
  virtual void DeleteThis() { delete this; }

private:
  std::atomic<int> m_refs{0};
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
