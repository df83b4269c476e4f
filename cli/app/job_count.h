// What bounds how many frames are cleaned at once: the processors this
// process may run on and the memory it may use.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_cli {

// The processors in the affinity mask, fewer under a cgroup's CPU quota.
unsigned UsableProcessors();

// The machine's memory, or a cgroup's limit where that is lower.
uint64_t UsableMemory();

// A cgroup quota as the kernel writes it: "max 100000" or "150000 100000"
// (version 2), or the two numbers of version 1; 0 when there is no limit.
unsigned ProcessorsInQuota(const std::string& quota);

// The tightest limits of the cgroups a process is in; 0 where none limits.
struct CgroupLimits {
  unsigned processors = 0;
  uint64_t memoryBytes = 0;
};

// Reads the limits under `root` (the cgroup file systems' folder,
// /sys/fs/cgroup) for the cgroups that `ownCgroups` (the text of
// /proc/self/cgroup) names: version 2's cpu.max and memory.max, version 1's
// cpu.cfs_quota_us with cpu.cfs_period_us and memory.limit_in_bytes, each
// in the process's own folder and every folder above it, up to the root.
CgroupLimits ReadCgroupLimits(const std::string& root, const std::string& ownCgroups);

}  // namespace vasquil_cli
