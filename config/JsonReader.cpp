#include "config/JsonReader.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Format.h"

namespace vd {

using nlohmann::json;

std::string DescribeJson(const json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "true or false";
  if (v.is_null()) return "null";
  return "the number " + v.dump();
}

JsonReader::JsonReader(const json* value, std::shared_ptr<State> state, std::string path)
    : value_(value), state_(std::move(state)), path_(std::move(path)) {}

JsonReader JsonReader::Root(const json& value, std::string source) {
  auto state = std::make_shared<State>();
  state->source = std::move(source);
  JsonReader r(&value, state, "");
  if (!value.is_object()) r.Fail("expected a JSON object, got " + DescribeJson(value));
  return r;
}

std::optional<json> JsonReader::LoadFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::exception& e) {
    error = file.string() + ": not JSON: " + e.what();
    return std::nullopt;
  }
}

std::string JsonReader::Where(std::string_view key) const {
  if (path_.empty()) return std::string(key);
  if (key.empty()) return path_;
  return path_ + "." + std::string(key);
}

void JsonReader::Fail(const std::string& problem) const {
  if (!state_->error.empty()) return;
  state_->error = state_->source + ": " + (path_.empty() ? "" : path_ + ": ") + problem;
}

void JsonReader::FailAt(std::string_view key, const std::string& problem) const {
  if (!state_->error.empty()) return;
  state_->error = state_->source + ": " + Where(key) + ": " + problem;
}

bool JsonReader::Has(std::string_view key) const {
  return value_->is_object() && value_->contains(key);
}

const json* JsonReader::Field(std::string_view key, bool required) const {
  read_.insert(std::string(key));
  if (!value_->is_object()) return nullptr;
  auto it = value_->find(key);
  if (it == value_->end()) {
    if (required) FailAt(key, "missing");
    return nullptr;
  }
  return &*it;
}

namespace {

std::string Range(double lo, double hi) {
  return rt::FormatFloat(static_cast<float>(lo)) + " to " + rt::FormatFloat(static_cast<float>(hi));
}

}  // namespace

int JsonReader::Int(std::string_view key, int lo, int hi) const {
  const json* v = Field(key, true);
  if (!v) return lo;
  if ((v->is_number_integer() || v->is_number_unsigned()) && v->get<int64_t>() >= lo &&
      v->get<int64_t>() <= hi)
    return static_cast<int>(v->get<int64_t>());
  FailAt(key, "expected a whole number from " + Range(lo, hi) + ", got " + DescribeJson(*v));
  return lo;
}

int JsonReader::Int(std::string_view key, int lo, int hi, int fallback) const {
  return Field(key, false) ? Int(key, lo, hi) : fallback;
}

float JsonReader::Number(std::string_view key, float lo, float hi) const {
  const json* v = Field(key, true);
  if (!v) return lo;
  if (v->is_number() && std::isfinite(v->get<double>()) && v->get<double>() >= lo &&
      v->get<double>() <= hi)
    return v->get<float>();
  FailAt(key, "expected a number from " + Range(lo, hi) + ", got " + DescribeJson(*v));
  return lo;
}

float JsonReader::Number(std::string_view key, float lo, float hi, float fallback) const {
  return Field(key, false) ? Number(key, lo, hi) : fallback;
}

bool JsonReader::Bool(std::string_view key, bool fallback) const {
  const json* v = Field(key, false);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  FailAt(key, "expected true or false, got " + DescribeJson(*v));
  return fallback;
}

std::string JsonReader::Text(std::string_view key) const {
  const json* v = Field(key, true);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  FailAt(key, "expected text, got " + DescribeJson(*v));
  return {};
}

std::string JsonReader::Text(std::string_view key, std::string fallback) const {
  return Field(key, false) ? Text(key) : fallback;
}

std::vector<std::string> JsonReader::Names(std::string_view key) const {
  std::vector<std::string> out;
  const json* v = Field(key, false);
  if (!v) return out;
  if (v->is_array()) {
    for (const auto& n : *v) {
      if (!n.is_string()) break;
      out.push_back(n.get<std::string>());
    }
    if (out.size() == v->size()) return out;
  }
  FailAt(key, "expected a list of names, got " + DescribeJson(*v));
  return {};
}

namespace {

std::optional<rt::Vec3> AsVector(const json& v) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    return std::nullopt;
  const rt::Vec3 out{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) return std::nullopt;
  return out;
}

}  // namespace

