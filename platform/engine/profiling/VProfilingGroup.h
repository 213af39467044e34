#pragma once
#include <string>
#include <vector>

// A named group of profiling elements, shown together.
struct VProfilingGroup {
  std::string name;
  std::vector<int> elements; // element ids, in the order they were added
};
