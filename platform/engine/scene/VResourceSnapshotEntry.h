#pragma once
#include "engine/core/VString.h"

// One file a resource snapshot lists.
class VResourceSnapshotEntry {
public:
  // Status marker: not processed yet, or the result of loading the entry.
  enum Status : int {
    STATUS_PENDING = -1,
    STATUS_FAILED = 0,
    STATUS_LOADED = 1,
  };

  VString m_sResourceName; // file name, as the data directories know it
  VString m_sOwner;        // type of the object that needs it; empty when none
  int m_iSizeHint = 0;     // expected size in bytes (0: unknown)
  int m_iStatus = STATUS_PENDING;

  bool IsProcessed() const { return m_iStatus != STATUS_PENDING; }
};
