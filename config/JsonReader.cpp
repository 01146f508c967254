/*
 * Reads authored JSON into checked values and words the first problem for the file's author.
 * LoadFile passes the text to ParseJsonText, which tries a quick parser and falls back on
 * nlohmann's; Root wraps the document, and Object and Objects hand out readers for its parts.
 * These readers share one State with the source's name, the first error and the keys read, so a
 * getter can fail, return a usable default and let the caller go on. Done and CheckEveryKeyRead
 * then look for keys nobody read. Readers point into the document, which must outlive them
 * unchanged.
 */
#include "config/JsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "config/KnownNames.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace vd {

using nlohmann::json;

// Words a value for "got ..." messages. Objects, arrays and texts are named by type alone, so a
// long one does not flood the message; a number is shown in full.
std::string DescribeJson(const json& v) {
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "true or false";
  if (v.is_null()) return "null";
  return "the number " + v.dump();
}

// Lists a non-empty object the first time a reader is made for it, with the path it was reached
// by, for CheckEveryKeyRead. An object opened twice stays listed once, and the shared empty object
// that Object() falls back on is not listed.
JsonReader::JsonReader(const json* value, std::shared_ptr<State> state, std::string path)
    : value_(value), state_(std::move(state)), path_(std::move(path)) {
  if (value_->is_object() && !value_->empty() && state_->seen.insert(value_).second)
    state_->objects.emplace_back(value_, path_);
}

// A document that is not an object is refused here, yet a reader is still returned: its getters
// find nothing and the message set here stays.
JsonReader JsonReader::Root(const json& value, std::string source) {
  auto state = std::make_shared<State>();
  state->source = std::move(source);
  JsonReader r(&value, state, "");
  if (!value.is_object()) r.Fail("expected a JSON object, got " + DescribeJson(value));
  return r;
}

namespace {

// Builds the document as the library's own parser does, and notes the first key met twice in
// one object (the library would let the last value quietly win).
class DocumentBuilder {
 public:
  json root;
  std::string repeated;
  std::string failure;

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
  bool string(json::string_t& v) { return Put(std::move(v)); }
  bool binary(json::binary_t& v) { return Put(std::move(v)); }
  bool start_object(std::size_t) { return Open(json::value_t::object); }
  bool start_array(std::size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // A repeated key does not stop the parse: its value overwrites the earlier one and the key is
  // remembered, so that a syntax error further on can still be reported first.
  bool key(json::string_t& name) {
    auto& members = open_.back()->get_ref<json::object_t&>();
    auto [it, added] = members.try_emplace(std::move(name));
    if (!added && repeated.empty()) repeated = it->first;
    member_ = &it->second;
    return true;
  }
  // The exception is passed in, not thrown; its text is kept for ParseJsonText, and false ends the
  // parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    failure = e.what();
    return false;
  }

 private:
  // Puts a value where the parse stands: as the root when nothing is open, at the end of an open
  // array, or in the member that key() has just made. Returns its address so that Open can go down
  // into it.
  template <class V>
  json* Place(V&& v) {
    if (open_.empty()) {
      root = json(std::forward<V>(v));
      return &root;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.get_ref<json::array_t&>().emplace_back(std::forward<V>(v));
      return &parent.get_ref<json::array_t&>().back();
    }
    *member_ = json(std::forward<V>(v));
    return member_;
  }
  template <class V>
  bool Put(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }
  // The address stays good while the container is open, since the array or object around it gets
  // no new entries until this one is closed.
  bool Open(json::value_t type) {
    open_.push_back(Place(type));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  // The containers not yet closed, outermost first.
  std::vector<json*> open_;
  // Where the next value of the open object goes; set by key() just before that value arrives.
  json* member_ = nullptr;
};

// A reader for the plain JSON that authored files are made of, several times faster than the
// library's own: it builds the same document (the same kinds of numbers with the same bits, the
// same texts) straight from the text. It reads only what it is sure of, and gives up (none) on
// anything else: a text that is not JSON, a repeated key, escapes other than the one-letter
// ones, any byte beyond ASCII, numbers beyond what a double holds, very deep nesting. The
// library then reads that text again and says what it makes of it, as before.
class QuickParser {
 public:
  // Keeps pointers into the text, which must outlive the parser.
  explicit QuickParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // The whole text must be used up: after the value only white space may follow, so "{} x" is
  // given up.
  bool Document(json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

 private:
  // Bounds the recursion. The outermost container has depth 1, so 200 nested ones are read here
  // and a 201st is left to the library.
  static constexpr int kMaxDepth = 200;

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
      ++p_;
  }

