// Game events as JSON lines in a file: one object an event, written at once; a file that
// cannot be written costs an error line, not the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Log.h"
#include "support/TempDir.h"

namespace {

// A file that does not exist gives an empty list. A line that is not complete JSON makes parse
// throw, which fails the calling test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(FileAnalytics, EachEventIsOneJsonLineWrittenAtOnce) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  // A clock made for the test: it gives t1, t2, t3, so the times are known beforehand, and a time
  // of t3 on the third event shows that it is asked once an event.
  int tick = 0;
  rt::FileAnalytics analytics(file,
                              [&tick] { return std::string("t").append(std::to_string(++tick)); });
  analytics.LogEvent("LevelStart", {{"Level No", "1"}});
  EXPECT_EQ(Lines(file).size(), 1u) << "on disk before the next event";
  // The value holds a quote, a line break and a backslash. Written raw, the line break would split
  // the record in two; the count of three lines below shows that it was escaped.
  analytics.LogEvent("LevelStart", {{"Level No", "say \"hi\"\n\\"}, {"b", "2"}});
  analytics.LogEvent("Bare", {});
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"event": "LevelStart", "params": {"Level No": "1"}, "time": "t1"})"));
  EXPECT_EQ(lines[1]["params"]["Level No"], "say \"hi\"\n\\");
  EXPECT_EQ(lines[1]["params"]["b"], "2");
  // An event without parameters still carries an empty object, not a null.
  EXPECT_EQ(lines[2]["params"], nlohmann::json::object());
  EXPECT_EQ(lines[2]["time"], "t3");
}

TEST(FileAnalytics, AnotherRunAppendsAndTheTimeIsUtc) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  // Each temporary stands for one run of the game and is gone at the end of its statement; the
  // second must add to the file, not empty it.
  rt::FileAnalytics(file).LogEvent("A", {});
  rt::FileAnalytics(file).LogEvent("B", {});
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "B");
  const std::string time = lines[0]["time"];
  // Ten characters of date, the T at index 10, eight of time and the Z make 20.
  ASSERT_EQ(time.size(), 20u) << time;  // 2026-12-22T21:40:16Z
  EXPECT_EQ(time[10], 'T');
  EXPECT_EQ(time.back(), 'Z');
}

TEST(FileAnalytics, AFileThatCannotBeWrittenIsOneErrorLineAnEvent) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  // A directory under the file's name makes opening it fail for any user, whereas removed
  // permissions would not stop root.
  std::filesystem::create_directory(file);  // in the way of the file
  rt::LogRecorder log;
  rt::FileAnalytics analytics(file);
  analytics.LogEvent("LevelStart", {{"Level No", "4"}});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Error);
  EXPECT_TRUE(log.Contains("analytics: cannot write event \"LevelStart\""));
}

TEST(FileAnalytics, TextThatIsNotUtf8IsWrittenReplacedNotRefused) {
  vdtest::TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  rt::LogRecorder log;
  // The byte FF never occurs in UTF-8. It comes back as EF BF BD, the replacement character
  // U+FFFD, with the text around it unchanged.
  rt::FileAnalytics(file).LogEvent("E", {{"k", "bad \xff byte"}});
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["params"]["k"], "bad \xef\xbf\xbd byte");
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
