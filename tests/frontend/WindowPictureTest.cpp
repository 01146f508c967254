// The game as a player sees it: the window under a virtual display, its screenshot key, and
// the pictures of headless runs. The pictures are checked for what a person would look for:
// something drawn, text on the HUD, the lane on the battlefield.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>

#include "frontend/UiLooks.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A decoded picture, four bytes per pixel, row by row from the top. When the file cannot be
// decoded, rgba stays empty, so callers check the size before they read pixels.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  // The last argument makes stb_image deliver four channels whatever the file holds, which is what
  // the fixed stride of 4 in At relies on. The file's own channel count lands in channels and is
  // not used.
  explicit Pixels(const fs::path& file) {
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (!data) return;
    // The pixels are copied so that stb_image's buffer can be released at once and the struct can
    // be copied freely.
    rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
  }
  // No bounds check: x must be below width and y below height. In a picture 1280 wide, pixel (2,
  // 1) starts at byte (1280 + 2) * 4 = 5128.
  const unsigned char* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                 4];
  }
  // Pixels of a region (shares of the picture's size) that pass a test.
  template <class F>
  int Count(float x0, float y0, float x1, float y1, F&& test) const {
    int n = 0;
    // The shares are cut down to whole pixels and the far edge is left out: 0 to 0.14 of 720 rows
    // covers rows 0 to 99.
    for (int y = static_cast<int>(y0 * static_cast<float>(height));
         y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
      for (int x = static_cast<int>(x0 * static_cast<float>(width));
           x < static_cast<int>(x1 * static_cast<float>(width)); ++x)
        if (test(At(x, y))) ++n;
    return n;
  }
};

// Compares red, green and blue only, each within the tolerance inclusive. The colour's 0 to 1
// channels are rounded to bytes first, so 0.5 becomes 128.
bool Near(const unsigned char* p, rt::Color c, int tolerance) {
  const float want[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(static_cast<int>(p[i]) - static_cast<int>(want[i] * 255 + 0.5f)) > tolerance)
      return false;
  return true;
}

