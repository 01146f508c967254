#pragma once
// Reading authored JSON with every value checked. A reader walks one object or array; the
// first problem anywhere below the root is kept, with the file and the path to the value
// ("content/enemies.json: kinds[2].speed: expected a number from 0 to 100, got text"), and
// reads after it return their defaults so the caller can finish and then look at error().
//
//   JsonReader root = JsonReader::Root(doc, "content/tower.json");
//   def.damage = root.Int("damage", 1, 10000);
//   def.reload = root.Number("reload", 0.1f, 60, 2.0f);  // optional, 2 when absent
//   root.Done();  // any key not read is an unknown key
//   if (!root.ok()) return root.error();
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animator.h"
#include "platform/Math.h"

namespace vd {

// The field is a few hundred units across; these leave room for any sane layout.
inline constexpr float kMaxCoordinate = 10000;
inline constexpr float kMaxEdge = 1000;

// Parses a JSON text; none, with the problem in `error` (without the parser's exception id),
// when it is not JSON or an object in it repeats a key: the last value would quietly win.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error);
// The quick reading ParseJsonText tries first: the same document the library's parser makes,
// or none where it is not sure (then the library reads the text, and names any problem).
std::optional<nlohmann::json> ParseJsonQuickly(std::string_view text);

// A file's whole text; none when it cannot be read.
std::optional<std::string> ReadFileText(const std::filesystem::path& file);

// While one lives, every file JsonReader::LoadFile reads on this thread is noted with the text
// it had (none when it could not be read): what a cache of content parsed from those files
// compares with the files as they are now.
struct FileText {
  std::filesystem::path file;
  std::optional<std::string> text;
};
class FileReadRecorder {
 public:
  explicit FileReadRecorder(std::vector<FileText>& into);
  ~FileReadRecorder();
  FileReadRecorder(const FileReadRecorder&) = delete;
  FileReadRecorder& operator=(const FileReadRecorder&) = delete;
  static void Note(const std::filesystem::path& file, const std::optional<std::string>& text);

 private:
  std::vector<FileText>* previous_;
};

class JsonReader {
 public:
  static JsonReader Root(const nlohmann::json& value, std::string source);
  // Reads and parses a file; nullopt with `error` naming the file and the problem.
  static std::optional<nlohmann::json> LoadFile(const std::filesystem::path& file,
                                                std::string& error);

  bool ok() const { return state_->error.empty(); }
  const std::string& error() const { return state_->error; }
  // Records a problem at this reader's place (the first one wins).
  void Fail(const std::string& problem) const;
  void FailAt(std::string_view key, const std::string& problem) const;

  bool Has(std::string_view key) const;
  int Int(std::string_view key, int lo, int hi) const;
  int Int(std::string_view key, int lo, int hi, int fallback) const;
  float Number(std::string_view key, float lo, float hi) const;
  float Number(std::string_view key, float lo, float hi, float fallback) const;
  bool Bool(std::string_view key, bool fallback) const;
  std::string Text(std::string_view key) const;
  std::string Text(std::string_view key, std::string fallback) const;
  // An optional list of texts; empty when absent.
  std::vector<std::string> Names(std::string_view key) const;
  // A list of exactly `count` whole numbers, each from lo to hi; zeros when it is not one.
  std::vector<int> Ints(std::string_view key, size_t count, int lo, int hi) const;
  // A list of positions [[x, y, z], ...]; empty when absent.
  std::vector<rt::Vec3> Vectors(std::string_view key) const;
  // [x, y, z], each from -kMaxCoordinate to kMaxCoordinate.
  rt::Vec3 Vector(std::string_view key) const;
  rt::Vec3 Vector(std::string_view key, rt::Vec3 fallback) const;
  // The edges of a box [x, y, z], each above 0 and at most kMaxEdge.
  rt::Vec3 Size(std::string_view key) const;
  // A name other things find this one by: letters, digits, '_', '-' and '.', not empty.
  std::string Name(std::string_view key) const;
  // A picture the interface draws, or a sound the game makes (config/KnownNames.h).
  std::string Sprite(std::string_view key) const;
  std::string Sprite(std::string_view key, std::string fallback) const;
  std::string Clip(std::string_view key) const;

