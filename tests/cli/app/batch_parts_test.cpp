// The batch's own rules: output names, and how many runs may go at once.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/batch_run.h"
#include "app/command_line.h"

namespace {

using vasquil_cli::BatchOutputName;
using vasquil_cli::MayStartBeside;

// An empty format keeps the input's own extension, and a given one replaces only the last, so
// clip.tar.mp4 with mkv becomes clip.tar.mkv. The input's folders are dropped.
TEST(BatchRun, OutputNamesKeepTheNameAndSetTheExtension) {
  struct Case {
    const char* input;
    const char* format;
    const char* output;
  };
  const Case cases[] = {
      {"photos/a.jpg", "", "out/a.jpg"},
      {"photos/a.jpg", "png", "out/a.png"},
      {"/abs/clip.tar.mp4", "mkv", "out/clip.tar.mkv"},
      {"noextension", "png", "out/noextension.png"},
      {"photos/.hidden.jpg", "", "out/.hidden.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BatchOutputName(c.input, "out", c.format), c.output) << c.input;
  }
}

// The first run starts whatever its size, or a large one could never run. Beside others a run
// needs a free place and room in the budget: 70 + 40 MiB passes 100 and waits, 70 + 30 just fits.
TEST(BatchRun, RunsStartWithinTheCountAndTheMemory) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  struct Case {
    size_t running;
    unsigned atOnce;
    uint64_t bytes, inFlight, budget;
    bool starts;
  };
  // In the last case a plain sum would wrap round, UINT64_MAX + 5 giving 4, and seem to fit the
  // budget.
  const Case cases[] = {
      {0, 4, 100 * kMiB, 0, 10 * kMiB, true},  // alone, however large
      {3, 4, kMiB, 3 * kMiB, 100 * kMiB, true},
      {4, 4, kMiB, 4 * kMiB, 100 * kMiB, false},        // the count is full
      {2, 8, 40 * kMiB, 70 * kMiB, 100 * kMiB, false},  // past the budget
      {2, 8, 30 * kMiB, 70 * kMiB, 100 * kMiB, true},   // exactly the budget
      {1, 8, 1, 120 * kMiB, 100 * kMiB, false},         // the budget already spent
      {1, 0, 1, 0, UINT64_MAX, false},                  // no count means one
      {1, 8, UINT64_MAX, 5, UINT64_MAX, false},         // no overflow past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayStartBeside(c.running, c.atOnce, c.bytes, c.inFlight, c.budget), c.starts)
        << c.running << " running, " << c.inFlight << " in flight, " << c.bytes << " more";
  }
}

TEST(BatchRun, MoreThanTwoNamesEndWithTheFolder) {
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> inputs;
    std::string folder;
  };
  // With three names the last is the folder, unless --output-dir names it and leaves every plain
  // name an input. With two names the second is neither an input nor the folder.
  const Case cases[] = {
      {{"vasquil", "a.jpg", "b.jpg", "out"}, {"a.jpg", "b.jpg"}, "out"},
      {{"vasquil", "a.jpg", "b.jpg", "--output-dir", "out"}, {"a.jpg", "b.jpg"}, "out"},
      {{"vasquil", "--output-dir=out", "a.jpg"}, {"a.jpg"}, "out"},
      {{"vasquil", "a.jpg", "b.jpg"}, {"a.jpg"}, ""},
  };
  for (const Case& c : cases) {
    const auto commandLine =
        vasquil_cli::ParseCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
    // A failed parse has no command line to look into, so the test stops here with the parser's
    // message.
    ASSERT_TRUE(commandLine) << commandLine.failure().text;
    EXPECT_EQ(commandLine->inputs, c.inputs);
    EXPECT_EQ(commandLine->outputDir, c.folder);
  }
}

}  // namespace