bool White(const unsigned char* p) {
  return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

// What every picture of a battle must show.
void ExpectABattle(const Pixels& shot) {
  // A fatal assertion leaves only this helper; the calling test carries on, for instance with its
  // next picture.
  ASSERT_GT(shot.width, 0) << "no picture";
  // Not blank: the colour changes from pixel to pixel in many places.
  int changes = 0, samples = 0;
  // Looks at every seventh column and row. x starts at 1 so that the left neighbour exists, and
  // three bytes are compared so that alpha does not count.
  for (int y = 0; y < shot.height; y += 7)
    for (int x = 1; x < shot.width; x += 7, ++samples)
      if (std::memcmp(shot.At(x, y), shot.At(x - 1, y), 3) != 0) ++changes;
  // More than one sample in a hundred must differ: a 1280x720 picture gives 103 * 183 = 18849
  // samples, so at least 189 changes.
  EXPECT_GT(changes, samples / 100);
  // The HUD's coin and energy counters, top left: white letters.
  EXPECT_GT(shot.Count(0, 0, 0.2f, 0.14f, White), 80);
  // The lane down the middle of the field.
  EXPECT_GT(shot.Count(0.35f, 0.3f, 0.65f, 0.8f,
                       [](const unsigned char* p) { return Near(p, fe::kLane, 6); }),
            shot.width * shot.height / 100);
}

// Returns the first match in PATH order, or an empty string if there is none or PATH is unset.
// Empty entries are skipped.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / program;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

TEST(WindowPicture, TheScreenshotKeyWritesTheFrameTheWindowDrew) {
  const std::string xvfb = FindOnPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed";
  vdtest::TempDir dir;
  // The content with the screenshot aid switched on, writing into the test's folder.
  const fs::path content = dir.path() / "content";
  // Works on a copy, so the edit to controls.json below never touches the source tree.
  fs::copy(VARANDEL_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  nlohmann::json controls = nlohmann::json::parse(std::ifstream(content / "controls.json"));
  controls["screenshot"]["enabled"] = true;
  controls["screenshot"]["path"] = (dir.path() / "shots").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // child starts.
  std::ofstream(content / "controls.json") << controls.dump();
  const fs::path script = dir.path() / "play.txt";
  std::ofstream(script) << "wait 1.5\nkey K\nwait 0.5\n";

  // The display's libraries (D-Bus, the GL driver) keep allocations until the process ends;
  // a sanitizer build would take those for our leaks. Only this child is spared the check.
  const char* before = std::getenv("ASAN_OPTIONS");
  // Copied into a string because the setenv below may invalidate the pointer getenv returned.
  const std::string kept = before ? before : "";
  std::string options = kept.empty() ? "" : kept + ":";
  // Goes last, after a colon, so it overrides an earlier detect_leaks: "halt_on_error=1" becomes
  // "halt_on_error=1:detect_leaks=0".
  options += "detect_leaks=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  const auto done =
      vdtest::Run(xvfb, {"-a", "-s", "-screen 0 1280x720x24", VARANDEL_VARANDEL_EXE, "--data-dir",
                         (dir.path() / "data").string(), "--content", content.string(), "--level",
                         "1", "--script", script.string(), "--max-seconds", "4"});
  // Restored before the first assertion, since a failing ASSERT returns at once and would leave
  // the changed variable to later tests. Unset and empty are kept apart.
  if (before)
    ::setenv("ASAN_OPTIONS", kept.c_str(), 1);
  else
    ::unsetenv("ASAN_OPTIONS");
  ASSERT_EQ(done.exitCode, 0) << done.err;
  const fs::path file = dir.path() / "shots" / "Screenshot-0.png";
  ASSERT_TRUE(fs::exists(file)) << done.err;
  const Pixels shot(file);
  EXPECT_EQ(shot.width, 1280);  // the window's size, as drawn
  EXPECT_EQ(shot.height, 720);
  ExpectABattle(shot);
}

// The later snapshot is asked for first, so the order of the options must not matter. With no
// --screen given, the pictures are expected at 1920x1080.
TEST(WindowPicture, AHeadlessRunDrawsTheFramesItIsAskedFor) {
  vdtest::TempDir dir;
  const fs::path early = dir.path() / "early.png", late = dir.path() / "late.png";
  const auto done = vdtest::Run(
      VARANDEL_VARANDEL_EXE,
      {"--headless", "--data-dir", (dir.path() / "data").string(), "--level", "1", "--bot", "basic",
       "--max-seconds", "30", "--report", (dir.path() / "report.json").string(), "--snapshot",
       "20:" + late.string(), "--snapshot", "1:" + early.string()});
  ASSERT_EQ(done.exitCode, 0) << done.err;
  for (const fs::path& file : {early, late}) {
    const Pixels shot(file);
    EXPECT_EQ(shot.width, 1920) << file;
    EXPECT_EQ(shot.height, 1080) << file;
    ExpectABattle(shot);
  }
}

TEST(WindowPicture, TheScreenOptionSetsThePicturesSize) {
  vdtest::TempDir dir;
  for (const auto& [screen, w, h] :
       {std::tuple{"1280x720", 1280, 720}, std::tuple{"2560x1440", 2560, 1440}}) {
    const fs::path file = dir.path() / (std::string(screen) + ".png");
    const auto done =
        vdtest::Run(VARANDEL_VARANDEL_EXE,
                    {"--headless", "--data-dir", (dir.path() / "data").string(), "--level", "1",
                     "--max-seconds", "2", "--report", (dir.path() / "report.json").string(),
                     "--screen", screen, "--snapshot", "1:" + file.string()});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const Pixels shot(file);
    EXPECT_EQ(shot.width, w) << screen;
    EXPECT_EQ(shot.height, h) << screen;
    ExpectABattle(shot);
  }
  // Missing parts, a trailing separator, sides too small or too large, and a negative one: each
  // must end the run with exit code 2 and the usage message.
  for (const char* bad :
       {"1280", "1280x", "x720", "1280x720x", "10x720", "1280x10", "99999x720", "-5x720"}) {
    const auto done = vdtest::Run(VARANDEL_VARANDEL_EXE,
                                  {"--headless", "--data-dir", (dir.path() / "data").string(),
                                   "--max-seconds", "1", "--screen", bad});
    EXPECT_EQ(done.exitCode, 2) << bad;
    EXPECT_NE(done.err.find("--screen wants WIDTHxHEIGHT"), std::string::npos) << bad << done.err;
  }
}

TEST(WindowPicture, PicturesThatCannotBeTakenFailTheRun) {
  vdtest::TempDir dir;
  // Each row pairs a --snapshot argument with a fragment its error must contain. The first three
  // are malformed; the others parse but cannot be fulfilled. /dev/full opens normally and fails on
  // writing, so it covers errors that show up only then.
  const struct {
    std::string snapshot;
    std::string says;
  } cases[] = {
      {"soon:x.png", "--snapshot wants SECONDS:FILE"},
      {"-1:x.png", "--snapshot wants SECONDS:FILE"},
      {"3", "--snapshot wants SECONDS:FILE"},
      {"50:" + (dir.path() / "never.png").string(),
       "second 50 is past the end of the run (--max-seconds 2)"},
      {"0.5:" + (dir.path() / "no-such-folder" / "x.png").string(), "does not exist"},
      {"0.5:/dev/full", "cannot write /dev/full"},
  };
  for (const auto& c : cases) {
    const auto done = vdtest::Run(
        VARANDEL_VARANDEL_EXE,
        {"--headless", "--data-dir", (dir.path() / "data").string(), "--max-seconds", "2",
         "--report", (dir.path() / "report.json").string(), "--snapshot", c.snapshot});
    EXPECT_EQ(done.exitCode, 2) << c.snapshot;
    EXPECT_NE(done.err.find(c.says), std::string::npos) << c.snapshot << ": " << done.err;
  }
}

}  // namespace
