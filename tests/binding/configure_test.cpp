// The configure procedure where there is no window system (Linux): the
// module has no dialog to show, so it answers as the window system does when
// it cannot create one, and the settings stay as they were.
#include <gtest/gtest.h>

#include "filter_instance.h"
#include "support/module_under_test.h"

namespace {

TEST(ConfigureWithoutWindowSystem, FailsAndLeavesTheSettings) {
  vhost::FilterInstance instance(vasquil_test::ModuleUnderTest());
  instance.setSettings(FilterSettings{0.75f, 16});
  EXPECT_EQ(instance.Configure(nullptr), -1);
  EXPECT_EQ(instance.settings().threshold, 0.75f);
  EXPECT_EQ(instance.settings().spacing, 16);
}

}  // namespace
