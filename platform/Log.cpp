/*
 * Sends log lines to a sink, or else to a size-limited file and the terminal, and makes outside
 * text fit for one line. The three level methods all go through Write, which reads one shared
 * state that the setters change. A sink takes the place of both file and terminal, which is how
 * LogRecorder captures lines.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

namespace rt {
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

void Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (level < s.minimum) return;
  // The minimum level has already been applied, so a sink doesn't see dropped lines either.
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
  // The limit counts input bytes, before escaping. For "aé" (61 C3 A9) and a limit of 2, the cut
  // would fall on A9, so keep drops to 1 and the result is "a... (3 bytes)".
  size_t keep = std::min(text.size(), maxBytes);
  // Never end inside a UTF-8 sequence: back off over its continuation bytes.
  if (keep < text.size())
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
      --keep;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(keep + 32);
  for (size_t i = 0; i < keep; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      // The escape byte 0x1b becomes \x1b, one hex digit per half; bytes from 0x80 up pass
      // unchanged, which keeps UTF-8 readable.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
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
