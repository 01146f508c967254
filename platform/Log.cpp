#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace rt {
namespace {

Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}

LogLevel& MinimumLevel() {
  static LogLevel level = LogLevel::Debug;
  return level;
}

void Write(LogLevel level, std::string_view line) {
  if (level < MinimumLevel()) return;
  if (const auto& sink = CurrentSink()) {
    sink(level, line);
    return;
  }
  std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
               static_cast<int>(line.size()), line.data());
}

}  // namespace

std::string LogSafe(std::string_view text, size_t maxBytes) {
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
void Log::Error(std::string_view line) {
  Write(LogLevel::Error, line);
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetMinimumLevel(LogLevel level) {
  MinimumLevel() = level;
}

LogRecorder::LogRecorder()
    : previous_(Log::SetSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
      })) {}

LogRecorder::~LogRecorder() {
  Log::SetSink(std::move(previous_));
}

bool LogRecorder::Contains(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace rt
