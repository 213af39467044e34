#pragma once
// For a benchmark program that reports the ratio of two sides: the
// repetitions of both run interleaved in one process, so that a busy machine
// slows both alike, and their medians are kept for the ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ratio_bench {

// benchmark::Initialize with the repetitions of all benchmarks interleaved,
// unless the command line sets the interleaving itself.
inline void initializeInterleaved(int argc, char** argv) {
  static std::vector<char*> args;
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.assign(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; ++i)
    given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  if (!given)
    args.push_back(interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

// Prints as usual and keeps each benchmark's median (adjusted real time, in
// the benchmark's unit) by its function name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

} // namespace ratio_bench
