#pragma once
// The persistent key-value preference store: int, float or text values under text keys.
// Reads and writes are served from memory at once; Flush() makes every change since the last
// flush durable in one transaction. A store opened without a file keeps everything in memory.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

using PrefValue = std::variant<int, float, std::string>;

class PrefStore {
 public:
  // A store that lives in memory only (tests, tools).
  PrefStore();
  // Opens (or creates) the SQLite store at `file`. A file that is not a valid store is moved
  // aside as "<file>.corrupt-<UTC time>", one error line names both paths, and the store
  // starts empty. Never throws for bad files; throws std::runtime_error only when the folder
  // cannot be written at all.
  explicit PrefStore(const std::filesystem::path& file);
  ~PrefStore();  // flushes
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
  // Reads of `key` give the default from now on, but the row stays in the file until the key is
  // written or deleted: for a stored value the game cannot use, which must not be lost unseen.
  void SetAside(std::string_view key);
  void DeleteAll();

  // Writes every change since the last flush in one durable transaction.
  void Flush();
  // Changes a flush has not yet made durable (the last one failed, or none ran since).
  bool unsaved() const;

  const std::map<std::string, PrefValue, std::less<>>& All() const;
  // Where the store lives; empty for an in-memory store.
  const std::filesystem::path& file() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
