// Machine figures: disk size and free space, the system version, the
// local time and memory.
#include "platform/files/os_services.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/files/os_services_internal.h"

namespace platform {

namespace {

int64_t clampedBytes(unsigned long long blocks, unsigned long long unit) {
  if (unit && blocks > static_cast<unsigned long long>(INT64_MAX) / unit) return INT64_MAX;
  return static_cast<int64_t>(blocks * unit);
}

}  // namespace

int64_t DiskSize() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return -1;
  return clampedBytes(fs.f_blocks, fs.f_frsize ? fs.f_frsize : fs.f_bsize);
}

int64_t DiskFree() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return -1;
  return clampedBytes(fs.f_bavail, fs.f_frsize ? fs.f_frsize : fs.f_bsize);
}

void SystemVersion(int& major, int& minor) {
  major = minor = -1;
  struct utsname names;
  if (uname(&names) != 0) return;
  char* end = nullptr;
  long a = std::strtol(names.release, &end, 10);
  if (end == names.release || a < 0 || a > INT_MAX) return;
  major = static_cast<int>(a);
  minor = 0;  // a release of one number ("6") is 6.0
  if (*end == '.') {
    char* start = end + 1;
    long b = std::strtol(start, &end, 10);
    if (end != start && b >= 0 && b <= INT_MAX) minor = static_cast<int>(b);
  }
}

DateTime Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t now = ts.tv_sec;
  int millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {1980, 1, 1, 0, 0, 0, millisecond};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour, local.tm_min, local.tm_sec, millisecond};
}

int64_t MemoryTotalKB() {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return -1;
  return clampedBytes(info.totalram, info.mem_unit ? info.mem_unit : 1) / 1024;
}

int64_t MemoryAvailable() {
  // MemAvailable counts what can be had without swapping (free memory plus
  // reclaimable caches); older kernels lack it, and then free memory is used.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kb;
  std::string unit;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return clampedBytes(static_cast<unsigned long long>(kb), 1024);
  }
  struct sysinfo info;
  if (sysinfo(&info) != 0) return -1;
  return clampedBytes(info.freeram, info.mem_unit ? info.mem_unit : 1);
}

}  // namespace platform
