#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

namespace rt {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHex[(value >> shift) & 15];
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point; 0
// when the first byte does not start one (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF, or cut short).
size_t DecodeUtf8(std::string_view text, unsigned& point) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = at(0);
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned c = at(i);
    if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
    point = (point << 6) | (c & 0x3F);
  }
  return length;
}

// Code points that steer a terminal or the order text is shown in rather than being text: the
// C1 controls (U+009B starts a terminal command like ESC [), the bidirectional marks,
// embeddings, overrides and isolates, and the line and paragraph separators.
bool IsFormatControl(unsigned point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E ||
         point == 0x200F || (point >= 0x2028 && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

bool IsPlainAscii(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c == 0x7f) return false;  // a byte over 0x7f is negative here
  return true;
}

void AppendPrintable(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
      ++i;
    } else if (c < 0x80) {
      out += "\\x";
      AppendHex(out, c, 2);
      ++i;
    } else if (unsigned point = 0; const size_t n = DecodeUtf8(text.substr(i), point)) {
      if (IsFormatControl(point)) {
        out += "\\u";
        AppendHex(out, point, 4);
      } else {
        out.append(text.substr(i, n));
      }
      i += n;
    } else {
      out += "\\x";  // not UTF-8: the byte itself
      AppendHex(out, c, 2);
      ++i;
    }
  }
}

}  // namespace

namespace {

struct LogState {
  Log::Sink sink;
  LogLevel minimum = LogLevel::Debug;
  bool verbose = false;
  std::FILE* terminal = stderr;
  std::filesystem::path path;
  std::FILE* file = nullptr;
  std::uintmax_t fileSize = 0;
};

// Built on first use, so logging works even from another file's static initializers.
LogState& State() {
  static LogState state;
  return state;
}

std::string_view Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

void CloseFile(LogState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.fileSize = 0;
}

// Appending to an existing file starts the count at its present size, so the limit holds across
// runs.
bool OpenFile(LogState& s, const char* mode) {
  s.file = std::fopen(s.path.c_str(), mode);
  if (!s.file) return false;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(s.path, ec);
  s.fileSize = ec ? 0 : size;
  return true;
}

void ToFile(LogState& s, std::string_view prefix, std::string_view line) {
  if (!s.file) return;
  const std::uintmax_t bytes = prefix.size() + line.size() + 1;
  // With 1048570 bytes written, an 18-byte line would pass 1048576 and rotates first. An empty
  // file is never rotated, so a single line over the limit is still written whole.
  if (s.fileSize > 0 && s.fileSize + bytes > kLogFileLimit) {
    // The full file becomes the one old copy; a new one starts.
    std::fclose(s.file);
    s.file = nullptr;
    std::filesystem::path old = s.path;
    old += ".1";
    std::error_code ec;
    std::filesystem::rename(s.path, old, ec);
    if (!OpenFile(s, "wb")) return;
  }
  // The views need not end in a null byte, so their lengths are passed explicitly.
  std::fprintf(s.file, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
               static_cast<int>(line.size()), line.data());
  std::fflush(s.file);
  s.fileSize += bytes;
}

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (level < s.minimum) return;
  // Whatever a caller passed, a line reaches the file and the terminal as printable text.
  std::string escaped;
  if (!IsPlainAscii(text)) AppendPrintable(escaped, text);
  const std::string_view line = escaped.empty() ? text : escaped;
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  const std::string_view prefix = Prefix(level);
  ToFile(s, prefix, line);
  if (level >= LogLevel::Warning || s.verbose)
    std::fprintf(s.terminal, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                 static_cast<int>(line.size()), line.data());
}

}  // namespace

std::string LogSafe(std::string_view text, size_t maxBytes) {
  size_t keep = std::min(text.size(), maxBytes);
  // Never end inside a UTF-8 sequence: back off over its continuation bytes.
  if (keep < text.size())
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
      --keep;
  std::string out;
  out.reserve(keep + 32);
  AppendPrintable(out, text.substr(0, keep));
  if (keep < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

void Log::Debug(std::string_view line) {
  Write(LogLevel::Debug, line);
}
void Log::Warning(std::string_view line) {
  Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
  Write(LogLevel::Error, line);
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(State().sink);
  State().sink = std::move(sink);
  return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
  State().minimum = level;
}

// The old file is closed first, so a failed open leaves no log file at all.
bool Log::SetFile(const std::filesystem::path& file) {
  LogState& s = State();
  CloseFile(s);
  s.path = file;
  if (file.empty()) return true;
  if (OpenFile(s, "ab")) return true;
  s.path.clear();
  return false;
}

void Log::SetVerbose(bool verbose) {
  State().verbose = verbose;
}

void Log::SetTerminal(std::FILE* terminal) {
  State().terminal = terminal ? terminal : stderr;
}

// The sink captures this, so the recorder must stay at one address; lines_ is declared before
// previous_ and thus exists before the sink is installed.
LogRecorder::LogRecorder()
    : previous_(Log::SetSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
      })) {}

// Nested recorders must end in reverse order, or an outdated sink is put back.
LogRecorder::~LogRecorder() {
  Log::SetSink(std::move(previous_));
}

bool LogRecorder::Contains(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace rt