  // On success p_ stands just after the value. After a false, p_ and `out` are of no use, and the
  // failure goes straight up to Document.
  bool Value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(out, depth + 1);
      case '[':
        return Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = json(std::move(text));
        return true;
      }
      case 't':
        return Word("true", out, json(true));
      case 'f':
        return Word("false", out, json(false));
      case 'n':
        return Word("null", out, json(nullptr));
      default:
        return Number(out);
    }
  }

  // What follows the word is left to the caller: "truex" matches here and fails at the 'x', which
  // is neither a comma nor a closing bracket.
  bool Word(std::string_view word, json& out, json value) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  bool Object(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '{'
    out = json(json::value_t::object);
    auto& members = out.get_ref<json::object_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    while (true) {
      // After a comma the loop asks for a key again, so a trailing comma as in {"a":1,} is given
      // up.
      SkipSpace();
      if (p_ == end_ || *p_ != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      // The member is made first, as null, and its value is then parsed in place without a copy.
      const auto [it, added] = members.try_emplace(std::move(key));
      if (!added) return false;  // the library says which key, and what else is wrong
      if (!Value(it->second, depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  bool Array(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '['
    out = json(json::value_t::array);
    auto& items = out.get_ref<json::array_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    while (true) {
      SkipSpace();
      // The element is added before it is parsed and filled in place; the list does not grow
      // meanwhile, so the reference holds. In [1,] the value after the comma starts with ']',
      // which Number turns down.
      items.emplace_back();
      if (!Value(items.back(), depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  // After the opening quote's position; printable ASCII and the one-letter escapes only.
  bool String(std::string& out) {
    ++p_;  // '"'
    // `start` marks the beginning of a run of plain characters, copied in one go at the next
    // escape or at the closing quote.
    const char* start = p_;
    while (p_ != end_) {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(start, p_);
        ++p_;
        return true;
      }
      // JSON allows no raw control characters in a text, and bytes from 0x80 up need a UTF-8
      // check, which is left to the library.
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        ++p_;
        continue;
      }
      out.append(start, p_);
      if (++p_ == end_) return false;
      switch (*p_) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          return false;  // \u and anything else: the library's
      }
      // The next run begins after the escape letter.
      start = ++p_;
    }
    return false;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, kept as the library keeps it: a whole
  // number as unsigned (or, with a minus, signed) when it fits, anything else as a double.
  bool Number(json& out) {
    const char* start = p_;
    const char* q = p_;
    const bool negative = q != end_ && *q == '-';
    if (negative) ++q;
    if (q == end_ || !Digit(*q)) return false;
    // A leading 0 ends the whole part, so for "007" the number is 0 and the caller gives up at the
    // next digit.
    if (*q == '0') {
      ++q;
    } else {
      while (q != end_ && Digit(*q))
        ++q;
    }
    bool whole = true;
    if (q != end_ && *q == '.') {
      whole = false;
      ++q;
      if (q == end_ || !Digit(*q)) return false;
      while (q != end_ && Digit(*q))
        ++q;
    }
    if (q != end_ && (*q == 'e' || *q == 'E')) {
      whole = false;
      ++q;
      if (q != end_ && (*q == '+' || *q == '-')) ++q;
      if (q == end_ || !Digit(*q)) return false;
      while (q != end_ && Digit(*q))
        ++q;
    }
    p_ = q;
    // The sign picks the type: 5 is kept as unsigned, -5 as signed. 18446744073709551616 is one
    // more than 64 bits hold, fails the conversion and goes on to the double below.
    if (whole) {
      if (negative) {
        int64_t v = 0;
        const auto [stop, ec] = std::from_chars(start, q, v);
        if (ec == std::errc{} && stop == q) {
          out = json(static_cast<json::number_integer_t>(v));
          return true;
        }
      } else {
        uint64_t v = 0;
        const auto [stop, ec] = std::from_chars(start, q, v);
        if (ec == std::errc{} && stop == q) {
          out = json(static_cast<json::number_unsigned_t>(v));
          return true;
        }
      }
      // Too long for 64 bits: the library takes it as a double, and so do we below.
    }
    double v = 0;
    const auto [stop, ec] = std::from_chars(start, q, v);
    if (ec != std::errc{} || stop != q) return false;  // beyond a double's range: the library's
    out = json(static_cast<json::number_float_t>(v));
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

// None means that the quick parser is not sure, not that the text is wrong; a half-built document
// is dropped.
std::optional<json> ParseJsonQuickly(std::string_view text) {
  json doc;
  if (!QuickParser(text).Document(doc)) return std::nullopt;
  return doc;
}

namespace {}  // namespace

std::optional<json> ParseJsonText(std::string_view text, std::string& error) {
  // The text is its whole length: the parser would take a NUL for its end and accept a valid
  // document with anything after it.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
    error = "not JSON: a NUL byte at line " + std::to_string(line) + " (byte " +
            std::to_string(nul) + " of " + std::to_string(text.size()) + ")";
    return std::nullopt;
  }
  if (std::optional<json> doc = ParseJsonQuickly(text)) return doc;
  // The slow way, for a text the quick parser gave up on; it either yields a document or finds the
  // words for the error.
  DocumentBuilder builder;
  if (!json::sax_parse(text, &builder)) {
    // Keep "parse error at line L, column C: ...", drop the "[json.exception.parse_error.101] ".
    std::string_view message = builder.failure;
    if (const size_t id = message.find("] "); message.starts_with("[json.") && id != message.npos)
      message.remove_prefix(id + 2);
    error = "not JSON: " + std::string(message);
    return std::nullopt;
  }
  // Checked after the syntax, so a text with both problems is reported as not JSON.
  if (!builder.repeated.empty()) {
    error = "the key \"" + builder.repeated + "\" appears twice in one object";
    return std::nullopt;
  }
  return std::move(builder.root);
}

// None when the file does not open; an empty file gives an empty text, which ParseJsonText then
// refuses. Binary mode keeps the bytes as they are, so byte positions in messages match the file.
std::optional<std::string> ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::array<char, 16384> block;
  // The last block is usually short: read() fails on it but gcount() still tells what arrived.
  // 20000 bytes come as 16384 and then 3616, and the third try gets 0 and ends the loop.
  while (in.read(block.data(), block.size()) || in.gcount() > 0)
    text.append(block.data(), static_cast<size_t>(in.gcount()));
  return text;
}

namespace {
// The list that file reads of this thread are noted in; null while no recorder is alive.
thread_local std::vector<FileText>* recording = nullptr;
}  // namespace

// Recorders nest: the newest takes the notes and its end hands them back to the one before. They
// must therefore end in reverse order, on the thread they began on, and `into` must outlive its
// recorder.
FileReadRecorder::FileReadRecorder(std::vector<FileText>& into) : previous_(recording) {
  recording = &into;
}

FileReadRecorder::~FileReadRecorder() {
  recording = previous_;
}

// A file without text is noted too, so the list also tells which reads failed.
void FileReadRecorder::Note(const std::filesystem::path& file,
                            const std::optional<std::string>& text) {
  if (recording != nullptr) recording->push_back({file, text});
}

std::optional<json> JsonReader::LoadFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // Asked first because on some systems a folder opens like a file, and the message would then
  // blame its content. With `ec` the question does not throw; a missing file counts as no folder
  // and is reported as unreadable below.
  if (std::filesystem::is_directory(file, ec)) {
    FileReadRecorder::Note(file, std::nullopt);
    error = file.string() + ": is a folder, not a file";
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadFileText(file);
  // Noted before any check, so a file that is unreadable or not JSON is on record as well.
  FileReadRecorder::Note(file, text);
  if (!text) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  auto value = ParseJsonText(*text, error);
  if (!value) error = file.string() + ": " + error;
  return value;
}

// The path as messages show it: path "body" and key "chest" give "body.chest", and an empty key
// gives the path alone.
std::string JsonReader::Where(std::string_view key) const {
  if (path_.empty()) return std::string(key);
  if (key.empty()) return path_;
  return path_ + "." + std::string(key);
}

// The first problem wins; later ones are often its consequences and are dropped. The error is
// shared, so ok() turns false for every reader of this document.
void JsonReader::Fail(const std::string& problem) const {
  if (!state_->error.empty()) return;
  state_->error = state_->source + ": " + (path_.empty() ? "" : path_ + ": ") + problem;
}

void JsonReader::FailAt(std::string_view key, const std::string& problem) const {
  if (!state_->error.empty()) return;
  state_->error = state_->source + ": " + Where(key) + ": " + problem;
}

// Does not count as reading: a key that is tested here but not fetched is still reported as
// unknown.
bool JsonReader::Has(std::string_view key) const {
  return value_->is_object() && value_->contains(key);
}

// The way to a value for the getters, and the place where a key counts as read. A missing key is
// an error only when it is required.
const json* JsonReader::Field(std::string_view key, bool required) const {
  if (!value_->is_object()) return nullptr;
  auto it = value_->find(key);
  if (it == value_->end()) {
    if (required) FailAt(key, "missing");
    return nullptr;
  }
  // The key's address is kept, not its name: two objects may both have a "name", but each has its
  // own address. read_ serves Done, the shared list serves CheckEveryKeyRead.
  read_.push_back(&it.key());
  state_->read.push_back(&it.key());
  return &*it;
}

namespace {

std::string Range(double lo, double hi) {
  return rt::FormatFloat(static_cast<float>(lo)) + " to " + rt::FormatFloat(static_cast<float>(hi));
}

}  // namespace

// On a missing or bad value the result is `lo`, so a caller that goes on still works with a number
// in range. 3.0 is refused although its value is whole, because it is held as a double.
int JsonReader::Int(std::string_view key, int lo, int hi) const {
  const json* v = Field(key, true);
  if (!v) return lo;
  if ((v->is_number_integer() || v->is_number_unsigned()) && v->get<int64_t>() >= lo &&
      v->get<int64_t>() <= hi)
    return static_cast<int>(v->get<int64_t>());
  // Whole bounds in whole digits: ten million reads as such, not as 1e+07.
  FailAt(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                  ", got " + DescribeJson(*v));
  return lo;
}

// The fallback is for an absent key alone; a wrong value still fails and gives `lo`. A present key
// is noted twice here, which CheckEveryKeyRead allows for.
int JsonReader::Int(std::string_view key, int lo, int hi, int fallback) const {
  return Field(key, false) ? Int(key, lo, hi) : fallback;
}

float JsonReader::Number(std::string_view key, float lo, float hi) const {
  const json* v = Field(key, true);
  if (!v) return lo;
  // The limits are floats and the game keeps the value as a float, so the range is checked on
  // the float the value becomes: a file may hold a limit such as 0.05 exactly as written, which
  // as a double lies just below 0.05f.
  if (v->is_number()) {
    const double d = v->get<double>();
    // A double such as 1e300 does not fit a float and the cast would be undefined, so it is turned
    // away first.
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
      const float f = static_cast<float>(d);
      if (f >= lo && f <= hi) return f;
    }
  }
  FailAt(key, "expected a number from " + Range(lo, hi) + ", got " + DescribeJson(*v));
  return lo;
}

// The fallback is not held to the range, so it can be a value that no file can give: ReadAnimator
// reads "exitTime" from 0 to 1 and takes -1 for an absent one.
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

// An absent key gives an empty list without an error. One entry that is not text makes the sizes
// differ below, and the whole list is refused.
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

// The result has `count` entries even after a failure, then all 0, so the caller may index it. The
// message names the first thing wrong: for a count of 3, a list of two gives "a list of 2", and
// [1, "x", 3] gives "text at [1]".
std::vector<int> JsonReader::Ints(std::string_view key, size_t count, int lo, int hi) const {
  const json* v = Field(key, true);
  if (!v) return std::vector<int>(count, 0);
  std::vector<int> out;
  std::string got = DescribeJson(*v);
  if (v->is_array() && v->size() != count) got = "a list of " + std::to_string(v->size());
  if (v->is_array() && v->size() == count)
    for (const json& n : *v) {
      if (!(n.is_number_integer() || n.is_number_unsigned()) || n.get<int64_t>() < lo ||
          n.get<int64_t>() > hi) {
        got = DescribeJson(n) + " at [" + std::to_string(out.size()) + "]";
        break;
      }
      out.push_back(static_cast<int>(n.get<int64_t>()));
    }
  if (out.size() == count) return out;
  FailAt(key, "expected a list of " + std::to_string(count) + " whole numbers from " +
                  std::to_string(lo) + " to " + std::to_string(hi) + ", got " + got);
  return std::vector<int>(count, 0);
}

namespace {

// None unless the value is a list of exactly three numbers in range; openLow shuts out `lo`
// itself, which Size uses to refuse an edge of 0.
std::optional<rt::Vec3> AsVector(const json& v, double lo = -kMaxCoordinate,
                                 double hi = kMaxCoordinate, bool openLow = false) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  for (const json& c : v) {
    if (!c.is_number()) return std::nullopt;
    const double d = c.get<double>();
    if (!std::isfinite(d) || d > hi || d < lo || (openLow && d <= lo)) return std::nullopt;
  }
  return rt::Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

const std::string kPosition = "expected a position [x, y, z] of numbers from -10000 to 10000, got ";

}  // namespace

rt::Vec3 JsonReader::Vector(std::string_view key) const {
  const json* v = Field(key, true);
  if (!v) return {};
  if (auto out = AsVector(*v)) return *out;
  FailAt(key, kPosition + DescribeJson(*v));
  return {};
}

// A failed read gives a cube of edge 1, not of 0, which would break the rule that edges are above
// 0.
rt::Vec3 JsonReader::Size(std::string_view key) const {
  const json* v = Field(key, true);
  if (!v) return {1, 1, 1};
  if (auto out = AsVector(*v, 0, kMaxEdge, true)) return *out;
  FailAt(key,
         "expected a size [x, y, z] of numbers above 0 and up to 1000, got " + DescribeJson(*v));
  return {1, 1, 1};
}

// After an earlier failure the characters are not checked, since the text may be the empty one
// that Text returns.
std::string JsonReader::Name(std::string_view key) const {
  std::string name = Text(key);
  if (!ok()) return name;
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
  if (!plain)
    FailAt(key, "expected a name of letters, digits, '_', '-' and '.', got \"" + name + "\"");
  return name;
}

// The key may be absent, but one bad entry empties the whole list; the message points at it, as in
// "points[2]" for the third entry of "points".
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
      FailAt(std::string(key) + "[" + std::to_string(i) + "]", kPosition + DescribeJson((*v)[i]));
      return {};
    }
    out.push_back(*p);
  }
  return out;
}

rt::Vec3 JsonReader::Vector(std::string_view key, rt::Vec3 fallback) const {
  return Field(key, false) ? Vector(key) : fallback;
}

// When the object is missing or of another type, the reader goes over a shared empty one. The
// caller can then read on as usual: the lookups find nothing, and the first message is kept. It is
// static because readers hold just its address.
JsonReader JsonReader::Object(std::string_view key) const {
  static const json kEmpty = json::object();
  const json* v = Field(key, true);
  if (v && !v->is_object()) {
    FailAt(key, "expected an object, got " + DescribeJson(*v));
    v = nullptr;
  }
  return JsonReader(v ? v : &kEmpty, state_, Where(key));
}

// The list must be there and hold at least `minimum` entries. One entry that is not an object
// empties the result, so a caller's loop does not run over half a list.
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
      // A reader made just to lend its path to Fail, so that the message names the entry, as in
      // "states[2]".
      JsonReader(value_, state_, where).Fail("expected an object, got " + DescribeJson((*v)[i]));
      return {};
    }
    out.push_back(JsonReader(&(*v)[i], state_, where));
  }
  return out;
}

