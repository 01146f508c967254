#include "scenes/BattleExtras.h"

namespace vd {

void BuildTutorial(rt::Engine&, const TutorialContent&, BattlePanels&) {}

}  // namespace vd
