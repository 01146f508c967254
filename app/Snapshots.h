#pragma once
// Pictures of a headless run: at chosen simulated seconds the frame is drawn off screen with
// the window's renderer and written as a PNG file (--snapshot S:FILE).
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"

namespace vd {

// Draws frames off screen for the pictures; the window program has one (window/).
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  // Follows a frame without drawing it, for what changes from frame to frame.
  virtual void Observe(rt::Engine& engine) = 0;
  // Draws the frame and writes it as a PNG file; false with `error` set when it cannot.
  virtual bool WritePng(rt::Engine& engine, const std::filesystem::path& file,
                        std::string& error) = 0;
};
using FrameDrawerMaker = std::unique_ptr<FrameDrawer> (*)();

struct Snapshot {
  double second = 0;  // simulated seconds since the start of the run
  std::filesystem::path file;
};

// "S:FILE"; false with `error` set when it is not that.
bool ParseSnapshot(std::string_view text, Snapshot& out, std::string& error);
// "WxH" (e.g. 1280x720), each side 64 to 8192 pixels; false with `error` set otherwise.
bool ParseScreenSize(std::string_view text, int& width, int& height, std::string& error);

class SnapshotTaker {
 public:
  // Without `drawer`, every picture fails with a message saying so.
  SnapshotTaker(std::vector<Snapshot> snapshots, int fps, FrameDrawerMaker drawer);
  ~SnapshotTaker();
  // Call after every frame: draws the pictures that are due.
  void AfterFrame(rt::Engine& engine);
  // At the end of the run: reports the pictures not written; false if there were any.
  bool Finish(std::ostream& errors);

 private:
  std::vector<Snapshot> pending_;  // soonest first
  int fps_;
  std::vector<std::string> failures_;
  FrameDrawerMaker makeDrawer_;
  std::unique_ptr<FrameDrawer> drawer_;
};

}  // namespace vd
