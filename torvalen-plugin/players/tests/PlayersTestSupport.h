#pragma once
// What the player tests share: the built game database, archives in memory
// and bit-stream bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTorvalenDB.h"
#include "net/BitStream.h"

// The game database the build makes ("bin/torvalen"), opened and announced
// with Vantel::VantelOnInitDatabase to every manager that listens.
struct GameDatabase {
  GameDatabase() {
    open = db.openDatabaseFile(TORVALEN_GAME_DATABASE);
    if (open) {
      VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
      Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
    }
  }
  VantelTorvalenDB db;
  bool open = false;
};

// The bytes a saving archive produces from `write`.
inline std::vector<unsigned char> archiveBytes(const std::function<void(VArchive&)>& write) {
  VMemoryOutStream out;
  {
    VArchive ar(&out, "test");
    write(ar);
    ar.Close();
  }
  return out.TakeData();
}

// Runs `read` on a loading archive over the bytes; true when the archive
// ended without error.
inline bool readArchive(const std::vector<unsigned char>& bytes, const std::function<void(VArchive&)>& read) {
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in, "test");
  read(ar);
  return ar.Close();
}

inline std::vector<unsigned char> streamBytes(const RakNet::BitStream& stream) {
  return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Big-endian bytes of a 32-bit value.
inline std::vector<unsigned char> be32(std::uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}
inline std::vector<unsigned char> beFloat(float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  return be32(v);
}
