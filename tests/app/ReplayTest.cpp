// A game played in the window (SDL's off-screen driver, no display needed) is recorded with
// its frames, and the headless runner plays the recording back to the same report, byte for
// byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Recorder.h"
#include "app/Script.h"
#include "platform/Engine.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using vdtest::ReadFile;

// The command a recording says to replay it with, as words; the program's name left out.
std::vector<std::string> ReplayWords(const std::string& recording) {
  std::istringstream lines(recording);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("# varandel ")) continue;
    std::istringstream words(line.substr(std::string("# varandel ").size()));
    std::vector<std::string> out;
    for (std::string w; words >> w;)
      out.push_back(w);
    return out;
  }
  return {};
}

TEST(Replay, AWindowsGameRecordedPlaysBackHeadlessToTheSameReport) {
  // Through the menus and a battle: clicks, keys (Escape pauses and resumes, M the sound, F11
  // full screen), the focus going and coming. As shipped the window has no ad network, so
  // nothing stands between the consent and the menu; with --ads the start-up ad comes first.
  const std::string play = R"(until Play 8
key M
click Play
until OnClick.1 8
click OnClick.1
until ShowUI.5 8
wait 1
key Escape
wait 0.5
key Escape
drag DragPanel 0 -120
background
foreground
click Resume
key F11
wait 1
end
)";
  struct Case {
    const char* name;
    std::vector<std::string> windowOptions;
    const char* startUp;  // between the consent and the menu
    const char* network;  // what the recording says to replay with
  } cases[] = {
      {"no network", {}, "", "--set adNetwork=none"},
      {"test network", {"--ads"}, "until Ad/Close 15\nclick Ad/Close\n", "--ads"},
  };
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vdtest::TempDir dir;
    const fs::path script = dir.path() / "play.txt";
    const fs::path recording = dir.path() / "recording.txt";
    std::ofstream(script) << "until ontoglevaluechange 5\nclick ontoglevaluechange\n"
                             "click onnextlevelnew\n"
                          << c.startUp << play;
    std::vector<std::string> window = {"--data-dir",    (dir.path() / "window").string(),
                                       "--seed",        "5",
                                       "--script",      script.string(),
                                       "--record",      recording.string(),
                                       "--report",      (dir.path() / "window.json").string(),
                                       "--max-seconds", "60"};
    window.insert(window.end(), c.windowOptions.begin(), c.windowOptions.end());
    const auto played = vdtest::Run(VARANDEL_VARANDEL_EXE, window);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string recorded = ReadFile(recording);
    for (const char* line : {"screen ", "down ", "up ", "keydown Escape", "keydown M",
                             "keydown F11", "background", "foreground", "move ", c.network})
      EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    ASSERT_TRUE(recorded.ends_with("end\n"));

    // Exactly as the recording says, on a data folder of its own.
    std::vector<std::string> replay = ReplayWords(recorded);
    ASSERT_FALSE(replay.empty()) << recorded;
    for (const char* more : {"--data-dir", "", "--report", "-"})
      replay.emplace_back(more);
    replay[replay.size() - 3] = (dir.path() / "headless").string();
    const auto headless = vdtest::Run(VARANDEL_VARANDEL_EXE, replay);
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    const std::string report = ReadFile(dir.path() / "window.json");
    EXPECT_EQ(headless.out, report);
    EXPECT_NE(report.find("\"scene\": \"PlayScene\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"desktopMuted\": 1"), std::string::npos) << report;
  }
}

}  // namespace

namespace {

// What the recorder writes reads back as the very same input: points to the last bit of
// their floats, keys by name, the frames they came before.
TEST(Replay, ARecordingReadsBackAsTheSameInput) {
  vdtest::TempDir dir;
  const fs::path file = dir.path() / "rec.txt";
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  const rt::Vec2 point{1280.0f / 3.0f, 720.0f * 0.7f + 1e-3f};
  {
    vd::InputRecorder recorder(file, "replay hint");
    recorder.Screen(engine, 1280, 720);
    rt::InputEvent down{rt::InputEvent::Kind::PointerDown};
    down.position = point;
    recorder.Event(engine, down);
    engine.Step(1.0 / 60);
    rt::InputEvent key{rt::InputEvent::Kind::KeyDown};
    key.key = rt::Key::Escape;
    recorder.Event(engine, key);
    recorder.End(engine);
  }
  const auto parsed = vd::LoadScript(file);
  ASSERT_TRUE(parsed.script) << parsed.error;
  const auto& a = parsed.script->actions;
  using K = vd::ScriptAction::Kind;
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].kind, K::Frame);
  EXPECT_EQ(a[0].frame, 0u);
  EXPECT_EQ(a[1].kind, K::Screen);
  EXPECT_EQ(a[2].kind, K::Down);
  EXPECT_EQ(static_cast<float>(a[2].dx), point.x);
  EXPECT_EQ(static_cast<float>(a[2].dy), point.y);
  EXPECT_EQ(a[3].kind, K::Frame);
  EXPECT_EQ(a[3].frame, 1u);
  EXPECT_EQ(a[4].kind, K::KeyDown);
  EXPECT_EQ(a[4].key, rt::Key::Escape);
  EXPECT_EQ(a[5].kind, K::End) << "ended in the frame of the last input";
}

}  // namespace
