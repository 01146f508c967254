#include "battle/BattleState.h"

#include "platform/Engine.h"

namespace vd {

BattleState& BattleState::Of(rt::Engine& engine) {
  return engine.SceneState<BattleState>();
}

BattleState& BattleState::Current() {
  return Of(*rt::Engine::Current());
}

}  // namespace vd
