/*
 * Checks how script text becomes a list of actions or an error message. ParseScript is given text
 * directly, with a file name that serves only as the error's prefix, while LoadScript is given
 * real files in a temporary folder. Either way the result holds a script or an error, and the
 * tests look at both halves. Expected actions come from small builders, and good input goes
 * through one shared comparison, while bad input is compared with the exact message.
 */
#include "app/Script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vd {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptAction::Kind;

// Used only for the text of a failed comparison. The kind is cast to int because a scoped enum has
// no stream output of its own, so it appears as its position in the enum.
std::string Describe(const ScriptAction& a) {
  std::ostringstream out;
  out << "kind " << static_cast<int>(a.kind) << " name \"" << a.name << "\" seconds " << a.seconds
      << " dx " << a.dx << " dy " << a.dy << " key " << rt::KeyName(a.key) << " line " << a.line;
  return out.str();
}

// Fields not set here keep the defaults of ScriptAction, which is how an expected "wait 2" also
// states that no key and no offset came with it. The line defaults to 1 because most cases are
// scripts of a single line.
ScriptAction Action(Kind kind, std::string name = {}, double seconds = 0, int line = 1) {
  ScriptAction action;
  action.kind = kind;
  action.name = std::move(name);
  action.seconds = seconds;
  action.line = line;
  return action;
}

// The name is the key's own spelling, not the script's: "key escape" is expected as "Escape" and
// "key a" as "A".
ScriptAction KeyAction(rt::Key key, std::string name, int line = 1) {
  ScriptAction action = Action(Kind::Key, std::move(name), 0, line);
  action.key = key;
  return action;
}

// The recorded kinds: a point or a size in dx, dy; a key; a frame count.
ScriptAction Recorded(Kind kind, double dx, double dy) {
  ScriptAction action = Action(kind);
  action.dx = dx;
  action.dy = dy;
  return action;
}
ScriptAction RecordedKey(Kind kind, rt::Key key, std::string name) {
  ScriptAction action = Action(kind, std::move(name));
  action.key = key;
  return action;
}
// The count stays a uint64_t throughout, so the largest one, 18446744073709551615, is compared
// exactly. Passed as a double, like the seconds, it would be rounded.
ScriptAction FrameAction(uint64_t frame) {
  ScriptAction action = Action(Kind::Frame);
  action.frame = frame;
  return action;
}

ScriptAction DragAction(std::string name, double dx, double dy) {
  ScriptAction action = Action(Kind::Drag, std::move(name));
  action.dx = dx;
  action.dy = dy;
  return action;
}

// The ASSERT macros return from this helper alone, so the calling test goes on to its next case.
// Their order matters: the script must exist before it is dereferenced.
void ExpectActions(const ScriptResult& result, const std::vector<ScriptAction>& expected) {
  ASSERT_TRUE(result.script) << result.error;
  EXPECT_EQ(result.error, "");
  const std::vector<ScriptAction>& actual = result.script->actions;
  // Equal sizes are required before the loop, since it indexes both lists with the same i and
  // would read past the end of a shorter expected list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(actual[i] == expected[i]) << Describe(actual[i]) << "\nnot\n"
                                          << Describe(expected[i]);
}

