/*
 * Atomic reference counting. Additions are relaxed, while removals decrement through a
 * compare-exchange loop that never takes the count below zero. Only the call that moves the count
 * from 1 to 0 deletes the object.
 */
#include "physics/kit/hkReferencedObject.h"

#include "engine/Vision.h"

void hkReferencedObject::addReference() const {
  m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void hkReferencedObject::removeReference() const {
  int count = m_referenceCount.load(std::memory_order_relaxed);
  do {
    if (count <= 0) {
      Vision::Error.Warning("Physics: removeReference on an object that has no references left");
      return;
    }
  } while (!m_referenceCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  if (count == 1)
    delete this;
}
