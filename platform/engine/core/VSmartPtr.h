#pragma once
#include <utility>

// Holds one reference to a reference-counted object (anything with AddRef and
// Release). Assignment takes the new reference before releasing the old one,
// so assigning an object to a pointer that already holds it is safe.
template <class T> class VSmartPtr {
public:
  VSmartPtr() = default;
  VSmartPtr(T* p) : m_ptr(p) {
    if (m_ptr)
      m_ptr->AddRef();
  }
  VSmartPtr(const VSmartPtr& other) : VSmartPtr(other.m_ptr) {}
  VSmartPtr(VSmartPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  template <class U> VSmartPtr(const VSmartPtr<U>& other) : VSmartPtr(other.GetPtr()) {}
  ~VSmartPtr() {
    if (m_ptr)
      m_ptr->Release();
  }

  VSmartPtr& operator=(T* p) {
    if (p)
      p->AddRef();
    T* old = m_ptr;
    m_ptr = p;
    if (old)
      old->Release();
    return *this;
  }
  VSmartPtr& operator=(const VSmartPtr& other) { return *this = other.m_ptr; }
  VSmartPtr& operator=(VSmartPtr&& other) noexcept {
    if (this != &other) {
      T* old = m_ptr;
      m_ptr = std::exchange(other.m_ptr, nullptr);
      if (old)
        old->Release();
    }
    return *this;
  }

  T* GetPtr() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  operator T*() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

private:
  T* m_ptr = nullptr;
};
