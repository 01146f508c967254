#pragma once
// The persistent key-value preference store: int, float or text values under text keys.
// Reads and writes are served from memory at once; Flush() commits every change since the last
// flush in one transaction, at once. Making the commits survive a power cut (the disk sync) is
// grouped: at most once every 250 ms of the store's own clock while something committed is not
// yet synced, and at once at the moments the game names (SyncNow: the battle ends, the game
// pauses, the window loses its focus or hides, the scene changes, the program exits). A killed
// process loses nothing it flushed; a power cut loses at most the last quarter second.
// A store opened without a file keeps everything in memory.
//
// This front is the same for every backend; the backend linked in (the SQLite file on the
// desktop, the page's storage in the browser) only loads the records and commits them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace rt {

using PrefValue = std::variant<int, float, std::string>;
using PrefValues = std::map<std::string, PrefValue, std::less<>>;
using PrefKeys = std::set<std::string, std::less<>>;

// Where the records live. Made by OpenPrefBackend, which the backend linked in defines.
class PrefBackend {
 public:
  struct Loaded {
    PrefValues values;
    PrefKeys unread;  // records there that did not load; kept as they are
  };
  // What a flush commits: everything since the last successful commit.
  struct Changes {
    // Everything readable once this commit is in, and the unread keys still kept.
    const PrefValues& all;
    const PrefKeys& unread;
    // A value to write, or nullopt for a delete; after `clearAll` when that is set.
    const std::map<std::string, std::optional<PrefValue>, std::less<>>& changed;
    bool clearAll;  // every record, read or unread, goes first
  };

  virtual ~PrefBackend() = default;
  // One all-or-nothing transaction, done when this returns. False when it failed: the backend
  // has said why in the log, and the same changes (and any later ones) come again next time.
  virtual bool Commit(const Changes& changes) = 0;
  // Makes what was committed survive a power cut (not only a killed process).
  virtual void Sync() = 0;
  // A readable value the game has set aside: kept as it is, unread, until written or deleted.
  virtual void KeepUnread(std::string_view /*key*/, const PrefValue& /*value*/) {}
};

std::unique_ptr<PrefBackend> OpenPrefBackend(const std::filesystem::path& file,
                                             PrefBackend::Loaded& loaded);

class PrefStore {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest a commit waits for its disk sync, and the shortest time between two syncs
  // outside the named moments.
  static constexpr std::chrono::milliseconds kSyncInterval{250};

  // A store that lives in memory only (tests, tools).
  PrefStore();
  // Opens (or creates) the store at `file`. A file that is not a valid store is moved aside as
  // "<file>.corrupt-<UTC time>", one error line names both paths, and the store starts empty.
  // Never throws for bad files; throws std::runtime_error only when the folder cannot be
  // written at all. `clock` is the store's own monotonic clock for grouping the syncs (tests
  // drive one of their own); never the game's.
  explicit PrefStore(
      const std::filesystem::path& file,
      std::function<Clock::time_point()> clock = [] { return Clock::now(); });
  ~PrefStore();  // flushes and syncs
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // A key stored with another type reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  // Reads of `key` give the default from now on, but the record stays where it is until the key
  // is written or deleted: for a stored value the game cannot use, which must not be lost unseen.
  void SetAside(std::string_view key);
  void DeleteAll();

  // Commits every change since the last flush in one transaction, at once; syncs it too when
  // the last sync is kSyncInterval old.
  void Flush();
  // Changes a flush has not yet committed (the last one failed, or none ran since).
  bool unsaved() const;

  // The frame's look at the store's clock: takes the sync a commit is waiting for once the
  // last one is kSyncInterval old. Reads no clock while nothing waits.
  void Tick();
  // A moment that syncs at once whatever is committed and not yet synced; nothing otherwise.
  void SyncNow();
  // Something committed that no sync has made durable yet.
  bool unsynced() const { return unsynced_; }
  // The syncs this store has asked its backend for.
  long syncs() const { return syncs_; }

  const PrefValues& All() const { return values_; }
  // Where the store lives; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }

 private:
  PrefValue* Find(std::string_view key) const;
  void Set(std::string_view key, PrefValue value);
  void Erase(PrefValues::iterator it);
  void MarkPending(std::string_view key, std::optional<PrefValue> change);
  void TakeSync();

  std::filesystem::path file_;
  std::unique_ptr<PrefBackend> backend_;  // none in memory only
  std::function<Clock::time_point()> clock_;
  PrefValues values_;
  // The same values by key through a hash, for reads: some keys are read every frame
  // ("tutorial"), and a hash and one comparison cost less than the walk down the ordered map.
  // The views and pointers are into the map's nodes, which stay put until their key is erased.
  std::unordered_map<std::string_view, PrefValue*> index_;
  // Records that did not load (or were set aside); only a delete (or DeleteAll) is a change.
  PrefKeys unread_;
  // Changes since the last successful commit: a value to write, or nullopt for a delete.
  std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
  bool clearAll_ = false;
  bool unsynced_ = false;
  bool everSynced_ = false;
  Clock::time_point lastSync_{};
  long syncs_ = 0;
};

}  // namespace rt
