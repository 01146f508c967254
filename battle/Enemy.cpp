#include "battle/Enemy.h"

namespace vd {

void Enemy::ApplyDamage(int damage) { health -= damage; }

}  // namespace vd
