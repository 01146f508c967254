/*
 * Turns battle events into cues on a board and short sounds. Awake connects the handlers; they
 * fill in an rt::Cue and pass it through Add and Play, which do nothing when the board or the
 * audio source is absent. Bought and PriceChanged share lastPrice_, the last price known for each
 * purchase, from which a rise is measured.
 */
#include "screens/BattleFeedback.h"

#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/SoldierSpwaner.h"
#include "battle/Worker.h"
#include "platform/Engine.h"
#include "platform/Look.h"
#include "screens/StatsUIController.h"

namespace vd {
namespace {

// The number indexes both lastPrice_ and kControls, so their order must follow the enumerators of
// Purchase.
size_t Index(Purchase what) {
  return static_cast<size_t>(what);
}

// Null when there is no stats controller or its label is not set; Paid then sends its cue without
// a counter.
rt::SceneObject* Counter(bool energy) {
  StatsUIController* stats = StatsUIController::instance().get();
  rt::Text* label = stats ? (energy ? stats->energyLabel : stats->coinsLabel).get() : nullptr;
  return label ? &label->gameObject() : nullptr;
}

}  // namespace

void BattleFeedback::Awake() {
  BattleEvents& events = BattleState::Of(engine()).events;
  listening_.push_back(events.enemyNearFence.Connect([this](Enemy& e) { Warn(e); }));
  listening_.push_back(events.enemyKilled.Connect([this](Enemy& e, int energy) {
    Paid(rt::Cue::Kind::Energy, e.gameObject().position(), energy);
  }));
  listening_.push_back(events.workerPaid.Connect([this](Worker& w, int coins) {
    Paid(rt::Cue::Kind::Coins, w.gameObject().position(), coins);
  }));
  listening_.push_back(
      events.bought.Connect([this](Purchase what, int paid) { Bought(what, paid); }));
  listening_.push_back(
      events.priceChanged.Connect([this](Purchase what, int price) { PriceChanged(what, price); }));
  // This event names the purchase, so its control can be looked up; the energy one below carries
  // nothing, hence the pressed object.
  listening_.push_back(
      events.shortOfCoins.Connect([this](Purchase what, int) { Refused(Control(what)); }));
  // The workers' upgrades: the one pressed.
  listening_.push_back(
      events.shortOfEnergy.Connect([this] { Refused(engine().events().pressedObject()); }));
  // The battle's end panel shows the purse as it ends, whatever is still on its way.
  listening_.push_back(events.battleEnded.Connect([this](bool) {
    if (rt::CueBoard* b = board.get()) b->Settle();
  }));
}

void BattleFeedback::Warn(Enemy& enemy) {
  rt::Cue cue;
  cue.kind = rt::Cue::Kind::Warning;
  cue.subject = enemy.gameObject();
  cue.at = enemy.gameObject().position();
  Add(std::move(cue));
  Play(sounds.warning);
}

void BattleFeedback::Paid(rt::Cue::Kind kind, rt::Vec3 at, int amount) {
  if (amount <= 0) return;  // an animal worn down to nothing pays nothing to show
  const bool energy = kind == rt::Cue::Kind::Energy;
  rt::Cue cue;
  cue.kind = kind;
  cue.at = at;
  cue.amount = amount;
  cue.counter = Counter(energy);
  cue.landing = energy ? energyIcon : coinIcon;
  Add(std::move(cue));
  Play(energy ? sounds.energy : sounds.coins);
}

void BattleFeedback::Bought(Purchase what, int paid) {
  // Noted before the returns below, so a later price change has something to compare with even
  // when no cue can be placed.
  lastPrice_[Index(what)] = paid;
  rt::Cue cue;
  cue.kind = rt::Cue::Kind::Bought;
  // Where it appears: a soldier or a worker at the barracks, the dragon in its cage.
  if (what == Purchase::Dragon) {
    const auto* manager = engine().FindObjectOfType<Dragon_Manager>();
    const rt::SceneObject* cage = manager ? manager->DragonCage.get() : nullptr;
    // Without a place to show it the purchase gets neither cue nor sound.
    if (!cage) return;
    cue.at = cage->position();
  } else {
    const auto* barracks = engine().FindObjectOfType<SoldierSpwaner>();
    if (!barracks) return;
    cue.at = barracks->gameObject().position();
    // The ring goes with the one just bought, the newest thing that rings on its arrival.
    const auto& objects = engine().objects();
    // Walks from the back of the list to meet the newest first, passing over objects already
    // marked for removal. If none rings, the cue keeps the barracks' position and has no subject.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const rt::Look* look = rt::Look::Of(it->get());
      if (look && look->ringOnArrival && !(*it)->removalMarked()) {
        cue.subject = **it;
        break;
      }
    }
  }
  Add(std::move(cue));
  Play(sounds.bought);
}

void BattleFeedback::PriceChanged(Purchase what, int price) {
  const std::optional<int> before = lastPrice_[Index(what)];
  lastPrice_[Index(what)] = price;
  // A first price is just remembered, and a fall or an equal price shows nothing. After a purchase
  // at 100, a change to 120 shows a rise of 20.
  if (!before || price <= *before) return;
  rt::Cue cue;
  cue.kind = rt::Cue::Kind::PriceRise;
  cue.subject = Control(what);
  cue.amount = price - *before;
  // A control that is not found gets no cue, but the new price has been kept above.
  if (cue.subject) Add(std::move(cue));
}

// The control may be null, for instance when nothing is pressed; the sound still tells of the
// refusal.
void BattleFeedback::Refused(rt::SceneObject* control) {
  if (control) {
    rt::Cue cue;
    cue.kind = rt::Cue::Kind::Refused;
    cue.subject = control;
    cue.told = refusalLine;
    Add(std::move(cue));
  }
  Play(sounds.refused);
}

void BattleFeedback::Play(const std::string& clip) {
  // An empty clip name means silence for that event.
  if (rt::AudioSource* source = audio.get(); source && !clip.empty()) source->PlayOneShot(clip);
}

void BattleFeedback::Add(rt::Cue cue) {
  if (rt::CueBoard* b = board.get()) b->Add(std::move(cue));
}

// May return null, which PriceChanged and Refused both check for.
rt::SceneObject* BattleFeedback::Control(Purchase what) const {
  return engine().Find(kControls[Index(what)]);
}

}  // namespace vd
