// Where the log's lines go: all of them to the file, warnings and errors to the terminal (debug
// lines too when verbose), and the file rotated with one old copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "platform/Log.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using vdtest::ReadFile;

// The terminal as a temporary file, read back whole.
class Terminal {
 public:
  // The log's terminal, verbosity and file are settings shared by the whole process, so this
  // object holds them for one test and its destructor puts them back.
  Terminal() : file_(std::tmpfile()) { rt::Log::SetTerminal(file_); }
  // The log lets go of the stream before it is closed; in the other order a later line could be
  // written to a closed FILE.
  ~Terminal() {
    rt::Log::SetTerminal(nullptr);
    rt::Log::SetVerbose(false);
    rt::Log::SetFile({});
    std::fclose(file_);
  }
  // Flushing and rewinding are what allow reading from a stream that was just written. Reading to
  // the end leaves the position there, so lines logged afterwards are appended and a second call
  // returns the whole text again.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    // fread returns 0 at the end of the file, which ends the loop.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file_))
      text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

TEST(Log, TheFileHasEveryLineTheTerminalWarningsAndErrorsOrEverythingWhenVerbose) {
  vdtest::TempDir dir;
  const fs::path file = dir.path() / "varandel.log";
  struct Case {
    bool verbose;
    const char* terminal;
  };
  for (const Case c : {Case{false, "warning: careful\nerror: broken\n"},
                       Case{true, "toogleture\nwarning: careful\nerror: broken\n"}}) {
    SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
    Terminal terminal;
    // The log adds to a file that is already there, so without this the second pass would also
    // find the first pass's lines.
    fs::remove(file);
    ASSERT_TRUE(rt::Log::SetFile(file));
    rt::Log::SetVerbose(c.verbose);
    rt::Log::Debug("toogleture");
    rt::Log::Warning("careful");
    rt::Log::Error("broken");
    EXPECT_EQ(terminal.Text(), c.terminal);
    // The same in both passes: verbose changes what the terminal gets, never the file.
    EXPECT_EQ(ReadFile(file), "toogleture\nwarning: careful\nerror: broken\n");
  }
}

TEST(Log, AFullFileBecomesTheOneOldCopy) {
  vdtest::TempDir dir;
  const fs::path file = dir.path() / "varandel.log";
  const fs::path old = dir.path() / "varandel.log.1";
  Terminal terminal;
  ASSERT_TRUE(rt::Log::SetFile(file));
  const std::string line(1023, 'x');  // 1 KiB with its newline
  // Writes exactly kLogFileLimit bytes of full lines and then a two-byte line. Starting from an
  // empty file, the full lines just fit and the short one opens a new file.
  const auto fill = [&](char last) {
    for (std::uintmax_t n = 0; n < rt::kLogFileLimit / 1024; ++n)
      rt::Log::Debug(line);
    rt::Log::Debug(std::string(1, last));
  };
  fill('a');
  EXPECT_EQ(fs::file_size(old), rt::kLogFileLimit) << "the full file, as it was";
  EXPECT_EQ(ReadFile(file), "a\n");
  // This time the file already holds the two bytes "a\n". The last full line would end two bytes
  // past the limit, so it moves to the new file, and "b" follows it there.
  fill('b');
  EXPECT_EQ(ReadFile(old).substr(0, 2), "a\n") << "the newer full file replaces the old copy";
  EXPECT_EQ(ReadFile(file), line + "\nb\n") << "the line that did not fit starts the new file";
  EXPECT_FALSE(fs::exists(dir.path() / "varandel.log.2"));
  EXPECT_EQ(terminal.Text(), "") << "debug lines stay off the terminal";

  // A file that is already there is added to, and counted from its size.
  rt::Log::SetFile({});
  // Reopened after being closed, to show that the content written before is kept.
  ASSERT_TRUE(rt::Log::SetFile(file));
  rt::Log::Debug("c");
  EXPECT_EQ(ReadFile(file), line + "\nb\nc\n");
}

TEST(Log, AGameWritesItsLogInTheDataFolder) {
  vdtest::TempDir dir;
  // Set up before the game starts, so that what it logs from the beginning is caught.
  Terminal terminal;
  {
    auto game = vdtest::StartGame(dir.path());
    rt::Log::Debug("Index = 0 and position is (0, 0, 0)");
    rt::Log::Error("something failed");
  }
  rt::Log::Debug("after the game");  // the game's end closed the file
  // The game may log lines of its own, so the checks look for single lines instead of comparing
  // the whole text.
  const std::string log = ReadFile(dir.path() / vd::kLogFileName);
  EXPECT_NE(log.find("Index = 0 and position is (0, 0, 0)\n"), std::string::npos);
  EXPECT_NE(log.find("error: something failed\n"), std::string::npos);
  EXPECT_EQ(log.find("after the game"), std::string::npos);
  EXPECT_EQ(terminal.Text().find("Index = 0"), std::string::npos);
  EXPECT_NE(terminal.Text().find("error: something failed"), std::string::npos);
}

}  // namespace
