// Costs of the engine core's hot paths: firing callbacks with many handlers
// (the game's main tick has about seventy), archive throughput, reading
// an OBJ model of a level's ground, and the profiling that every frame keeps
// whether anybody reads it or not (one measured span; the roll-over at the
// end of a frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VModule.h"
#include "engine/core/VTypedObject.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/profiling/VProfiling.h"
#include "engine/profiling/VProfilingScope.h"
#include "engine/scene/VBaseMesh.h"

namespace {
struct CountingHandler : IVisCallbackHandler_cl {
  long calls = 0;
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++calls; }
};

void BM_CallbackDispatch(benchmark::State& state) {
  VisCallback_cl cb;
  std::vector<CountingHandler> handlers(static_cast<std::size_t>(state.range(0)));
  for (auto& h : handlers)
    cb.RegisterCallback(&h);
  for (auto _ : state)
    cb.TriggerCallbacks();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CallbackDispatch)->Arg(1)->Arg(70)->Arg(500);

// One span of an element of the engine's profiling, as the replication
// plug-in measures its paths.
void BM_ProfilingSpan(benchmark::State& state) {
  VProfiling& profiling = Vision::GetProfiling();
  static const int id = profiling.allocateElementIds(1);
  for (auto _ : state) {
    VProfilingScope span(id);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(profiling.getElement(id)->frameCalls);
}
BENCHMARK(BM_ProfilingSpan);

// The end of a frame: every element rolls over (the engine's frame and the
// network's five elements).
void BM_ProfilingFrameUpdate(benchmark::State& state) {
  VProfiling profiling;
  profiling.allocateElementIds(5);
  for (auto _ : state)
    profiling.update();
  benchmark::DoNotOptimize(profiling.getFrameCount());
}
BENCHMARK(BM_ProfilingFrameUpdate);

VModule gBenchModule(0x10100, "BenchModule", "bench", "", nullptr);

class BenchRecord : public VTypedObject {
  VTYPE_DECLARE(BenchRecord)
public:
  std::int32_t id = 7;
  float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  VString name = "a typical component name";
  void Serialize(VArchive& ar) override {
    if (ar.IsSaving()) {
      ar << std::uint8_t(1) << id << name;
      for (float v : values)
        ar << v;
    } else {
      std::uint8_t version;
      ar >> version >> id >> name;
      for (float& v : values)
        ar >> v;
    }
  }
};
} // namespace
VTYPE_IMPLEMENT(BenchRecord, VTypedObject, &gBenchModule)

namespace {
void BM_ArchiveWriteObjects(benchmark::State& state) {
  std::vector<BenchRecord> records(1000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    VMemoryOutStream out;
    VArchive ar(&out);
    for (auto& r : records)
      ar.WriteObject(&r);
    ar.Close();
    bytes = out.GetSize();
    benchmark::DoNotOptimize(out.GetData().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveWriteObjects);

void BM_ArchiveReadObjects(benchmark::State& state) {
  std::vector<BenchRecord> records(1000);
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    for (auto& r : records)
      ar.WriteObject(&r);
  }
  const auto& data = out.GetData();
  for (auto _ : state) {
    VMemoryInStream in(data.data(), data.size());
    VArchive ar(&in);
    for (std::size_t i = 0; i < records.size(); ++i)
      delete ar.ReadObject();
    ar.Close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ArchiveReadObjects);

// A ground grid as the track builder writes it: every corner with its own
// position, texture coordinate and normal index, two triangles per cell
// (170 x 73 corners, about 24000 triangles and 2 MB of text, as a level's
// ground).
std::string groundObj(int columns, int rows) {
  std::string text = "# ground\nmtllib ground.mtl\n";
  char line[128];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::snprintf(line, sizeof line, "v %.3f %.3f %.3f\n", c * 6.774 - 500.0, r * 9.5 - 300.0,
                    (c * 7 + r * 3) % 11 * 0.37);
      text += line;
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::snprintf(line, sizeof line, "vt %.4f %.4f\n", c / 8.0, r / 8.0);
      text += line;
    }
  for (int i = 0; i < rows * columns; ++i)
    text += "vn 0.0000 0.0000 1.0000\n";
  text += "usemtl ground\n";
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const int a = r * columns + c + 1, b = a + 1, d = a + columns, e = d + 1;
      std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a,
                    a, b, b, b, e, e, e, a, a, a, e, e, e, d, d, d);
      text += line;
    }
  return text;
}

void BM_ObjGroundRead(benchmark::State& state) {
  const std::string text = groundObj(170, 73);
  for (auto _ : state) {
    VBaseMesh mesh;
    VString error;
    if (!mesh.LoadObj(text.data(), text.size(), error))
      state.SkipWithError(error.AsChar());
    benchmark::DoNotOptimize(mesh.GetIndices().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjGroundRead)->Unit(benchmark::kMillisecond);
} // namespace
