// Packing and unpacking the game's records with BitStream.

#include "net/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using RakNet::BitStream;

struct Vec3 {
  float x, y, z;
};

// The shape of a player's level-state record: two vectors, fifteen 32-bit
// values and two flags (674 bits, so every value after the flags is unaligned
// in the next record).
void writeRecord(BitStream& s, std::uint32_t seed) {
  s.Write(Vec3{1.0f, 2.0f, 3.0f});
  s.Write(Vec3{0.0f, 1.0f, 0.0f});
  for (std::uint32_t i = 0; i < 15; ++i) {
    s.Write(seed + i);
  }
  s.Write(true);
  s.Write(false);
}

bool readRecord(BitStream& s) {
  Vec3 a{}, b{};
  std::uint32_t v = 0;
  bool f1 = false, f2 = false;
  bool ok = s.Read(a) && s.Read(b);
  for (int i = 0; i < 15; ++i) {
    ok = ok && s.Read(v);
  }
  return ok && s.Read(f1) && s.Read(f2);
}

void BM_WriteRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BitStream s(4096);
  for (auto _ : state) {
    s.ResetWritePointer();
    for (int i = 0; i < records; ++i) {
      writeRecord(s, static_cast<std::uint32_t>(i));
    }
    benchmark::DoNotOptimize(s.GetData());
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_WriteRecords)->Arg(1)->Arg(64);

void BM_ReadRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  BitStream s;
  for (int i = 0; i < records; ++i) {
    writeRecord(s, static_cast<std::uint32_t>(i));
  }
  for (auto _ : state) {
    s.ResetReadPointer();
    for (int i = 0; i < records; ++i) {
      benchmark::DoNotOptimize(readRecord(s));
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_ReadRecords)->Arg(1)->Arg(64);

// Aligned against unaligned 32-bit writes: the cost of the bit shifting.
void BM_WriteWords(benchmark::State& state) {
  const bool unaligned = state.range(0) != 0;
  BitStream s(8192);
  for (auto _ : state) {
    s.ResetWritePointer();
    if (unaligned) {
      s.Write(true);
    }
    for (std::uint32_t i = 0; i < 1024; ++i) {
      s.Write(i);
    }
    benchmark::DoNotOptimize(s.GetData());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_WriteWords)->Arg(0)->Arg(1);

} // namespace
