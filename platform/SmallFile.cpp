/*
 * Reads a regular file whole into a string, or gives nullopt with the reason in `problem`. The
 * file is opened first and its kind and size are asked of the open descriptor, so what is checked
 * is what is read, even if the path is replaced meanwhile.
 */
#include "platform/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rt {
namespace {

std::string SystemError(int code) {
  return std::generic_category().message(code);
}

// Whole mebibytes are shortened: 4194304 gives "4 MiB", while 5000 stays "5000 bytes".
std::string Size(size_t bytes) {
  return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                        : std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::string& problem,
                                         size_t maxBytes) {
  // Non-blocking, so opening a FIFO with no writer returns at once; it is refused below.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    problem = SystemError(errno);
    return std::nullopt;
  }
  // Closes the descriptor on every return below; made only after a successful open, so it never
  // holds -1.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    problem = SystemError(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = S_ISDIR(info.st_mode) ? SystemError(EISDIR) : "not a regular file";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    problem = "is larger than " + Size(maxBytes);
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any byte came, so nothing is lost by reading again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = SystemError(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      problem = "is larger than " + Size(maxBytes);
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace rt
