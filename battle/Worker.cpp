/*
 * Steers each worker towards its current target, while the triggers at both ends of the route swap
 * that target, switch the load and pay the coins. The load object's active state is the only
 * record of whether a worker is loaded. The panel sells both upgrades through one templated
 * purchase, driven by a table of stored keys and member pointers. A purchase takes energy, stores
 * the new values and then has the workers in the scene read them back, so the preference store
 * links the panel to the walkers.
 */
#include "battle/Worker.h"

#include <string>

#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Look.h"

namespace vd {

namespace {

std::string Line(std::string_view head, const std::string& value) {
  std::string line(head);
  line += value;
  return line;
}

// A label that is not set or has gone is skipped, so the panel works with only some of its texts
// in place.
void SetText(const rt::Ref<rt::Text>& label, const std::string& text) {
  if (rt::Text* t = label.get()) t->text = text;
}

// The whole number of the price a buy control shows; -1 for none.
void SetPrice(const rt::Ref<rt::SceneObject>& control, int price) {
  if (rt::Look* look = rt::Look::Of(control.get())) look->price = price;
}

}  // namespace

// ---- Worker ----

void Worker::Start() {
  UpdateStats();
  animator = gameObject().GetComponent<rt::Animator>();
  rt::Vec3 at = gameObject().position();
  // Puts the worker at a fixed walking height, whatever height it was placed at; Update leaves
  // height out of the direction it steers by.
  at.y = 3;
  gameObject().SetPosition(at);
  // Comes last: it needs the animator fetched above, and it replaces the plain speed from
  // UpdateStats with the unloaded one.
  HideGold();
}

void Worker::Update() {
  rt::Engine& e = engine();
  // Searched for only while there is no target, so a new worker heads for the mine first. After
  // that the triggers set the target.
  if (!target) target = e.FindWithTag("Gold");
  if (!target) return;
  rt::SceneObject& self = gameObject();
  rt::Vec3 direction = target->position() - self.position();
  direction.y = 0;
  const float dt = e.time().deltaTime;
  self.SetRotation(rt::SlerpToward(self.rotation(), direction, dt * 20));
  // Steps along the worker's own facing, not straight at the target, so it walks a curve until the
  // turn above has brought it round.
  self.SetPosition(self.position() + self.forward() * (walkSpeed * dt));
}

// Takes both values as stored. The speed loses its load factor here, so a caller that needs the
// factor has to apply it afterwards.
void Worker::UpdateStats() {
  const rt::PrefStore& prefs = engine().prefs();
  walkSpeed = prefs.GetFloat("WalkSpeed");
  digCoins = prefs.GetInt("DigCoins");
  rt::Log::Debug(Line("WalkSpeed = ", rt::FormatFloat(walkSpeed)));
  rt::Log::Debug(Line("digCoins = ", std::to_string(digCoins)));
}

void Worker::HideGold() {
  if (rt::Animator* a = animator.get()) a->SetTrigger("walk");
  // Starts from the stored speed, not the current one, so repeated calls do not compound. A stored
  // speed of 3 gives 4.5 unloaded and 2 loaded.
  walkSpeed = engine().prefs().GetFloat("WalkSpeed") * 1.5f;
  if (rt::SceneObject* load = gold.get()) load->SetActive(false);
}

void Worker::ShowGold() {
  if (rt::Animator* a = animator.get()) a->SetTrigger("walk");
  walkSpeed = engine().prefs().GetFloat("WalkSpeed") / 1.5f;
  if (rt::SceneObject* load = gold.get()) load->SetActive(true);
}

std::span<const rt::Operation> Worker::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&Worker::UpdateStats>("UpdateStats"),
                                           rt::Op<&Worker::HideGold>("HideGold"),
                                           rt::Op<&Worker::ShowGold>("ShowGold")};
  return kOps;
}

namespace {

// A worker without a load object counts as unloaded, so the house sends it back to the mine
// without paying.
bool Loaded(const Worker& w) {
  const rt::SceneObject* load = w.gold.get();
  return load && load->activeSelf();
}

}  // namespace

// ---- Gold and House ----

