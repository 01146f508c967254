/*
 * Checks which folder is chosen for the game's data and that one holder at a time can lock it. The
 * choice is tested by setting the environment for each row of a table and putting it back
 * afterwards. The lock is tested through Acquire, which gives an empty optional and a message in
 * `error` when it fails. A further Acquire on the same folder serves as the probe for whether the
 * lock is still held. Ownership follows the lock object through moves and ends with the object or
 * with its process.
 */
#include "platform/DataFolder.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rt::DataFolderLock;

using TempFolder = vdtest::TempDir;

// Sets (or, for nullopt, unsets) a variable and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string at once, because the text getenv points to may change when the variable
    // is set.
    if (const char* old = std::getenv(name)) old_ = old;
    Put(value);
  }
  // If the variable was not set before, `old_` is empty and it is unset again rather than left as
  // an empty string.
  ~ScopedEnv() { Put(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Put(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }
  // Just the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// The home folder from the user database, which the resolver falls back on without HOME. An empty
// path if the user has no entry.
fs::path UserDatabaseHome() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? fs::path(entry->pw_dir) : fs::path();
}

TEST(ResolveDataFolder, FollowsOverrideThenAbsoluteXdgThenHome) {
  TempFolder temp;
  const fs::path root = temp.path();
  const std::string xdgDir = (root / "xdg").string(), homeDir = (root / "home").string();
  const fs::path fromHome = root / "home" / ".local" / "share" / "varandel";
  struct Case {
    const char* name;
    std::optional<fs::path> override;
    std::optional<std::string> xdg, home;
    fs::path expected;
  };
  // Taken in order of precedence. An override is used exactly as given, even a relative one, while
  // the XDG and home folders get the game's own folder added. An XDG value that is relative or
  // empty counts as not set.
  const Case cases[] = {
      {"override wins", root / "saves", xdgDir, homeDir, root / "saves"},
      {"relative override kept", fs::path("saves"), xdgDir, homeDir, "saves"},
      {"absolute xdg", std::nullopt, xdgDir, homeDir, root / "xdg" / "varandel"},
      {"relative xdg ignored", std::nullopt, "xdg", homeDir, fromHome},
      {"empty xdg ignored", std::nullopt, "", homeDir, fromHome},
      {"no xdg", std::nullopt, std::nullopt, homeDir, fromHome},
      {"no HOME either", std::nullopt, std::nullopt, std::nullopt,
       UserDatabaseHome() / ".local" / "share" / "varandel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are restored at the end of each row, so no row sees the values of the one before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(rt::ResolveDataFolder(c.override), c.expected);
  }
  // Resolving just works out a path; none of the folders named above may have been created.
  EXPECT_TRUE(fs::is_empty(root));
}

// The order of a directory listing is unspecified, so comparing the result with a list holds just
// for a folder with a single entry.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

std::string BusyMessage(const fs::path& folder) {
  return "another copy of Varandel is already using the data folder " + folder.string();
}

TEST(DataFolderLock, CreatesTheFolderAndNothingButTheLockFile) {
  TempFolder temp;
  // Three levels are missing, so the missing parents have to be created too.
  const fs::path folder = temp.path() / "a" / "b" / "varandel";
  std::string error;
  auto lock = DataFolderLock::Acquire(folder, error);
  ASSERT_TRUE(lock) << error;
  EXPECT_EQ(lock->folder(), folder);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"varandel.lock"});
  EXPECT_EQ(fs::file_size(folder / "varandel.lock"), 0u);
}

TEST(DataFolderLock, IsExclusiveUntilTheLastOwnerLetsGo) {
  TempFolder temp;
  std::string error;
  auto first = DataFolderLock::Acquire(temp.path(), error);
  ASSERT_TRUE(first) << error;
  // The rival comes from this same process, so the lock has to work within one process as well.
  // Plain fcntl record locks belong to the process and would let this attempt through.
  EXPECT_FALSE(DataFolderLock::Acquire(temp.path(), error));
  EXPECT_EQ(error, BusyMessage(temp.path()));

  // Moving the lock keeps it held; the moved-from object must not release it.
  std::optional<DataFolderLock> moved(std::move(*first));
  first.reset();
  // Emptied so that the message checked next must come from this attempt, not the earlier one.
  error.clear();
  EXPECT_FALSE(DataFolderLock::Acquire(temp.path(), error));
  EXPECT_EQ(error, BusyMessage(temp.path()));

  moved.reset();
  EXPECT_TRUE(DataFolderLock::Acquire(temp.path(), error)) << error;
}

TEST(DataFolderLock, MoveAssignmentReleasesTheLockItReplaces) {
  TempFolder a, b;
  std::string error;
  auto onA = DataFolderLock::Acquire(a.path(), error);
  auto onB = DataFolderLock::Acquire(b.path(), error);
  ASSERT_TRUE(onA && onB) << error;
  *onA = std::move(*onB);
  // `onB` has given its lock away, so destroying it must leave the lock on `b` alone; `onA` now
  // holds that one and has let go of `a`.
  onB.reset();
  EXPECT_EQ(onA->folder(), b.path());
  EXPECT_TRUE(DataFolderLock::Acquire(a.path(), error)) << error;
  EXPECT_FALSE(DataFolderLock::Acquire(b.path(), error));
}

TEST(DataFolderLock, FailsWithTheFolderAndReasonWhenTheFolderCannotBeMade) {
  TempFolder temp;
  const fs::path blocker = temp.path() / "blocker";
  std::ofstream(blocker) << "a plain file";
  // In the first case a parent of the folder is a plain file, in the second the folder itself is.
  // Both have to end with the same reason, and the file has to survive.
  for (const fs::path& folder : {blocker / "varandel", blocker}) {
    SCOPED_TRACE(folder);
    std::string error;
    EXPECT_FALSE(DataFolderLock::Acquire(folder, error));
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_regular_file(blocker));
}

TEST(DataFolderLock, HeldByAnotherProcessUntilItDies) {
  TempFolder temp;
  vdtest::Child child = vdtest::Spawn(VARANDEL_HELPER_hold_data_lock, {temp.path().string()});
  // Blocks until the child has the lock (or has died, which ends the output early).
  const std::string printed = vdtest::ReadLine(child);
  EXPECT_EQ(printed, "locked\n");

  std::string error;
  EXPECT_FALSE(DataFolderLock::Acquire(temp.path(), error));
  EXPECT_EQ(error, BusyMessage(temp.path()));

  // The lock has to end with the process that holds it, so that a copy of the game that died does
  // not shut out the next one.
  vdtest::KillAndCollect(child);
  EXPECT_TRUE(DataFolderLock::Acquire(temp.path(), error)) << error;
}

}  // namespace
