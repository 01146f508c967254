// What a log line may carry of outside text: a bounded, escaped piece, with its full length.
#include <string>

#include <gtest/gtest.h>

#include "platform/Log.h"

namespace {

TEST(LogSafeTest, OutsideTextIsCutShortAndEscaped) {
  const std::string long1M(size_t{1} << 20, 'a');
  // `text` is a string rather than a char pointer, so that the row with a zero byte keeps all its
  // 3 bytes. The limit counts bytes of the text before escaping, and the note gives the full
  // length. In the last row a cut at 3 would split the two-byte character, so it moves back to 2.
  const struct {
    std::string name, text;
    size_t max;
    std::string logged;
  } cases[] = {
      {"short text as it is", "{\"msg\":\"Success\"}", 300, "{\"msg\":\"Success\"}"},
      {"exactly the limit", std::string(300, 'b'), 300, std::string(300, 'b')},
      {"one past the limit", std::string(301, 'b'), 300, std::string(300, 'b') + "... (301 bytes)"},
      {"a megabyte address", long1M, 300, std::string(300, 'a') + "... (1048576 bytes)"},
      {"line breaks and tabs", "a\r\nb\tc", 300, "a\\r\\nb\\tc"},
      {"terminal escapes", "\x1b[2J\x07\x7f", 300, "\\x1b[2J\\x07\\x7f"},
      {"a zero byte", std::string("a\0b", 3), 300, "a\\x00b"},
      {"UTF-8 kept", "caf\xc3\xa9", 300, "caf\xc3\xa9"},
      {"never cut inside a character", "ab\xc3\xa9", 3, "ab... (4 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::LogSafe(c.text, c.max), c.logged);
  }
  // Without a limit given, kMaxLoggedBytes applies; 1 << 20 is the 1048576 in the note.
  EXPECT_EQ(rt::LogSafe(long1M), std::string(rt::kMaxLoggedBytes, 'a') + "... (1048576 bytes)");
}

}  // namespace
