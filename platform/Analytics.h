#pragma once
// Game events for the analytics service. Nothing leaves the machine: the desktop keeps them as
// JSON lines in the data folder, and tests keep them in memory.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// An event's parameters, in the order given: name, text value.
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogEvent(std::string_view name, const AnalyticsParams& params) = 0;
};

// One JSON object a line, {"event": ..., "params": {...}, "time": "2026-12-22T21:40:16Z"},
// appended and flushed with every event, so a crash loses nothing already logged. A line that
// cannot be written is one error line on the log; the game goes on.
class FileAnalytics final : public Analytics {
 public:
  using TimeSource = std::function<std::string()>;  // the "time" of an event

  // `now` defaults to the wall clock in UTC.
  explicit FileAnalytics(std::filesystem::path file, TimeSource now = {});
  void LogEvent(std::string_view name, const AnalyticsParams& params) override;

  const std::filesystem::path& file() const { return file_; }
  // The wall clock in UTC, e.g. "2026-12-22T21:40:16Z".
  static std::string UtcNow();

 private:
  std::filesystem::path file_;
  TimeSource now_;
};

// For tests: keeps every event.
class RecordingAnalytics final : public Analytics {
 public:
  struct Event {
    std::string name;
    AnalyticsParams params;
    friend bool operator==(const Event&, const Event&) = default;
  };
  std::vector<Event> events;

  void LogEvent(std::string_view name, const AnalyticsParams& params) override {
    events.push_back({std::string(name), params});
  }
};

}  // namespace rt
