// The preference store of the web page: the same keys, types and values as the desktop's
// SQLite table, kept as one record in the browser's localStorage. One record written in one
// synchronous call makes a flush all or nothing, and done when it returns: a reload right
// after it reads it back. IndexedDB would answer later, after the page may already be gone.
//
// The record: {"prefs": {"<key>": {"type": "int" | "float" | "string", "value": ...}, ...}}
// under "varandel/prefs" (the data folder's name and the store's).
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/Log.h"
#include "platform/PrefStore.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// clang-format off
EM_JS(char*, vd_storage_get, (const char* name), {
  let text = null;
  try { text = window.localStorage.getItem(UTF8ToString(name)); } catch (e) { text = null; }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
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
// clang-format on

std::optional<std::string> StorageGet(const std::string& name) {
  char* text = vd_storage_get(name.c_str());
  if (!text) return std::nullopt;
  std::string out(text);
  std::free(text);
  return out;
}

bool StorageSet(const std::string& name, const std::string& text, std::string& error) {
  char reason[256] = {};
  if (vd_storage_set(name.c_str(), text.c_str(), reason, sizeof reason)) return true;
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

}  // namespace

struct PrefStore::Impl {
  using Values = std::map<std::string, PrefValue, std::less<>>;

  fs::path file;
  std::string record;  // its name in the browser's storage; empty in memory only
  Values values;
  // Rows that did not load are written back as they were, until their key is set or deleted.
  std::map<std::string, Json, std::less<>> unread;
  bool dirty = false;

  Impl() = default;

  explicit Impl(fs::path path) : file(std::move(path)), record(RecordName(file)) {
    const std::optional<std::string> text = StorageGet(record);
    if (!text) return;
    if (auto damage = Load(*text)) {
      values.clear();
      unread.clear();
      std::string aside = record + ".corrupt-" + UtcStamp();
      for (int n = 1; StorageGet(aside); ++n)
        aside = record + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
      std::string error;
      if (!StorageSet(aside, *text, error)) {
        // Nothing is thrown away that could not be kept aside: the damaged record stays, and
        // this run's progress lives in memory only.
        Log::Error("the preference store " + record + " in the browser's storage is damaged (" +
                   *damage + ") and could not be moved aside (" + error +
                   "); starting with no preferences, which will not be saved");
        record.clear();
        return;
      }
      vd_storage_remove(record.c_str());
      Log::Error("the preference store " + record + " in the browser's storage is damaged (" +
                 *damage + "); moved it aside to " + aside + " and starting with no preferences");
    }
  }

  std::optional<std::string> Load(const std::string& text) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "it is not JSON";
    if (!doc.is_object() || !doc.contains("prefs") || !doc["prefs"].is_object())
      return "it has no \"prefs\" object";
    for (const auto& [key, row] : doc["prefs"].items()) {
      PrefValue value;
      if (auto unfit = Decode(row, value)) {
        Log::Error("skipped the preference \"" + key + "\" in " + record + ": " + *unfit);
        unread.emplace(key, row);
        continue;
      }
      values.insert_or_assign(key, std::move(value));
    }
    return std::nullopt;
  }

  void Set(std::string_view key, PrefValue value) {
    if (auto u = unread.find(key); u != unread.end()) {
      unread.erase(u);
      dirty = true;
    }
    auto it = values.find(key);
    if (it != values.end() && it->second.index() == value.index() && it->second == value) return;
    values.insert_or_assign(std::string(key), std::move(value));
    dirty = true;
  }

  void Delete(std::string_view key) {
    if (auto it = values.find(key); it != values.end()) {
      values.erase(it);
      dirty = true;
    }
    if (auto u = unread.find(key); u != unread.end()) {
      unread.erase(u);
      dirty = true;
    }
  }

  void Flush() {
    if (record.empty() || !dirty) return;
    Json prefs = Json::object();
    for (const auto& [key, row] : unread)
      prefs[key] = row;
    for (const auto& [key, value] : values)
      prefs[key] = Encode(value);
    const Json doc = {{"prefs", prefs}};
    std::string error;
    if (!StorageSet(record, doc.dump(), error)) {
      Log::Error("could not save the preferences to " + record +
                 " in the browser's storage: " + error + " (will retry at the next save)");
      return;
    }
    dirty = false;
  }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::PrefStore(const std::filesystem::path& file) : impl_(std::make_unique<Impl>(file)) {}

PrefStore::~PrefStore() {
  Flush();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->values.find(key);
  if (it != impl_->values.end())
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  return std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
  return impl_->values.contains(key);
}

void PrefStore::SetInt(std::string_view key, int value) {
  impl_->Set(key, value);
}

void PrefStore::SetFloat(std::string_view key, float value) {
  // The desktop's table cannot hold NaN either; the same refusal keeps the two alike.
  if (std::isnan(value)) {
    Log::Error("refused to store NaN as the preference \"" + std::string(key) + "\"");
    return;
  }
  impl_->Set(key, value);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->Set(key, std::string(value));
}

void PrefStore::DeleteKey(std::string_view key) {
  impl_->Delete(key);
}

void PrefStore::DeleteAll() {
  if (impl_->values.empty() && impl_->unread.empty()) return;
  impl_->values.clear();
  impl_->unread.clear();
  impl_->dirty = true;
}

void PrefStore::Flush() {
  impl_->Flush();
}

const std::map<std::string, PrefValue, std::less<>>& PrefStore::All() const {
  return impl_->values;
}

const std::filesystem::path& PrefStore::file() const {
  return impl_->file;
}

}  // namespace rt
