/*
 * Parses one script call in a single pass from left to right. The reading methods share the cursor
 * position_: each moves it past what it accepts and the space after that, so the next starts on a
 * token, and leaves it in place when it refuses. Parse chains them and turns a refusal into a
 * failure whose column comes from the cursor.
 */
#include "app/script_call.h"

#include <cctype>
#include <charconv>

namespace vasquil_cli {
namespace {

// Holds a view of the text, which must outlive the parser. Good for one Parse, as the cursor is
// never rewound.
class CallParser {
 public:
  explicit CallParser(std::string_view text) : text_(text) {}

  Result<ScriptCall> Parse() {
    ScriptCall call;
    SkipSpace();
    // Every name but the last before "(" is the object path that leads to
    // the filter instance; only the method's own name matters.
    std::string name;
    for (;;) {
      if (!Identifier(&name)) return Fail("expected a method name such as Config");
      if (Take('[')) {
        // Read only to check the form; the number is dropped.
        int32_t index = 0;
        if (!Integer(&index)) return Fail("expected an instance number");
        if (!Take(']')) return Fail("expected ']'");
      }
      if (!Take('.')) break;
    }
    call.method = name;
    if (!Take('(')) return Fail("expected '(' after " + name);
    // Past this test each comma needs a number after it, so "(5,)" fails.
    if (!Take(')')) {
      do {
        int32_t value = 0;
        const size_t start = position_;
        if (!Integer(&value, true)) return FailArgument(start);
        call.arguments.push_back(value);
      } while (Take(','));
      if (!Take(')')) return Fail("expected ',' or ')'");
    }
    Take(';');
    if (position_ != text_.size()) return Fail("unexpected text after the call");
    return call;
  }

 private:
  void SkipSpace() {
    // isspace is undefined for negative char values, hence the cast.
    while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) {
      ++position_;
    }
  }

  bool Take(char c) {
    if (position_ >= text_.size() || text_[position_] != c) return false;
    ++position_;
    SkipSpace();
    return true;
  }

  bool Identifier(std::string* name) {
    const size_t start = position_;
    while (position_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[position_]);
      // Digits count from the second character on: x2 is a name, 2x is not.
      if (!(std::isalpha(c) || c == '_' || (position_ > start && std::isdigit(c)))) break;
      ++position_;
    }
    if (position_ == start) return false;
    name->assign(text_.substr(start, position_ - start));
    SkipSpace();
    return true;
  }

  // A whole number; as an `argument` it ends where the argument does: 0.5
  // or 4x is none.
  bool Integer(int32_t* value, bool argument = false) {
    const char* begin = text_.data() + position_;
    const char* end = text_.data() + text_.size();
    // from_chars takes a minus sign but no plus sign.
    const char* digits = begin < end && *begin == '+' ? begin + 1 : begin;
    const auto [stop, result] = std::from_chars(digits, end, *value);
    // Kept apart from other refusals so that 2147483648 is answered with the allowed range.
    if (result == std::errc::result_out_of_range) {
      integerError_ = "expected a whole number from -2147483648 to 2147483647";
      return false;
    }
    integerError_ = "expected a whole number";
    // With the plus skipped, from_chars would accept the minus in "+-5"; the second test refuses
    // it.
    if (result != std::errc() || (digits != begin && *digits == '-')) return false;
    // from_chars reads 0 from "0.5" and stops at the dot without an error, so the character at the
    // stop must be checked.
    if (argument && stop != end &&
        (std::isalnum(static_cast<unsigned char>(*stop)) || *stop == '.' || *stop == '_' ||
         *stop == '"')) {
      return false;
    }
    position_ = static_cast<size_t>(stop - text_.data());
    SkipSpace();
    return true;
  }

  Failure Fail(const std::string& what) const {
    return BadCommandLine(what + " at column " + std::to_string(position_ + 1));
  }

  // The argument from `start` that is no whole number, named as written.
  Failure FailArgument(size_t start) const {
    // In "Config(4x , 2)" start is 7: the scan ends at the comma, the space is trimmed, and the
    // message says column 8, not '4x'.
    size_t stop = start;
    while (stop < text_.size() && text_[stop] != ',' && text_[stop] != ')') ++stop;
    while (stop > start && std::isspace(static_cast<unsigned char>(text_[stop - 1]))) --stop;
    std::string what = integerError_ + " at column " + std::to_string(start + 1);
    // An empty argument has nothing to quote.
    if (stop > start) what += ", not '" + std::string(text_.substr(start, stop - start)) + "'";
    return BadCommandLine(what);
  }

  std::string_view text_;
  size_t position_ = 0;
  std::string integerError_ = "expected a whole number";
};

}  // namespace

// The call owns its name and numbers, so the text need not outlive this function.
Result<ScriptCall> ParseScriptCall(std::string_view text) {
  return CallParser(text).Parse();
}

}  // namespace vasquil_cli
