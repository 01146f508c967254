#include "battle/Projectile.h"

#include "battle/Enemy.h"
#include "battle/Soldier.h"
#include "platform/Engine.h"

namespace vd {

void Projectile::Start() {
  engine().Destroy(gameObject(), variant_.lifetime);
}

void Projectile::Update() {
  // Homes on the target's position (full 3D: it may climb or dive toward a chest) and flies
  // along its own facing.
  rt::SceneObject& self = gameObject();
  const float dt = engine().time().deltaTime;
  const rt::SceneObject* aim = target.get();
  if (aim)
    self.SetRotation(
        rt::SlerpToward(self.rotation(), aim->position() - self.position(), dt * rotationDamping));
  self.SetPosition(self.position() + self.forward() * (speed * dt));
  if (variant_.endsWithTarget && !aim) engine().Destroy(self);
}

void Projectile::UpdateVolley(const std::vector<rt::Behaviour*>& list, size_t begin, size_t end) {
  constexpr size_t kGroup = 64;
  Projectile* who[kGroup];
  bool aimed[kGroup];
  rt::Quat current[kGroup], turned[kGroup];
  rt::Vec3 toward[kGroup];
  float fraction[kGroup];
  size_t i = begin;
  while (i < end) {
    // What each Update would read, for up to a group of them...
    size_t count = 0, turning = 0;
    for (; i < end && count < kGroup; ++i) {
      rt::Behaviour* b = list[i];
      if (!Updating(b)) continue;
      Projectile& p = *static_cast<Projectile*>(b);
      const rt::SceneObject* aim = p.target.get();
      who[count] = &p;
      aimed[count] = aim != nullptr;
      ++count;
      if (!aim) continue;
      const rt::SceneObject& self = p.gameObject();
      current[turning] = self.rotation();
      toward[turning] = aim->position() - self.position();
      fraction[turning] = p.engine().time().deltaTime * p.rotationDamping;
      ++turning;
    }
    rt::SlerpTowardEach(current, toward, fraction, turned, turning);
    // ...then what it would write, in the same order.
    for (size_t k = 0, turn = 0; k < count; ++k) {
      Projectile& p = *who[k];
      rt::SceneObject& self = p.gameObject();
      const float dt = p.engine().time().deltaTime;
      if (aimed[k]) self.SetRotation(turned[turn++]);
      self.SetPosition(self.position() + self.forward() * (p.speed * dt));
      if (p.variant_.endsWithTarget && !aimed[k]) p.engine().Destroy(self);
    }
  }
}

void Projectile::OnTriggerEnter(rt::Collider& other) {
  if (gameObject().removalMarked()) return;  // spent on something touched in the same step
  if (variant_.hurtsSoldiers)
    HitSoldier(other);
  else
    HitEnemy(other);
}

// The collider goes off with the hit, so it cannot hit twice.
void Projectile::HitSoldier(rt::Collider& other) {
  Soldier* soldier = other.gameObject().GetComponent<Soldier>();
  if (!soldier) return;
  soldier->ApplyDamage(damage);
  if (auto* box = gameObject().GetComponent<rt::BoxCollider>()) box->SetEnabled(false);
  engine().Destroy(gameObject());
}

// Also an "Enemy" without its behaviour (a dying one) takes the projectile, unharmed.
void Projectile::HitEnemy(rt::Collider& other) {
  rt::SceneObject& touched = other.gameObject();
  if (touched.tag != "Enemy") return;
  rt::SceneObject& self = gameObject();
  rt::Engine& e = engine();
  if (Enemy* enemy = touched.GetComponent<Enemy>()) {
    if (vfxHit) e.Destroy(e.Instantiate(vfxHit, self.position(), self.rotation()), 0.2f);
    enemy->ApplyDamage(damage);
    if (auto* box = self.GetComponent<rt::BoxCollider>()) box->SetEnabled(false);
  }
  e.Destroy(self);
}

}  // namespace vd
