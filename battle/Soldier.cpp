#include "battle/Soldier.h"

namespace vd {

void Soldier::ApplyDamage(int damage) { upgradedHealth -= damage; }

}  // namespace vd
