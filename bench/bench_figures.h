// The figures the benchmarks report: medians of their runs, wall-clock
// seconds and the peak resident memory of the process.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// The middle value of the runs (the upper of the two middle ones for an even
// number); values must not be empty.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds from start until now, on the steady clock.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of this process so far, in KB.
inline long PeakResidentKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One figure of the runs on a line: the label in `width` columns, then the
// median, the minimum and the maximum; values must not be empty.
inline void ReportRuns(const char* what, std::vector<double> values, const char* unit, int width = 34) {
  std::sort(values.begin(), values.end());
  std::printf("%-*s median %10.2f %s   (min %.2f, max %.2f)\n", width, what, Median(values), unit,
              values.front(), values.back());
}
