#include "battle/Enemy.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "battle/BattleState.h"
#include "battle/EnemyList.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "platform/Engine.h"
#include "platform/Look.h"

namespace vd {
namespace {

// A handle is its pointers and nothing else, so equal bytes are equal handles (no padding).
static_assert(sizeof(rt::Ref<rt::Animator>) == 3 * sizeof(void*));

// Enemies take a whole-number lateral position on the lane, both ends included.
constexpr int kLaneLeft = 72;
constexpr int kLaneRight = 98;

// Every soldier in the scene, wherever it stands. Soldiers come and go only between the
// enemies' frame steps (purchases arrive with the input, removals at the frame's end), so one
// gathering serves the whole frame.
const std::vector<rt::Ref<Soldier>>& SoldiersOnField(rt::Engine& engine) {
  BattleState::SoldierRoll& roll = BattleState::Of(engine).soldierRoll;
  const uint64_t frame = engine.time().frameCount;
  if (roll.frame != frame) {
    roll.frame = frame;
    roll.soldiers.clear();
    for (Soldier* s : engine.FindObjectsOfType<Soldier>())
      roll.soldiers.emplace_back(s);
  }
  return roll.soldiers;
}

}  // namespace

// ---- Enemy ----

std::span<const rt::Operation> Enemy::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&Enemy::Shoot>("Shoot"),
      rt::Op<&Enemy::FindNearestSoldier>("FindNearestSoldier"),
  };
  return kOps;
}

Enemy::~Enemy() {
  if (list_) list_->Forget(*this);
}

void Enemy::Start() {
  rt::SceneObject& self = gameObject();
  audioSrouce = self.GetComponent<rt::AudioSource>();
  animator = self.GetComponent<rt::Animator>();
  if (rt::Animator* a = animator.get()) {
    runId_ = a->Parameter("run");
    attackId_ = a->Parameter("attack");
    deadId_ = a->Parameter("dead");
  }
  startHealth = static_cast<float>(health);
  house = engine().FindWithTag("House");
  rt::Random& random = engine().random();
  const int x = random.Range(kLaneLeft, kLaneRight + 1);
  self.SetPosition({static_cast<float>(x), y, self.position().z});
  energy = health / random.Range(5, 8);
  battle_ = &BattleState::Of(engine());
  battle_->enemies.emplace_back(this);
}

void Enemy::Update() {
  if (health <= 0) return;
  if (!toldNearFence_) WatchTheFence();
  if (!target) FindNearestSoldier();
  if (Soldier* soldier = target.get()) {
    const rt::Vec3 at = soldier->gameObject().position();
    if (rt::Distance(gameObject().position(), at) > attackRange) {
      SetRunning(true);
      TurnToward(at, true);
      MoveForward();
    } else {
      SetRunning(false);
      TurnToward(at, false);  // the attack animation fires Shoot at its own pace
    }
    return;
  }
  if (rt::SceneObject* home = house.get()) {
    SetRunning(true);
    TurnToward(home->position(), true);
    MoveForward();
  }
}

void Enemy::WatchTheFence() {
  BattleState& battle = BattleState::Of(engine());
  if (battle.fenceWarning < 0) return;
  if (std::abs(battle.fenceZ - gameObject().position().z) > battle.fenceWarning) return;
  toldNearFence_ = true;
  battle.events.enemyNearFence.Emit(*this);
}

void Enemy::SetRunning(bool running) {
  // No one else sets these two bools, so while this enemy goes on running (or attacking) they
  // hold what it last wrote: setting them again would change nothing, and is left out, along
  // with the walk through the animator (and its handle) it costs every enemy every frame. An
  // animator gone since would have been set nothing anyway.
  if (flagsSet_ && running == runningSet_ &&
      std::memcmp(flagsSetThrough_.data(), &animator, sizeof animator) == 0)
    return;
  rt::Animator* a = animator.get();
  if (!a) return;
  a->SetBool(runId_, running);
  a->SetBool(attackId_, !running);
  std::memcpy(flagsSetThrough_.data(), &animator, sizeof animator);
  flagsSet_ = true;
  runningSet_ = running;
}