// Each case is a whole script of one line. Between them they fix what the parser forgives: tabs
// and spaces around words, a comment directly after a number ("3#"), a trailing carriage return,
// minus zero as zero, and key names in lower case. The two limits of the frame count are here as
// well.
TEST(ScriptTest, GoodLinesBecomeActions) {
  const struct {
    std::string line;
    ScriptAction action;
  } cases[] = {
      {"wait 1.5", Action(Kind::Wait, "", 1.5)},
      {"wait 0", Action(Kind::Wait)},
      {"wait -0", Action(Kind::Wait)},
      {" \twait\t 2  ", Action(Kind::Wait, "", 2)},
      {"wait 3# settle first", Action(Kind::Wait, "", 3)},
      {"wait 4\r", Action(Kind::Wait, "", 4)},
      {"click menu.play/button_1-a", Action(Kind::Click, "menu.play/button_1-a")},
      {"hold upgrades/buy 0.25 # long press", Action(Kind::Hold, "upgrades/buy", 0.25)},
      {"key escape", KeyAction(rt::Key::Escape, "Escape")},
      {"key a", KeyAction(rt::Key::A, "A")},
      {"key 7", KeyAction(rt::Key::Num7, "7")},
      {"key F11", KeyAction(rt::Key::F11, "F11")},
      {"drag lane.2 -40 12.5", DragAction("lane.2", -40, 12.5)},
      {"drag x 0 0", DragAction("x", 0, 0)},
      {"background", Action(Kind::Background)},
      {"foreground  # back again", Action(Kind::Foreground)},
      {"until Battle 30", Action(Kind::Until, "Battle", 30)},
      {"until scene/Menu 0", Action(Kind::Until, "scene/Menu", 0)},
      {"screen 1280 720", Recorded(Kind::Screen, 1280, 720)},
      {"frame 0", FrameAction(0)},
      {"frame 18446744073709551615", FrameAction(18446744073709551615u)},
      {"down 10.5 -3", Recorded(Kind::Down, 10.5, -3)},
      {"up 0 0", Recorded(Kind::Up, 0, 0)},
      {"move 1 2", Recorded(Kind::Move, 1, 2)},
      {"keydown escape", RecordedKey(Kind::KeyDown, rt::Key::Escape, "Escape")},
      {"keyup F11", RecordedKey(Kind::KeyUp, rt::Key::F11, "F11")},
      {"end", Action(Kind::End)},
  };
  for (const auto& c : cases) {
    // Failures are reported from inside ExpectActions, at the same place for every case, so the
    // trace is what tells which script line was being parsed.
    SCOPED_TRACE(c.line);
    ExpectActions(ParseScript(c.line, "s.txt"), {c.action});
  }
}

TEST(ScriptTest, SkipsBlankAndCommentLinesAndCountsEveryLine) {
  // The text opens with the UTF-8 byte order mark, which must not hide the '#' after it. It also
  // mixes CRLF with LF endings and leaves the last line without any, so that "until Shop 5" is
  // ended by the end of the text.
  const std::string text =
      "\xEF\xBB\xBF# opening the shop\r\n"
      "\r\n"
      "wait 1\r\n"
      "   \t\n"
      "   # indented comment\n"
      "click shop\n"
      "#\n"
      "until Shop 5";
  ExpectActions(ParseScript(text, "s.txt"),
                {Action(Kind::Wait, "", 1, 3), Action(Kind::Click, "shop", 0, 6),
                 Action(Kind::Until, "Shop", 5, 8)});
  // A script without actions is valid: the result holds an empty list, not an error.
  ExpectActions(ParseScript("", "s.txt"), {});
  ExpectActions(ParseScript("# nothing to do\n\n", "s.txt"), {});
}

