// The world: the sector map of a long, twisting track (about 1.8 km, some
// 600 sectors) laid out by the track builder, and 4096 points on and beside
// the road. Each iteration asks one point with the fast query (distance
// ratios) or with the exact one (inverse bilinear); both scan the sectors in
// track order. The program ends with the ratio of the two medians: what the
// exact answer costs over the fast one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../RatioBench.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "players/VantelSectorMapper.h"

namespace {
const char* kTrack = "width 10\nstraight 50\n"
                     "curve 30 110\nstraight 80 rise=6\ncurve 26 -140\nstraight 60\ncurve 40 120\n"
                     "jump 10 2 gap=6\nstraight 60\ncurve 28 -130\nstraight 90 rise=-5\ncurve 35 100\n"
                     "straight 70\ncurve 30 -120\nstraight 80\ncurve 45 90\nstraight 100\ncurve 30 -100\n"
                     "straight 120\ncurve 60 -45\nstraight 150\n";

struct World {
  VantelSectorMapper mapper;
  std::vector<hkvVec2> points;
  World() {
    TrackDescription d;
    TrackGeometry g;
    if (!d.parse(kTrack, "bench.track") || !g.build(d)) {
      std::fprintf(stderr, "bench_sector: the track does not build\n");
      std::exit(1);
    }
    const auto& s = g.samples();
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      mapper.appendSector(hkvVec2(s[i].lx, s[i].ly), hkvVec2(s[i + 1].lx, s[i + 1].ly),
                          hkvVec2(s[i + 1].rx, s[i + 1].ry), hkvVec2(s[i].rx, s[i].ry));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0.0f, g.length()), across(-0.2f, 1.2f);
    for (int i = 0; i < 4096; ++i) {
      const TrackGeometry::Placement p = g.placeAt(along(rng), across(rng), 0.0f, 0.0f);
      points.emplace_back(p.x, p.y);
    }
  }
};

World& world() {
  static World w;
  return w;
}

void BM_FastQuery(benchmark::State& state) {
  World& w = world();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.mapper.getSectorInterpolationFromWorldPos(w.points[i++ & 4095]));
  }
}

void BM_ExactQuery(benchmark::State& state) {
  World& w = world();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.mapper.getSectorInterpolationFromWorldPosExact(w.points[i++ & 4095]));
  }
}

BENCHMARK(BM_FastQuery)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExactQuery)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
  // Repetitions of the two queries take turns, so that both see the same machine.
  ratio_bench::initializeInterleaved(argc, argv);
  std::printf("sector map: %d sectors, %.0f m\n", world().mapper.sectorCount, world().mapper.totalLength);
  ratio_bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::map<std::string, double>& medians = reporter.medians;
  if (medians.count("BM_FastQuery") && medians.count("BM_ExactQuery") && medians["BM_FastQuery"] > 0.0)
    std::printf("exact / fast query: %.2f\n", medians["BM_ExactQuery"] / medians["BM_FastQuery"]);
  return 0;
}
