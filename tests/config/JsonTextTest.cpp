// Authored files are read by a quick reader first and by the JSON library where the quick one
// is unsure. The two must make the same document, bit for bit, and the quick one must never
// take a text the library refuses (the library's message names the problem).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/Content.h"
#include "config/JsonReader.h"

namespace {

using nlohmann::json;

// Equal as values, and of the same kinds with the same bits all the way down: the library's
// == takes 1 (unsigned) for 1.0 and -0.0 for 0.0, which the readers do not.
::testing::AssertionResult SameDocument(const json& a, const json& b, const std::string& at = "") {
  if (a.type() != b.type())
    return ::testing::AssertionFailure()
           << at << ": " << a.type_name() << " against " << b.type_name();
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    if (std::memcmp(&x, &y, sizeof x) != 0)
      return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": member counts";
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key()) return ::testing::AssertionFailure() << at << ": keys " << i.key();
      if (auto r = SameDocument(*i, *j, at + "." + i.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": lengths";
    for (size_t k = 0; k < a.size(); ++k)
      if (auto r = SameDocument(a[k], b[k], at + "[" + std::to_string(k) + "]"); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a != b)
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonText, TheQuickReadingIsTheLibrarysDocument) {
  const char* const texts[] = {
      "{}",
      "[]",
      " \t\r\n{ \"a\" : 1 } \n",
      "{\"a\":[1,2,[3,[]],{}],\"b\":{\"c\":null}}",
      "0",
      "-0",
      "1",
      "-1",
      "0.5",
      "-0.0",
      "1e3",
      "1E+3",
      "2.5e-3",
      "1.0",
      "123456789012345678",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "9223372036854775808",
      "1.7976931348623157e308",
      "4.9e-324",
      "0.1",
      "3.14159265358979323846264338327950288",
      "1e22",
      "100000000000000000000000",
      "[true,false,null]",
      "\"\"",
      "\"plain text, with / and spaces\"",
      "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "\"a\\nb\"",
      "{\"b\":1,\"a\":2,\"c\":{\"z\":0.25,\"y\":[-1,1]}}",
      "\"\x7f\"",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const json library = json::parse(text);
    const auto quick = vd::ParseJsonQuickly(text);
    ASSERT_TRUE(quick.has_value());
    EXPECT_TRUE(SameDocument(*quick, library));
  }
}

// Every shipped file is read the quick way, and makes what the library makes of it.
TEST(JsonText, EveryShippedFileIsReadQuicklyToTheSameDocument) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(vd::DefaultContentDir())) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string text = vd::ReadFileText(entry.path()).value();
    const auto quick = vd::ParseJsonQuickly(text);
    ASSERT_TRUE(quick.has_value());
    EXPECT_TRUE(SameDocument(*quick, json::parse(text)));
    ++files;
  }
  EXPECT_GT(files, 10);
}

// Texts the library refuses (or reads its own way) are left to it, so its message stands.
TEST(JsonText, TheQuickReadingLeavesEveryDoubtfulTextToTheLibrary) {
  struct Case {
    std::string text;
    bool libraryTakesIt;  // valid JSON, only beyond what the quick reader takes on
  };
  const Case cases[] = {
      {"", false},
      {" ", false},
      {"{", false},
      {"}", false},
      {"{,}", false},
      {"{\"a\"}", false},
      {"{\"a\":}", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"{\"a\":1 \"b\":2}", false},
      {"{1:2}", false},
      {"{} {}", false},
      {"{}x", false},
      {"01", false},
      {"-", false},
      {"1.", false},
      {".5", false},
      {"+1", false},
      {"1e", false},
      {"1e+", false},
      {"0x10", false},
      {"-01", false},
      {"tru", false},
      {"truex", false},
      {"nul", false},
      {"NaN", false},
      {"Infinity", false},
      {"'a'", false},
      {"\"open", false},
      {"\"tab\there\"", false},
      {"\"new\nline\"", false},
      {"\"bad \\x escape\"", false},
      {"\"\\", false},
      {"/* note */ {}", false},
      {std::string("\"a\0b\"", 5), false},
      // Valid, but the library's own: \u escapes, bytes beyond ASCII, a byte order mark,
      // a number too small for a double, a key given twice (the reader names it), deep nesting.
      {"\"\\u00e9\"", true},
      {"\"caf\xc3\xa9\"", true},
      {"\xef\xbb\xbf{}", true},
      {"1e-400", true},
      {"{\"a\":1,\"a\":2}", true},
      {std::string(300, '[') + std::string(300, ']'), true},
      // Not JSON however it is read: bytes that are not UTF-8, a number beyond a double.
      {"1e400", false},
      {"-1e400", false},
      {"\"\xff\"", false},
      {"\"\xc3\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(vd::ParseJsonQuickly(c.text).has_value());
    EXPECT_EQ(json::accept(c.text), c.libraryTakesIt);
  }
}

// What ParseJsonText says of a broken text is the library's message, as before.
TEST(JsonText, ProblemsAreStillNamedByTheLibrary) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"{\"a\":1,}",
       "not JSON: parse error at line 1, column 8: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      {"{\"a\":1,\"a\":2}", "the key \"a\" appears twice in one object"},
      {"{\"a\":1,\"a\":2,}",
       "not JSON: parse error at line 1, column 14: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      {"[1e400]", "not JSON: number overflow parsing '1e400'"},
      {"[1e-400]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto doc = vd::ParseJsonText(c.text, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(doc.has_value(), c.error.empty());
  }
}

}  // namespace
