// The entry's parts that the program tests cannot reach one by one: the
// script call's parser, the job count's limits, the records each stage is
// told, and whether two names are one file.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/clean_one.h"
#include "app/command_line.h"
#include "app/job_count.h"
#include "app/same_file.h"
#include "app/script_call.h"

namespace {

using vasquil_cli::ParseScriptCall;
using vasquil_cli::ScriptCall;

// Both a bare call and a full saved line must give the same two parts, the method's name and its
// integer arguments in order. Whatever leads up to the name, such as an instance path, is checked
// for form but does not appear in the result.
TEST(ScriptCall, TakesTheCallAndTheSavedScriptLine) {
  struct Case {
    const char* text;
    const char* method;
    std::vector<int32_t> arguments;
  };
  // Spaces may stand around the name, the brackets, the numbers and the closing semicolon, and a
  // number may carry either sign, so "+8" reads as 8. The two ends of the 32-bit range are still
  // accepted, and a call without arguments gives an empty list rather than a failure.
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
    // This stops the test at the first refused call, because the lines below read a result that
    // exists only on success.
    ASSERT_TRUE(call) << c.text << ": " << call.failure().text;
    EXPECT_EQ(call->method, c.method) << c.text;
    EXPECT_EQ(call->arguments, c.arguments) << c.text;
  }
}

