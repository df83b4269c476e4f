// The tool's own parts that the program tests cannot reach one by one.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "app/job_count.h"
#include "app/script_call.h"
#include "common/printable_text.h"
#include "output/picture_formats.h"
#include "run/ordered_workers.h"
#include "run/progress_line.h"

namespace {

using vasquil_cli::ParseScriptCall;
using vasquil_cli::ScriptCall;

timespec ThreadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now;
}

double SecondsBetween(const timespec& a, const timespec& b) {
  return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
}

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

// With every worker or with only as many as keep up, each frame is cleaned
// once, by one worker at a time, and written in order.
TEST(OrderedWorkers, EveryFrameOnceByOneWorkerAndOutInOrder) {
  for (const auto use : {vasquil_cli::WorkerUse::kAll, vasquil_cli::WorkerUse::kAsNeeded})
    for (unsigned workers : {1u, 3u, 8u}) {
      constexpr int64_t kFrames = 200;
      int64_t read = 0;
      std::vector<int64_t> written;
      std::mutex seenMutex;
      std::set<unsigned> workersSeen;
      std::vector<std::atomic<int>> busy(workers);
      std::atomic<bool> sharedWorker{false};
      vasquil_cli::FrameSteps steps;
      steps.read = [&](vasquil_cli::FrameSlot& slot) {
        if (read == kFrames) return false;
        // The frame's number stands for its pixels; cleaning adds one.
        slot.blended = read++;
        return true;
      };
      steps.clean = [&](unsigned worker, vasquil_cli::FrameSlot& slot) {
        if (busy[worker]++ != 0) sharedWorker = true;
        // Uneven work, so later frames often finish first.
        volatile uint64_t spin = 0;
        for (int i = 0; i < (slot.index % 7) * 2000; ++i) spin = spin + static_cast<uint64_t>(i);
        slot.blended += 1;
        {
          std::lock_guard lock(seenMutex);
          workersSeen.insert(worker);
        }
        --busy[worker];
      };
      steps.write = [&](vasquil_cli::FrameSlot& slot) {
        EXPECT_EQ(slot.blended, slot.index + 1);
        written.push_back(slot.index);
        return true;
      };
      unsigned used = 0;
      EXPECT_TRUE(vasquil_cli::RunInOrder(workers, steps, use, &used));
      std::vector<int64_t> inOrder(kFrames);
      for (int64_t i = 0; i < kFrames; ++i) inOrder[i] = i;
      EXPECT_EQ(written, inOrder) << workers << " workers";
      EXPECT_FALSE(sharedWorker);
      EXPECT_GE(used, 1u);
      EXPECT_LE(used, workers);
      // Only the first `used` workers ever cleaned.
      for (unsigned worker : workersSeen) EXPECT_LT(worker, used);
    }
}

// Writes the write step marks as unpaced (an encoder filling its
// look-ahead takes frames faster than it will later) add no worker however
// slow the cleaning; the same writes counted do.
TEST(OrderedWorkers, UnpacedWritesAddNoWorker) {
  for (const bool unpaced : {true, false}) {
    int64_t read = 0;
    vasquil_cli::FrameSteps steps;
    steps.read = [&](vasquil_cli::FrameSlot&) { return read++ < 120; };
    steps.clean = [](unsigned, vasquil_cli::FrameSlot&) {
      // Far more processor time than a write of nothing takes.
      const timespec start = ThreadTime();
      while (SecondsBetween(start, ThreadTime()) < 0.002) {
      }
    };
    steps.write = [&](vasquil_cli::FrameSlot& slot) {
      slot.writeUnpaced = unpaced;
      return true;
    };
    unsigned used = 0;
    EXPECT_TRUE(vasquil_cli::RunInOrder(8, steps, vasquil_cli::WorkerUse::kAsNeeded, &used));
    if (unpaced) {
      EXPECT_EQ(used, 2u);
    } else {
      EXPECT_GT(used, 2u);
    }
  }
}

TEST(OrderedWorkers, AFailedWriteStopsTheRun) {
  for (const auto use : {vasquil_cli::WorkerUse::kAll, vasquil_cli::WorkerUse::kAsNeeded}) {
    int64_t read = 0, writes = 0;
    vasquil_cli::FrameSteps steps;
    steps.read = [&](vasquil_cli::FrameSlot&) { return read++ < 1000; };
    steps.clean = [](unsigned, vasquil_cli::FrameSlot&) {};
    steps.write = [&](vasquil_cli::FrameSlot& slot) {
      ++writes;
      return slot.index < 4;
    };
    EXPECT_FALSE(vasquil_cli::RunInOrder(4, steps, use));
    EXPECT_EQ(writes, 5);
    EXPECT_LT(read, 1000);
  }
}

TEST(ProgressLine, ShowsFramesRateAndTimeLeft) {
  using vasquil_cli::ProgressLine;
  EXPECT_EQ(ProgressLine::Format(120, 300, 4.0), "frames 120/300, 30.0 fps, 0:06 left");
  EXPECT_EQ(ProgressLine::Format(10, 5000, 2.0), "frames 10/5000, 5.0 fps, 16:38 left");
  EXPECT_EQ(ProgressLine::Format(300, 300, 10.0), "frames 300/300, 30.0 fps, 0:00 left");
  EXPECT_EQ(ProgressLine::Format(0, 300, 0.0), "frames 0/300, 0.0 fps");
  EXPECT_EQ(ProgressLine::Format(42, 0, 2.0), "frames 42, 21.0 fps");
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

TEST(PrintableText, EscapesControlCharacters) {
  EXPECT_EQ(vasquil_cli::Printable("plain name.png"), "plain name.png");
  EXPECT_EQ(vasquil_cli::Printable("a\x1b[2Jb\n\r\x7f\tc"), "a\\x1b[2Jb\\x0a\\x0d\\x7f\\x09c");
  EXPECT_EQ(vasquil_cli::Printable("caf\xc3\xa9"), "caf\xc3\xa9") << "UTF-8 stays";
}

// A picture's format is found by its name's last extension, in any case;
// a name without one, or a hidden file's bare name, is no picture.
TEST(PictureFormats, FoundByTheExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.png", "PNG"},
      {"A.PNG", "PNG"},
      {"scan.Tiff", "TIFF"},
      {"scan.tif", "TIFF"},
      {"photo.JPEG", "JPEG"},
      {"photo.jpg", "JPEG"},
      {"dir.png/clip.mkv", ""},
      {"clip.png.mkv", ""},
      {"png", ""},
      {".webp", ""},
      {"folder/x.webp", "WebP"},
      {"x.bmp", "BMP"},
  };
  for (const auto& [name, label] : cases) {
    const vasquil_cli::PictureFormat* format = vasquil_cli::PictureFormatOf(name);
    EXPECT_EQ(format != nullptr ? format->label : "", std::string(label)) << name;
  }
}

}  // namespace
