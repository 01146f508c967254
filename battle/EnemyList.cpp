#include "battle/EnemyList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/Enemy.h"

namespace vd {
namespace {

// Stretches of the lane this long (a power of two, so a stretch's number is exact).
constexpr double kStretch = 2;
// Places further out than this on any axis are read afresh: their squares and the bounds below
// stay far from overflowing and exact enough to prune by.
constexpr float kFar = 1e7f;

bool Near(rt::Vec3 v) {
  return std::abs(v.x) < kFar && std::abs(v.y) < kFar && std::abs(v.z) < kFar;
}

int64_t StretchOf(float z) {
  return static_cast<int64_t>(std::floor(static_cast<double>(z) / kStretch));
}

rt::Vec3 WorldPosition(const rt::SceneObject& o) {
  return o.parent() ? o.position() : static_cast<rt::Vec3>(o.localPosition);
}

// The best found so far by a search, compared the way a walk through the list compares: a
// distance strictly shorter wins, an equal one only from earlier in the list. A square beyond
// the best one by more than any rounding cannot give a distance as short, and is left at that.
struct Best {
  Enemy* enemy = nullptr;
  float distance = 0, squared = 0;
  uint64_t rank = 0;

  void Consider(rt::Vec3 from, rt::Vec3 at, uint64_t rankOf, Enemy* candidate) {
    const float sq = (from - at).SqrMagnitude();
    if (enemy && sq > squared * 1.0001f) return;
    const float d = rt::Distance(from, at);
    if (std::isnan(d)) return;  // never taken but as the first of the list
    if (!enemy || d < distance || (d == distance && rankOf < rank)) {
      enemy = candidate;
      distance = d;
      squared = sq;
      rank = rankOf;
    }
  }
  // Whether an enemy at least `gap` away along the lane could still be taken; the margin is
  // far beyond the rounding of a distance.
  bool Reaches(double gap) const {
    if (!enemy) return true;
    const double best = distance;
    return gap * gap <= best * best * (1 + 1e-5);
  }
};

}  // namespace

EnemyList::~EnemyList() {
  RemoveAll();
}

void EnemyList::Append(const Handle& enemy) {
  handles_.push_back(enemy);
  const uint64_t rank = nextRank_++;
  if (stale_) return;
  if (Enemy* e = enemy.get()) Add(*e, enemy, rank);
}

size_t EnemyList::Erase(const Handle& enemy) {
  const size_t erased = std::erase(handles_, enemy);
  Enemy* e = enemy.get();
  if (stale_ || erased == 0 || !e) return erased;
  if (e->list_ == this)
    Remove(e->listSlot_);
  else if (const uint32_t slot = e->list_ ? LooseSlotOf(*e) : UINT32_MAX; slot != UINT32_MAX)
    Remove(slot);
  return erased;
}

void EnemyList::clear() {
  handles_.clear();
  stale_ = true;
}

EnemyList& EnemyList::operator=(std::initializer_list<Handle> handles) {
  handles_.assign(handles.begin(), handles.end());
  stale_ = true;
  return *this;
}

EnemyList& EnemyList::operator=(std::vector<Handle> handles) {
  handles_ = std::move(handles);
  stale_ = true;
  return *this;
}

void EnemyList::Add(Enemy& enemy, const Handle& handle, uint64_t rank) {
  // Listed twice: the first place is the one a walk meets first.
  if (enemy.list_ == this || (enemy.list_ && LooseSlotOf(enemy) != UINT32_MAX)) return;
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e = Entry{};
  e.enemy = &enemy;
  e.object = &enemy.gameObject();
  e.rank = rank;
  if (!enemy.list_) {
    enemy.list_ = this;
    enemy.listSlot_ = slot;
    e.own = true;
  } else {
    e.handle = handle;  // another list's: its death is seen through the handle
  }
  if (e.own && !e.object->watcher()) {
    e.object->Watch(this, slot);
    e.watched = true;
  }
  ++living_;
  Place(slot);
}

void EnemyList::Moved(uint32_t slot) {
  if (!stale_ && slot < entries_.size() && entries_[slot].watched) Place(slot);
}

// Into the stretch its position is in, or among the loose.
void EnemyList::Place(uint32_t slot) {
  Entry& e = entries_[slot];
  const rt::SceneObject& o = *e.object;
  const rt::Vec3 at = o.localPosition;
  if (!e.watched || o.parent() || !Near(at)) {
    if (e.where == Where::Loose) return;
    Unplace(slot);
    e.where = Where::Loose;
    e.at = static_cast<uint32_t>(loose_.size());
    loose_.push_back(slot);
    return;
  }
  const int64_t key = StretchOf(at.z);
  if (e.where == Where::Stretch && e.key == key) {
    Item& item = (*e.stretch)[e.at];
    item.x = at.x;
    item.y = at.y;
    item.z = at.z;
    return;
  }
  Unplace(slot);
  std::vector<Item>& items = stretches_[key];
  e.where = Where::Stretch;
  e.key = key;
  e.stretch = &items;
  e.at = static_cast<uint32_t>(items.size());
  items.push_back({at.x, at.y, at.z, slot});
}

void EnemyList::Unplace(uint32_t slot) {
  Entry& e = entries_[slot];
  if (e.where == Where::Stretch) {
    std::vector<Item>& items = *e.stretch;
    items[e.at] = items.back();
    entries_[items[e.at].slot].at = e.at;
    items.pop_back();
    if (items.empty()) stretches_.erase(e.key);
  } else if (e.where == Where::Loose) {
    loose_[e.at] = loose_.back();
    entries_[loose_[e.at]].at = e.at;
    loose_.pop_back();
  }
  e.where = Where::Nowhere;
}

void EnemyList::Remove(uint32_t slot) {
  Unplace(slot);
  Entry& e = entries_[slot];
  if (e.watched) e.object->Watch(nullptr, 0);
  if (e.own) e.enemy->list_ = nullptr;
  e = Entry{};
  free_.push_back(slot);
  --living_;
}

void EnemyList::Forget(Enemy& enemy) {
  if (enemy.list_ == this) Remove(enemy.listSlot_);
}

void EnemyList::RemoveAll() {
  for (uint32_t slot = 0; slot < entries_.size(); ++slot)
    if (entries_[slot].enemy) Remove(slot);
  entries_.clear();
  free_.clear();
  stretches_.clear();
  loose_.clear();
  living_ = 0;
}

void EnemyList::Rebuild() {
  RemoveAll();
  stale_ = false;
  uint64_t rank = 0;
  for (const Handle& handle : handles_) {
    if (Enemy* e = handle.get()) Add(*e, handle, rank);
    ++rank;
  }
  nextRank_ = rank;
}

uint32_t EnemyList::LooseSlotOf(const Enemy& enemy) const {
  for (uint32_t slot : loose_)
    if (entries_[slot].enemy == &enemy) return slot;
  return UINT32_MAX;
}

Enemy* EnemyList::Nearest(rt::Vec3 from, float& distance) {
  if (stale_) Rebuild();
  // Enemies another list keeps leave this one unheard when they are freed.
  for (size_t i = loose_.size(); i-- > 0;)
    if (const Entry& e = entries_[loose_[i]]; !e.own && !e.handle) Remove(loose_[i]);
  if (living_ == 0) return nullptr;

  // A walk takes the first living enemy whatever its distance, and keeps it when that is no
  // number; and a place far out or not finite leaves nothing to prune by.
  Enemy* first = nullptr;
  for (const Handle& handle : handles_)
    if ((first = handle.get())) break;
  if (!first) return nullptr;
  const float firstDistance = rt::Distance(from, WorldPosition(first->gameObject()));
  if (std::isnan(firstDistance)) {
    distance = firstDistance;
    return first;
  }
  if (!Near(from)) return NearestByWalk(from, distance);

  Best best;
  for (uint32_t slot : loose_) {
    const Entry& e = entries_[slot];
    best.Consider(from, WorldPosition(*e.object), e.rank, e.enemy);
  }
  // Outward from the stretch `from` stands in, the nearer side first, until neither side can
  // hold anything as near as the best.
  const double z = from.z;
  auto consider = [&](const std::vector<Item>& items) {
    for (const Item& item : items)
      best.Consider(from, {item.x, item.y, item.z}, entries_[item.slot].rank,
                    entries_[item.slot].enemy);
  };
  auto up = stretches_.lower_bound(StretchOf(from.z));
  auto down = up;
  for (;;) {
    const double upGap = up == stretches_.end()
                             ? std::numeric_limits<double>::infinity()
                             : std::max(0.0, static_cast<double>(up->first) * kStretch - z);
    const double downGap =
        down == stretches_.begin()
            ? std::numeric_limits<double>::infinity()
            : std::max(0.0, z - static_cast<double>(std::prev(down)->first + 1) * kStretch);
    const bool goUp = upGap <= downGap;
    const double gap = goUp ? upGap : downGap;
    if (gap == std::numeric_limits<double>::infinity() || !best.Reaches(gap)) break;
    if (goUp) {
      consider(up->second);
      ++up;
    } else {
      --down;
      consider(down->second);
    }
  }
  if (!best.enemy) return nullptr;
  distance = best.distance;
  return best.enemy;
}

// The plain walk, for a search from far out.
Enemy* EnemyList::NearestByWalk(rt::Vec3 from, float& distance) const {
  Enemy* nearest = nullptr;
  for (const Handle& handle : handles_) {
    Enemy* enemy = handle.get();
    if (!enemy) continue;
    const float d = rt::Distance(from, WorldPosition(enemy->gameObject()));
    if (!nearest || d < distance) {
      nearest = enemy;
      distance = d;
    }
  }
  return nearest;
}

}  // namespace vd
