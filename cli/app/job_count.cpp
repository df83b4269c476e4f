/*
 * Works out how many processors and how much memory the process may use, by taking the tightest of
 * what the machine reports and what its cgroups allow. The text of /proc/self/cgroup names the
 * folders, ReadCgroupLimits walks each from the process's own up to the mount, and every value
 * found is folded in through Tighter. Zero means "no limit" throughout, so a file that is absent
 * or does not parse leaves the result as it was. Nothing is cached: each call reads the files
 * again.
 */
#include "app/job_count.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace vasquil_cli {
namespace {

// A file that cannot be opened gives an empty string, which the parsers below turn into 0.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The smaller of two limits, where 0 is none.
template <typename Number>
Number Tighter(Number a, Number b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

// Calls `read` for `folder` + `path` and each folder above it up to `folder`.
void ForEachFolderUp(const std::string& folder, std::string path,
                     const std::function<void(const std::string&)>& read) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  // The path must be empty or start with '/', or rfind finds nothing and erase throws. "/a/b"
  // reads /a/b, then /a, then the folder itself; "/" reads only the folder.
  for (;;) {
    read(folder + path);
    if (path.empty()) return;
    path.erase(path.rfind('/'));
  }
}

uint64_t BytesIn(const std::string& text) {
  std::istringstream words(text);
  uint64_t bytes = 0;
  // "max", or version 1's largest number for none, read as no limit.
  if (!(words >> bytes) || bytes >= (uint64_t{1} << 62)) return 0;
  return bytes;
}

}  // namespace

unsigned ProcessorsInQuota(const std::string& quota) {
  std::istringstream words(quota);
  std::string limit;
  long long period = 0;
  // Version 1 writes -1 for no quota; it passes here and is turned into 0 by the sign check below.
  if (!(words >> limit >> period) || limit == "max" || period <= 0) return 0;
  long long microseconds = 0;
  try {
    microseconds = std::stoll(limit);
  } catch (...) {
    return 0;
  }
  if (microseconds <= 0) return 0;
  // Rounded up, so a part of a processor counts as a whole one: "150000 100000" gives 249999 /
  // 100000 = 2.
  return static_cast<unsigned>(std::max<long long>(1, (microseconds + period - 1) / period));
}

CgroupLimits ReadCgroupLimits(const std::string& root, const std::string& ownCgroups) {
  CgroupLimits limits;
  const auto readCpu = [&](const std::string& folder, const char* quotaFile,
                           const char* periodFile) {
    std::string quota = ReadSmallFile(folder + "/" + quotaFile);
    if (periodFile != nullptr) {
      // Joins version 1's two files into the "limit period" form that version 2 keeps in one.
      quota.push_back(' ');
      quota.append(ReadSmallFile(folder + "/" + periodFile));
    }
    limits.processors = Tighter(limits.processors, ProcessorsInQuota(quota));
  };
  const auto readMemory = [&](const std::string& folder, const char* file) {
    limits.memoryBytes = Tighter(limits.memoryBytes, BytesIn(ReadSmallFile(folder + "/" + file)));
  };
  std::istringstream lines(ownCgroups);
  std::string line;
  // Each line is "hierarchy:controllers:path"; version 2's has hierarchy 0
  // and no controllers, and lives at the root (in a mixed layout its
  // folder holds no limits, which stay with version 1).
  while (std::getline(lines, line)) {
    const size_t first = line.find(':');
    // Only the first two colons split the line, so a path may itself contain colons.
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      ForEachFolderUp(root, path, [&](const std::string& folder) {
        readCpu(folder, "cpu.max", nullptr);
        readMemory(folder, "memory.max");
      });
      continue;
    }
    // A version 1 hierarchy is mounted under its controllers' names
    // ("cpu,cpuacct"), often with a link for each ("cpu").
    std::vector<std::string> names;
    std::istringstream list(controllers);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    const bool cpu = std::find(names.begin(), names.end(), "cpu") != names.end();
    const bool memory = std::find(names.begin(), names.end(), "memory") != names.end();
    if (!cpu && !memory) continue;
    std::string mount = root + "/" + controllers;
    // Without a folder for the joint name, the single controller's is used; cpu goes first when
    // one hierarchy has both.
    if (!std::filesystem::is_directory(mount)) mount = root + "/" + (cpu ? "cpu" : "memory");
    ForEachFolderUp(mount, path, [&](const std::string& folder) {
      if (cpu) readCpu(folder, "cpu.cfs_quota_us", "cpu.cfs_period_us");
      if (memory) readMemory(folder, "memory.limit_in_bytes");
    });
  }
  return limits;
}

unsigned UsableProcessors() {
  unsigned count = 0;
  cpu_set_t mask;
  // The call fails where the kernel's mask is larger than cpu_set_t; the count then comes from the
  // standard library, which may answer 0, hence the floor of 1.
  if (sched_getaffinity(0, sizeof mask, &mask) == 0)
    count = static_cast<unsigned>(CPU_COUNT(&mask));
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  const unsigned quota =
      ReadCgroupLimits("/sys/fs/cgroup", ReadSmallFile("/proc/self/cgroup")).processors;
  return std::max(1u, Tighter(count, quota));
}

uint64_t UsableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  const uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
  // If sysconf fails, memory is 0 and the cgroup's limit stands alone; with neither known the
  // result is 0, which callers must not take for an amount.
  return Tighter(
      memory, ReadCgroupLimits("/sys/fs/cgroup", ReadSmallFile("/proc/self/cgroup")).memoryBytes);
}

}  // namespace vasquil_cli
