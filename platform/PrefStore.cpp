/*
 * Keeps preferences in memory and saves their changes through a backend. Reads go through index_,
 * which points into values_, so both must change together. Writes and deletions also land in
 * pending_, which Flush hands to the backend's Commit. The slower Sync is separate: Flush marks it
 * as due, and Tick spaces it out while SyncNow does it at once.
 */
#include "platform/PrefStore.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/Log.h"

namespace rt {
namespace {

// Values of different types are never the same, so an int 1 replaced by a float 1.0 is a change.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats, so that 0.0 -> -0.0 counts as a change and NaN never reaches here
  // (memcpy: the browser's C++ library has no std::bit_cast).
  if (const float* fa = std::get_if<float>(&a)) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, fa, sizeof x);
    std::memcpy(&y, &std::get<float>(b), sizeof y);
    return x == y;
  }
  return a == b;
}

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::PrefStore(const std::filesystem::path& file, std::function<Clock::time_point()> clock)
    : file_(file), clock_(std::move(clock)) {
  PrefBackend::Loaded loaded;
  backend_ = OpenPrefBackend(file_, loaded);
  // Moved into place before indexing, because index_ must point at the entries in values_, not at
  // those in `loaded`.
  values_ = std::move(loaded.values);
  unread_ = std::move(loaded.unread);
  for (auto& [key, value] : values_)
    index_.emplace(key, &value);
}

PrefStore::~PrefStore() {
  // Flush may leave the sync for later when the last one was recent, hence the explicit SyncNow.
  Flush();
  SyncNow();  // the program's exit, or at least this store's
}

PrefValue* PrefStore::Find(std::string_view key) const {
  const auto it = index_.find(key);
  return it != index_.end() ? it->second : nullptr;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  // std::get_if gives null for a null pointer as well as for another type, so a missing key and a
  // key stored as a float both return the default.
  const int* value = std::get_if<int>(Find(key));
  return value != nullptr ? *value : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* value = std::get_if<float>(Find(key));
  return value != nullptr ? *value : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (const auto* value = std::get_if<std::string>(Find(key))) return *value;
  return std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

void PrefStore::Set(std::string_view key, PrefValue value) {
  if (PrefValue* stored = Find(key)) {
    // Storing an equal value leaves nothing pending, so it causes no save.
    if (SameValue(*stored, value)) return;
    *stored = value;
  } else {
    if (auto unread = unread_.find(key); unread != unread_.end()) unread_.erase(unread);
    // The value is copied here because it is moved into pending_ below. The index entry is made
    // from the map's own key and value, not from the caller's arguments.
    auto& [storedKey, storedValue] = *values_.emplace(std::string(key), value).first;
    index_.emplace(storedKey, &storedValue);
  }
  MarkPending(key, std::move(value));
}

void PrefStore::SetInt(std::string_view key, int value) {
  Set(key, value);
}

void PrefStore::SetFloat(std::string_view key, float value) {
  // Neither the SQLite table (NaN is NULL there) nor JSON can hold NaN: it would make every
  // later flush fail.
  if (std::isnan(value)) {
    Log::Error("refused to store NaN as the preference \"" + std::string(key) + "\"");
    return;
  }
  Set(key, value);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

void PrefStore::Erase(PrefValues::iterator it) {
  // The index goes first, since erasing from values_ destroys the key that `it` refers to.
  index_.erase(it->first);
  values_.erase(it);
}

// One entry per key, the latest change winning; an empty optional means deletion. Setting 1, then
// 2, then deleting leaves a single deletion.
void PrefStore::MarkPending(std::string_view key, std::optional<PrefValue> change) {
  if (auto it = pending_.find(key); it != pending_.end())
    it->second = std::move(change);
  else
    pending_.emplace(std::string(key), std::move(change));
}

void PrefStore::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    Erase(it);
  } else if (auto unread = unread_.find(key); unread != unread_.end()) {
    // An unread key has no value in memory but is still recorded as a deletion for the backend.
    unread_.erase(unread);
  } else {
    return;
  }
  MarkPending(key, std::nullopt);
}

void PrefStore::SetAside(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  if (backend_) {
    // Must come before Erase, which destroys the value passed here.
    backend_->KeepUnread(key, it->second);
    unread_.emplace(key);
  }
  // A change still waiting for this key is dropped, so the next Flush does not carry it.
  if (const auto change = pending_.find(key); change != pending_.end()) pending_.erase(change);
  Erase(it);
}

void PrefStore::DeleteAll() {
  // Nothing in memory, nothing pending, nothing unread: the store is already empty.
  if (values_.empty() && unread_.empty() && pending_.empty() && !clearAll_) return;
  values_.clear();
  index_.clear();
  unread_.clear();
  pending_.clear();
  // Changes made after this gather in pending_ as usual, and Commit receives them together with
  // the flag.
  clearAll_ = true;
}

void PrefStore::Flush() {
  if (!backend_ || (pending_.empty() && !clearAll_)) return;
  try {
    // When Commit returns false or throws, pending_ and clearAll_ stay as they are, so the next
    // Flush tries again.
    if (!backend_->Commit({values_, unread_, pending_, clearAll_})) return;
  } catch (const std::exception& error) {  // only an allocation failure gets here
    Log::Error(std::string("could not save the preferences: ") + error.what());
    return;
  }
  pending_.clear();
  clearAll_ = false;
  unsynced_ = true;
  Tick();
}

bool PrefStore::unsaved() const {
  return backend_ && (!pending_.empty() || clearAll_);
}

void PrefStore::Tick() {
  if (!unsynced_) return;
  const Clock::time_point now = clock_();
  // The first sync does not wait. Later ones within kSyncInterval stay due, so several flushes can
  // share one sync at a later Tick.
  if (everSynced_ && now - lastSync_ < kSyncInterval) return;
  lastSync_ = now;
  TakeSync();
}

void PrefStore::SyncNow() {
  if (!unsynced_) return;
  // Ignores the interval but restarts it, so the next Tick counts from here.
  lastSync_ = clock_();
  TakeSync();
}

void PrefStore::TakeSync() {
  unsynced_ = false;
  everSynced_ = true;
  ++syncs_;
  // backend_ is set whenever this runs: unsynced_ becomes true in Flush, which returns early
  // without a backend.
  backend_->Sync();
}

}  // namespace rt
