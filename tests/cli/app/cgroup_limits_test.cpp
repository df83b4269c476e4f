// The default job count's limits, read from made-up cgroup folder trees laid
// out as the kernel lays out version 1, version 2 and mixed hierarchies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/job_count.h"

namespace {

namespace fs = std::filesystem;

// One made-up machine: the process's own cgroup list, the files it leads to, and the limits that
// should be found.
struct Case {
  const char* what;
  // Each line reads number:controllers:path. Version 2 is the line with number 0 and no
  // controllers.
  const char* ownCgroups;                    // as /proc/self/cgroup
  std::map<std::string, std::string> files;  // under the cgroup root
  std::vector<std::string> links;            // "name=target" folder links
  // Zero means no limit was found. A part of a processor counts as a whole one: 250000 / 100000 is
  // 2.5 and gives 3, 50000 / 100000 gives 1.
  unsigned processors;
  uint64_t memoryBytes;
};

constexpr uint64_t kMiB = 1 << 20;
// What version 1 writes for "no limit".
constexpr const char* kNoV1Limit = "9223372036854771712\n";

// A limit may sit on the process's own cgroup or on a parent, and the tightest one counts. In the
// first case the job's 1 GiB wins over the parent's 2 GiB, while the processor quota comes from
// the parent because the job's own is -1.
TEST(CgroupLimits, ReadsVersionOneAndTwoUpTheTree) {
  const Case cases[] = {
      {"version 1, cpu and cpuacct mounted together, limits on the parent",
       "12:memory:/box/job\n4:cpu,cpuacct:/box/job\n1:name=systemd:/box/job\n0::/box/job\n",
       {{"cpu,cpuacct/box/job/cpu.cfs_quota_us", "-1\n"},
        {"cpu,cpuacct/box/job/cpu.cfs_period_us", "100000\n"},
        {"cpu,cpuacct/box/cpu.cfs_quota_us", "250000\n"},
        {"cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"},
        {"cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
        {"cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
        {"memory/box/job/memory.limit_in_bytes", "1073741824\n"},
        {"memory/box/memory.limit_in_bytes", "2147483648\n"},
        {"memory/memory.limit_in_bytes", kNoV1Limit}},
       {},
       3,
       1024 * kMiB},
      {"version 1 through the controller's own link, the tighter limit lower down",
       "4:cpuacct,cpu:/a/b\n3:memory:/a/b\n",
       {{"cpu,cpuacct/a/b/cpu.cfs_quota_us", "50000\n"},
        {"cpu,cpuacct/a/b/cpu.cfs_period_us", "100000\n"},
        {"cpu,cpuacct/a/cpu.cfs_quota_us", "400000\n"},
        {"cpu,cpuacct/a/cpu.cfs_period_us", "100000\n"},
        {"memory/a/b/memory.limit_in_bytes", "268435456\n"},
        {"memory/a/memory.limit_in_bytes", kNoV1Limit}},
       {"cpu=cpu,cpuacct"},
       1,
       256 * kMiB},
      {"version 1 in a container that sees only its own cgroup at the root",
       "10:memory:/docker/4f1e\n5:cpu:/docker/4f1e\n",
       {{"cpu/cpu.cfs_quota_us", "200000\n"},
        {"cpu/cpu.cfs_period_us", "100000\n"},
        {"memory/memory.limit_in_bytes", "536870912\n"}},
       {},
       2,
       512 * kMiB},
      {"version 1 without limits",
       "4:memory:/user.slice\n1:cpu:/\n",
       {{"memory/user.slice/memory.limit_in_bytes", kNoV1Limit},
        {"memory/memory.limit_in_bytes", kNoV1Limit},
        {"cpu/cpu.cfs_quota_us", "-1\n"},
        {"cpu/cpu.cfs_period_us", "100000\n"}},
       {},
       0,
       0},
      {"version 2, limits on the parent",
       "0::/box/job\n",
       {{"box/job/cpu.max", "max 100000\n"},
        {"box/job/memory.max", "max\n"},
        {"box/cpu.max", "150000 100000\n"},
        {"box/memory.max", "536870912\n"}},
       {},
       2,
       512 * kMiB},
      {"mixed: version 1 controllers beside an empty version 2 tree",
       "8:memory:/svc\n0::/svc\n",
       {{"memory/svc/memory.limit_in_bytes", "3221225472\n"}, {"svc/cgroup.procs", "1\n"}},
       {},
       0,
       3072 * kMiB},
      {"nothing to read", "", {}, {}, 0, 0},
  };
  // The process number keeps test programs running at the same time out of each other's trees.
  const fs::path base = fs::path(testing::TempDir()) / ("cgroups-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left from the case before would be read as limits of this one; the last case, for one,
    // expects to find nothing.
    fs::remove_all(base);
    fs::create_directories(base);
    for (const auto& [name, text] : c.files) {
      // Opening a file for writing does not make its folders, and the stream would fail without a
      // word.
      fs::create_directories((base / name).parent_path());
      // The unnamed stream closes at the end of this statement, so the text is on file before the
      // limits are read.
      std::ofstream(base / name) << text;
    }
    for (const std::string& link : c.links) {
      // The link's name comes before the sign and its target after it. The target is relative and
      // resolves from the folder holding the link, so cpu leads to cpu,cpuacct beside it.
      const size_t equals = link.find('=');
      fs::create_directory_symlink(link.substr(equals + 1), base / link.substr(0, equals));
    }
    const vasquil_cli::CgroupLimits limits =
        vasquil_cli::ReadCgroupLimits(base.string(), c.ownCgroups);
    EXPECT_EQ(limits.processors, c.processors);
    EXPECT_EQ(limits.memoryBytes, c.memoryBytes);
  }
  fs::remove_all(base);
}

}  // namespace
