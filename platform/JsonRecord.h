#pragma once
// Plain records filled from JSON objects by field name. A key that is missing, null or holds a
// value of the wrong kind leaves its field absent; the wrong kinds are noted with where they
// stood, so the caller can say what a server got wrong.
//
//   rt::JsonFields f(object, "", problems);
//   record.name = f.Text("name");
//   record.items = f.Array("items", [](rt::JsonFields& item) { return Item{item.Text("id")}; });
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

class JsonFields {
 public:
  // An answer's text as a JSON object; none, with the reason added to `problems`, when it is
  // not JSON or not an object.
  static std::optional<nlohmann::json> ParseObject(std::string_view text,
                                                   std::vector<std::string>& problems) {
    // The answer is its whole length: the parser would take a NUL for the end of the text and
    // accept a valid answer with anything after it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
      problems.push_back("the answer is not JSON: it holds a NUL byte at offset " +
                         std::to_string(nul) + " of " + std::to_string(text.size()));
      return std::nullopt;
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
      problems.push_back("the answer is not JSON");
      return std::nullopt;
    }
    if (!value.is_object()) {
      problems.push_back("the answer is JSON " + std::string(KindOf(value)) + ", not an object");
      return std::nullopt;
    }
    return value;
  }

  // Notes kept in `problems` per answer; beyond them only a count, added as the last note
  // when the outermost reader goes, so a feed of a million wrong elements costs a few lines.
  static constexpr size_t kMaxNotes = 10;

  // `where` names the object in notes ("apps[2]"); empty for the outermost one.
  JsonFields(const nlohmann::json& object, std::string where, std::vector<std::string>& problems)
      : object_(object),
        where_(std::move(where)),
        problems_(problems),
        dropped_(std::make_shared<size_t>(0)),
        outermost_(true) {}
  ~JsonFields() {
    if (outermost_ && *dropped_ > 0)
      problems_.push_back("and " + std::to_string(*dropped_) + " more problems");
  }
  JsonFields(const JsonFields&) = delete;
  JsonFields& operator=(const JsonFields&) = delete;

  std::optional<std::string> Text(std::string_view key) const {
    const nlohmann::json* value = Find(key, "a string", &nlohmann::json::is_string);
    if (!value) return std::nullopt;
    return value->get<std::string>();
  }

  // Each object of the array under `key`, mapped by `map(JsonFields&)`, in array order; none
  // when the key is absent or not an array. Elements that are not objects are left out.
  template <class Map>
  auto Array(std::string_view key, Map&& map) const
      -> std::optional<std::vector<std::invoke_result_t<Map&, JsonFields&>>> {
    const nlohmann::json* value = Find(key, "an array", &nlohmann::json::is_array);
    if (!value) return std::nullopt;
    std::vector<std::invoke_result_t<Map&, JsonFields&>> out;
    for (size_t i = 0; i < value->size(); ++i) {
      const std::string at = Path(key) + "[" + std::to_string(i) + "]";
      const nlohmann::json& element = (*value)[i];
      if (!element.is_object()) {
        Note(at + " is " + std::string(KindOf(element)) + ", not an object; left out");
        continue;
      }
      JsonFields fields(element, at, *this);
      out.push_back(map(fields));
    }
    return out;
  }

  static std::string_view KindOf(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a boolean";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "a binary value";
  }

 private:
  std::string Path(std::string_view key) const {
    return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
  }
  // An element's reader: its notes count against the same answer.
  JsonFields(const nlohmann::json& object, std::string where, const JsonFields& parent)
      : object_(object),
        where_(std::move(where)),
        problems_(parent.problems_),
        dropped_(parent.dropped_),
        outermost_(false) {}

  void Note(std::string problem) const {
    if (problems_.size() < kMaxNotes)
      problems_.push_back(std::move(problem));
    else
      ++*dropped_;
  }

  // The value under `key` if it is of the wanted kind. Null is how JSON says absent, so only
  // other kinds are noted.
  const nlohmann::json* Find(std::string_view key, std::string_view wanted,
                             bool (nlohmann::json::*is)() const noexcept) const {
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    if (!((*it).*is)()) {
      Note(Path(key) + " is " + std::string(KindOf(*it)) + ", not " + std::string(wanted) +
           "; taken as absent");
      return nullptr;
    }
    return &*it;
  }

  const nlohmann::json& object_;
  std::string where_;
  std::vector<std::string>& problems_;
  std::shared_ptr<size_t> dropped_;
  bool outermost_;
};

}  // namespace rt
