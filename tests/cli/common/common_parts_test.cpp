// What every stage shares: printable text.
#include <gtest/gtest.h>

#include "common/printable_text.h"

namespace {

TEST(PrintableText, EscapesControlCharacters) {
  EXPECT_EQ(vasquil_cli::Printable("plain name.png"), "plain name.png");
  // Each control byte becomes a backslash, an x and two hex digits, so a tab, byte 9, comes out as
  // \x09.
  EXPECT_EQ(vasquil_cli::Printable("a\x1b[2Jb\n\r\x7f\tc"), "a\\x1b[2Jb\\x0a\\x0d\\x7f\\x09c");
  EXPECT_EQ(vasquil_cli::Printable("caf\xc3\xa9"), "caf\xc3\xa9") << "UTF-8 stays";
}

}  // namespace
