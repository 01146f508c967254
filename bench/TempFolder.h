#pragma once
// A fresh temporary folder for one benchmark's data, removed with everything in it afterwards.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vdbench {

class TempFolder {
 public:
  enum class Where { Disk, Memory };
  // On Memory the folder is on the memory file system (/dev/shm) where there is one, so that
  // saves cost no disk syncs inside what is timed.
  explicit TempFolder(Where where = Where::Disk) {
    std::error_code ec;
    const std::filesystem::path base =
        where == Where::Memory && std::filesystem::is_directory("/dev/shm", ec)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
    std::string pattern = (base / "varandel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vdbench
