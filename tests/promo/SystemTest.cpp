// The desktop's system services: what may be opened and how, the kept device id, and the
// installed apps from the settings.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each address goes through the bare check and through a system's OpenURL, which must agree: a
// refused one is not recorded as opened and leaves a line in the log.
TEST(SystemTest, OnlyWebAndMailAddressesMayBeOpened) {
  const struct {
    std::string address;
    bool ok;
  } cases[] = {
      {"https://store.example/store/apps/details?id=com.a", true},
      {"http://a.example/", true},
      {"mailto:support@varandel.example?subject=Hi", true},
      {"MAILTO:x@y.z", true},
      {"mailto:", false},
      {"mailto:a b@c", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://x#Intent;end", false},
      {"-h", false},
      {"--help https://a/", false},
      {"https://a/ b", false},
      {"https://a/\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(rt::IsOpenableAddress(c.address), c.ok);
    // Made anew for each case, so the count and the log hold that case alone.
    rt::RecordingSystem system;
    rt::LogRecorder log;
    EXPECT_EQ(system.OpenURL(c.address), c.ok);
    EXPECT_EQ(system.opened.size(), c.ok ? 1u : 0u);
    EXPECT_EQ(log.Contains("not opened"), !c.ok);
  }
}

// A stand-in xdg-open on the PATH writes down how it was called.
TEST(SystemTest, TheDesktopHandsTheAddressToXdgOpenAsOneArgumentWithoutAShell) {
  vdtest::TempDir dir;
  const fs::path bin = dir.path() / "bin";
  const fs::path calls = dir.path() / "calls.txt";
  fs::create_directories(bin);
  {
    // The inner scope closes the script before it is run; a file still open for writing cannot be
    // executed on Linux.
    std::ofstream script(bin / "xdg-open");
    // Writes the argument count and the first argument to a side file, then renames it. The wait
    // below looks for the final name, so it never reads a half-written file.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << calls.string() << ".part'\n"
           << "mv '" << calls.string() << ".part' '" << calls.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  rt::LogRecorder log;
  {
    rt::DesktopSystem system(dir.path() / "data", {});
    EXPECT_FALSE(system.OpenURL("file:///etc/passwd"));
    const std::string address = "https://a.example/x;touch%20hacked&y='$(touch hacked)'";
    EXPECT_FALSE(system.OpenURL(address));  // the space: not an address
    // Keeps the characters a shell would act on but encodes the space, so it is accepted and must
    // arrive unchanged.
    const std::string legal = "https://a.example/x;y&z='$(touch%20hacked)'";
    EXPECT_TRUE(system.OpenURL(legal));
    // OpenURL may return before the script has run, so wait for its file, though no longer than
    // ten seconds.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(calls) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The "1" is the script's argument count: the address was not split.
    EXPECT_EQ(vdtest::ReadFile(calls), "1\n" + legal + "\n");
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  // A relative path, so this looks in the test's own working folder.
  EXPECT_FALSE(fs::exists("hacked"));
  EXPECT_FALSE(fs::exists(dir.path() / "hacked"));
  EXPECT_EQ(log.lines().size(), 2u);  // the two refusals
}

// The id belongs to the data folder: a second system on the same folder reads the same id, and
// another folder gets a different one.
TEST(SystemTest, TheDeviceIdIsMadeOnceAndKeptInTheDataFolder) {
  vdtest::TempDir dir;
  rt::LogRecorder log;
  const fs::path data = dir.path() / "data";
  std::string first;
  {
    rt::DesktopSystem system(data, {});
    first = system.DeviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(system.DeviceUniqueIdentifier(), first);
  }
  // The file ends in a newline that the returned id does not have.
  EXPECT_EQ(vdtest::ReadFile(data / "device-id"), first + "\n");
  EXPECT_EQ(rt::DesktopSystem(data, {}).DeviceUniqueIdentifier(), first);
  EXPECT_NE(rt::DesktopSystem(dir.path() / "other", {}).DeviceUniqueIdentifier(), first);
  EXPECT_TRUE(log.lines().empty());

  // The temporary stream is closed at the end of this statement, so the next system reads the
  // whole text.
  std::ofstream(data / "device-id") << "not an id\n";
  const std::string replaced = rt::DesktopSystem(data, {}).DeviceUniqueIdentifier();
  EXPECT_EQ(replaced.size(), 32u);
  EXPECT_NE(replaced, first);
  EXPECT_EQ(vdtest::ReadFile(data / "device-id"), replaced + "\n");
  EXPECT_TRUE(log.Contains("does not hold an id"));

  // A data folder that cannot be made: an id for this run all the same.
  std::ofstream(dir.path() / "a-file") << "x";
  // The parent is a regular file, so no folder can be made below it. The id must then come from
  // memory, the same on each call.
  rt::DesktopSystem stuck(dir.path() / "a-file" / "data", {});
  const std::string once = stuck.DeviceUniqueIdentifier();
  EXPECT_EQ(once.size(), 32u);
  EXPECT_EQ(stuck.DeviceUniqueIdentifier(), once);
  EXPECT_TRUE(log.Contains("holds for this run only"));
}

// Empty text gives an empty list, not a list with one empty name. Lookup is by whole identifier,
// so "com" does not find "com.a".
TEST(SystemTest, InstalledAppsAreTheOnesTheSettingsList) {
  const struct {
    std::string text;
    std::vector<std::string> list;
  } cases[] = {
      {"", {}},
      {"com.a", {"com.a"}},
      {"com.a,org.b_c", {"com.a", "org.b_c"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::SplitList(c.text), c.list) << c.text;

  rt::DesktopSystem system("/nonexistent", rt::SplitList("com.a,org.b"));
  EXPECT_EQ(system.InstalledPackage("org.b"), "org.b");
  EXPECT_FALSE(system.InstalledPackage("com.c"));
  EXPECT_FALSE(system.InstalledPackage("com"));
  EXPECT_FALSE(rt::DesktopSystem("/nonexistent", {}).InstalledPackage("com.a"));
}

}  // namespace
