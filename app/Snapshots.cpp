/*
 * Reads the options for pictures and screen size, and writes each picture once the run reaches its
 * time. SnapshotTaker sorts its requests once, AfterFrame takes them from the front as they fall
 * due, and Finish counts those left over as failures. Messages gather in failures_ until Finish
 * prints them, so one failed picture does not stop the rest.
 */
#include "app/Snapshots.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Format.h"

namespace vd {

bool ParseSnapshot(std::string_view text, Snapshot& out, std::string& error) {
  const size_t colon = text.find(':');
  const std::string_view seconds = text.substr(0, colon);
  double value = -1;
  const auto parsed = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  // The split is at the first colon, so the file's name may hold more of them. "12.5:" fails for
  // want of a name, and !(value >= 0) catches NaN as well as negatives.
  if (colon == std::string_view::npos || colon + 1 >= text.size() || parsed.ec != std::errc() ||
      parsed.ptr != seconds.data() + seconds.size() || !(value >= 0) || !std::isfinite(value)) {
    error =
        "--snapshot wants SECONDS:FILE (e.g. 12.5:battle.png), not \"" + std::string(text) + "\"";
    return false;
  }
  out.second = value;
  out.file = std::filesystem::path(std::string(text.substr(colon + 1)));
  return true;
}

bool ParseScreenSize(std::string_view text, int& width, int& height, std::string& error) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  auto whole = [](std::string_view digits, int& value) {
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
  };
  constexpr int kSmallest = 64, kLargest = 8192;
  // The npos test must come first: the substr calls rely on a real 'x'. The caller's width and
  // height change only when both sides pass.
  if (x == std::string_view::npos || !whole(text.substr(0, x), w) ||
      !whole(text.substr(x + 1), h) || w < kSmallest || h < kSmallest || w > kLargest ||
      h > kLargest) {
    error = "--screen wants WIDTHxHEIGHT in pixels, 64 to 8192 each (e.g. 1280x720), not \"" +
            std::string(text) + "\"";
    return false;
  }
  width = w;
  height = h;
  return true;
}

SnapshotTaker::SnapshotTaker(std::vector<Snapshot> snapshots, int fps, FrameDrawerMaker drawer)
    : pending_(std::move(snapshots)), fps_(std::max(1, fps)), makeDrawer_(drawer) {
  // Stable, so pictures asked for the same second are written in the order given.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Snapshot& a, const Snapshot& b) { return a.second < b.second; });
}

SnapshotTaker::~SnapshotTaker() = default;

void SnapshotTaker::AfterFrame(rt::Engine& engine) {
  const auto frames = engine.time().frameCount;
  if (!pending_.empty() && !makeDrawer_) {
    for (const Snapshot& s : pending_)
      failures_.push_back("no picture " + s.file.string() +
                          ": this program draws no pictures (the window program does)");
    pending_.clear();
  }
  while (!pending_.empty()) {
    // Seconds become a frame number: 12.5 at 60 fps is frame 750. Second 0 becomes frame 1.
    const auto due =
        std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(pending_.front().second * fps_)));
    if (!drawer_) drawer_ = makeDrawer_();
    if (frames < due) {
      // The last two seconds before a picture are followed frame by frame, as a window would.
      if (due - frames <= static_cast<uint64_t>(2 * fps_)) drawer_->Observe(engine);
      return;
    }
    std::string error;
    if (!drawer_->WritePng(engine, pending_.front().file, error)) failures_.push_back(error);
    // Removed whether or not the write worked, so it is not tried again. The loop then goes on to
    // other pictures due by this frame.
    pending_.erase(pending_.begin());
  }
}

bool SnapshotTaker::Finish(std::ostream& errors) {
  for (const Snapshot& s : pending_)
    failures_.push_back("no picture " + s.file.string() + ": the run ended before second " +
                        rt::FormatFloat(static_cast<float>(s.second)));
  pending_.clear();
  for (const std::string& f : failures_)
    errors << f << "\n";
  return failures_.empty();
}

}  // namespace vd
