#pragma once
// The battle's living enemies in the order they entered it, kept beside that order by their
// place along the lane too: every soldier's attack asks for the enemy nearest to it, and a big
// battle cannot afford a walk through all of them for each one.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace vd {

class Enemy;

class EnemyList final : public rt::MoveWatcher {
 public:
  using Handle = rt::Ref<Enemy>;

  EnemyList() = default;
  EnemyList(const EnemyList&) = delete;
  EnemyList& operator=(const EnemyList&) = delete;
  ~EnemyList();

  // Read as the list it is.
  size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  const Handle& operator[](size_t i) const { return handles_[i]; }
  std::vector<Handle>::const_iterator begin() const { return handles_.begin(); }
  std::vector<Handle>::const_iterator end() const { return handles_.end(); }
  const std::vector<Handle>& handles() const { return handles_; }

  // Changed as a list. Joining at the end and leaving keep the places known; anything else
  // has them all worked out again at the next search.
  template <class... Args>
  void emplace_back(Args&&... args) {
    Append(Handle(std::forward<Args>(args)...));
  }
  void push_back(const Handle& enemy) { Append(enemy); }
  // Takes out every entry naming this enemy, as std::erase does; returns how many.
  size_t Erase(const Handle& enemy);
  void clear();
  EnemyList& operator=(std::initializer_list<Handle> handles);
  EnemyList& operator=(std::vector<Handle> handles);
  // An entry that may be written through.
  Handle& operator[](size_t i) {
    stale_ = true;
    return handles_[i];
  }

  // What a walk through the list finds, bit for bit: the living enemy nearest to `from` (3D
  // distance between positions; on a tie the earlier in the list; the first living one when its
  // distance is no number) and its distance. Null, and `distance` untouched, when none lives.
  Enemy* Nearest(rt::Vec3 from, float& distance);

  // Called by a listed enemy's object when it moves, and by an enemy as it is freed.
  void Moved(uint32_t slot) override;
  void Forget(Enemy& enemy);

 private:
  // One enemy in one stretch of the lane, with its position as last written.
  struct Item {
    float x, y, z;
    uint32_t slot;
  };
  enum class Where : uint8_t { Nowhere, Stretch, Loose };
  struct Entry {
    Enemy* enemy = nullptr;  // none: a free slot
    rt::SceneObject* object = nullptr;
    Handle handle;      // tells whether an enemy another list keeps is still alive
    uint64_t rank = 0;  // grows with the place in the list
    int64_t key = 0;    // the stretch it is in, by number and by its items
    std::vector<Item>* stretch = nullptr;
    uint32_t at = 0;  // its place in that stretch's items, or in loose_
    Where where = Where::Nowhere;
    bool own = false;      // its enemy names this list and this slot
    bool watched = false;  // this list hears its object's moves
  };

  void Append(const Handle& enemy);
  void Add(Enemy& enemy, const Handle& handle, uint64_t rank);
  void Place(uint32_t slot);
  void Unplace(uint32_t slot);
  void Remove(uint32_t slot);
  void RemoveAll();
  void Rebuild();
  // A loose entry of an enemy that another list keeps, if there is one.
  uint32_t LooseSlotOf(const Enemy& enemy) const;
  Enemy* NearestByWalk(rt::Vec3 from, float& distance) const;

  std::vector<Handle> handles_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  // Stretches of the lane, kStretch units long, by their number along it.
  std::map<int64_t, std::vector<Item>> stretches_;
  // Read afresh at every search: enemies with a parent (their place follows the parents, whose
  // moves nobody tells), far out or not finite, or on an object someone else watches.
  std::vector<uint32_t> loose_;
  uint64_t nextRank_ = 0;
  size_t living_ = 0;
  bool stale_ = false;
};

}  // namespace vd