TEST(ScriptTest, BadLinesSayWhereAndWhy) {
  // This tail follows only the unknown-action messages. It is compared as exact text, so the order
  // of the names counts as much as the names.
  const std::string actions =
      " (actions: wait, click, hold, key, drag, background, foreground, until, screen, frame, "
      "down, up, move, keydown, keyup, end)";
  const struct {
    std::string text, error;
  } cases[] = {
      {"jump 1", "s.txt:1: unknown action \"jump\"" + actions},
      {"Wait 1", "s.txt:1: unknown action \"Wait\"" + actions},
      {"wait", "s.txt:1: wait takes seconds (got 0 arguments)"},
      {"wait 1 2", "s.txt:1: wait takes seconds (got 2 arguments)"},
      {"wait 1s", "s.txt:1: expected seconds (a number >= 0), got \"1s\""},
      {"wait nan", "s.txt:1: expected seconds (a number >= 0), got \"nan\""},
      {"wait inf", "s.txt:1: expected seconds (a number >= 0), got \"inf\""},
      {"wait -1", "s.txt:1: expected seconds (a number >= 0), got \"-1\""},
      {"wait 0x10", "s.txt:1: expected seconds (a number >= 0), got \"0x10\""},
      {"wait 1e999", "s.txt:1: expected seconds (a number >= 0), got \"1e999\""},
      {"wait 1,5", "s.txt:1: expected seconds (a number >= 0), got \"1,5\""},
      // Far past the end of the run: a 32-bit frame count would wrap and not wait at all.
      {"wait 1e10", "s.txt:1: \"1e10\" seconds is longer than the whole run (--max-seconds 900)"},
      {"hold b 901", "s.txt:1: \"901\" seconds is longer than the whole run (--max-seconds 900)"},
      {"until Victory 1e300",
       "s.txt:1: \"1e300\" seconds is longer than the whole run (--max-seconds 900)"},
      {"click", "s.txt:1: click takes a control name (got 0 arguments)"},
      {"click a b", "s.txt:1: click takes a control name (got 2 arguments)"},
      {"click a*b",
       "s.txt:1: expected a control name (letters, digits, '.', '/', '_' and '-'), "
       "got \"a*b\""},
      {"hold b", "s.txt:1: hold takes a control name and seconds (got 1 argument)"},
      {"hold b -0.5", "s.txt:1: expected seconds (a number >= 0), got \"-0.5\""},
      {"hold b:c 1",
       "s.txt:1: expected a control name (letters, digits, '.', '/', '_' and '-'), "
       "got \"b:c\""},
      {"key", "s.txt:1: key takes a key name (got 0 arguments)"},
      {"key Ctrl", "s.txt:1: unknown key \"Ctrl\""},
      {"key F12", "s.txt:1: unknown key \"F12\""},
      {"drag a 1", "s.txt:1: drag takes a control name and two pixel offsets (got 2 arguments)"},
      {"drag a x 1", "s.txt:1: expected a pixel offset (a number), got \"x\""},
      {"drag a 1 inf", "s.txt:1: expected a pixel offset (a number), got \"inf\""},
      // Finite as a double, infinite as the float a pointer position is.
      {"drag a 1e300 1e300",
       "s.txt:1: expected a pixel offset from -1000000 to 1000000, got \"1e300\""},
      {"drag a 0 -1000001",
       "s.txt:1: expected a pixel offset from -1000000 to 1000000, got \"-1000001\""},
      {"background now", "s.txt:1: background takes no arguments (got 1 argument)"},
      {"foreground 1", "s.txt:1: foreground takes no arguments (got 1 argument)"},
      {"until Battle", "s.txt:1: until takes a screen name and seconds (got 1 argument)"},
      {"until Battle soon", "s.txt:1: expected seconds (a number >= 0), got \"soon\""},
      {"screen 1280", "s.txt:1: screen takes a width and a height in pixels (got 1 argument)"},
      {"screen 0 720",
       "s.txt:1: expected a size in pixels (a whole number from 1 to 16384), got \"0\""},
      {"screen 1280 720.5",
       "s.txt:1: expected a size in pixels (a whole number from 1 to 16384), got \"720.5\""},
      {"frame -1", "s.txt:1: expected a frame count (a whole number >= 0), got \"-1\""},
      {"frame 1.5", "s.txt:1: expected a frame count (a whole number >= 0), got \"1.5\""},
      {"down 1", "s.txt:1: down takes a screen point (x y) (got 1 argument)"},
      {"move 1 nan", "s.txt:1: expected a pixel offset (a number), got \"nan\""},
      {"keyup Ctrl", "s.txt:1: unknown key \"Ctrl\""},
      {"end now", "s.txt:1: end takes no arguments (got 1 argument)"},
      // Comments and blank lines still count as lines; the first bad line is the one reported.
      {"wait 1\n\n# c\nwait x\nwait y", "s.txt:4: expected seconds (a number >= 0), got \"x\""},
      {"wait 1\r\nwait -1\r\n", "s.txt:2: expected seconds (a number >= 0), got \"-1\""},
      {"wait 1 # 2 3\nclick # a", "s.txt:2: click takes a control name (got 0 arguments)"},
  };
  // All cases run under a limit of 900 seconds, which is where the --max-seconds wording comes
  // from: 901 is refused here, and 900 is accepted further down.
  for (const auto& c : cases) {
    const ScriptResult result = ParseScript(c.text, "s.txt", {.maxSeconds = 900});
    EXPECT_FALSE(result.script) << c.text;
    EXPECT_EQ(result.error, c.error);
  }
  // The whole run may be waited out; without a limit only times beyond any run are refused.
  EXPECT_TRUE(
      ParseScript("wait 900\ndrag a 1000000 -1000000", "s.txt", {.maxSeconds = 900}).script);
  EXPECT_TRUE(ParseScript("wait 1e9", "s.txt").script);
  // The message repeats the number as the script wrote it, "1.5e9", but prints the limit in its
  // own format, "1e+09".
  EXPECT_EQ(ParseScript("wait 1.5e9", "s.txt").error,
            "s.txt:1: \"1.5e9\" seconds is longer than any run (at most 1e+09)");
}

