// The entry's parts that the program tests cannot reach one by one: the
// script call's parser and the job count's limits.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/job_count.h"
#include "app/script_call.h"

namespace {

using vasquil_cli::ParseScriptCall;
using vasquil_cli::ScriptCall;

TEST(ScriptCall, TakesTheCallAndTheSavedScriptLine) {
  struct Case {
    const char* text;
    const char* method;
    std::vector<int32_t> arguments;
  };
  const Case cases[] = {
      {"Config(500, 4)", "Config", {500, 4}},
      {"  Config ( -33 ,+8 ) ; ", "Config", {-33, 8}},
      {"VirtualDub.video.filters.instance[0].Config(950, 16);", "Config", {950, 16}},
      {"VirtualDub.video.filters.instance[ 12 ].Config(1,2)", "Config", {1, 2}},
      {"Config(-2147483648, 2147483647)", "Config", {INT32_MIN, INT32_MAX}},
      {"Reset()", "Reset", {}},
  };
  for (const Case& c : cases) {
    const auto call = ParseScriptCall(c.text);
    ASSERT_TRUE(call) << c.text << ": " << call.failure().text;
    EXPECT_EQ(call->method, c.method) << c.text;
    EXPECT_EQ(call->arguments, c.arguments) << c.text;
  }
}

TEST(ScriptCall, SaysWhereAMalformedCallGoesWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "expected a method name such as Config at column 1"},
      {"Config", "expected '(' after Config at column 7"},
      {"Config(500,)", "expected a whole number at column 12"},
      {"Config(2147483648, 4)",
       "expected a whole number from -2147483648 to 2147483647 at column 8, not '2147483648'"},
      {"Config(+-5, 4)", "expected a whole number at column 8, not '+-5'"},
      {"Config(0.5, 4)", "expected a whole number at column 8, not '0.5'"},
      {"Config(500, 4x )", "expected a whole number at column 13, not '4x'"},
      {"Config(\"500\", 4)", "expected a whole number at column 8, not '\"500\"'"},
      {"Config(1 2)", "expected ',' or ')' at column 10"},
      {"a.b[x].Config(1, 2)", "expected an instance number at column 5"},
      {"a[1.Config(1, 2)", "expected ']' at column 4"},
      {"a..Config(1, 2)", "expected a method name such as Config at column 3"},
      {"Config(1, 2);;", "unexpected text after the call at column 14"},
  };
  for (const auto& [text, message] : cases) {
    const auto call = ParseScriptCall(text);
    ASSERT_FALSE(call) << text;
    EXPECT_EQ(call.failure().text, message) << text;
  }
}

TEST(JobCount, ReadsTheCgroupQuota) {
  const std::pair<const char*, unsigned> cases[] = {
      {"max 100000\n", 0},
      {"200000 100000\n", 2},
      {"150000 100000", 2},
      {"50000 100000", 1},
      {"", 0},
      {"-1 100000", 0},
      {"1600000 100000", 16},
      {"garbage", 0},
  };
  for (const auto& [quota, processors] : cases) {
    EXPECT_EQ(vasquil_cli::ProcessorsInQuota(quota), processors) << quota;
  }
  EXPECT_GE(vasquil_cli::UsableProcessors(), 1u);
}

// The processors the process may run on, as `taskset -c 0,1` restricts
// them: the mask of the calling thread, which the tool reads at its start.
TEST(JobCount, CountsOnlyTheProcessorsInTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  if (CPU_COUNT(&original) < 3) GTEST_SKIP() << "fewer than three processors here";
  const unsigned all = vasquil_cli::UsableProcessors();
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < 2; ++cpu) {
    if (CPU_ISSET(cpu, &original)) {
      CPU_SET(cpu, &two);
      ++added;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const unsigned usable = vasquil_cli::UsableProcessors();
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  // A cgroup quota below two processors would lower both counts alike.
  EXPECT_EQ(usable, std::min(2u, all));
}

}  // namespace
