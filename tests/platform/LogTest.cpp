// What a log line may carry of outside text: a bounded, escaped piece, with its full length.
#include <string>

#include <gtest/gtest.h>

#include "platform/Log.h"

namespace {

TEST(LogSafeTest, OutsideTextIsCutShortAndEscaped) {
  // 2 to the power 20 is 1,048,576, the byte count that the shortened text has to report.
  const std::string long1M(size_t{1} << 20, 'a');
  // The limit counts bytes of the input: 300 pass whole, while 301 become the first 300 and a note
  // of the full length. In the last case a limit of 3 falls between the two bytes of one
  // character, so the cut moves back to "ab". The text with a zero byte is built with its length,
  // since a plain literal would end at the zero.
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
  // Without a second argument the limit is kMaxLoggedBytes.
  EXPECT_EQ(rt::LogSafe(long1M), std::string(rt::kMaxLoggedBytes, 'a') + "... (1048576 bytes)");
}

// Characters that steer the terminal or the order of text, each range at both ends and one
// past, and bytes that are not UTF-8 at all.
TEST(LogSafeTest, EightBitControlsBidiMarksAndBrokenUtf8AreEscaped) {
  const struct {
    std::string name, text, logged;
  } cases[] = {
      {"U+007F, the last 7-bit", "\x7f", "\\x7f"},
      {"U+0080, the first C1", "\xc2\x80", "\\u0080"},
      {"U+009B, the terminal's escape", "\xc2\x9b[2J", "\\u009b[2J"},
      {"U+009F, the last C1", "\xc2\x9f", "\\u009f"},
      {"U+00A0, one past", "\xc2\xa0", "\xc2\xa0"},
      {"U+061B kept", "\xd8\x9b", "\xd8\x9b"},
      {"U+061C, the Arabic letter mark", "\xd8\x9c", "\\u061c"},
      {"U+200D kept (joins emoji)", "\xe2\x80\x8d", "\xe2\x80\x8d"},
      {"U+200E, left-to-right mark", "\xe2\x80\x8e", "\\u200e"},
      {"U+200F, right-to-left mark", "\xe2\x80\x8f", "\\u200f"},
      {"U+2010 kept", "\xe2\x80\x90", "\xe2\x80\x90"},
      {"U+2027 kept", "\xe2\x80\xa7", "\xe2\x80\xa7"},
      {"U+2028, line separator", "\xe2\x80\xa8", "\\u2028"},
      {"U+202A, the first embedding", "\xe2\x80\xaa", "\\u202a"},
      {"U+202E, right-to-left override", "gpj.\xe2\x80\xae" "exe", "gpj.\\u202eexe"},
      {"U+202F, one past", "\xe2\x80\xaf", "\xe2\x80\xaf"},
      {"U+2065 kept", "\xe2\x81\xa5", "\xe2\x81\xa5"},
      {"U+2066, the first isolate", "\xe2\x81\xa6", "\\u2066"},
      {"U+2069, the last isolate", "\xe2\x81\xa9", "\\u2069"},
      {"U+206A, one past", "\xe2\x81\xaa", "\xe2\x81\xaa"},
      {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a lone continuation byte", "a\x80" "b", "a\\x80b"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"an overlong three-byte form", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"cut short at the end", "a\xe2\x80", "a\\xe2\\x80"},
      {"a lead byte before ASCII", "\xe2(", "\\xe2("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::LogSafe(c.text), c.logged);
  }
}

// A line that did not go through LogSafe is escaped on its way out all the same.
TEST(LogSafeTest, EveryLineReachesTheLogAsPrintableText) {
  rt::LogRecorder log;
  rt::Log::Error("plain");
  // The closing line break is escaped too, so one call cannot spread over two lines of the log.
  rt::Log::Warning("raw \x1b[2J \xc2\x9b \xe2\x80\xae \xff\n");
  // A backslash already in the text stays as it is, so text that has been through LogSafe is not
  // escaped a second time.
  rt::Log::Debug("caf\xc3\xa9 \\x41");
  ASSERT_EQ(log.lines().size(), 3u);
  // The recorder keeps the bare text, without the "error: " or "warning: " that the log file puts
  // in front.
  EXPECT_EQ(log.lines()[0].text, "plain");
  EXPECT_EQ(log.lines()[1].text, "raw \\x1b[2J \\u009b \\u202e \\xff\\n");
  EXPECT_EQ(log.lines()[2].text, "caf\xc3\xa9 \\x41");
}

}  // namespace
