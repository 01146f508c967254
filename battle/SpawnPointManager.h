#pragma once
// The soldiers' places on the field: the slots, the manager that hands them out in the kind
// cycle (queueing soldiers when none is free), and the walk of a new soldier to its slot.
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace vd {

class Soldier;

// One place on the field, meant for one kind of soldier.
class SpawnPoint : public rt::Behaviour {
 public:
  std::string pointName;  // "Archer", "Rifleman", "Swordman" or "Spearman"
  rt::Ref<Soldier> owner;

  // Free when nobody holds it or its holder's behaviour has gone (1 s after its death).
  bool IsFree() const { return !owner; }
};

class SpawnPointManager : public rt::Behaviour {
 public:
  std::vector<rt::Ref<SpawnPoint>> allPoints;   // every slot under the manager, in order
  std::vector<rt::Ref<SpawnPoint>> freePoints;  // the free ones found by the latest allocation
  std::vector<std::string> pointNames = {"Archer", "Rifleman", "Swordman", "Spearman"};
  std::vector<rt::Ref<Soldier>> pendingSoldiers;  // waiting for a slot, first come first served

  // The battle's manager, the one that last woke (published in the battle state).
  static SpawnPointManager* defaultManager();

  void AllocatePositionTo(Soldier& soldier);
  void AllocatePendingSoldier();
  int IndexOf(const std::string& name) const;
  SpawnPoint* GetPointForNameIndex(int nameIndex);

  void Awake() override;
  void Start() override;
  std::span<const rt::Operation> Operations() const override;
};

// Rides on a new soldier until it stands on its slot: walks it there, looks for a target on the
// way and activates it on arrival.
class PlacementController : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> khaanak;  // shown only while walking
  float y = 0;                       // the walking height
  rt::Ref<SpawnPoint> targetPoint;
  rt::Ref<Soldier> sldr;

  static constexpr float kSpeed = 5;             // units per second
  static constexpr float kArrival = 0.5f;        // closer than this is there
  static constexpr double kSearchPeriod = 0.25;  // seconds between target searches

  void Start() override;
  void Update() override;

 private:
  rt::Routine SearchTarget();
};

}  // namespace vd