// Upright, curving toward the point rather than snapping to it. Running, the enemy is
// somewhere else every frame and so is its direction to the point: only while it stands to
// attack can the turn it worked out last serve again.
void Enemy::TurnToward(rt::Vec3 point, bool running) {
  rt::SceneObject& self = gameObject();
  rt::Vec3 direction = point - self.position();
  direction.y = 0;
  const float t = rotationDamping * engine().time().deltaTime;
  self.SetRotation(running ? rt::SlerpToward(self.rotation(), direction, t)
                           : turning_.Toward(self.rotation(), direction, t));
}

void Enemy::MoveForward() {
  rt::SceneObject& self = gameObject();
  self.SetPosition(self.position() + self.forward() * (speed * engine().time().deltaTime));
  if (battle_) battle_->approach.Note(self.position());
}

void Enemy::FindNearestSoldier() {
  // Despite the name, any soldier on the field, at random.
  const std::vector<rt::Ref<Soldier>>& soldiers = SoldiersOnField(engine());
  if (soldiers.empty()) return;
  Soldier* pick =
      soldiers.size() == 1
          ? soldiers.front().get()
          : soldiers[engine().random().Range(0, static_cast<int>(soldiers.size()))].get();
  // A fallen soldier is no target; the next frame draws again.
  if (pick && pick->upgradedHealth > 0) target = pick;
}

void Enemy::Shoot() {
  if (health <= 0) return;
  rt::SceneObject* spawner = bulletSpawner.get();
  if (!spawner) return;
  rt::SceneObject& shot = engine().Instantiate(bullet, spawner->position(), spawner->rotation());
  if (EnemyBullet* projectile = shot.GetComponent<EnemyBullet>()) {
    projectile->damage = damage;
    if (Soldier* soldier = target.get()) projectile->target = soldier->chest;
  }
  if (audioSrouce) audioSrouce->PlayOneShot(attackSound);
}

void Enemy::ApplyDamage(int damageTaken) {
  if (health <= 0) return;  // several hits in one frame pay and count the kill once
  health -= damageTaken;
  energy -= 1;  // the killing hit too
  if (rt::Look* look = rt::Look::Of(&gameObject()); look && damageTaken > 0)
    look->hitAt = engine().time().time;
  if (rt::Image* fill = healthImage.get())
    fill->fillAmount = rt::Clamp01(static_cast<float>(health) / startHealth);
  if (health > 0) return;
  Die();
}

void Enemy::Die() {
  rt::Engine& e = engine();
  rt::SceneObject& self = gameObject();
  BattleState& battle = BattleState::Of(e);
  std::erase(battle.dragonZone, rt::Ref<rt::SceneObject>(self));
  if (rt::Image* fill = healthImage.get())
    if (rt::SceneObject* bar = fill->gameObject().parent()) e.Destroy(*bar, 0.5f);
  if (animator) animator->SetTrigger(deadId_);
  self.AddComponent<Workaround>();
  e.Destroy(*this);
  battle.enemies.Erase(this);
  e.Destroy(self, 1.5f);  // time for the death animation
  if (rt::Look* look = rt::Look::Of(&self)) look->payout = energy;
  GameStats::AddEnergy(energy);  // as it stands: zero or less after many hits
  battle.energyEarned += energy;
  GameStats::Get().enemiesToKill -= 1;
  battle.events.enemyKilled.Emit(*this, energy);
  if (audioSrouce) audioSrouce->PlayOneShot(deathSound);
}

void Enemy::OnDestroy() {
  // Runs at the end of the frame of the death, once the behaviour is gone.
  if (GameStats::Get().enemiesToKill <= 0) BattleState::Of(engine()).events.battleEnded.Emit(true);
}

// ---- DefeatTrigger ----

void DefeatTrigger::Awake() {
  BattleState& battle = BattleState::Of(engine());
  battle.fenceZ = gameObject().position().z;
  battle.fenceWarning = warningDistance;
}

void DefeatTrigger::OnTriggerEnter(rt::Collider& other) {
  rt::SceneObject& self = gameObject();
  if (self.removalMarked()) return;  // a second enemy in the same step: defeat fires once
  const Enemy* enemy = other.gameObject().GetComponent<Enemy>();
  if (!enemy) return;
  BattleState& battle = BattleState::Of(engine());
  battle.lostTo = enemy->kind;  // before the panel shows: it names the animal
  battle.events.battleEnded.Emit(false);
  engine().Destroy(self);
}

// ---- Workaround ----

std::span<const rt::Operation> Workaround::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&Workaround::Shoot>("Shoot"),
      rt::Op<&Workaround::ShowAd>("ShowAd"),
  };
  return kOps;
}

}  // namespace vd
