#include "platform/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

namespace rt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockFileName = "varandel.lock";

std::optional<fs::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> HomeFolder() {
  if (auto home = AbsoluteEnv("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return fs::path(found->pw_dir);
  return std::nullopt;
}

std::string SystemError(int code) {
  return std::error_code(code, std::generic_category()).message();
}

}  // namespace

fs::path ResolveDataFolder(const std::optional<fs::path>& override) {
  if (override) return *override;
  // Relative XDG paths are invalid by the XDG rules and must be ignored.
  if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / "varandel";
  if (auto home = HomeFolder()) return *home / ".local" / "share" / "varandel";
  return {};
}

std::optional<DataFolderLock> DataFolderLock::Acquire(const fs::path& folder, std::string& error,
                                                      bool* busy) {
  if (busy) *busy = false;
  if (folder.empty()) {
    error = "no data folder was found: set HOME or XDG_DATA_HOME, or name one";
    return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the data folder " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  // A folder we may not write would take the lock file (when it is already there) and then fail
  // at the first save.
  if (access(folder.c_str(), W_OK) != 0) {
    error = "the data folder " + folder.string() + " cannot be written: " + SystemError(errno);
    return std::nullopt;
  }
  const fs::path lockFile = folder / kLockFileName;
  // Close-on-exec, so that programs the game starts do not keep the folder locked.
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the lock file " + lockFile.string() + ": " + SystemError(errno);
    return std::nullopt;
  }
  // flock belongs to this open file, not to the process: a second Acquire in the same process
  // fails too, and the kernel drops the lock when the process dies.
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int code = errno;
    close(fd);
    if (busy) *busy = code == EWOULDBLOCK;
    error = code == EWOULDBLOCK
                ? "another copy of Varandel is already using the data folder " + folder.string()
                : "cannot lock the data folder " + folder.string() + ": " + SystemError(code);
    return std::nullopt;
  }
  return DataFolderLock(folder, fd);
}

DataFolderLock::DataFolderLock(fs::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    folder_ = std::move(other.folder_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  Release();
}

void DataFolderLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the only descriptor releases the flock
  fd_ = -1;
}

}  // namespace rt
