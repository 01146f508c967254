#pragma once
// Moments the game marks for the screen to show in passing: an animal near the fence, a payout
// on its way to its counter, a purchase, a price that rose, a press the purse could not pay.
// The game adds a cue where the battle tells of the deed; the front end shows each for its
// moment and forgets it. Nothing in the game reads them back.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace rt {

// How long and how large each cue shows, as the content authors it.
struct CueStyle {
  float warningPulse = 0.8f;   // seconds of one pulse of the screen's red edge
  float edgeWidth = 30;        // reference pixels
  float arrowSize = 70;        // reference pixels
  float flySeconds = 0.8f;     // a payout's flight to its counter
  float flyFontSize = 44;      // reference pixels
  float counterPulse = 0.35f;  // seconds the counter swells once the payout lands
  float ringSeconds = 0.8f;
  float ringRadius = 5;      // field units, at its widest
  float riseSeconds = 1.2f;  // a price's rise over its control
  float shakeSeconds = 0.4f;
  float shakeAmplitude = 12;  // reference pixels
};

struct Cue {
  enum class Kind : uint8_t {
    Warning,    // `subject`, an animal, came near the fence
    Energy,     // `amount` energy flies from `at` to `counter`
    Coins,      // `amount` coins fly from `at` to `counter`
    Bought,     // a ring where the purchase appears: at `subject`'s feet, or at `at`
    PriceRise,  // `subject`, a control, asks `amount` more than before
    Refused,    // `subject`, a control, asks more than the purse holds
  };
  Kind kind = Kind::Warning;
  uint64_t id = 0;  // counts up from 1, in the order they came
  Ref<SceneObject> subject;
  Ref<SceneObject> counter;  // Energy, Coins: the count the payout adds to
  Ref<SceneObject> landing;  // Energy, Coins: where it lands, beside the count (its icon)
  Ref<SceneObject> told;     // Refused: the line of the panel the press opened that says why
  Vec3 at{};
  int amount = 0;
  double gameTime = 0;  // when it came: what happens on the field runs with the game's clock
  double realTime = 0;  // and on the interface, which moves while the clock stands still
};

class CueBoard : public Behaviour {
 public:
  // The last cues kept: far more than a few seconds of the busiest battle bring.
  static constexpr size_t kKept = 256;

  CueStyle style;

  void Add(Cue cue) {
    cue.id = ++lastId_;
    cue.gameTime = engine().time().time;
    cue.realTime = engine().time().realtimeSinceStartup;
    cues_.push_back(std::move(cue));
    if (cues_.size() > kKept) cues_.pop_front();
  }
  const std::deque<Cue>& cues() const { return cues_; }
  uint64_t lastId() const { return lastId_; }

  // The battle is over: every payout still on its way counts as landed, so the counters show
  // what the battle ends with.
  void Settle() { settled_ = lastId_; }
  // The cues up to this one are settled.
  uint64_t settled() const { return settled_; }

  // The windows that open over the battle (the screens that stop the clock, the workers' and the
  // dragon's panels, the tutorial's dialog). While one shows, what passes over the field (a
  // flying number, a banner, the tutorial's step) goes beneath it or waits.
  std::vector<Ref<SceneObject>> panels;

  // A window of `panels` shows over the battle, or the clock stands still (each screen that
  // stops it is a window). A window beside `own` (under the same parent, laid out with it) does
  // not count for it.
  bool Covered(const SceneObject* own = nullptr) const {
    if (engine().timeScale() <= 0) return true;
    const SceneObject* beside = own ? own->parent() : nullptr;
    for (const Ref<SceneObject>& ref : panels) {
      const SceneObject* p = ref.get();
      if (p && p->activeInHierarchy() && !p->removalMarked() && !(beside && p->parent() == beside))
        return true;
    }
    return false;
  }

 private:
  std::deque<Cue> cues_;
  uint64_t lastId_ = 0;
  uint64_t settled_ = 0;
};

}  // namespace rt