// A message quotes at most 80 bytes of what the script held, escaped, and says how long it was.
TEST(ScriptTest, MessagesQuoteAShortEscapedPieceOfTheLine) {
  // a80 is exactly as long as a quote may be. "jump" plus 76 letters makes 80 bytes and is quoted
  // whole; a80 plus "*" makes 81 and is cut. With mib, 1048576 letters after a "*" give the
  // 1048577 bytes the message reports, of which the "*" and 79 letters are shown.
  const std::string a80(80, 'a'), mib(size_t{1} << 20, 'a');
  const struct {
    std::string name, text, error;
  } cases[] = {
      {"80 bytes whole", "jump" + a80.substr(4),
       "s.txt:1: unknown action \"jump" + a80.substr(4) + "\""},
      {"81 bytes cut", "click " + a80 + "*",
       "s.txt:1: expected a control name (letters, digits, '.', '/', '_' and '-'), got \"" + a80 +
           "... (81 bytes)\""},
      {"a megabyte control name", "click *" + mib,
       "s.txt:1: expected a control name (letters, digits, '.', '/', '_' and '-'), got \"*" +
           a80.substr(1) + "... (1048577 bytes)\""},
      {"NUL, form feed and a terminal's escape", std::string("jump\0\f\x1b[2J\xc2\x9b", 12),
       "s.txt:1: unknown action \"jump\\x00\\x0c\\x1b[2J\\u009b\""},
      {"binary garbage", "wait \xff\xfe\x80",
       "s.txt:1: expected seconds (a number >= 0), got "
       "\"\\xff\\xfe\\x80\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptResult result = ParseScript(c.text, "s.txt");
    EXPECT_FALSE(result.script);
    // Only the beginning is compared, as an unknown action's message goes on with the list of
    // actions. A message shorter than expected still fails.
    EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
    EXPECT_LE(result.error.size(), 300u);  // the list of actions after an unknown one
  }
}

// Messages begin with the path as it was passed in, followed by a line number when the text is at
// fault, or by "cannot be read" and a reason when the file is.
TEST(ScriptTest, LoadScriptReadsTheFileAndNamesItInErrors) {
  // The process id in the folder's name keeps test processes running at the same time out of each
  // other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("varandel-script-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path good = dir / "good.txt", bad = dir / "bad.txt", missing = dir / "missing.txt";
  // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
  // the file closed before LoadScript opens it.
  std::ofstream(good) << "wait 1\nkey space\n";
  std::ofstream(bad) << "wait 1\nclick\n";

  ExpectActions(LoadScript(good),
                {Action(Kind::Wait, "", 1, 1), KeyAction(rt::Key::Space, "Space", 2)});
  EXPECT_EQ(LoadScript(bad).error,
            bad.string() + ":2: click takes a control name (got 0 arguments)");
  EXPECT_EQ(LoadScript(missing).error,
            missing.string() + ": cannot be read (No such file or directory)");
  EXPECT_EQ(LoadScript(dir).error, dir.string() + ": cannot be read (Is a directory)");
  // Devices and pipes are refused without reading: /dev/zero would never end, a FIFO without
  // a writer would block the start.
  const fs::path fifo = dir / "fifo";
  // Without the FIFO in place the check below would meet a missing file and a different message,
  // so a failure to create it stops the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadScript("/dev/zero").error, "/dev/zero: cannot be read (not a regular file)");
  EXPECT_EQ(LoadScript(fifo).error, fifo.string() + ": cannot be read (not a regular file)");
  const fs::path huge = dir / "huge.txt";
  // resize_file needs an existing file, so an empty one is made first. It is then extended to
  // 4194305 bytes, one more than 4 MiB, without writing them out.
  std::ofstream(huge).close();
  fs::resize_file(huge, (size_t{4} << 20) + 1);
  EXPECT_EQ(LoadScript(huge).error, huge.string() + ": cannot be read (is larger than 4 MiB)");
  // Exactly 4 MiB is read: blank lines but the last.
  std::ofstream(huge, std::ios::trunc) << std::string((size_t{4} << 20) - 6, '\n') << "wait 1";
  // 4194298 newlines and the six bytes of "wait 1" make 4194304. Checking the size on disk proves
  // that the load below really meets the limit itself.
  ASSERT_EQ(fs::file_size(huge), size_t{4} << 20);
  const ScriptResult edge = LoadScript(huge);
  // The error is cut to 200 characters so that a failure here cannot flood the test output.
  ASSERT_TRUE(edge.script) << edge.error.substr(0, 200);
  EXPECT_EQ(edge.script->actions.size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vd
