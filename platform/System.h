#pragma once
// The device's services the game asks of the operating system: opening an address, the
// device's identifier, and whether one of the publisher's apps is installed.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// http, https or mailto, written only with the characters an address may hold.
bool IsOpenableAddress(std::string_view address);

// "a,b,c" to {"a", "b", "c"}; empty text to none.
std::vector<std::string> SplitList(std::string_view text);

class System {
 public:
  virtual ~System() = default;

  // Hands the address to the desktop. Anything but an http, https or mailto address is refused
  // with an error line; false when refused or it could not be handed on.
  bool OpenURL(std::string_view address);

  // An identifier of this device that stays the same from run to run.
  virtual std::string DeviceUniqueIdentifier() = 0;

  // The package name of the installed app with this identifier; none when it is not installed.
  virtual std::optional<std::string> InstalledPackage(std::string_view identifier) = 0;

  // Text for the desktop's clipboard. Kept here; the window hands it to the desktop when it
  // changes (a headless run has no clipboard to hand it to).
  void SetClipboardText(std::string text) {
    clipboardText_ = std::move(text);
    ++clipboardChanges_;
  }
  const std::string& clipboardText() const { return clipboardText_; }
  int clipboardChanges() const { return clipboardChanges_; }
  // The window's full screen: the window hears the switch through `onFullScreen` and
  // measures itself again; without a window it is only remembered.
  void SetFullScreen(bool on) {
    fullScreen_ = on;
    if (onFullScreen) onFullScreen(on);
  }
  bool fullScreen() const { return fullScreen_; }
  std::function<void(bool)> onFullScreen;

  // Addresses that could not be opened so far: refused, not handed on, or the desktop's opener
  // ending in failure (seen at a Poll).
  int openFailures() const { return openFailures_; }
  // Looks at what was handed on earlier; called once a frame by whoever shows the results.
  virtual void Poll() {}

 protected:
  virtual bool Launch(const std::string& address) = 0;
  void OpenFailed() { ++openFailures_; }

 private:
  std::string clipboardText_;
  int clipboardChanges_ = 0;
  int openFailures_ = 0;
  bool fullScreen_ = false;
};

// The Linux desktop: xdg-open, an identifier kept in the data folder, and the apps the
// settings say are installed (a desktop has none of the publisher's phone apps).
class DesktopSystem final : public System {
 public:
  DesktopSystem(std::filesystem::path dataFolder, std::vector<std::string> installedApps);
  ~DesktopSystem() override;

  // Made once from the system's random source and kept in "device-id" in the data folder.
  std::string DeviceUniqueIdentifier() override;
  std::optional<std::string> InstalledPackage(std::string_view identifier) override;
  void Poll() override { ReapChildren(); }

 protected:
  // Starts xdg-open with the address as its one argument, without a shell.
  bool Launch(const std::string& address) override;

 private:
  void ReapChildren();

  std::filesystem::path dataFolder_;
  std::vector<std::string> installed_;
  std::string deviceId_;
  std::vector<pid_t> children_;
};

// For tests: keeps what was opened instead of opening it.
class RecordingSystem final : public System {
 public:
  std::vector<std::string> opened;     // addresses that passed the check, in order
  std::vector<std::string> installed;  // identifiers that count as installed
  std::string deviceId = "0123456789abcdef0123456789abcdef";
  int installedQueries = 0;

  std::string DeviceUniqueIdentifier() override { return deviceId; }
  std::optional<std::string> InstalledPackage(std::string_view identifier) override;

 protected:
  bool Launch(const std::string& address) override {
    opened.push_back(address);
    return !launchFails;
  }

 public:
  bool launchFails = false;  // the desktop cannot hand the address on
};

}  // namespace rt
