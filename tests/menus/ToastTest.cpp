// The message at the bottom of the screen says what the system did with a request: the link
// copied, or an address the desktop could not open; it goes after a moment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Game.h"
#include "platform/System.h"
#include "screens/Toast.h"
#include "support/EngineFixture.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

class ToastTest : public vdtest::GameTest {
 protected:
  ToastTest() {
    game = vdtest::StartGame(dir.path(), options);
    engine().SetSystem(&system);
    engine().LoadScene("MainMenu");
    Frames(3);
  }
  ~ToastTest() override { game.reset(); }  // before the system it was given goes
  // The message showing, or "" when none is.
  std::string Message() {
    const rt::SceneObject* plate = engine().Find("ToastPlate");
    if (!plate) return "";
    return engine().Find("ToastPlate")->FindChild("Toast")->GetComponent<rt::Text>()->text;
  }

  vd::GameOptions options;
  rt::RecordingSystem system;
};

TEST_F(ToastTest, SaysWhatTheSystemDidWithTheRequest) {
  const struct {
    const char* what;
    bool launchFails;
    const char* panel;
    const char* control;
    const char* message;
  } cases[] = {
      {"copy link", false, "Share", "CopyLink", "Link copied"},
      {"e-mail opened", false, "Share", "Email", ""},
      {"e-mail not handed on", true, "Share", "Email", "Could not open the browser"},
      {"store page not handed on", true, "MoreApps", "moreyes", "Could not open the browser"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    system.launchFails = c.launchFails;
    engine().LoadScene("MainMenu");
    Frames(200);  // any earlier message has gone
    ASSERT_EQ(Message(), "");
    Press(c.panel);
    Press(c.control);
    EXPECT_EQ(Message(), c.message);
    Frames(static_cast<int>(2.6 * 60));
    EXPECT_EQ(Message(), "") << "gone after its seconds";
  }
}

TEST_F(ToastTest, StaysAcrossAChangeOfScene) {
  system.launchFails = true;
  EXPECT_FALSE(system.OpenURL("https://example.org/privacy"));
  Frames(1);
  EXPECT_EQ(Message(), "Could not open the browser");
  engine().LoadScene("LevelSelection");
  Frames(2);
  EXPECT_EQ(Message(), "Could not open the browser");
  Frames(160);
  ASSERT_EQ(Message(), "");
  EXPECT_FALSE(system.OpenURL("ftp://example.org/")) << "a refused address counts too";
  Frames(1);
  EXPECT_EQ(Message(), "Could not open the browser");
}

// The desktop's opener that starts but then fails (no browser to hand the address to) is
// heard when it ends.
TEST_F(ToastTest, AnOpenerThatFailsIsHeardWhenItEnds) {
  const std::filesystem::path bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\nexit 3\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  rt::DesktopSystem desktop(dir.path(), {});
  engine().SetSystem(&desktop);
  EXPECT_TRUE(desktop.OpenURL("https://example.org/privacy")) << "handed on";
  for (int i = 0; i < 300 && Message().empty(); ++i) {
    Frames(1);
    ::usleep(10000);
  }
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(Message(), "Could not open the browser");
  EXPECT_EQ(desktop.openFailures(), 1);
  engine().SetSystem(&system);
}

}  // namespace