void Gold::OnTriggerEnter(rt::Collider& other) {
  Worker* worker = other.gameObject().GetComponent<Worker>();
  if (!worker) return;
  // Touching the mine again with a load changes nothing but the target, which is set to the house
  // either way.
  if (!Loaded(*worker)) worker->ShowGold();
  worker->target = house;
}

void House::OnTriggerEnter(rt::Collider& other) {
  Worker* worker = other.gameObject().GetComponent<Worker>();
  if (!worker) return;
  if (Loaded(*worker)) {
    // Pays the worker's load size at the moment of delivery, so an upgrade bought while it was on
    // the way already counts for this load.
    GameStats::AddCoins(worker->digCoins);
    BattleState::Of(engine()).events.workerPaid.Emit(*worker, worker->digCoins);
    // Clearing the load is what keeps a second contact with the house from paying again.
    worker->HideGold();
  }
  worker->target = gold;
}

// ---- WrkerUpgrde ----

template <class T>
struct WrkerUpgrde::Upgrade {
  const char* levelKey;  // the level bought
  const char* valueKey;  // the workers' value
  const char* costKey;   // the next level's price
  int WrkerUpgrde::*level;
  T WrkerUpgrde::*value;
  T WrkerUpgrde::*cost;
  T WrkerUpgrde::*step;      // what a level adds to the value
  T WrkerUpgrde::*costStep;  // and to the price
  rt::Ref<rt::Text> WrkerUpgrde::*costLabel;
  rt::Ref<rt::Text> WrkerUpgrde::*valueLabel;
  T Worker::*workerValue;
  rt::Ref<rt::SceneObject> WrkerUpgrde::*button;  // its price goes on the button's look
};

namespace {

// Walking speed is a float and written in general format; coins are whole numbers.
std::string Shown(float v) {
  return rt::FormatFloat(v);
}
std::string Shown(int v) {
  return std::to_string(v);
}
// The overload follows the value's type, so the templated purchase writes walking speed and its
// price as floats, and coins and their price as whole numbers, matching the reads in Start.
void Store(rt::PrefStore& prefs, const char* key, float v) {
  prefs.SetFloat(key, v);
}
void Store(rt::PrefStore& prefs, const char* key, int v) {
  prefs.SetInt(key, v);
}

// The walkers' base speed: the plain value, without the load's factor, until the next mine or
// house.
const WrkerUpgrde::Upgrade<float> kSpeed{"s",
                                         "WalkSpeed",
                                         "SpdLvl",
                                         &WrkerUpgrde::spdUpgrdLVL,
                                         &WrkerUpgrde::speed,
                                         &WrkerUpgrde::CostSpeed,
                                         &WrkerUpgrde::spdInc,
                                         &WrkerUpgrde::spdcstInc,
                                         &WrkerUpgrde::speedCost,
                                         &WrkerUpgrde::txtSpdInc,
                                         &Worker::walkSpeed,
                                         &WrkerUpgrde::speedUpgrdBtn};
const WrkerUpgrde::Upgrade<int> kGold{"g",
                                      "DigCoins",
                                      "DigLvl",
                                      &WrkerUpgrde::gldUpgrLVL,
                                      &WrkerUpgrde::digGold,
                                      &WrkerUpgrde::CostDig,
                                      &WrkerUpgrde::gldInc,
                                      &WrkerUpgrde::gldcstInc,
                                      &WrkerUpgrde::goldCost,
                                      &WrkerUpgrde::txtGldInc,
                                      &Worker::digCoins,
                                      &WrkerUpgrde::goldUpgrdBtn};

}  // namespace

void WrkerUpgrde::Start() {
  rt::PrefStore& prefs = engine().prefs();
  gldUpgrLVL = prefs.GetInt("g", 0);
  spdUpgrdLVL = prefs.GetInt("s", 0);
  // Written back, which seeds the workers' values on the first run.
  speed = prefs.GetFloat("WalkSpeed", speed);
  digGold = prefs.GetInt("DigCoins", digGold);
  prefs.SetFloat("WalkSpeed", speed);
  prefs.SetInt("DigCoins", digGold);
  // These two keys hold the next prices despite their names; the levels are under "g" and "s".
  // Until a first purchase the prices set on the panel stand.
  CostSpeed = prefs.GetFloat("SpdLvl", CostSpeed);
  CostDig = prefs.GetInt("DigLvl", CostDig);
  ShowLabels(kSpeed);
  ShowLabels(kGold);
  // Runs after ShowLabels because it overwrites the same texts. With lvls at 0 both upgrades show
  // as sold out from the start.
  if (spdUpgrdLVL == lvls) ShowMax(kSpeed);
  if (gldUpgrLVL == lvls) ShowMax(kGold);
}

