// The page's backend of the preference store: the same keys, types and values as the desktop's
// SQLite table, kept as one record in the browser's localStorage. One record written in one
// synchronous call makes a flush all or nothing, and committed when it returns: a reload, or a
// killed tab, right after it reads it back. When the browser moves the record to the disk is
// its own business (no page can ask for a sync), so Sync() has nothing to do: the grouped sync
// of the desktop's store is, in the page, whatever the browser does with its storage. IndexedDB
// would answer later, after the page may already be gone.
//
// The record: {"prefs": {"<key>": {"type": "int" | "float" | "string", "value": ...}, ...},
// "version": <n>} under "varandel/prefs" (the data folder's name and the store's). The version
// grows by one at every write, and a write over a newer one is refused (BrowserPrefStore.h):
// two tabs of the game never wipe each other's progress.
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "BrowserPrefStore.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// clang-format off
// The text and its length in bytes: a record someone edited may hold a NUL, and everything
// after it must reach the check (and the copy kept aside) too.
EM_JS(char*, vd_storage_get, (const char* name, int* length), {
  let text = null;
  try { text = window.localStorage.getItem(UTF8ToString(name)); } catch (e) { text = null; }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  HEAP32[length >> 2] = size - 1;
  return out;
});

// Copies a record as it is, whatever it holds: 1 when kept; 0 with the browser's reason.
EM_JS(int, vd_storage_copy, (const char* from, const char* to, char* error, int errorSize), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(from));
    if (text === null) throw new Error("the record is gone");
    window.localStorage.setItem(UTF8ToString(to), text);
    return 1;
  } catch (e) {
    stringToUTF8(String(e && e.message || e), error, errorSize);
    return 0;
  }
});

// 1 when kept; 0 with the browser's reason in `error` (full, or storage turned off).
EM_JS(int, vd_storage_set, (const char* name, const char* text, char* error, int errorSize), {
  try {
    window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
    return 1;
  } catch (e) {
    stringToUTF8(String(e && e.message || e), error, errorSize);
    return 0;
  }
});

EM_JS(void, vd_storage_remove, (const char* name), {
  try { window.localStorage.removeItem(UTF8ToString(name)); } catch (e) {}
});

// Versions as doubles: JavaScript's numbers hold whole numbers exactly up to 2^53.
EM_JS(void, vd_prefs_newer, (const char* name, double read, double found), {
  window.dispatchEvent(new CustomEvent("varandel-prefs-newer",
      {detail: {record: UTF8ToString(name), read: read, found: found}}));
});
// clang-format on

std::optional<std::string> StorageGet(const std::string& name) {
  int length = 0;
  char* text = vd_storage_get(name.c_str(), &length);
  if (!text) return std::nullopt;
  std::string out(text, static_cast<size_t>(length));
  std::free(text);
  return out;
}

// The text written is JSON, which says a NUL as \u0000, so it never holds one raw.

bool StorageSet(const std::string& name, const std::string& text, std::string& error) {
  char reason[256] = {};
  if (vd_storage_set(name.c_str(), text.c_str(), reason, sizeof reason)) return true;
  error = reason[0] ? reason : "the browser refused to keep it";
  return false;
}

bool StorageCopy(const std::string& from, const std::string& to, std::string& error) {
  char reason[256] = {};
  if (vd_storage_copy(from.c_str(), to.c_str(), reason, sizeof reason)) return true;
  error = reason[0] ? reason : "the browser refused to keep it";
  return false;
}

std::string RecordName(const fs::path& file) {
  return file.parent_path().filename().string() + "/" + file.stem().string();
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32] = {};
  const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(text, length);
}

