#pragma once
// Memory figures of a long run: the resident set and the heap in use, sampled now and then, and
// what they say about growth.

#include <vector>

namespace bench {

struct MemorySample {
  double at;           // seconds into the run (real or emulated)
  double residentMiB;  // the process's resident set
  double heapMiB;      // bytes the allocator has handed out and not taken back
};

MemorySample SampleMemory(double at);

// Prints the first and last sample, the largest, and the growth per `per` seconds (named `unit`)
// of a least-squares line through the samples after the first.
void PrintMemoryFigures(const std::vector<MemorySample>& samples, double per, const char* unit);

}  // namespace bench
