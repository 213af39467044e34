#pragma once
#include "engine/profiling/VProfiling.h"

// Measures one element of the engine's profiling from its construction to
// the end of its scope.
class VProfilingScope {
public:
  explicit VProfilingScope(int id) : m_id(id) { Vision::GetProfiling().start(m_id); }
  ~VProfilingScope() { Vision::GetProfiling().stop(m_id); }
  VProfilingScope(const VProfilingScope&) = delete;
  VProfilingScope& operator=(const VProfilingScope&) = delete;

private:
  int m_id;
};
