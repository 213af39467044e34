#pragma once
// Test helpers: what an engine object writes to an archive, and a new object
// of its type reading it back.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/VisTypedEngineObject_cl.h"

// The bytes `object` writes to an archive. A failed close is a fatal
// failure: call it inside ASSERT_NO_FATAL_FAILURE.
inline void writeToArchive(VisTypedEngineObject_cl& object, std::vector<unsigned char>& bytes) {
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    object.Serialize(ar);
    ASSERT_TRUE(ar.Close());
  }
  bytes = out.GetData();
}

// A new object of `original`'s type after it read `size` bytes at `data`
// from an archive, and how the read ended.
struct VArchiveReadBack {
  VSmartPtr<VisTypedEngineObject_cl> object;
  bool hasError = false;
  std::size_t remaining = 0; // bytes the read left unread
};

inline VArchiveReadBack readFromArchive(const VisTypedEngineObject_cl& original, const unsigned char* data,
                                        std::size_t size) {
  VArchiveReadBack result;
  result.object = static_cast<VisTypedEngineObject_cl*>(original.GetTypeId()->CreateObject());
  VMemoryInStream in(data, size);
  VArchive ar(&in);
  result.object->Serialize(ar);
  result.hasError = ar.hasError();
  result.remaining = ar.Remaining();
  return result;
}