// Call it after the last getter of this reader; it reports the first key that this reader did not
// fetch. Keys fetched through another reader of the same object do not count here.
void JsonReader::Done() const {
  if (!value_->is_object()) return;
  for (auto it = value_->begin(); it != value_->end(); ++it)
    if (std::find(read_.begin(), read_.end(), &it.key()) == read_.end()) {
      FailAt(it.key(), "unknown key");
      return;
    }
}

// The name is checked against the known pictures, so a misspelling shows when the file is read.
// LogSafe is applied because the name may be any text.
std::string JsonReader::Sprite(std::string_view key) const {
  std::string name = Text(key);
  if (ok() && !IsKnownSprite(name))
    FailAt(key, "no picture is called \"" + rt::LogSafe(name, 80) +
                    "\" (the pictures: " + KnownSpritesInWords() + ")");
  return name;
}

std::string JsonReader::Sprite(std::string_view key, std::string fallback) const {
  return Field(key, false) ? Sprite(key) : fallback;
}

// A clip's name must pass the rules of Name first, and then be a known sound.
std::string JsonReader::Clip(std::string_view key) const {
  std::string name = Name(key);
  if (ok() && !IsKnownClip(name))
    FailAt(key, "no sound is called \"" + rt::LogSafe(name, 80) +
                    "\" (a sound's name holds one of: " + KnownClipWordsInWords() + ")");
  return name;
}