TEST(ScriptCall, SaysWhereAMalformedCallGoesWrong) {
  // Columns count from 1 and point at the first character that does not fit. "Config" fills
  // columns 1 to 6, so its missing bracket is reported at 7. In "Config(500, 4x )" the space at 12
  // is skipped and the quoted word, "4x", starts at 13. One closing semicolon is allowed, so only
  // the second, at 14, is an error.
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
  // The text is a quota and its period, and the quotient is rounded up: 150000 over 100000 is 1.5
  // and gives 2, while 50000 gives 1 rather than 0. Zero is kept for "no limit known", which
  // covers "max", empty text, a negative quota and words that are not numbers.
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
  // Kept so that the thread's own mask can be put back after the measurement.
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  // With only two processors the narrowed mask would equal the original, and the test would pass
  // even if the mask were ignored.
  if (CPU_COUNT(&original) < 3) GTEST_SKIP() << "fewer than three processors here";
  const unsigned all = vasquil_cli::UsableProcessors();
  cpu_set_t two;
  CPU_ZERO(&two);
  // Picks the first two processors already allowed, since their numbers need not start at 0 or be
  // adjacent.
  for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < 2; ++cpu) {
    if (CPU_ISSET(cpu, &original)) {
      CPU_SET(cpu, &two);
      ++added;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const unsigned usable = vasquil_cli::UsableProcessors();
  // Restored before the result is checked, so a failed expectation cannot leave later tests on two
  // processors.
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  // A cgroup quota below two processors would lower both counts alike.
  EXPECT_EQ(usable, std::min(2u, all));
}

// Each option reaches the stage it is for through the records built from
// the command line, and only there.
TEST(StageRecords, EachOptionReachesItsStage) {
  auto parse = [](std::vector<const char*> arguments) {
    // The parser expects the program's name as argument 0, as main receives it.
    arguments.insert(arguments.begin(), "vasquil");
    auto parsed = vasquil_cli::ParseCommandLine(int(arguments.size()), arguments.data());
    // ASSERT_TRUE would not compile here, since it returns without a value and this lambda returns
    // the parsed command line.
    EXPECT_TRUE(parsed.ok()) << parsed.failure().text;
    return parsed.take();
  };
  const vasquil_cli::CommandLine narrowed = parse(
      {"in.mkv",     "out.mkv",     "--side-by-side",   "both.mkv",    "--video-codec", "libx265",
       "--quality",  "23",          "--encoder-option", "preset=slow", "--start",       "2",
       "--duration", "1.5",         "--frames",         "7",           "--no-sound",    "--map",
       "0:s",        "--keep-going"});
  const vasquil_cli::RunRequest run = vasquil_cli::RunRequestOf(narrowed);
  EXPECT_EQ(run.output, "out.mkv");
  EXPECT_EQ(run.sideBySide, "both.mkv");
  EXPECT_EQ(run.encoder.codecName, "libx265");
  EXPECT_EQ(run.encoder.quality, 23);
  EXPECT_FALSE(run.encoder.lossless);
  ASSERT_EQ(run.encoder.options.size(), 1u);
  EXPECT_EQ(run.encoder.options[0], std::make_pair(std::string("preset"), std::string("slow")));
  // Seconds become whole microseconds, so "2" is 2000000 and "1.5" is 1500000.
  EXPECT_EQ(run.span.startMicroseconds, 2000000);
  EXPECT_EQ(run.span.durationMicroseconds, 1500000);
  EXPECT_EQ(run.span.frames, 7);
  EXPECT_FALSE(run.span.part);
  EXPECT_TRUE(run.streams.noSound);
  EXPECT_FALSE(run.streams.noSubtitles);
  EXPECT_EQ(run.streams.maps, std::vector<std::string>{"0:s"});
  // True because no job count was given; the second command line, with "--jobs 4", turns it off.
  EXPECT_TRUE(run.workersAsNeeded);
  const vasquil_cli::ReadingOptions reading = vasquil_cli::ReadingOptionsOf(narrowed, 1 << 30);
  EXPECT_TRUE(reading.keepGoing);
  EXPECT_EQ(reading.frameBytes, 1 << 30);
  // No frame larger than one job can clean in that memory, side by side.
  EXPECT_EQ(reading.maxPixels, int64_t{1 << 30} / int64_t(vasquil_cli::BytesPerJob(1, 1, true)));

  const vasquil_cli::CommandLine part =
      parse({"in.mkv", "out.mkv", "--part", "2/3", "--lossless", "--jobs", "4"});
  const vasquil_cli::RunRequest second = vasquil_cli::RunRequestOf(part);
  // The part is optional and must be present before the next lines read through it.
  ASSERT_TRUE(second.span.part);
  // The index stays as typed, counted from 1, so "2/3" gives 2.
  EXPECT_EQ(second.span.part->index, 2);
  EXPECT_EQ(second.span.part->count, 3);
  EXPECT_TRUE(second.encoder.lossless);
  EXPECT_FALSE(second.workersAsNeeded);
  EXPECT_FALSE(vasquil_cli::ReadingOptionsOf(part, 1 << 30).keepGoing);
}

// Two names lead to one file however they are spelt, and whether it exists
// yet or not.
TEST(SameFile, TheSameFileByAnyName) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::path(testing::TempDir()) / ("same-file-" + std::to_string(getpid()));
  fs::create_directories(folder / "sub");
  const std::string a = (folder / "a.png").string();
  // The unnamed stream closes at the end of the statement, so the file is complete before the link
  // to it is made.
  std::ofstream(a) << "a";
  std::ofstream((folder / "b.png").string()) << "b";
  fs::create_symlink(a, folder / "link.png");
  struct Case {
    std::string first, second;
    bool same;
  };
  // The last two pairs name files that are never created, so the answer has to come from the paths
  // themselves, with "." resolved.
  const Case cases[] = {
      {a, a, true},
      {a, (folder / "sub" / ".." / "a.png").string(), true},
      {a, (folder / "link.png").string(), true},
      {a, (folder / "b.png").string(), false},
      {(folder / "new.png").string(), (folder / "." / "new.png").string(), true},
      {(folder / "new.png").string(), (folder / "other.png").string(), false},
  };
  for (const Case& c : cases) {
    // A mismatch does not end the test, so the folder is still removed below.
    EXPECT_EQ(vasquil_cli::SameFile(c.first, c.second), c.same) << c.first << " " << c.second;
  }
  fs::remove_all(folder);
}

}  // namespace
