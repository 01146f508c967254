#include "battle/Worker.h"

#include <string>

#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace vd {

namespace {

std::string Line(std::string_view head, const std::string& value) {
  std::string line(head);
  line += value;
  return line;
}

void SetText(const rt::Ref<rt::Text>& label, const std::string& text) {
  if (rt::Text* t = label.get()) t->text = text;
}

}  // namespace

// ---- Worker ----

void Worker::Start() {
  UpdateStats();
  animator = gameObject().GetComponent<rt::Animator>();
  rt::Vec3 at = gameObject().position();
  at.y = 3;
  gameObject().SetPosition(at);
  HideGold();
}

void Worker::Update() {
  rt::Engine& e = engine();
  if (!target) target = e.FindWithTag("Gold");
  if (!target) return;
  rt::SceneObject& self = gameObject();
  rt::Vec3 direction = target->position() - self.position();
  direction.y = 0;
  const float dt = e.time().deltaTime;
  self.SetRotation(rt::SlerpToward(self.rotation(), direction, dt * 20));
  self.SetPosition(self.position() + self.forward() * (walkSpeed * dt));
}

void Worker::UpdateStats() {
  const rt::PrefStore& prefs = engine().prefs();
  walkSpeed = prefs.GetFloat("WalkSpeed");
  digCoins = prefs.GetInt("DigCoins");
  rt::Log::Debug(Line("WalkSpeed = ", rt::FormatFloat(walkSpeed)));
  rt::Log::Debug(Line("digCoins = ", std::to_string(digCoins)));
}

void Worker::HideGold() {
  if (rt::Animator* a = animator.get()) a->SetTrigger("walk");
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

bool Loaded(const Worker& w) {
  const rt::SceneObject* load = w.gold.get();
  return load && load->activeSelf();
}

}  // namespace

// ---- Gold and House ----

void Gold::OnTriggerEnter(rt::Collider& other) {
  Worker* worker = other.gameObject().GetComponent<Worker>();
  if (!worker) return;
  if (!Loaded(*worker)) worker->ShowGold();
  worker->target = house;
}

void House::OnTriggerEnter(rt::Collider& other) {
  Worker* worker = other.gameObject().GetComponent<Worker>();
  if (!worker) return;
  if (Loaded(*worker)) {
    GameStats::AddCoins(worker->digCoins);
    BattleState::Of(engine()).events.workerPaid.Emit(*worker, worker->digCoins);
    worker->HideGold();
  }
  worker->target = gold;
}

// ---- WrkerUpgrde ----

void WrkerUpgrde::Start() {
  rt::PrefStore& prefs = engine().prefs();
  gldUpgrLVL = prefs.GetInt("g", 0);
  spdUpgrdLVL = prefs.GetInt("s", 0);
  // Written back, which seeds the workers' values on the first run.
  speed = prefs.GetFloat("WalkSpeed", speed);
  digGold = prefs.GetInt("DigCoins", digGold);
  prefs.SetFloat("WalkSpeed", speed);
  prefs.SetInt("DigCoins", digGold);
  CostSpeed = prefs.GetFloat("SpdLvl", CostSpeed);
  CostDig = prefs.GetInt("DigLvl", CostDig);
  ShowSpeedLabels();
  ShowGoldLabels();
  if (spdUpgrdLVL == lvls) ShowSpeedMax();
  if (gldUpgrLVL == lvls) ShowGoldMax();
}

void WrkerUpgrde::UpgrdWalkSpeed() {
  ShowSpeedLabels();
  rt::PrefStore& prefs = engine().prefs();
  spdUpgrdLVL = prefs.GetInt("s", 0);
  if (spdUpgrdLVL == lvls) {
    ShowSpeedMax();
    return;
  }
  if (CostSpeed > static_cast<float>(GameStats::Get().energy)) {
    ShortOfEnergy();
    return;
  }
  // The energy paid and the level bought reach the file together.
  const GameStats::OneFlush purchase;
  GameStats::AddEnergy(-static_cast<int>(CostSpeed));  // a fractional price is paid truncated
  speed += spdInc;
  CostSpeed += spdcstInc;
  spdUpgrdLVL = prefs.GetInt("s", 0) + 1;
  prefs.SetInt("s", spdUpgrdLVL);
  prefs.SetFloat("WalkSpeed", speed);
  prefs.SetFloat("SpdLvl", CostSpeed);
  Wrkers();
  for (const auto& w : arrWrkrs) {
    if (Worker* worker = w.get()) {
      // Plain base speed, without the load's factor, until the next mine or house.
      worker->walkSpeed = speed;
      worker->UpdateStats();
    }
    rt::Log::Debug(Line("wr ", std::to_string(arrWrkrs.size())));
  }
  ShowSpeedLabels();
  if (spdUpgrdLVL != lvls) return;
  ShowSpeedMax();
}

void WrkerUpgrde::UpgrdDigCoins() {
  ShowGoldLabels();
  rt::PrefStore& prefs = engine().prefs();
  gldUpgrLVL = prefs.GetInt("g", 0);
  if (gldUpgrLVL == lvls) {
    ShowGoldMax();
    return;
  }
  if (GameStats::Get().energy < CostDig) {
    ShortOfEnergy();
    return;
  }
  const GameStats::OneFlush purchase;
  GameStats::AddEnergy(-CostDig);
  digGold += gldInc;
  CostDig += gldcstInc;
  gldUpgrLVL = prefs.GetInt("g", 0) + 1;
  prefs.SetInt("g", gldUpgrLVL);
  prefs.SetInt("DigCoins", digGold);
  prefs.SetInt("DigLvl", CostDig);
  Wrkers();
  for (const auto& w : arrWrkrs) {
    if (Worker* worker = w.get()) {
      worker->digCoins = digGold;
      worker->UpdateStats();
    }
    rt::Log::Debug(Line("wr ", std::to_string(arrWrkrs.size())));
  }
  ShowGoldLabels();
  if (gldUpgrLVL != lvls) return;
  ShowGoldMax();
}

void WrkerUpgrde::Wrkers() {
  arrWrkrs.clear();
  for (Worker* w : engine().FindObjectsOfType<Worker>())
    arrWrkrs.emplace_back(w);
  rt::Log::Debug(Line("Wrkrs found  =  ", std::to_string(arrWrkrs.size())));
}

void WrkerUpgrde::ShowSpeedLabels() {
  SetText(speedCost, Line("Energy: ", rt::FormatFloat(CostSpeed)));
  SetText(txtSpdInc, rt::FormatFloat(speed) + "+" + rt::FormatFloat(spdInc));
}

void WrkerUpgrde::ShowGoldLabels() {
  SetText(goldCost, Line("Energy: ", std::to_string(CostDig)));
  SetText(txtGldInc, std::to_string(digGold) + "+" + std::to_string(gldInc));
}

void WrkerUpgrde::ShowSpeedMax() {
  SetText(speedCost, "Max ");
  SetText(txtSpdInc, rt::FormatFloat(speed));
}

void WrkerUpgrde::ShowGoldMax() {
  SetText(goldCost, "Max ");
  SetText(txtGldInc, std::to_string(digGold));
}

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
