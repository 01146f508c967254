/*
 * Turns the state of the battle and the upgrade screen into the plain values a Look carries. Each
 * Refresh reads its source anew and overwrites the look's fields, with a fallback value when the
 * source is missing, and changes no game state. The free functions attach looks to projectiles,
 * spending controls and hit effects, with the glow chosen by name.
 */
#include "scenes/Looks.h"

#include <algorithm>
#include <string_view>

#include "battle/Dragon.h"
#include "battle/GameStats.h"
#include "battle/Tower.h"
#include "battle/Worker.h"
#include "platform/Animator.h"
#include "upgrades/UpgradeController.h"

namespace vd {
namespace {

bool Has(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The glow behind each kind of projectile.
rt::Color TrailColor(std::string_view name) {
  // The first match wins, so the order decides for a name with two of these words: one with both
  // "Tower" and "Arrow" gets the tower's colour. Case counts.
  if (Has(name, "Dragon")) return {1, 0.5f, 0.1f, 1};
  if (Has(name, "Tower")) return {1, 0.7f, 0.25f, 1};
  if (Has(name, "Sword")) return {0.6f, 0.95f, 1, 1};
  if (Has(name, "Spear")) return {0.95f, 0.95f, 0.85f, 1};
  if (Has(name, "Arrow")) return {1, 1, 0.9f, 1};
  if (Has(name, "Rifle")) return {1, 0.92f, 0.4f, 1};
  return {1, 0.4f, 0.3f, 1};  // what the animals throw back
}

rt::Color SparkColor(std::string_view name) {
  if (Has(name, "Dragon")) return {1, 0.45f, 0.1f, 1};
  if (Has(name, "Tower")) return {1, 0.6f, 0.15f, 1};
  if (Has(name, "Slash") || Has(name, "Sword")) return {0.6f, 0.95f, 1, 1};
  if (Has(name, "Bullet") || Has(name, "Muzzle")) return {1, 0.92f, 0.4f, 1};
  return {1, 1, 0.85f, 1};
}

}  // namespace

void FigureLook::Refresh() {
  const auto* animator = gameObject().GetComponent<rt::Animator>();
  const std::string_view state = animator ? std::string_view(animator->currentState()) : "";
  // A state other than these three shows as moving, and so does a figure with no animator, whose
  // pose time is then 0.
  pose = state == "dead"     ? Pose::Dead
         : state == "attack" ? Pose::Attack
         : state == "shoot"  ? Pose::Shoot
                             : Pose::Move;
  poseTime = animator ? animator->stateTime() : 0;
}

void WorkerLook::Refresh() {
  const auto* worker = gameObject().GetComponent<Worker>();
  const rt::SceneObject* load = worker ? worker->gold.get() : nullptr;
  carrying = load && load->activeSelf();
  payout = worker ? worker->digCoins : 0;
}

void TowerLook::Refresh() {
  const auto* tower = gameObject().GetComponent<Tower>();
  if (!tower) {
    // Lies outside the 0 to 1 of a living tower, so a missing tower can't be taken for one that
    // has just fired.
    ready = -1;
    return;
  }
  // At least 1, so the division below never meets a zero. A period of 60 with a delay of 45 gives
  // 0.25, a quarter reloaded.
  const float period = static_cast<float>(std::max(1, tower->upgradedAttackSpeed));
  ready = rt::Clamp01(1 - tower->delay / period);
}

void DragonLook::Refresh() {
  // Dragon_Move is looked for on the parent, so this look must sit on a direct child of the moving
  // object.
  const rt::SceneObject* body = gameObject().parent();
  const auto* move = body ? body->GetComponent<Dragon_Move>() : nullptr;
  pose = move && !move->idle() ? Pose::Fly : Pose::Rest;
}

void PriceLook::Refresh() {
  const rt::SceneObject* label = priceLabel.get();
  // With no price on show there is nothing to compare, so the control counts as affordable.
  if (price < 0 || !label || !label->GetComponent<rt::Text>() || !label->activeInHierarchy()) {
    affordable = true;
    return;
  }
  const long purse = energy ? GameStats::Get().energy : GameStats::Get().coins;
  // The two differ when the purse equals the price: 50 against 50 is enough normally but not when
  // strict.
  affordable = strict ? purse > price : purse >= price;
}

void DragonOfferLook::Refresh() {
  PriceLook::Refresh();
  const rt::SceneObject* fire = fireControl.get();
  // A control already marked for removal doesn't count, even if it is still active.
  const bool free = fire && fire->activeInHierarchy() && !fire->removalMarked();
  switch (part) {
    case Part::Price:
      caption = free ? "The dragon is free!" : "";
      readyTone = free;
      break;
    case Part::Control:
      done = free;
      break;
    case Part::Caption:
      caption = free ? "Freed" : "";
      break;
  }
}

void GaugeCaptionLook::Refresh() {
  const rt::Image* g = gauge.get();
  caption = g && g->fillAmount >= 1 ? full : "";
}

void UpgradeTabLook::Refresh() {
  const UpgradeController* c = screen.get();
  if (!c) {
    choice = Choice::None;
    return;
  }
  // The look's value is compared with one of two different enums, so its meaning depends on the
  // defender flag.
  const int chosen = defender ? static_cast<int>(c->defenceType) : static_cast<int>(c->upgradeType);
  choice = chosen == value ? Choice::Chosen : Choice::NotChosen;
}

void ProjectileLook(rt::SceneObject& o, const std::string& name, bool hostile) {
  auto& look = AddLook(o, rt::Look::Shape::Projectile, name);
  look.ownScale = false;
  look.hostile = hostile;
  look.glow = TrailColor(name);
}

PriceLook& SpendingLook(rt::SceneObject& control, rt::SceneObject* label, int price, bool energy,
                        bool strict) {
  auto& look = control.AddComponent<PriceLook>();
  look.priceLabel = label;
  look.price = price;
  look.energy = energy;
  look.strict = strict;
  return look;
}

void EffectLook(rt::SceneObject& o, const std::string& name) {
  // The ending decides: "SwordHit" gets a spark, while "HitSword" gets no look at all.
  if (!EndsWith(name, "Hit") && !EndsWith(name, "Flash") && !EndsWith(name, "Muzzle")) return;
  auto& look = AddLook(o, rt::Look::Shape::Spark, "");
  look.glow = SparkColor(name);
  look.big = Has(name, "Dragon");
}

}  // namespace vd
