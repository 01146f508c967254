/*
 * Checks addresses and hands them to xdg-open, keeps a device id on disk and answers which apps
 * count as installed. OpenURL is the common gate: it checks the address, then calls the subclass's
 * Launch, and counts a failure when either refuses. On the desktop a launch shows only that the
 * process started, so its pid is kept and ReapChildren later reads the exit status, adding a late
 * failure to the same count.
 */
#include "platform/System.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/Log.h"
#include "platform/Web.h"

extern char** environ;

namespace rt {
namespace {

constexpr size_t kDeviceIdLength = 32;

bool IsDeviceId(std::string_view text) {
  return text.size() == kDeviceIdLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Each draw gives up to eight hex digits, lowest four bits first, so four draws fill the 32. The
// digits are lower case because IsDeviceId accepts no others when the id is read back.
std::string NewDeviceId() {
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  while (id.size() < kDeviceIdLength) {
    unsigned value = source();
    for (int i = 0; i < 8 && id.size() < kDeviceIdLength; ++i, value >>= 4)
      id += kHex[value & 15];
  }
  return id;
}

bool IsMailAddress(std::string_view address) {
  constexpr std::string_view kScheme = "mailto:";
  // A bare "mailto:" is refused, and the length test keeps address[i] in range below.
  if (address.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
  // The same characters as a web address: build one to reuse its check.
  return IsWebAddress("http://x/" + std::string(address.substr(kScheme.size())));
}

}  // namespace

bool IsOpenableAddress(std::string_view address) {
  return IsWebAddress(address) || IsMailAddress(address);
}

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    // With no comma left, find gives npos and min turns it into the rest of the text. Empty pieces
    // are dropped: "a,,b" gives {"a", "b"}.
    const size_t comma = std::min(text.find(','), text.size());
    if (comma > 0) out.emplace_back(text.substr(0, comma));
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return out;
}

bool System::OpenURL(std::string_view address) {
  if (!IsOpenableAddress(address)) {
    Log::Error("not opened, not a well-formed http, https or mailto address: " + LogSafe(address));
    OpenFailed();
    return false;
  }
  if (Launch(std::string(address))) return true;
  OpenFailed();
  return false;
}

// ---- Desktop ----

DesktopSystem::DesktopSystem(std::filesystem::path dataFolder,
                             std::vector<std::string> installedApps)
    : dataFolder_(std::move(dataFolder)), installed_(std::move(installedApps)) {}

// Collects the children that have ended; it does not wait for those still running.
DesktopSystem::~DesktopSystem() {
  ReapChildren();
}

std::string DesktopSystem::DeviceUniqueIdentifier() {
  if (!deviceId_.empty()) return deviceId_;
  const std::filesystem::path file = dataFolder_ / "device-id";
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    std::string text;
    std::getline(std::ifstream(file), text);
    // Only the first line was read, so the newline written after the id is not part of the text.
    if (IsDeviceId(text)) return deviceId_ = text;
    Log::Error("device id file " + file.string() + " does not hold an id; making a new one");
  }
  deviceId_ = NewDeviceId();
  // Written aside and renamed, so a crash never leaves half an id behind.
  const std::filesystem::path part = dataFolder_ / "device-id.part";
  std::filesystem::create_directories(dataFolder_, error);
  bool kept = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << deviceId_ << '\n';
    // So short a text can sit in the stream's buffer, so a full disk may show only at the flush;
    // the rename must not happen before this is known.
    kept = static_cast<bool>(out.flush());
  }
  if (kept) {
    std::filesystem::rename(part, file, error);
    kept = !error;
  }
  if (!kept) {
    std::filesystem::remove(part, error);
    Log::Error("cannot keep the device id in " + file.string() + "; it holds for this run only");
  }
  return deviceId_;
}

std::optional<std::string> DesktopSystem::InstalledPackage(std::string_view identifier) {
  if (std::find(installed_.begin(), installed_.end(), identifier) == installed_.end())
    return std::nullopt;
  return std::string(identifier);
}

bool DesktopSystem::Launch(const std::string& address) {
  ReapChildren();
  // xdg-open's own chatter must not end up in a report written to standard output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  // argv takes pointers to non-const char, hence local copies that live through the call.
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno, so `result` is what
  // goes to strerror.
  const int result = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    Log::Error("cannot start xdg-open for " + LogSafe(address) + ": " + std::strerror(result));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void DesktopSystem::ReapChildren() {
  // Returning true drops the pid from the list. A child must be dropped once waited for, as the
  // system may give its number to another process.
  std::erase_if(children_, [this](pid_t pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Zero means the child is still running; it stays for the next look.
    if (done == 0) return false;
    // xdg-open says by its exit status whether anything could open the address.
    if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Log::Warning("the desktop could not open an address (xdg-open failed)");
      OpenFailed();
    }
    return true;
  });
}

// ---- Recorder ----

std::optional<std::string> RecordingSystem::InstalledPackage(std::string_view identifier) {
  // Counts misses as well as hits.
  ++installedQueries;
  if (std::find(installed.begin(), installed.end(), identifier) == installed.end())
    return std::nullopt;
  return std::string(identifier);
}

}  // namespace rt
