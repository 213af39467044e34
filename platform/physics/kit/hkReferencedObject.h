#pragma once
#include <atomic>

// Reference count of the kit's objects. A new object starts with one
// reference, owned by whoever created it; the last removeReference deletes
// the object. Whatever keeps an object (a world, a body holding its shape, an
// action holding its bodies) adds a reference of its own.
class hkReferencedObject {
public:
  hkReferencedObject() = default;
  hkReferencedObject(const hkReferencedObject&) = delete;
  hkReferencedObject& operator=(const hkReferencedObject&) = delete;
  virtual ~hkReferencedObject() = default;

  void addReference() const;
  // A call on an object without references is reported and ignored.
  void removeReference() const;
  int getReferenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }

private:
  mutable std::atomic<int> m_referenceCount{1};
};
