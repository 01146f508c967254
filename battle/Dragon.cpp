#include "battle/Dragon.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/GameStats.h"
#include "battle/Tower.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

// ---- Dragon ----

std::vector<rt::Ref<rt::SceneObject>>& Dragon::emnies() {
  return BattleState::Current().dragonZone;
}

void Dragon::Start() {
  cd = dragonCD;  // so the first launch comes only after one full cooldown
  audioSource = gameObject().GetComponent<rt::AudioSource>();
  if (rt::SceneObject* button = btnGO.get()) btn = button->GetComponent<rt::Button>();
  const rt::PrefStore& prefs = engine().prefs();
  upgradedDamage = prefs.GetInt("Dragon_Damage", damage);
  upgradedAttackSpeed = prefs.GetFloat("Dragon_AttackSpeed", attackSpeed);
}

void Dragon::Update() {
  // This return also keeps an authored cooldown of 0 from reaching the division by cd.
  if (dragonCD <= 0) return;
  dragonCD -= engine().time().deltaTime;
  // With a cooldown of 20 seconds and 15 left, the fill is 1 - 15 / 20 = 0.25.
  if (rt::Image* fill = fillImage.get()) fill->fillAmount = 1 - dragonCD / cd;
}

void Dragon::Shoot() {
  if (dragonCD > 0) return;
  dragonCD = cd;
  Dragon_Move::checkToStart() = true;
  Dragon_Move::blTrip() = true;
  StartRoutine(DragonFire());
}

rt::Routine Dragon::DragonFire() {
  while (Dragon_Move::blTrip()) {
    FindNearestInFront();
    Fire();
    // Read at every wait, so an interval bought mid-flight applies to the next one.
    co_await rt::WaitSeconds(upgradedAttackSpeed);
  }
}

void Dragon::Fire() {
  if (emnies().empty()) return;
  rt::SceneObject* spawner = bulletSpawner.get();
  if (!spawner) return;
  rt::Engine& e = engine();
  rt::SceneObject& shot = e.Instantiate(bullet, spawner->position(), spawner->rotation());
  rt::SceneObject& muzzle = e.Instantiate(vfx_Muzzle, spawner->position(), spawner->rotation());
  e.Destroy(muzzle, 1);
  Bullet_1* projectile = shot.GetComponent<Bullet_1>();
  if (!projectile) return;
  projectile->damage = upgradedDamage;
  const int pick = e.random().Range(0, static_cast<int>(emnies().size()));
  // The dragon's fire homes on the enemy itself, not on its chest.
  if (Enemy* enemy = emnies()[pick]->GetComponent<Enemy>())
    projectile->SetTarget(enemy->gameObject());
}

void Dragon::FindNearestInFront() {
  std::erase_if(emnies(), [](const rt::Ref<rt::SceneObject>& o) { return !o; });
}

void Dragon::OnTriggerEnter(rt::Collider& other) {
  rt::SceneObject& o = other.gameObject();
  if (o.tag != "Enemy") return;
  if (std::find(emnies().begin(), emnies().end(), &o) != emnies().end()) return;
  emnies().emplace_back(o);
  FindNearestInFront();
}

void Dragon::OnTriggerExit(rt::Collider& other) {
  rt::SceneObject& o = other.gameObject();
  if (o.tag != "Enemy") return;
  std::erase(emnies(), rt::Ref<rt::SceneObject>(o));
  FindNearestInFront();
}

void Dragon::UpgradeDamage() {
  rt::Engine* e = rt::Engine::Current();
  if (!e) return;
  rt::PrefStore& prefs = e->prefs();
  prefs.SetInt("Dragon_damageLevel", prefs.GetInt("Dragon_damageLevel", 0) + 1);
  GameStats::Flush(prefs);
  Dragon* dragon = e->FindObjectOfType<Dragon>();
  if (!dragon) return;  // the level key alone; the stored damage stays as it was
  // The live dragon holds the current damage, so the stored value is taken from it: 20 becomes 26
  // after one upgrade.
  dragon->damageUpgrade += 1;
  dragon->upgradedDamage += 6;
  prefs.SetInt("Dragon_Damage", dragon->upgradedDamage);
  GameStats::Flush(prefs);
}

void Dragon::UpgradeAttackSpeed() {
  rt::Engine* e = rt::Engine::Current();
  if (!e) return;
  rt::PrefStore& prefs = e->prefs();
  prefs.SetInt("Dragon_attackSpeedLevel", prefs.GetInt("Dragon_attackSpeedLevel", 0) + 1);
  GameStats::Flush(prefs);
  Dragon* dragon = e->FindObjectOfType<Dragon>();
  if (!dragon) return;
  dragon->attackSpeedUpgrade += 1;
  // The stat is an interval, so a faster attack means a smaller number: 2.0 seconds becomes 1.8,
  // and 1.2 after four upgrades.
  dragon->upgradedAttackSpeed -= 0.2f;
  prefs.SetFloat("Dragon_AttackSpeed", dragon->upgradedAttackSpeed);
  GameStats::Flush(prefs);
}

int Dragon::GetDamageUpgradeLevel() {
  const rt::Engine* e = rt::Engine::Current();
  return e ? e->prefs().GetInt("Dragon_damageLevel", 0) : 0;
}

int Dragon::GetAttackSpeedUpgradeLevel() {
  const rt::Engine* e = rt::Engine::Current();
  return e ? e->prefs().GetInt("Dragon_attackSpeedLevel", 0) : 0;
}

