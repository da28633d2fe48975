/*
 * Reads the process's page counts and allocator totals into samples, then fits a straight line
 * through them, so that a slow leak shows as a slope rather than as noise between two readings.
 */
#include "memory_sample.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace bench {

MemorySample SampleMemory(double at) {
  long pages = 0, resident = 0;
  // statm counts in pages, hence the page size factor below; if the read fails, the resident
  // figure is 0.
  std::ifstream("/proc/self/statm") >> pages >> resident;
  const struct mallinfo2 heap = mallinfo2();
  const double mib = 1024.0 * 1024.0;
  return {at, resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / mib, heap.uordblks / mib};
}

namespace {

// The slope of a least-squares line through (at, value) of the samples.
template <typename Value>
double Slope(const std::vector<MemorySample>& samples, Value value) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const MemorySample& s : samples) {
    const double y = value(s);
    n += 1, sx += s.at, sy += y, sxx += s.at * s.at, sxy += s.at * y;
  }
  // For (0 s, 1 MiB) and (10 s, 2 MiB), d = 2*100 - 10*10 = 100 and the slope (2*20 - 10*3)/100 =
  // 0.1 MiB per second. Samples sharing one time give d = 0, reported as no growth.
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

}  // namespace

void PrintMemoryFigures(const std::vector<MemorySample>& samples, double per, const char* unit) {
  if (samples.size() < 2) {
    std::printf("too few samples\n");
    return;
  }
  // Two samples leave one here, so growth prints as 0; the maxima below still include the first.
  const std::vector<MemorySample> settled(samples.begin() + 1, samples.end());
  double residentMax = 0, heapMax = 0;
  for (const MemorySample& s : samples) residentMax = std::max(residentMax, s.residentMiB), heapMax = std::max(heapMax, s.heapMiB);
  std::printf("resident: first %.1f MiB, last %.1f MiB, largest %.1f MiB, growth %+.3f MiB per %s\n",
              samples.front().residentMiB, samples.back().residentMiB, residentMax,
              per * Slope(settled, [](const MemorySample& s) { return s.residentMiB; }), unit);
  std::printf("heap in use: first %.2f MiB, last %.2f MiB, largest %.2f MiB, growth %+.4f MiB per %s\n",
              samples.front().heapMiB, samples.back().heapMiB, heapMax,
              per * Slope(settled, [](const MemorySample& s) { return s.heapMiB; }), unit);
}

}  // namespace bench
