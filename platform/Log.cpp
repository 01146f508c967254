#include "platform/Log.h"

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
