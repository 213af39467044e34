// Costs of the engine core's hot paths: firing callbacks with many handlers
// (the game's main tick has about seventy) and archive throughput.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VModule.h"
#include "engine/core/VTypedObject.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"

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
} // namespace
