#pragma once
// Where the game keeps the player's files, and the lock that keeps a second copy of the game
// from using the same folder at the same time.
#include <filesystem>
#include <optional>
#include <string>

namespace rt {

// The override when given; else $XDG_DATA_HOME/varandel when XDG_DATA_HOME is an absolute path;
// else $HOME/.local/share/varandel (the home folder from the user database when HOME is unset
// or relative). Empty when no home folder can be found. Creates nothing.
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& override);

// An exclusive lock on "<folder>/varandel.lock", held until the object is destroyed or the
// process dies.
class DataFolderLock {
 public:
  // Creates the folder if needed and takes the lock without waiting. On failure returns nullopt
  // and sets `error` to a sentence for the player (another copy of the game holds the lock, or
  // the folder cannot be created or opened). Writes nothing but the empty lock file.
  // `busy`, when given, tells the first case (another copy) from the others.
  static std::optional<DataFolderLock> Acquire(const std::filesystem::path& folder,
                                               std::string& error, bool* busy = nullptr);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  DataFolderLock(std::filesystem::path folder, int fd);
  void Release();

  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace rt