  // A nested object; a missing or wrong one is a problem and gives an empty reader.
  JsonReader Object(std::string_view key) const;
  // The elements of an array under `key` (each must be an object); at least `minimum`.
  std::vector<JsonReader> Objects(std::string_view key, size_t minimum = 0) const;

  // Every key of this object that was not read is an unknown key.
  void Done() const;
  // The same for every object any reader of this document was made for, nested ones too: a
  // name the game does not know ("clips.animationIn") would otherwise be passed over in
  // silence. Call once the whole document is read; returns error().
  const std::string& CheckEveryKeyRead() const;

  const nlohmann::json& value() const { return *value_; }
  const std::string& path() const { return path_; }

 private:
  struct State {
    std::string source;
    std::string error;
    // Each object a reader was made for, with its path, in the order they were met; and
    // every key read anywhere (the document's own strings, in the order read, sorted when
    // the document is checked: a set's insert cost more than all the rest of a read).
    std::vector<std::pair<const nlohmann::json*, std::string>> objects;
    std::set<const nlohmann::json*> seen;
    std::vector<const std::string*> read;
  };
  JsonReader(const nlohmann::json* value, std::shared_ptr<State> state, std::string path);
  const nlohmann::json* Field(std::string_view key, bool required) const;
  std::string Where(std::string_view key) const;

  const nlohmann::json* value_;
  std::shared_ptr<State> state_;
  std::string path_;
  // The keys of this object read so far (the document's own strings, no copies).
  mutable std::vector<const std::string*> read_;
};

// The two ways a content file is read, around one `read(const JsonReader& root, T& out)`
// that returns root.error(): from text (tests) and from a file in the content folder.
template <class T, class Read>
std::string ParseContentText(std::string_view text, std::string_view source, T& out, Read read) {
  std::string error;
  const std::optional<nlohmann::json> doc = ParseJsonText(text, error);
  if (!doc) return std::string(source) + ": " + error;
  const JsonReader root = JsonReader::Root(*doc, std::string(source));
  if (std::string problem = read(root, out); !problem.empty()) return problem;
  return root.CheckEveryKeyRead();
}

// Result is a {std::optional<T> content; std::string error;} pair.
template <class Result, class Read>
Result LoadContentFile(const std::filesystem::path& file, Read read) {
  Result result;
  const auto doc = JsonReader::LoadFile(file, result.error);
  if (!doc) return result;
  typename decltype(result.content)::value_type content{};
  const JsonReader root = JsonReader::Root(*doc, file.string());
  result.error = read(root, content);
  if (result.error.empty()) result.error = root.CheckEveryKeyRead();
  if (result.error.empty()) result.content = std::move(content);
  return result;
}

// An animator controller:
//   {"default": "idle",
//    "states": [{"name": "shoot", "length": 0.6, "loop": false,
//                "events": [{"time": 0.3, "call": "Shoot"}]}, ...],
//    "transitions": [{"from": "idle", "to": "shoot", "when": ["attack"],
//                     "unless": ["run"], "trigger": "dead", "exitTime": 1.0}, ...]}
// "from" left out means any state; "when"/"unless" name bools, "trigger" a trigger.
rt::AnimatorController ReadAnimator(const JsonReader& r);
// The same, where the code drives the animator with exactly these bools and triggers: a
// condition on any other name could never hold.
struct AnimatorParameters {
  std::vector<std::string_view> bools, triggers;
};
rt::AnimatorController ReadAnimator(const JsonReader& r, const AnimatorParameters& parameters);

// A short description of a JSON value for messages: "text", "the number 3", "an array"...
std::string DescribeJson(const nlohmann::json& v);

}  // namespace vd
