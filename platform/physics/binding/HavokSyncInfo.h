#pragma once

// What a library with its own copy of the physics kit would need to share
// the binding's memory and per-thread state. Our kit is one shared library
// used by everybody, so there is nothing to share: every field is null.
struct HavokSyncInfo {
  void* m_pMemoryRouter = nullptr;
  void* m_pThreadLocalData = nullptr;
};
