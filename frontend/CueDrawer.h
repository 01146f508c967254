#pragma once
// Shows the cues the game marked (platform/Cues.h) for their moment: the red pulse at the
// screen's edge while an animal the battle warned of lives, an arrow at the edge pointing at
// each such animal out of view, a payout flying from the field to its counter (which swells as
// it lands), a purchase's ring on the ground, a price's rise over its control, and the shake of a
// price the purse could not pay. A counter shows its count less what is still on its way to it,
// so it rises as each number lands. What passes over the field goes beneath any window open over
// the battle (the board's panels). It reads the board and the looks; it changes nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/DrawList.h"
#include "frontend/World.h"
#include "platform/Cues.h"
#include "platform/Engine.h"

namespace fe {

class CueDrawer {
 public:
  // Among the field's shapes: the purchases' rings.
  void OnField(rt::Engine& engine, World& world);
  // Before the interface is drawn: takes in the board's news, and works out what each counter
  // shows and whether a window covers the battle.
  void Prepare(rt::Engine& engine);
  // The text a counter shows in place of its own while a payout is on its way to it; none when
  // it shows its own.
  const std::string* ShownText(const rt::SceneObject* label) const;
  // `o` is not drawn now: its look (or an ancestor's) gives way to a window open over the battle.
  bool GivesWay(const rt::SceneObject& o) const;
  // Over everything drawn (beneath an open window), with the view the field was drawn with.
  void Overlay(rt::Engine& engine, DrawList& out, const View& view);

  // What a text passing over the interface keeps clear of: `texts` (the counts among them) it
  // crosses only to get out from under one; `controls` where there is no other way in, passing
  // beneath them; `plates` (and the screen's edge) where there is no open way.
  struct Hud {
    std::vector<std::pair<rt::Rect, const rt::SceneObject*>> texts, controls, plates;
    float width = 0, height = 0;
  };
  // A passing text: its backing at `size` pixels is `unit` scaled by it, about its centre; it
  // is `startSize` far out and shrinks to `endSize` over the last `reach` pixels to `goal`.
  struct Passing {
    rt::Rect unit;
    float startSize = 0, endSize = 0, reach = 1;
    rt::Vec2 goal;
    float Size(rt::Vec2 at) const;
    rt::Rect Box(rt::Vec2 at) const;
  };
  // The way from `start` to the passing text's goal, a polyline on a grid of `cell` pixels: over
  // open ground where there is a way, over a plate where there is not, beneath a control where
  // nothing else leads in, over a text only to get out from under it. The plates under `own`
  // (where it lands) it may cross.
  static std::vector<rt::Vec2> Route(rt::Vec2 start, const Passing& passing, const Hud& hud,
                                     float cell, const std::vector<const rt::SceneObject*>& own);

 private:
  struct Flight {
    uint64_t id = 0;
    int width = 0, height = 0;  // the screen it was found for
    std::vector<rt::Vec2> points;
    std::vector<float> along;  // the way's length up to each point
  };

  // Takes in the warnings that came since the last look, and lets go of the animals gone.
  void Gather(const rt::CueBoard& board);
  void Warnings(rt::Engine& engine, DrawList& out, const View& view, const rt::CueStyle& style,
                float scale);
  void Flights(const rt::CueBoard& board, DrawList& out, const View& view, double now, bool stopped,
               float scale);
  void Controls(const rt::CueBoard& board, DrawList& out, double realNow, float scale);
  // Moves what was drawn from `from` on to just beneath the first open window's first shape.
  static void Beneath(DrawList& out, size_t from, const rt::CueBoard& board);
  // What of the interface drawn so far (the first `drawn` commands) a passing text keeps clear
  // of: the controls and the texts, and the other plates, outside the open windows.
  void TakeInHud(rt::Engine& engine, const rt::CueBoard& board, const DrawList& out, size_t drawn);

  const rt::CueBoard* current_ = nullptr;  // this picture's board, if the scene has one
  bool covered_ = false;                   // a window covers the battle in this picture
  std::vector<std::pair<const rt::SceneObject*, std::string>> shown_;  // counter, its text

  rt::Ref<const rt::CueBoard> board_;  // the board seen last (a new battle has a new one)
  uint64_t seen_ = 0;                  // the last cue taken in
  std::vector<rt::Ref<rt::SceneObject>> warned_;
  // The controls whose rise, and whose shake, shows in this picture.
  std::vector<const rt::SceneObject*> risen_, shaken_;
  std::vector<rt::Rect> controls_;  // where the controls are, this picture
  Hud hud_;                         // this picture's
  std::vector<Flight> flights_;     // the numbers' ways, found as each set off
};

// A screen point's place on the screen's edge, `inset` pixels in, along the way from the centre
// to it; the arrow's direction is from the centre to the point.
rt::Vec2 EdgePoint(rt::Vec2 towards, float width, float height, float inset);

inline constexpr rt::Color kWarningRed{0.95f, 0.12f, 0.1f, 1};

// A payout still on its way to its counter at game time `now`: not landed, nor settled by the
// battle's end.
bool InFlight(const rt::Cue& cue, const rt::CueBoard& board, double now);

}  // namespace fe