std::span<const rt::Operation> Dragon::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&Dragon::Shoot>("Shoot")};
  return kOps;
}

// ---- Dragon_Move ----

Dragon_Move::Flags& Dragon_Move::flags() {
  return rt::Engine::Current()->RunState<Flags>();
}

void Dragon_Move::Start() {
  rtn = gameObject().rotation();
}

void Dragon_Move::Update() {
  const float now = static_cast<float>(engine().time().time);
  Flags& f = flags();
  if (checkToStart()) {
    moving = true;
    checkToStart() = false;
    startTime = now;
  }
  if (moving && !returning) {
    f.u = (now - startTime) / duration;
    PlaceOnCurve(f.u);
  }
  if (f.u >= 0.999f) {
    moving = false;
    f.u = 0;
    std::swap(t0, t2);  // the return leg runs the same curve from the far end
    gameObject().SetRotation(gameObject().rotation() * rt::Quat::AngleAxis(180, rt::Vec3::Up()));
    returning = true;
    startTime = now;
  }
  // Reached on the return leg only, from the frame of the turn on.
  if (returning && !moving) {
    f.v = (now - startTime) / duration;
    PlaceOnCurve(f.v);
  }
  if (f.v >= 0.99f) {  // the return leg ends earlier than the outbound one
    returning = false;
    f.v = 0;
    f.u = 0;
    std::swap(t0, t2);
    gameObject().SetRotation(rtn);
    blTrip() = false;
  }
}

// Blends twice: along both sides of the control polygon, then between the two results. For heights
// 0, 10, 0 and s = 0.5, both sides give 5 and so does the result; the curve is pulled towards t1
// without reaching it. If a point is missing the object stays put, while the leg's clock runs on.
void Dragon_Move::PlaceOnCurve(float s) {
  if (!t0 || !t1 || !t2) return;
  const rt::Vec3 a = t0->position(), b = t1->position(), c = t2->position();
  p01 = a * (1 - s) + b * s;
  p12 = b * (1 - s) + c * s;
  p012 = p01 * (1 - s) + p12 * s;
  gameObject().SetPosition(p012);
}

// ---- Dragon_Manager ----

void Dragon_Manager::Start() {
  // The delay means that currentLevel is read shortly after this Start, not during it.
  Invoke("Disable", 0.01f);
}

void Dragon_Manager::Disable() {
  const bool shown = GameStats::Get().currentLevel > 10;
  for (const auto& part : {DragonCanvas, DragonCage, DragonMesh})
    if (rt::SceneObject* o = part.get()) o->SetActive(shown);
}

std::span<const rt::Operation> Dragon_Manager::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&Dragon_Manager::Disable>("Disable")};
  return kOps;
}

// ---- Dragoo_Unlock ----

namespace {

void SetActive(const rt::Ref<rt::SceneObject>& o, bool active) {
  if (rt::SceneObject* object = o.get()) object->SetActive(active);
}

}  // namespace

void Dragoo_Unlock::Start() {
  const bool unlocked = engine().prefs().GetInt("DragonP", 0) == 1;
  SetActive(dragonLock, !unlocked);
  SetActive(canvas, !unlocked);
  SetActive(dragonFireBtn, unlocked);
}

void Dragoo_Unlock::Update() {
  rt::Engine& e = engine();
  // A press the interface takes (Resume, Next, a panel over the cage) is not a tap on the lock.
  if (!e.input().GetMouseButtonDown(0) || e.events().pressTaken()) return;
  const rt::Camera* camera = e.mainCamera();
  if (!camera) return;
  const auto hit = e.physics().Raycast(camera->ScreenPointToRay(e.input().mousePosition()));
  // The ray may hit nothing, hence the first test. The lock is known by its object name alone, so
  // renaming that object would stop the panel from opening.
  if (hit && hit->collider->gameObject().name == "lock") ShwDrgnUnlkPnl();
}

void Dragoo_Unlock::ShwDrgnUnlkPnl() {
  SetActive(DrgnUnlkPnl, true);
}

void Dragoo_Unlock::UnlockDragon() {
  rt::Log::Debug("UnlockDragon Dragon Called");
  rt::PrefStore& prefs = engine().prefs();
  // A press that lands after the purchase (the same frame's second tap) must not charge again.
  if (prefs.GetInt("DragonP", 0) == 1) return;
  BattleEvents& events = BattleState::Of(engine()).events;
  if (GameStats::Get().coins <= costDragon) {  // strictly more than the price is needed
    events.shortOfCoins.Emit(Purchase::Dragon, costDragon);
    return;
  }
  SetActive(dragonLock, false);
  SetActive(dragonFireBtn, true);
  // The panel and the offer have nothing left to sell: they go, and the fire control stays.
  SetActive(DrgnUnlkPnl, false);
  SetActive(canvas, false);
  {
    const GameStats::OneFlush purchase;  // the coins paid and the freed dragon, together
    GameStats::AddCoins(-costDragon);
    prefs.SetInt("DragonP", 1);
  }
  events.bought.Emit(Purchase::Dragon, costDragon);
  events.dragonFreed.Emit();
}

std::span<const rt::Operation> Dragoo_Unlock::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&Dragoo_Unlock::ShwDrgnUnlkPnl>("ShwDrgnUnlkPnl"),
                                           rt::Op<&Dragoo_Unlock::UnlockDragon>("UnlockDragon")};
  return kOps;
}

}  // namespace vd