// Goes over the objects opened from this root and reports the first key that no reader fetched,
// which also covers a section whose reader had no Done call. Call it when the reading is finished.
const std::string& JsonReader::CheckEveryKeyRead() const {
  std::vector<const std::string*>& read = state_->read;
  std::sort(read.begin(), read.end());
  // Sorted and without doubles, the addresses can be searched by halves for each key.
  read.erase(std::unique(read.begin(), read.end()), read.end());
  for (const auto& [object, path] : state_->objects) {
    if (!ok()) break;
    for (auto it = object->begin(); it != object->end(); ++it)
      if (!std::binary_search(read.begin(), read.end(), &it.key())) {
        // This object is already in `seen`, so the new reader adds nothing to the list being
        // walked here.
        JsonReader(object, state_, path).FailAt(it.key(), "unknown key");
        break;
      }
  }
  return error();
}

// Reads the states first and the transitions after them, and checks names between the two when
// both are complete, so a transition may name any state in the list. The controller is returned
// even after an error; the caller must ask r.ok() before using it.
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
        // The state's length, read above, limits the time: in a state of 2 seconds an event at 2.5
        // is refused.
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
      // "from" may be left out; the empty name is then exempt from the check that the state
      // exists.
      tr.from = t.Text("from", "");
      tr.to = t.Text("to");
      // The three keys end up in one list: "when" asks for a true bool, "unless" for a false one,
      // and "trigger" adds at most one trigger.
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
  for (const auto& tr : c.transitions) {
    if (r.ok() && !c.FindState(tr.to)) r.FailAt("transitions", "no state named \"" + tr.to + "\"");
    if (r.ok() && !tr.from.empty() && !c.FindState(tr.from))
      r.FailAt("transitions", "no state named \"" + tr.from + "\"");
  }
  // Comes last, when the states and transitions are all in place.
  c.Resolve();
  return c;
}

