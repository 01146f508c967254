#pragma once
// A bought fighter of one of the four kinds.
#include <string>

#include "platform/Object.h"

namespace vd {

class Soldier : public rt::Behaviour {
 public:
  static constexpr const char* Archer = "Archer";
  static constexpr const char* Swordman = "Swordman";
  static constexpr const char* Rifleman = "Rifleman";
  static constexpr const char* Spearman = "Spearman";

  std::string name = "Archer";
  int upgradedHealth = 0;
  rt::Ref<rt::SceneObject> chest;  // where enemy projectiles home on

  void ApplyDamage(int damage);
};

}  // namespace vd
