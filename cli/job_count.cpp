/*
 * Works out how many processors and how much memory the process may use, and from both a number of
 * jobs. UsableProcessors starts from the affinity mask and UsableMemory from the physical memory;
 * each then climbs from the process's own cgroup to the root and lowers its figure at every
 * tighter limit. A limit file that cannot be read gives empty text, which counts as no limit.
 */
#include "job_count.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace vasquil_cli {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process's own cgroup (version 2) folder under /sys/fs/cgroup.
std::string OwnCgroup() {
  std::istringstream lines(ReadSmallFile("/proc/self/cgroup"));
  std::string line;
  while (std::getline(lines, line)) {
    // A version 2 line looks like "0::/a/b"; dropping three characters keeps the path with its
    // leading slash.
    if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
  }
  return "/sys/fs/cgroup";
}

}  // namespace

unsigned ProcessorsInQuota(const std::string& quota) {
  std::istringstream words(quota);
  std::string limit;
  long long period = 0;
  if (!(words >> limit >> period) || limit == "max" || period <= 0) return 0;
  long long microseconds = 0;
  try {
    microseconds = std::stoll(limit);
  } catch (...) {
    return 0;
  }
  if (microseconds <= 0) return 0;
  // Rounds up: 150000 microseconds in a period of 100000 gives 2 processors, and 50000 gives 1.
  return static_cast<unsigned>(std::max<long long>(1, (microseconds + period - 1) / period));
}

unsigned UsableProcessors() {
  unsigned count = 0;
  cpu_set_t mask;
  if (sched_getaffinity(0, sizeof mask, &mask) == 0)
    count = static_cast<unsigned>(CPU_COUNT(&mask));
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  // A quota anywhere up the cgroup tree limits this process too.
  for (std::string folder = OwnCgroup(); folder.size() >= std::string("/sys/fs/cgroup").size();) {
    const unsigned quota = ProcessorsInQuota(ReadSmallFile(folder + "/cpu.max"));
    if (quota != 0) count = std::min(count, quota);
    if (folder == "/sys/fs/cgroup") break;
    // Goes one folder up; "/sys/fs/cgroup/", from a process in the root group, becomes the root
    // itself.
    folder = folder.substr(0, folder.rfind('/'));
  }
  const unsigned version1 =
      ProcessorsInQuota(ReadSmallFile("/sys/fs/cgroup/cpu/cpu.cfs_quota_us") + " " +
                        ReadSmallFile("/sys/fs/cgroup/cpu/cpu.cfs_period_us"));
  if (version1 != 0) count = std::min(count, version1);
  return std::max(1u, count);
}

uint64_t UsableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
  for (std::string folder = OwnCgroup(); folder.size() >= std::string("/sys/fs/cgroup").size();) {
    std::istringstream text(ReadSmallFile(folder + "/memory.max"));
    uint64_t limit = 0;
    // The word "max" does not parse as a number, so such a level sets no limit.
    if (text >> limit && limit > 0) memory = memory == 0 ? limit : std::min(memory, limit);
    if (folder == "/sys/fs/cgroup") break;
    folder = folder.substr(0, folder.rfind('/'));
  }
  return memory;
}

unsigned DefaultJobs(uint64_t bytesPerJob) {
  unsigned jobs = UsableProcessors();
  const uint64_t budget = UsableMemory() / 4;
  if (bytesPerJob > 0 && budget > 0) {
    // With 8 processors, 16 GiB of memory and 1 GiB a job, the budget is 4 GiB and the answer 4.
    jobs = static_cast<unsigned>(
        std::min<uint64_t>(jobs, std::max<uint64_t>(1, budget / bytesPerJob)));
  }
  return std::max(1u, jobs);
}

}  // namespace vasquil_cli
