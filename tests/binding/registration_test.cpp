// Loading the module file, registering its filter and creating instances,
// through our own host.
#include <gtest/gtest.h>

#include <cstring>

#include "filter_instance.h"
#include "loaded_module.h"

namespace {

// Loads a fresh module for each test that needs one, with the host told to accept or refuse the
// filter, and checks what the module leaves behind in the host's records. Entry runs during
// loading, so its result and the declared versions can be read at once, while the unregistered
// handles are compared only after the exit call. Instances are then made from an accepted module.
std::unique_ptr<vhost::LoadedModule> Load(bool refuse, std::string* error) {
  return vhost::LoadedModule::Load(
      VASQUIL_MODULE_FILE, vhost::LoadedModule::Options{.refuseRegistration = refuse}, error);
}

TEST(Registration, AcceptedFilterDeclaresVersionsAndGivesItsHandleBack) {
  std::string error;
  auto module = Load(false, &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->entryResult(), 0);
  EXPECT_EQ(module->interfaceVersion(), 7);
  EXPECT_EQ(module->compatibleVersion(), 4);
  EXPECT_EQ(module->registeredDescriptorSize(), static_cast<int32_t>(sizeof(FilterDescriptor)));
  // The refused case unregisters null, so a null handle here would make the last comparison prove
  // nothing.
  ASSERT_NE(module->filterHandle(), nullptr);
  module->CallModuleExit();
  EXPECT_EQ(module->unregisteredHandles(), std::vector<void*>{module->filterHandle()});
}

// Refusal makes entry answer 1 and leaves both versions at -1, yet exit still unregisters once,
// with a null handle.
TEST(Registration, RefusedFilterLeavesTheVersionsAndUnregistersNull) {
  std::string error;
  auto module = Load(true, &error);
  ASSERT_TRUE(module) << error;
  EXPECT_EQ(module->entryResult(), 1);
  EXPECT_EQ(module->interfaceVersion(), -1);
  EXPECT_EQ(module->compatibleVersion(), -1);
  module->CallModuleExit();
  EXPECT_EQ(module->unregisteredHandles(), std::vector<void*>{nullptr});
}

TEST(Registration, FilesThatAreNotModulesAreRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(vhost::LoadedModule::Load("no-such-module.vdf", &error));
  EXPECT_NE(error.find("no-such-module.vdf"), std::string::npos) << error;
}

TEST(Instances, StartWithTheDefaultsAndKeepTheirOwnSettings) {
  std::string error;
  auto module = Load(false, &error);
  ASSERT_TRUE(module) << error;
  vhost::FilterInstance first(*module);
  EXPECT_EQ(first.initResult(), 0);
  uint32_t bits = 0;
  const FilterSettings defaults = first.settings();
  // Comparing the bits pins the default exactly: 0x3F000000 is 0.5 in single precision.
  std::memcpy(&bits, &defaults.threshold, sizeof bits);
  EXPECT_EQ(bits, 0x3F000000u);
  EXPECT_EQ(defaults.spacing, 4);

  first.setSettings({0.25f, 16});
  // Created after the first instance has changed, so settings shared between them would show 16
  // here instead of 4, and an init that reset the first would show in the checks below.
  vhost::FilterInstance second(*module);
  EXPECT_EQ(second.settings().spacing, 4);
  EXPECT_EQ(first.settings().threshold, 0.25f);
  EXPECT_EQ(first.settings().spacing, 16);
}

}  // namespace