rt::Vec3 JsonReader::Vector(std::string_view key) const {
  const json* v = Field(key, true);
  if (!v) return {};
  if (auto out = AsVector(*v)) return *out;
  FailAt(key, "expected a position [x, y, z], got " + DescribeJson(*v));
  return {};
}

std::vector<rt::Vec3> JsonReader::Vectors(std::string_view key) const {
  std::vector<rt::Vec3> out;
  const json* v = Field(key, false);
  if (!v) return out;
  if (!v->is_array()) {
    FailAt(key, "expected a list of positions, got " + DescribeJson(*v));
    return {};
  }
  for (size_t i = 0; i < v->size(); ++i) {
    auto p = AsVector((*v)[i]);
    if (!p) {
      FailAt(std::string(key) + "[" + std::to_string(i) + "]",
             "expected a position [x, y, z], got " + DescribeJson((*v)[i]));
      return {};
    }
    out.push_back(*p);
  }
  return out;
}

rt::Vec3 JsonReader::Vector(std::string_view key, rt::Vec3 fallback) const {
  return Field(key, false) ? Vector(key) : fallback;
}

JsonReader JsonReader::Object(std::string_view key) const {
  static const json kEmpty = json::object();
  const json* v = Field(key, true);
  if (v && !v->is_object()) {
    FailAt(key, "expected an object, got " + DescribeJson(*v));
    v = nullptr;
  }
  return JsonReader(v ? v : &kEmpty, state_, Where(key));
}

std::vector<JsonReader> JsonReader::Objects(std::string_view key, size_t minimum) const {
  std::vector<JsonReader> out;
  const json* v = Field(key, true);
  if (!v) return out;
  if (!v->is_array()) {
    FailAt(key, "expected a list, got " + DescribeJson(*v));
    return out;
  }
  if (v->size() < minimum) {
    FailAt(key, "expected at least " + std::to_string(minimum) + " entries, got " +
                    std::to_string(v->size()));
    return out;
  }
  for (size_t i = 0; i < v->size(); ++i) {
    const std::string where = Where(key) + "[" + std::to_string(i) + "]";
    if (!(*v)[i].is_object()) {
      JsonReader(value_, state_, where).Fail("expected an object, got " + DescribeJson((*v)[i]));
      return {};
    }
    out.push_back(JsonReader(&(*v)[i], state_, where));
  }
  return out;
}

void JsonReader::Done() const {
  if (!value_->is_object()) return;
  for (const auto& [key, ignored] : value_->items())
    if (!read_.count(key)) {
      FailAt(key, "unknown key");
      return;
    }
}

rt::AnimatorController ReadAnimator(const JsonReader& r) {
  rt::AnimatorController c;
  c.defaultState = r.Text("default");
  for (const JsonReader& s : r.Objects("states", 1)) {
    rt::AnimatorController::State state;
    state.name = s.Text("name");
    state.length = s.Number("length", 0.01f, 600);
    state.loop = s.Bool("loop", true);
    if (s.Has("events")) {
      for (const JsonReader& e : s.Objects("events")) {
        state.events.push_back({e.Number("time", 0, state.length), e.Text("call")});
        e.Done();
      }
    }
    s.Done();
    c.states.push_back(std::move(state));
  }
  using K = rt::AnimatorController::Condition::Kind;
  if (r.Has("transitions")) {
    for (const JsonReader& t : r.Objects("transitions")) {
      rt::AnimatorController::Transition tr;
      tr.from = t.Text("from", "");
      tr.to = t.Text("to");
      for (auto& n : t.Names("when"))
        tr.conditions.push_back({n, K::IsTrue});
      for (auto& n : t.Names("unless"))
        tr.conditions.push_back({n, K::IsFalse});
      if (t.Has("trigger")) tr.conditions.push_back({t.Text("trigger"), K::Trigger});
      tr.exitTime = t.Number("exitTime", 0, 1, -1);
      t.Done();
      c.transitions.push_back(std::move(tr));
    }
  }
  r.Done();
  if (r.ok() && !c.FindState(c.defaultState))
    r.FailAt("default", "no state named \"" + c.defaultState + "\"");
  for (const auto& tr : c.transitions)
    if (r.ok() && !c.FindState(tr.to)) r.FailAt("transitions", "no state named \"" + tr.to + "\"");
  c.Resolve();
  return c;
}

}  // namespace vd
