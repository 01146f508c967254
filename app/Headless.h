#pragma once
// The game without a window: a fixed frame step, a seeded generator, a script of player
// actions, and a JSON report at the end. Same seed and same script give the same report.
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Report.h"
#include "app/Script.h"
#include "app/Snapshots.h"

namespace vd {

struct HeadlessOptions {
  GameOptions game;
  int fps = 60;
  // The battle to start directly; none: the run starts at the first scene, as a player's does.
  std::optional<int> level;
  std::optional<std::filesystem::path> script;
  std::string bot;                         // a built-in player, e.g. "basic"; empty for none
  double maxSeconds = 900;                 // simulated
  std::string report = "-";                // a file, or "-" for standard output
  std::vector<Snapshot> snapshots;         // pictures of the run, drawn off screen
  FrameDrawerMaker frameDrawer = nullptr;  // what draws them
  // Pace the frames to the wall clock (a simulated second takes a second), so that what runs on
  // real time (web answers, their 3-second retries) lands where it would for a player.
  bool realtime = false;
};

// Plays a script against the engine, one frame at a time: each action becomes the input of
// the frames it takes.
class ScriptPlayer {
 public:
  ScriptPlayer(rt::Engine& engine, Script script, int fps);
  // Posts this frame's input; call before every frame.
  void BeforeFrame();
  bool finished() const { return next_ >= script_.actions.size() && frames_.empty(); }
  // The script's `end` was reached: the run stops before another frame.
  bool ended() const { return ended_; }
  // Whether `screen` resizes the engine's screen (a window keeps its own size).
  bool applyScreen = true;
  // Actions that named a control the scene did not have; a run with any fails at its end.
  int missingControls() const { return missingControls_; }
  // Entries waiting in the queue (a wait of any length is one).
  size_t queued() const { return frames_.size(); }

 private:
  struct Frame {
    std::vector<rt::InputEvent> input;
    const ScriptAction* until = nullptr;  // wait here while its screen has not shown
    uint64_t untilFramesLeft = 0;
    // Frames without input, counted down here: a long wait costs one entry, not one a frame.
    uint64_t idleFrames = 0;
    bool raw = false;                               // posted without taking a frame of its own
    const ScriptAction* frameWait = nullptr;        // wait here until that many frames have run
    std::optional<rt::Vec2> screen = std::nullopt;  // the screen's new size
    bool end = false;
  };
  void Refill();
  void Expand(const ScriptAction& a);
  void ExpandPress(const ScriptAction& a);
  void ExpandRecorded(const ScriptAction& a);
  std::optional<rt::Vec2> ControlCenter(const ScriptAction& a);
  uint64_t FramesFor(double seconds) const;

  rt::Engine& engine_;
  Script script_;
  int fps_;
  size_t next_ = 0;
  std::deque<Frame> frames_;
  bool ended_ = false;
  int missingControls_ = 0;
};

// The script of a run (checked first, so a bad one stops the run before anything happens) and
// the game. Null, with the message written to `errors` and `exitCode` set, when either fails.
std::unique_ptr<Game> StartScripted(const GameOptions& options,
                                    const std::optional<std::filesystem::path>& scriptFile,
                                    std::optional<Script>& script, std::ostream& errors,
                                    int& exitCode, const ScriptLimits& limits = {});

// Writes the report of the game as it stands to `report` (a file, or "-" for standard output);
// false, with the message written to `errors`, when it cannot.
bool WriteReport(Game& game, const std::string& report, std::ostream& errors,
                 const ArrivalWatch* arrivals);

// Runs the game headless and writes the report; returns the process exit code.
int RunHeadless(const HeadlessOptions& options, std::ostream& errors);

}  // namespace vd
