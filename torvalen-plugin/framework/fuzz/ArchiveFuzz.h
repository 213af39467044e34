// What the archive fuzz targets of the game's classes share: the engine's
// messages kept off the output, an old export's fatal message answered
// instead of ending the run, and an object read from the input's bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/IVObjectComponent.h"

namespace archivefuzz {

// Messages are not printed; an old export stops the game with its message,
// which here returns: a clear answer, not a crash.
inline void quietErrors() {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
}

// A new `T` reads the bytes as its archive.
template <class T> void readInto(const std::uint8_t* data, std::size_t size) {
  VSmartPtr<T> object = new T();
  VMemoryInStream in(data, size);
  VArchive ar(&in);
  object->Serialize(ar);
}

// Starts the engine for components that attach to an entity and returns the
// engine component's part of an archive, as a plain `T` writes it: the
// inputs supply what follows it.
template <class T> std::vector<unsigned char> startEngine() {
  quietErrors();
  if (!Vision::Init(VisAppConfig_cl()))
    std::abort();
  VSmartPtr<T> plain = new T();
  VMemoryOutStream out;
  VArchive ar(&out);
  plain->IVObjectComponent::Serialize(ar);
  ar.Close();
  return out.GetData();
}

// A component's archive: `prefix` (from startEngine), then the bytes.
inline std::vector<unsigned char> componentArchive(const std::vector<unsigned char>& prefix,
                                                   const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> bytes = prefix;
  bytes.insert(bytes.end(), data, data + size);
  return bytes;
}

} // namespace archivefuzz
