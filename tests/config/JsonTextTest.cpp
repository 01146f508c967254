// Reading JSON text: whatever way a text is read, the document is the one the library's own
// parser makes of it, value for value and type for type (signed, unsigned or floating).
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/JsonReader.h"

namespace {

using nlohmann::json;

// Equal values of the same types all the way down; json's == calls 1 and 1u and 1.0 the same.
::testing::AssertionResult SameDocument(const json& a, const json& b, const std::string& at) {
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << at << ": " << a.type_name() << " " << a.dump()
                                         << " against " << b.type_name() << " " << b.dump();
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key())
        return ::testing::AssertionFailure()
               << at << ": key " << ia.key() << " against " << ib.key();
      if (auto r = SameDocument(*ia, *ib, at + "." + ia.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = SameDocument(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
    return ::testing::AssertionSuccess();
  }
  // dump() tells -0.0 from 0.0 and prints a double to its last bit.
  if (a.dump() != b.dump())
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

TEST(JsonText, ReadsAsTheLibraryDoes) {
  const std::string texts[] = {
      R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e3, "h": 2E-2,
          "i": 1.7976931348623157e308, "j": 4.9e-324, "k": 0.1, "l": 123456789012345678,
          "m": 18446744073709551615, "n": -9223372036854775808, "o": 3.14159265358979,
          "p": 1e+2, "q": 0.30000000000000004})",
      R"({"s": "plain", "t": "", "u": "quote \" back \\ slash \/ b\b f\f n\n r\r t\t end",
          "nested": {"list": [1, [2, [3, []]], {}], "yes": true, "no": false, "none": null}})",
      " \t\r\n[ 1 ,2,\n3 ] \n",
      "\"just text\"",
      "42",
      "-7",
      "true",
      "null",
      // Beyond what the quick reader takes: the library's reading all the same.
      R"({"u": "\u00e9\ud83d\ude00", "v": "caf\u00e9"})",
      "{\"w\": \"caf\xc3\xa9 \xe2\x9c\x93\"}",
      "\xef\xbb\xbf{\"bom\": 1}",
      R"({"big": 18446744073709551616, "small": -9223372036854775809})",
      std::string(300, '[') + std::string(300, ']'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    std::string error;
    const auto read = vd::ParseJsonText(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(SameDocument(*read, json::parse(text), "$"));
  }
}

TEST(JsonText, RefusesWhatTheLibraryRefusesWithItsWords) {
  const std::string texts[] = {
      "",
      "{",
      "{,",
      "[1,]",
      "{\"a\" 1}",
      "01",
      "1.",
      ".5",
      "+1",
      "-",
      "1e",
      "[1 2]",
      "tru",
      "nul",
      "\"open",
      "\"a\\x\"",
      "\"tab\there\"",
      "{\"a\":1}}",
      "{} {}",
      "[\"\\u12\"]",
      "{\"a\":1,}",
      "\"\xff\"",
      "[1]x",
      "{1: 2}",
      "[1e400]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(vd::ParseJsonText(text, error));
    std::string expected;
    try {
      const json ignored = json::parse(text);
    } catch (const json::exception& e) {
      expected = e.what();
      expected = "not JSON: " + expected.substr(expected.find("] ") + 2);
    }
    EXPECT_EQ(error, expected);
  }
  std::string error;
  EXPECT_FALSE(vd::ParseJsonText(R"({"a": {"k": 1, "k": 2}})", error));
  EXPECT_EQ(error, "the key \"k\" appears twice in one object");
}

}  // namespace
