// What the module hands the host: its descriptor and script object, word by
// word, as the host reads them.
#include <gtest/gtest.h>

#include <cstring>

#include "support/module_under_test.h"

namespace {

TEST(Descriptor, TextsSizesAndProcedures) {
  const FilterDescriptor& d = *vasquil_test::ModuleUnderTest().filter();
  EXPECT_STREQ(d.name, "Vasquil");
  EXPECT_STREQ(d.description,
               "Replaces each pixel with the average of its neighbors, as long as the average "
               "falls within a specified threshold");
  EXPECT_STREQ(d.author, "Orvandel");
  EXPECT_EQ(d.instanceDataSize, 8);
  for (void* procedure : {reinterpret_cast<void*>(d.init), reinterpret_cast<void*>(d.run),
                          reinterpret_cast<void*>(d.configure), reinterpret_cast<void*>(d.describe),
                          reinterpret_cast<void*>(d.scriptString)}) {
    EXPECT_NE(procedure, nullptr);
  }
  // Every word the host reads but the filter does not fill is null.
  const auto* words = reinterpret_cast<const uintptr_t*>(&d);
  for (int word : {0, 1, 2, 6, 9, 11, 14, 15}) EXPECT_EQ(words[word], 0u) << "word " << word;
}

TEST(Descriptor, ScriptObjectHasOneMethodAndAnEndRow) {
  const ScriptObjectRecord* object = vasquil_test::ModuleUnderTest().filter()->scriptObject;
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->hostWord0, 0u);
  EXPECT_EQ(object->hostWord2, 0u);
  EXPECT_EQ(object->hostWord3, 0u);
  const ScriptMethodEntry* methods = object->methods;
  ASSERT_NE(methods, nullptr);
  EXPECT_NE(methods[0].procedure, nullptr);
  EXPECT_STREQ(methods[0].name, "Config");
  EXPECT_STREQ(methods[0].argumentList, "0ii");
  EXPECT_EQ(methods[1].procedure, nullptr);
  EXPECT_EQ(methods[1].name, nullptr);
  EXPECT_EQ(methods[1].argumentList, nullptr);
}

}  // namespace