void WrkerUpgrde::UpgrdWalkSpeed() {
  Buy(kSpeed);
}

void WrkerUpgrde::UpgrdDigCoins() {
  Buy(kGold);
}

template <class T>
void WrkerUpgrde::Buy(const Upgrade<T>& u) {
  ShowLabels(u);
  rt::PrefStore& prefs = engine().prefs();
  this->*u.level = prefs.GetInt(u.levelKey, 0);
  if (this->*u.level == lvls) {
    ShowMax(u);
    return;
  }
  // Compares with the full price although the payment is truncated: at a price of 10.5, 10 energy
  // is refused, while 11 is enough and 10 of it is taken.
  if (this->*u.cost > static_cast<T>(GameStats::Get().energy)) {
    ShortOfEnergy();
    return;
  }
  // The energy paid and the level bought reach the file together.
  const GameStats::OneFlush purchase;
  GameStats::AddEnergy(-static_cast<int>(this->*u.cost));  // a fractional price is paid truncated
  this->*u.value += this->*u.step;
  this->*u.cost += this->*u.costStep;
  this->*u.level = prefs.GetInt(u.levelKey, 0) + 1;
  prefs.SetInt(u.levelKey, this->*u.level);
  // The new value has to be stored before the loop below, because the workers' UpdateStats reads
  // it from there.
  Store(prefs, u.valueKey, this->*u.value);
  Store(prefs, u.costKey, this->*u.cost);
  Wrkers();
  for (const auto& w : arrWrkrs) {
    if (Worker* worker = w.get()) {
      worker->*u.workerValue = this->*u.value;
      // Reads both stats, so buying a bigger load also resets the walking speed to its plain value
      // until the worker's next loading or delivery.
      worker->UpdateStats();
    }
    rt::Log::Debug(Line("wr ", std::to_string(arrWrkrs.size())));
  }
  ShowLabels(u);
  if (this->*u.level != lvls) return;
  ShowMax(u);
}

void WrkerUpgrde::Wrkers() {
  // Rebuilt from the scene on every call, so workers added since the last purchase get the new
  // value and those that have gone drop out.
  arrWrkrs.clear();
  for (Worker* w : engine().FindObjectsOfType<Worker>())
    arrWrkrs.emplace_back(w);
  rt::Log::Debug(Line("Wrkrs found  =  ", std::to_string(arrWrkrs.size())));
}

template <class T>
void WrkerUpgrde::ShowLabels(const Upgrade<T>& u) {
  SetText(this->*u.costLabel, Line("Energy: ", Shown(this->*u.cost)));
  SetText(this->*u.valueLabel, Shown(this->*u.value) + "+" + Shown(this->*u.step));
  // Truncated the same way as the payment, so the button's price is the energy really taken, while
  // the label above keeps the fraction.
  SetPrice(this->*u.button, static_cast<int>(this->*u.cost));
}

template <class T>
void WrkerUpgrde::ShowMax(const Upgrade<T>& u) {
  SetText(this->*u.costLabel, "Max ");
  SetText(this->*u.valueLabel, Shown(this->*u.value));
  SetPrice(this->*u.button, -1);
}

// Nothing has been paid or stored when Buy comes here; it announces the shortage and closes the
// panel's window.
void WrkerUpgrde::ShortOfEnergy() {
  BattleState::Of(engine()).events.shortOfEnergy.Emit();
  if (rt::SceneObject* window = wrkrUpgrdUI.get()) window->SetActive(false);
}

std::span<const rt::Operation> WrkerUpgrde::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&WrkerUpgrde::UpgrdWalkSpeed>("UpgrdWalkSpeed"),
                                           rt::Op<&WrkerUpgrde::UpgrdDigCoins>("UpgrdDigCoins"),
                                           rt::Op<&WrkerUpgrde::Wrkers>("Wrkers")};
  return kOps;
}

}  // namespace vd