// Adds one check to the plain reading: a transition may depend only on parameters the caller says
// it sets, because one that waits on another name would not be taken. With bools "run" and
// "attack" and the trigger "dead", a "when" on "dead" is refused, as bools and triggers are looked
// up apart.
rt::AnimatorController ReadAnimator(const JsonReader& r, const AnimatorParameters& parameters) {
  rt::AnimatorController c = ReadAnimator(r);
  using K = rt::AnimatorController::Condition::Kind;
  const auto known = [](const std::vector<std::string_view>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // Writes the names for the message: "run" and "attack" each in quotes with a comma between, or
  // the word none for an empty list.
  const auto list = [](const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names)
      out += (out.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return out.empty() ? std::string("none") : out;
  };
  for (const auto& tr : c.transitions)
    for (const auto& condition : tr.conditions) {
      // Stops at the first problem, also one left by the plain reading above.
      if (!r.ok()) return c;
      const bool trigger = condition.kind == K::Trigger;
      const auto& names = trigger ? parameters.triggers : parameters.bools;
      if (!known(names, condition.parameter))
        r.FailAt("transitions", std::string(trigger ? "the trigger" : "the bool") + " \"" +
                                    condition.parameter + "\" is never set (" +
                                    (trigger ? "triggers: " : "bools: ") + list(names) + ")");
    }
  return c;
}

}  // namespace vd