// JSON has no words for these floats; they are written as JavaScript says them.
Json FloatJson(float value) {
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

// Why a stored row does not fit its declared type, or empty when it fits.
std::optional<std::string> Decode(const Json& row, PrefValue& out) {
  if (!row.is_object() || !row.contains("type") || !row["type"].is_string() ||
      !row.contains("value"))
    return "it is not a {\"type\", \"value\"} pair";
  const std::string type = row["type"].get<std::string>();
  const Json& value = row["value"];
  if (type == "int") {
    if (!value.is_number_integer()) return "the value is not an integer";
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return "the integer does not fit in 32 bits";
    out = static_cast<int>(v);
  } else if (type == "float") {
    if (value.is_string() && (value == "Infinity" || value == "-Infinity")) {
      out = value == "Infinity" ? std::numeric_limits<float>::infinity()
                                : -std::numeric_limits<float>::infinity();
      return std::nullopt;
    }
    if (!value.is_number()) return "the value is not a number";
    const double v = value.get<double>();
    if (std::abs(v) > std::numeric_limits<float>::max())
      return "the number does not fit in a float";
    out = static_cast<float>(v);
  } else if (type == "string") {
    if (!value.is_string()) return "the value is not text";
    out = value.get<std::string>();
  } else {
    return "the type '" + type + "' is unknown";
  }
  return std::nullopt;
}

Json Encode(const PrefValue& value) {
  if (const int* i = std::get_if<int>(&value)) return {{"type", "int"}, {"value", *i}};
  if (const float* f = std::get_if<float>(&value))
    return {{"type", "float"}, {"value", FloatJson(*f)}};
  return {{"type", "string"}, {"value", std::get<std::string>(value)}};
}

std::function<void(const browser_prefs::NewerRecord&)>& NewerHandler() {
  static std::function<void(const browser_prefs::NewerRecord&)> handler;
  return handler;
}

// The version a stored record carries; 0 for none (an older build's) or for text that does
// not read as a record at all.
std::uint64_t VersionOf(const Json& doc) {
  if (!doc.is_object() || !doc.contains("version")) return 0;
  const Json& version = doc["version"];
  return version.is_number_unsigned() ? version.get<std::uint64_t>() : 0;
}

class BrowserBackend final : public PrefBackend {
 public:
  explicit BrowserBackend(const fs::path& file) : record(RecordName(file)) {}

  void Start(Loaded& loaded) {
    const std::optional<std::string> text = StorageGet(record);
    if (!text) return;
    if (auto damage = Load(*text, loaded)) {
      loaded = {};
      unread.clear();
      MoveAside(*damage);
      return;
    }
    written = *text;
  }

  bool Commit(const Changes& changes) override {
    if (record.empty()) return true;  // memory only: the damaged record could not be kept aside
    if (const std::optional<std::string> now = StorageGet(record); now && *now != written) {
      // Someone else wrote since: read its version (the text compare spares that parse at
      // every flush of a tab that is alone).
      const std::uint64_t found = VersionOf(Json::parse(*now, nullptr, false));
      if (found > version) {
        Refuse(found);
        return false;
      }
    }
    for (auto it = unread.begin(); it != unread.end();)
      it = changes.unread.contains(it->first) ? std::next(it) : unread.erase(it);
    Json prefs = Json::object();
    for (const auto& [key, row] : unread)
      prefs[key] = row;
    for (const auto& [key, value] : changes.all)
      prefs[key] = Encode(value);
    const Json doc = {{"prefs", prefs}, {"version", version + 1}};
    std::string text = doc.dump();
    std::string error;
    if (!StorageSet(record, text, error)) {
      Log::Error("could not save the preferences to " + record +
                 " in the browser's storage: " + error + " (will retry at the next save)");
      return false;
    }
    ++version;
    written = std::move(text);
    return true;
  }

  void Sync() override {}  // the browser's storage moves to the disk when the browser wants

  void KeepUnread(std::string_view key, const PrefValue& value) override {
    if (!record.empty()) unread.insert_or_assign(std::string(key), Encode(value));
  }

 private:
  std::optional<std::string> Load(const std::string& text, Loaded& into) {
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
      return "it holds a NUL byte at byte " + std::to_string(nul) + " of " +
             std::to_string(text.size());
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "it is not JSON";
    if (!doc.is_object() || !doc.contains("prefs") || !doc["prefs"].is_object())
      return "it has no \"prefs\" object";
    if (doc.contains("version") && !doc["version"].is_number_unsigned())
      return "its version is not a whole number";
    version = VersionOf(doc);
    for (const auto& [key, row] : doc["prefs"].items()) {
      PrefValue value;
      if (auto unfit = Decode(row, value)) {
        Log::Error("skipped the preference \"" + key + "\" in " + record + ": " + *unfit);
        unread.emplace(key, row);
        into.unread.insert(key);
        continue;
      }
      into.values.insert_or_assign(key, std::move(value));
    }
    return std::nullopt;
  }

  // The damaged record is copied by the browser itself, so it is kept whole, byte for byte.
  void MoveAside(const std::string& damage) {
    std::string aside = record + ".corrupt-" + UtcStamp();
    for (int n = 1; StorageGet(aside); ++n)
      aside = record + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
    std::string error;
    if (!StorageCopy(record, aside, error)) {
      // Nothing is thrown away that could not be kept aside: the damaged record stays, and
      // this run's progress lives in memory only.
      Log::Error("the preference store " + record + " in the browser's storage is damaged (" +
                 damage + ") and could not be moved aside (" + error +
                 "); starting with no preferences, which will not be saved");
      record.clear();
      return;
    }
    vd_storage_remove(record.c_str());
    Log::Error("the preference store " + record + " in the browser's storage is damaged (" +
               damage + "); moved it aside to " + aside + " and starting with no preferences");
  }

  // Another tab saved newer progress: said once for each newer version, however often this
  // tab's flushes try again.
  void Refuse(std::uint64_t found) {
    if (found == refused) return;
    refused = found;
    Log::Error("did not save the preferences to " + record +
               " in the browser's storage: another tab of the game saved newer ones there "
               "(version " +
               std::to_string(found) + ", this tab's " + std::to_string(version) +
               "); this tab's changes are not saved");
    vd_prefs_newer(record.c_str(), static_cast<double>(version), static_cast<double>(found));
    if (const auto& handler = NewerHandler()) handler({record, version, found});
  }

  std::string record;         // its name in the browser's storage; empty in memory only
  std::uint64_t version = 0;  // the one read at the start, or this tab's last write
  std::string written;        // the text of that record, as it is in the storage
  std::uint64_t refused = 0;  // the newer version last said to the page
  // Rows that did not load (or were set aside) are written back as they were, until their key
  // is set or deleted.
  std::map<std::string, Json, std::less<>> unread;
};

}  // namespace

void browser_prefs::OnNewerRecord(std::function<void(const NewerRecord&)> handler) {
  NewerHandler() = std::move(handler);
}

std::unique_ptr<PrefBackend> OpenPrefBackend(const std::filesystem::path& file,
                                             PrefBackend::Loaded& loaded) {
  auto backend = std::make_unique<BrowserBackend>(file);
  backend->Start(loaded);
  return backend;
}

}  // namespace rt
