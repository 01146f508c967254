/*
 * Gives soldiers their standing places and walks them there. Soldier::Start finds the manager
 * through the battle state and calls AllocatePositionTo, which assigns a slot or queues the
 * soldier for a timed retry. PlacementController then moves the soldier to its slot, activates it
 * and removes itself.
 */
#include "battle/SpawnPointManager.h"

#include "battle/BattleState.h"
#include "battle/Soldier.h"
#include "platform/Engine.h"

namespace vd {
namespace {

constexpr float kRetryDelay = 10;  // game seconds before a waiting soldier asks again

constexpr rt::Operation kOperations[] = {
    rt::Op<&SpawnPointManager::AllocatePendingSoldier>("AllocatePendingSoldier"),
};

}  // namespace

SpawnPointManager* SpawnPointManager::defaultManager() {
  return BattleState::Current().spawnPoints.get();
}

std::span<const rt::Operation> SpawnPointManager::Operations() const {
  return kOperations;
}

void SpawnPointManager::Awake() {
  // Registered in Awake because Soldier::Start already looks the manager up through
  // defaultManager.
  BattleState::Of(engine()).spawnPoints = this;
}

void SpawnPointManager::Start() {
  std::vector<SpawnPoint*> found;
  gameObject().GetComponentsInChildren(found);
  allPoints.assign(found.begin(), found.end());
  freePoints = {};
}

void SpawnPointManager::AllocatePositionTo(Soldier& soldier) {
  // Rebuilt for each request, so slots freed or taken since the last one are seen.
  freePoints.clear();
  for (const rt::Ref<SpawnPoint>& point : allPoints)
    if (point && point->IsFree()) freePoints.push_back(point);
  if (freePoints.empty()) {
    pendingSoldiers.emplace_back(soldier);
    // One timer per queued soldier, and each firing serves one. If the field is still full, that
    // soldier goes to the back of the queue and waits again.
    Invoke("AllocatePendingSoldier", kRetryDelay);
    return;
  }
  // Own kind first, then on through the cycle, once round.
  const int names = static_cast<int>(pointNames.size());
  int nameIndex = IndexOf(soldier.name);
  SpawnPoint* point = nullptr;
  // With four names, a kind at index 2 tries 2, 3, 0, 1. The names > 0 test also keeps the modulo
  // from dividing by zero.
  for (int attempt = 0; attempt < 4 && names > 0 && !point; ++attempt) {
    point = GetPointForNameIndex(nameIndex);
    if (!point) nameIndex = (nameIndex + 1) % names;
  }
  // Free slots that are all of other names leave the soldier unplaced, and not queued.
  if (!point) return;
  point->owner = soldier;
  soldier.SetSpawnPoint(*point);
}

void SpawnPointManager::AllocatePendingSoldier() {
  if (pendingSoldiers.empty()) return;
  // Copied and erased before the allocation, which may append to this same vector and would
  // invalidate a reference to its front.
  const rt::Ref<Soldier> first = pendingSoldiers.front();
  pendingSoldiers.erase(pendingSoldiers.begin());
  // Killed while it waited: it takes no slot.
  if (first) AllocatePositionTo(*first);
}

int SpawnPointManager::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < pointNames.size(); ++i)
    if (pointNames[i] == name) return static_cast<int>(i);
  // An unknown name starts the cycle at the first entry.
  return 0;
}

SpawnPoint* SpawnPointManager::GetPointForNameIndex(int nameIndex) {
  if (nameIndex < 0 || nameIndex >= static_cast<int>(pointNames.size())) return nullptr;
  std::vector<SpawnPoint*> candidates;
  for (const rt::Ref<SpawnPoint>& point : freePoints)
    if (point && point->IsFree() && point->pointName == pointNames[nameIndex])
      candidates.push_back(point.get());
  // The random pick below needs at least one candidate to index.
  if (candidates.empty()) return nullptr;
  return candidates[engine().random().Range(0, static_cast<int>(candidates.size()))];
}

void PlacementController::Start() {
  sldr = gameObject().GetComponent<Soldier>();
  rt::Vec3 at = gameObject().position();
  at.y = y;
  gameObject().SetPosition(at);
  StartRoutine(SearchTarget());
}

rt::Routine PlacementController::SearchTarget() {
  // Lets the soldier take a target while still walking. The routine ends with the first one found;
  // after that, Attack does the searching.
  while (sldr && !sldr->target) {
    sldr->FindNearestEnemy();
    co_await rt::WaitSeconds(kSearchPeriod);
  }
}

void PlacementController::Update() {
  if (!targetPoint) return;
  rt::SceneObject& self = gameObject();
  rt::SceneObject& slot = targetPoint->gameObject();
  rt::Vec3 goal = slot.position();
  goal.y = self.position().y;
  // The slot is brought to the soldier's height, so the walk stays level and a height difference
  // cannot prevent arrival.
  slot.SetPosition(goal);
  self.SetPosition(rt::MoveTowards(self.position(), goal, kSpeed * engine().time().deltaTime));
  if (rt::Distance(self.position(), goal) >= kArrival) return;
  targetPoint = nullptr;
  if (sldr) sldr->Activate();
  if (khaanak) engine().Destroy(*khaanak);
  // Removes only this walker; the soldier stays and fights on.
  engine().Destroy(*this);
}

}  // namespace vd
